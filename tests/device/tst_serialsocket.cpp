// The serial link against real peers on socat pty pairs: pymodbus's RTU server (a Modbus
// implementation written elsewhere), the module simulator's serial mode with its line faults,
// and a scripted peer in this process for exact timings.
#include "serialsocket.h"

#include "pymodbuspeer.h"
#include "rtuframe.h"
#include "simulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>

#include <sys/ioctl.h>

namespace {

constexpr int kBaud = 9600;
constexpr int kData8 = 8;
constexpr int kStop1 = 1;
constexpr int kNoParity = 0;
// Polls for the first reply byte: generous, the peers run on a shared machine.
constexpr int kPolls = 2000;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Waits until the driver holds at least `bytes` unread bytes on fd, without processing events:
// Qt's port reads only while events are processed, so the bytes stay unseen by it.
bool pendingInDriver(int fd, int bytes)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        int pending = 0;
        if (::ioctl(fd, FIONREAD, &pending) == 0 && pending >= bytes)
            return true;
        QThread::usleep(200);
    }
    return false;
}

} // namespace

class tst_serialSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frameTimeout_data();
    void frameTimeout();
    void openRefusesBaudOfZeroOrLess_data();
    void openRefusesBaudOfZeroOrLess();
    void closedPortAnswersStatus4();

    void pymodbusReply_data();
    void pymodbusReply();
    void pymodbusSilentUnitGivesNoReply();
    void staleBytesBeforeTheRequestAreDropped();

    void simulatorReply_data();
    void simulatorReply();
    void simulatorEndlessGarbageIsCutOff();

    void replySplitInPiecesIsJoined();
    void modeOneReturnsTheFirstRead();
    void endlessLineIsCutOff();
    void nestedExchangeIsRefusedWithoutHarm();
    void closingTheFarEndMidReplyEndsTheExchange();

    void interFrameGap_data();
    void interFrameGap();
    void completeReply_data();
    void completeReply();
    void completeReplyEndsTheExchangeAtOnce_data();
    void completeReplyEndsTheExchangeAtOnce();
    void lineStaysQuietBetweenFrames();
    void strayBytesStartTheGap_data();
    void strayBytesStartTheGap();
    void pollCountFromTheSettingsIsBounded();

private:
    PtyPair modbusLine;
    PymodbusPeer pymodbus;
    PtyPair simLine;
    SimProcess sim;
    std::unique_ptr<PtyPair> scriptedLine;
    QSerialPort* farEnd = nullptr;
};

void tst_serialSocket::initTestCase()
{
    QVERIFY2(modbusLine.start(), qPrintable(modbusLine.errorText()));
    QVERIFY2(pymodbus.start(modbusLine.simPort()), "pymodbus RTU server");
    // One master at unit 1 on a line that takes the time of 10 bits per byte at 9600 baud.
    QVERIFY2(simLine.start(), qPrintable(simLine.errorText()));
    const QJsonObject master{{"mac", "02:51:4C:00:00:01"}, {"address", 1}};
    const QJsonObject line{{"path", simLine.simPort()}, {"create", false}, {"masters", QJsonArray{0}}, {"baud", kBaud}};
    QVERIFY2(sim.start(QJsonObject{{"masters", QJsonArray{master}}, {"serial_ports", QJsonArray{line}}}, {"--no-udp"}),
             qPrintable(sim.errorText()));
}

void tst_serialSocket::cleanupTestCase()
{
    delete farEnd;
    farEnd = nullptr;
    scriptedLine.reset();
}

// Every scripted case gets a fresh line, so bytes of one case never reach the next.
void tst_serialSocket::init()
{
    delete farEnd;
    farEnd = nullptr;
    scriptedLine = std::make_unique<PtyPair>();
    QVERIFY2(scriptedLine->start(), qPrintable(scriptedLine->errorText()));
    farEnd = new QSerialPort(scriptedLine->simPort());
    farEnd->setBaudRate(kBaud);
    QVERIFY(farEnd->open(QIODevice::ReadWrite));
}

void tst_serialSocket::frameTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("ms");
    // 40 ten-bit characters plus 40 ms, truncated: 400000 / baud + 40.
    QTest::newRow("1200") << 1200 << 373;
    QTest::newRow("2400") << 2400 << 206;
    QTest::newRow("4800") << 4800 << 123;
    QTest::newRow("9600") << 9600 << 81;
    QTest::newRow("19200") << 19200 << 60;
    QTest::newRow("38400") << 38400 << 50;
    QTest::newRow("57600") << 57600 << 46;
    QTest::newRow("115200") << 115200 << 43;
    QTest::newRow("230400") << 230400 << 41;
    // A rate that cannot be right is timed as the slowest offered one instead of dividing by zero.
    QTest::newRow("0") << 0 << 373;
    QTest::newRow("-9600") << -9600 << 373;
}

void tst_serialSocket::frameTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, ms);
    QCOMPARE(serialSocket::frameTimeout(baud), ms);
}

void tst_serialSocket::openRefusesBaudOfZeroOrLess_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void tst_serialSocket::openRefusesBaudOfZeroOrLess()
{
    QFETCH(int, baud);
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    QVERIFY(!link.open(scriptedLine->toolPort(), baud, kData8, kStop1, kNoParity));
    QVERIFY(!link.serialPort->isOpen());
    QCOMPARE(link.sendAndRecv(hex("01030000000ac5cd"), 10, 0).status, 4);
}

void tst_serialSocket::closedPortAnswersStatus4()
{
    serialSocket link;
    const UdpRspPacket never = link.sendAndRecv(hex("01030000000ac5cd"), 10, 0);
    QCOMPARE(never.status, 4);
    QVERIFY(never.data.isEmpty());

    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    link.close();
    const UdpRspPacket closed = link.sendAndRecv(hex("01030000000ac5cd"), 10, 0);
    QCOMPARE(closed.status, 4);
    QVERIFY(!link.busy);
    QTest::qWait(50);
    QCOMPARE(farEnd->readAll(), QByteArray());
}

void tst_serialSocket::pymodbusReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // Expected replies computed apart from our code (CRC-16/MODBUS in a few lines of Python).
    QTest::newRow("01030000000ac5cd") << hex("01030000000ac5cd")
                                      << hex("010314000100020003000400050006000700080009000a8f16");
    QTest::newRow("010400050003a00a") << hex("010400050003a00a") << hex("0104060006000700085894");
    QTest::newRow("0101000000083dcc") << hex("0101000000083dcc") << hex("0101015591b7");
    QTest::newRow("01020003000489c9") << hex("01020003000489c9") << hex("0102010a218f");
}

void tst_serialSocket::pymodbusReply()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    serialSocket link;
    QVERIFY(link.open(modbusLine.toolPort(), kBaud, kData8, kStop1, kNoParity));
    const UdpRspPacket got = link.sendAndRecv(request, kPolls, 0);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), reply.toHex());
    QVERIFY(got.sender.isNull());
    QVERIFY(!link.busy);
}

void tst_serialSocket::pymodbusSilentUnitGivesNoReply()
{
    serialSocket link;
    QVERIFY(link.open(modbusLine.toolPort(), kBaud, kData8, kStop1, kNoParity));
    QElapsedTimer clock;
    clock.start();
    const UdpRspPacket got = link.sendAndRecv(hex("020300000002c438"), 100, 0);
    const qint64 took = clock.elapsed();
    QCOMPARE(got.status, 1);
    QVERIFY(got.data.isEmpty());
    QVERIFY(!link.busy);
    // 8 ms sending time and 102 polls of 1 ms; loose bounds for a shared machine.
    QVERIFY2(took >= 105 && took < 2000, qPrintable(QString::number(took)));
}

void tst_serialSocket::staleBytesBeforeTheRequestAreDropped()
{
    serialSocket link;
    QVERIFY(link.open(modbusLine.toolPort(), kBaud, kData8, kStop1, kNoParity));
    // Noise from the line arrives before the request: some of it read into Qt's buffer, the
    // rest still waiting in the driver.
    QSerialPort noise(modbusLine.simPort());
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(hex("ffff0103"));
    QVERIFY(noise.waitForBytesWritten(1000));
    QTRY_VERIFY(link.serialPort->bytesAvailable() > 0);
    noise.write(hex("00aa"));
    QVERIFY(noise.waitForBytesWritten(1000));
    QTest::qSleep(50);

    const UdpRspPacket got = link.sendAndRecv(hex("01030000000ac5cd"), kPolls, 0);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), hex("010314000100020003000400050006000700080009000a8f16").toHex());
}

void tst_serialSocket::simulatorReply_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    // Holding registers 30007-30008, the master's IP address 192.168.1.100.
    const QByteArray whole = "010304c0a8016447a8";
    QTest::newRow("whole") << QJsonObject{} << 2 << whole;
    QTest::newRow("in pieces of 3, 4 and 2") << QJsonObject{{"split", QJsonArray{3, 4}}} << 2 << whole;
    QTest::newRow("byte by byte 30 ms apart")
        << QJsonObject{{"split", QJsonArray{1, 1, 1, 1, 1, 1, 1, 1}}, {"split_gap_ms", 30}} << 2 << whole;
    QTest::newRow("late by 150 ms") << QJsonObject{{"delay_ms", 150}} << 2 << whole;
    QTest::newRow("16 stale bytes before the request") << QJsonObject{{"garbage", 16}} << 2 << whole;
    // A reply the read check refuses ends by silence and is handed over as it came.
    QTest::newRow("bad CRC") << QJsonObject{{"bad_crc", true}} << 2 << QByteArray("010304c0a80164b857");
    QTest::newRow("exception 02") << QJsonObject{{"exception", 2}} << 2 << QByteArray("018302c0f1");
    QTest::newRow("cut short") << QJsonObject{{"truncate", 5}} << 2 << QByteArray("010304c0a8");
    QTest::newRow("no reply") << QJsonObject{{"no_reply", true}} << 1 << QByteArray();
}

void tst_serialSocket::simulatorReply()
{
    QFETCH(QJsonObject, faults);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    serialSocket link;
    // The simulator paces its bytes at 9600 baud; the link runs at 1200, whose silence time of
    // 373 ms outlasts any stall of a loaded machine between two of them.
    QVERIFY(link.open(simLine.toolPort(), 1200, kData8, kStop1, kNoParity));
    QVERIFY2(sim.setFaults(faults), qPrintable(sim.errorText()));
    if (faults.contains("garbage"))
        QTest::qWait(100);
    const UdpRspPacket got = link.sendAndRecv(hex("0103753700026fc9"), status == 1 ? 300 : kPolls, 0);
    QCOMPARE(got.status, status);
    QCOMPARE(got.data.toHex(), reply);
    QVERIFY(!link.busy);
}

void tst_serialSocket::simulatorEndlessGarbageIsCutOff()
{
    serialSocket link;
    // At 1200 baud the silence time (373 ms) outlasts any stall of a loaded machine.
    QVERIFY(link.open(simLine.toolPort(), 1200, kData8, kStop1, kNoParity));
    QVERIFY2(sim.setFaults({{"garbage", "endless"}}), qPrintable(sim.errorText()));
    QElapsedTimer clock;
    clock.start();
    const UdpRspPacket got = link.sendAndRecv(hex("0103753700026fc9"), kPolls, 0);
    const qint64 took = clock.elapsed();
    QVERIFY2(sim.setFaults({}), qPrintable(sim.errorText()));
    QCOMPARE(got.status, 2);
    QVERIFY2(got.data.size() >= serialSocket::kMaxReplyBytes, qPrintable(QString::number(got.data.size())));
    QVERIFY2(took < 30000, qPrintable(QString::number(took)));
    QVERIFY(!link.busy);
}

void tst_serialSocket::replySplitInPiecesIsJoined()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    const QByteArray reply = hex("010314000100020003000400050006000700080009000a8f16");
    QByteArray request;
    // The peer answers in three pieces 20 ms apart, well inside one silence time (81 ms).
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        request += farEnd->readAll();
        if (request.size() < 8)
            return;
        farEnd->write(reply.left(3));
        QTimer::singleShot(20, farEnd, [&] { farEnd->write(reply.mid(3, 10)); });
        QTimer::singleShot(40, farEnd, [&] { farEnd->write(reply.mid(13)); });
    });
    const UdpRspPacket got = link.sendAndRecv(hex("01030000000ac5cd"), kPolls, 0);
    farEnd->disconnect(this);
    QCOMPARE(request.toHex(), QByteArray("01030000000ac5cd"));
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), reply.toHex());
}

void tst_serialSocket::modeOneReturnsTheFirstRead()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        farEnd->readAll();
        farEnd->write(hex("010302"));
        QTimer::singleShot(200, farEnd, [&] { farEnd->write(hex("00017984")); });
    });
    const UdpRspPacket got = link.sendAndRecv(hex("010300000001840a"), kPolls, 1);
    farEnd->disconnect(this);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), QByteArray("010302"));
}

void tst_serialSocket::endlessLineIsCutOff()
{
    serialSocket link;
    // At 1200 baud a silence time is 373 ms: far longer than any stall of a loaded machine
    // between two pieces of the babble.
    QVERIFY(link.open(scriptedLine->toolPort(), 1200, kData8, kStop1, kNoParity));
    // A line that never falls silent and never forms a frame: 5 bytes every 10 ms, forever.
    QTimer babble;
    connect(&babble, &QTimer::timeout, farEnd, [&] { farEnd->write(hex("aa55aa55aa")); });
    QByteArray seen;
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        seen += farEnd->readAll();
        babble.start(10);
    });
    QElapsedTimer clock;
    clock.start();
    const UdpRspPacket got = link.sendAndRecv(hex("01030000000ac5cd"), kPolls, 0);
    const qint64 took = clock.elapsed();
    // The line never falls quiet for a whole gap; the next request goes out all the same.
    const UdpRspPacket next = link.sendAndRecv(hex("010300000001840a"), kPolls, 0);
    babble.stop();
    farEnd->disconnect(this);
    QCOMPARE(got.status, 2);
    QVERIFY2(got.data.size() >= serialSocket::kMaxReplyBytes, qPrintable(QString::number(got.data.size())));
    QVERIFY(got.data.startsWith(hex("aa55aa55aa")));
    // 256 bytes at 5 bytes per 10 ms is about 0.5 s.
    QVERIFY2(took < 30000, qPrintable(QString::number(took)));
    QCOMPARE(next.status, 2);
    QCOMPARE(seen.toHex(), QByteArray("01030000000ac5cd010300000001840a"));
    QVERIFY(!link.busy);
}

void tst_serialSocket::nestedExchangeIsRefusedWithoutHarm()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    const QByteArray reply = hex("01030200017984");
    QByteArray seen;
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        seen += farEnd->readAll();
        QTimer::singleShot(30, farEnd, [&] { farEnd->write(reply); });
    });
    // A timer that fires inside the wait starts a second exchange on the same link.
    UdpRspPacket nested;
    nested.status = -1;
    QTimer::singleShot(10, this, [&] { nested = link.sendAndRecv(hex("010300050001940b"), 10, 0); });
    const UdpRspPacket got = link.sendAndRecv(hex("010300000001840a"), kPolls, 0);
    farEnd->disconnect(this);
    QCOMPARE(nested.status, 0);
    QVERIFY(nested.data.isEmpty());
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), reply.toHex());
    QTest::qWait(50);
    seen += farEnd->readAll();
    QCOMPARE(seen.toHex(), QByteArray("010300000001840a"));
}

void tst_serialSocket::closingTheFarEndMidReplyEndsTheExchange()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        farEnd->readAll();
        farEnd->write(hex("010302"));
        QTimer::singleShot(20, this, [&] { link.close(); });
    });
    const UdpRspPacket got = link.sendAndRecv(hex("010300000001840a"), kPolls, 0);
    farEnd->disconnect(this);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), QByteArray("010302"));
    QVERIFY(!link.busy);
}

void tst_serialSocket::interFrameGap_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("ns");
    // 3.5 characters of 11 bits, never below 1.75 ms.
    QTest::newRow("1200") << 1200 << qint64(32083333);
    QTest::newRow("9600") << 9600 << qint64(4010416);
    QTest::newRow("19200") << 19200 << qint64(2005208);
    QTest::newRow("38400") << 38400 << qint64(1750000);
    QTest::newRow("115200") << 115200 << qint64(1750000);
}

void tst_serialSocket::interFrameGap()
{
    QFETCH(int, baud);
    QFETCH(qint64, ns);
    QCOMPARE(serialSocket::interFrameGapNs(baud), ns);
}

void tst_serialSocket::completeReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("complete");
    const QByteArray read10 = hex("01030000000ac5cd");
    const QByteArray write06 = rtu("01060bb80001");
    const QByteArray coil32Off = rtu("010500200000");
    QTest::newRow("read reply") << read10 << rtu("010314000100020003000400050006000700080009000a") << true;
    QTest::newRow("read reply without its last byte") << read10 << rtu("0103020001").left(6) << false;
    QTest::newRow("read reply, wrong CRC") << read10 << hex("0103020001ffff") << false;
    QTest::newRow("coil read reply") << hex("0101000000083dcc") << rtu("01010155") << true;
    QTest::newRow("exception reply to a read") << read10 << rtu("018302") << false;
    QTest::newRow("echo of 06 at register 3000") << write06 << write06 << true;
    QTest::newRow("echo of 05 at coil 1280") << rtu("01050500ff00") << rtu("01050500ff00") << true;
    QTest::newRow("echo of 10 at register 30007") << rtu("01107537000204c0a80164") << rtu("011075370002") << true;
    QTest::newRow("echo of 0f at coil 2048") << rtu("010f0800001002ff00") << rtu("010f08000010") << true;
    QTest::newRow("echo of 06, wrong CRC") << write06 << hex("01060bb80001ffff") << false;
    QTest::newRow("echo of 06 cut short") << write06 << write06.left(7) << false;
    QTest::newRow("echo with a byte too many") << write06 << write06 + hex("00") << false;
    QTest::newRow("echo of another unit") << write06 << rtu("02060bb80001") << false;
    QTest::newRow("echo of another function") << write06 << rtu("01100bb80001") << false;
    // Byte count 0 and a CRC that fits: the read check would take it.
    QTest::newRow("010500200000cc, 7 bytes of the coil 32 echo") << coil32Off << coil32Off.left(7) << false;
    QTest::newRow("010500200000cc00") << coil32Off << hex("010500200000cc00") << true;
    QTest::newRow("read reply to a write") << write06 << rtu("0103020001") << false;
    QTest::newRow("exception 02 to a 06") << write06 << rtu("018602") << true;
    QTest::newRow("exception 02 to a 06 cut short") << write06 << rtu("018602").left(4) << false;
    QTest::newRow("exception of another function") << write06 << rtu("018302") << false;
    QTest::newRow("8 bytes of function 03 to a read") << read10 << rtu("01030bb80001") << false;
    QTest::newRow("nothing") << read10 << QByteArray() << false;
}

void tst_serialSocket::completeReply()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, data);
    QFETCH(bool, complete);
    QCOMPARE(serialSocket::isCompleteReply(request, data), complete);
}

void tst_serialSocket::completeReplyEndsTheExchangeAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("lastByteLate");
    QTest::addColumn<bool>("endsAtOnce");
    const QByteArray read10 = hex("01030000000ac5cd");
    const QByteArray coil32Off = rtu("010500200000");
    const QByteArray write10 = rtu("01107537000204c0a80164");
    QTest::newRow("read reply") << read10 << hex("010314000100020003000400050006000700080009000a8f16") << false
                                << true;
    QTest::newRow("read reply, last byte late")
        << read10 << hex("010314000100020003000400050006000700080009000a8f16") << true << true;
    QTest::newRow("echo of 06 at register 3000") << rtu("01060bb80001") << rtu("01060bb80001") << false << true;
    QTest::newRow("echo of 10 at register 30007") << write10 << rtu("011075370002") << false << true;
    // A write ends with its whole echo: the first 7 bytes of this one pass the read check too
    // (byte count 0, then a CRC that fits).
    QTest::newRow("010500200000cc00, last byte late") << coil32Off << hex("010500200000cc00") << true << true;
    QTest::newRow("echo of 0f at coil 2048, last byte late")
        << rtu("010f0800001002ff00") << rtu("010f08000010") << true << true;
    // A write's exception reply ends it too; a read's ends by silence.
    QTest::newRow("exception 02 to a 05") << coil32Off << rtu("018502") << false << true;
    QTest::newRow("exception 04 to a 10, last byte late") << write10 << rtu("019004") << true << true;
    QTest::newRow("exception 02 to a 03") << read10 << rtu("018302") << false << false;
}

// The peer answers once the request's own sending time (66 ms at 1200 baud) has passed, when
// asked holds back the reply's last byte for 30 ms, and 150 ms after the reply (all well inside
// the silence time of 373 ms) sends two more bytes. An exchange that ends as soon as the reply
// is complete never sees them; one that waits for silence takes them in.
void tst_serialSocket::completeReplyEndsTheExchangeAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, lastByteLate);
    QFETCH(bool, endsAtOnce);
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), 1200, kData8, kStop1, kNoParity));
    const int held = lastByteLate ? 1 : 0;
    QByteArray seen;
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        seen += farEnd->readAll();
        if (seen.size() < request.size())
            return;
        QTimer::singleShot(100, farEnd, [&] {
            farEnd->write(reply.chopped(held));
            QTimer::singleShot(held * 30, farEnd, [&] {
                farEnd->write(reply.right(held));
                QTimer::singleShot(150, farEnd, [&] { farEnd->write(hex("ffff")); });
            });
        });
    });
    const UdpRspPacket got = link.sendAndRecv(request, kPolls, 0);
    farEnd->disconnect(this);
    QCOMPARE(seen.toHex(), request.toHex());
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), (endsAtOnce ? reply : reply + hex("ffff")).toHex());
}

// After a reply the next request waits 3.5 characters (32 ms at 1200 baud) of quiet line.
void tst_serialSocket::lineStaysQuietBetweenFrames()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), 1200, kData8, kStop1, kNoParity));
    const QByteArray reply = hex("01030200017984");
    QElapsedTimer sinceReply;
    QList<qint64> quietBefore;
    QByteArray seen;
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        seen += farEnd->readAll();
        if (seen.size() < 8)
            return;
        seen.clear();
        quietBefore << (sinceReply.isValid() ? sinceReply.elapsed() : -1);
        // Answered once the request's own sending time (66 ms) has passed, so that the reply
        // ends the exchange at once and only the gap can keep the next request back.
        QTimer::singleShot(100, farEnd, [&] {
            farEnd->write(reply);
            sinceReply.start();
        });
    });
    for (int i = 0; i < 3; ++i)
        QCOMPARE(link.sendAndRecv(hex("010300000001840a"), kPolls, 0).data.toHex(), reply.toHex());
    farEnd->disconnect(this);
    QCOMPARE(quietBefore.size(), 3);
    QCOMPARE(quietBefore.at(0), qint64(-1));
    for (int i = 1; i < 3; ++i)
        QVERIFY2(quietBefore.at(i) >= 32, qPrintable(QString::number(quietBefore.at(i))));
}

void tst_serialSocket::strayBytesStartTheGap_data()
{
    QTest::addColumn<bool>("exchangeFirst");
    QTest::newRow("fresh line") << false;
    QTest::newRow("after a reply") << true;
}

// A stray frame reaches the tool's end of the line and waits in the driver, unread by Qt, when
// the next request is due. The request still keeps 3.5 characters (32 ms at 1200 baud) after it.
// The peer measures from when it wrote the stray frame's last byte to when the request came in:
// a stall of the machine only makes that longer.
void tst_serialSocket::strayBytesStartTheGap()
{
    QFETCH(bool, exchangeFirst);
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), 1200, kData8, kStop1, kNoParity));
    const QByteArray request = hex("010300000001840a");
    const QByteArray reply = hex("01030200017984");
    QByteArray seen;
    QElapsedTimer sinceStray;
    qint64 requestAfterStray = -1;
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        seen += farEnd->readAll();
        if (seen.size() < request.size())
            return;
        seen.clear();
        if (sinceStray.isValid())
            requestAfterStray = sinceStray.elapsed();
        farEnd->write(reply);
    });
    if (exchangeFirst) {
        QCOMPARE(link.sendAndRecv(request, kPolls, 0).data.toHex(), reply.toHex());
        // The stray frame comes once the reply's own gap is over (the reply was in before the
        // exchange returned), so that only the stray frame can keep the request back.
        QElapsedTimer sinceReply;
        sinceReply.start();
        while (sinceReply.elapsed() < 40)
            QThread::usleep(500);
    }

    const QByteArray stray = rtu("0203020055");
    farEnd->write(stray);
    QVERIFY(farEnd->waitForBytesWritten(1000));
    sinceStray.start();
    QVERIFY(pendingInDriver(link.serialPort->handle(), stray.size()));

    const UdpRspPacket got = link.sendAndRecv(request, kPolls, 0);
    farEnd->disconnect(this);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), reply.toHex());
    QVERIFY2(requestAfterStray >= 32, qPrintable(QString::number(requestAfterStray)));
}

// The first-byte poll count comes from the settings file as it stands; the largest int must
// neither overflow nor be taken for "no wait at all".
void tst_serialSocket::pollCountFromTheSettingsIsBounded()
{
    serialSocket link;
    QVERIFY(link.open(scriptedLine->toolPort(), kBaud, kData8, kStop1, kNoParity));
    const QByteArray reply = hex("01030200017984");
    connect(farEnd, &QSerialPort::readyRead, this, [&] {
        farEnd->readAll();
        QTimer::singleShot(30, farEnd, [&] { farEnd->write(reply); });
    });
    const UdpRspPacket got = link.sendAndRecv(hex("010300000001840a"), std::numeric_limits<int>::max(), 0);
    farEnd->disconnect(this);
    QCOMPARE(got.status, 2);
    QCOMPARE(got.data.toHex(), reply.toHex());
}

QTEST_GUILESS_MAIN(tst_serialSocket)
#include "tst_serialsocket.moc"
