// The device panel's request gateway run directly (no monitor) against the module simulator, over
// the UDP tunnel and over a serial pty: saves, reboot and restore, single requests, refusals.
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "panelsim.h"

using namespace panelfixture;
using namespace panelsim;

namespace {

// The serial link logs its opening; the network link does not.
QStringList withoutPortLines(QStringList texts)
{
    // Walks from the end so that removeAt never shifts an entry the loop has yet to visit; with
    // forward indexing, two port lines in a row would leave the second one in place.
    for (int i = texts.size() - 1; i >= 0; --i) {
        if (texts.at(i).startsWith("串口打开成功"))
            texts.removeAt(i);
    }
    return texts;
}

} // namespace

// Each test drives the panel's save, reboot, restore and single-request entry points synchronously
// and then reads three things: the frames the simulator counted on the link, the log pane's texts,
// and whether the panel ended idle.
class tst_RequestGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void save_data();
    void save();
    void refusedFrameFailsTheSave();
    void rebootAndRestore_data();
    void rebootAndRestore();
    void singleRequest_data();
    void singleRequest();
    void echoOfAnotherWrite();
    void refusals();
    void negotiationQuestionDuringTransaction_data();
    void negotiationQuestionDuringTransaction();
    void linkThatDoesNotOpen();
    void replyJudgement_data();
    void replyJudgement();

private:
    // Adds only the "link" column; each data function adds its own rows.
    void addLinks();
    // The one simulator and panel harness that every test shares. Selection, link, faults and
    // config persist between tests, so init and the tests themselves must restore them.
    PanelSim m_sim;
};

// Started once for the whole run; if it fails, every test is abandoned.
void tst_RequestGateway::initTestCase()
{
    QVERIFY(m_sim.start());
}

// Runs before every test. It clears any faults and reselects master 0 and its module 0, because
// tests such as refusals null the selection and others install faults.
void tst_RequestGateway::init()
{
    QVERIFY2(m_sim.sim.setFaults({}), qPrintable(m_sim.sim.errorText()));
    m_sim.select(0, 0);
}

void tst_RequestGateway::cleanupTestCase()
{
    m_sim.stop();
}

void tst_RequestGateway::addLinks()
{
    QTest::addColumn<int>("link");
}

void tst_RequestGateway::save_data()
{
    // "sent" is the number of frames expected to reach the link, so a failed write must stop the
    // save, not be skipped.
    QTest::addColumn<int>("link");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<int>("sent");    // -1: the whole write list
    QTest::addColumn<bool>("saved");

    const QJsonObject exceptionOnThird {{"exception", QJsonObject {{"code", 4}, {"function", 6}}}};
    // The same fault rows run over both links; only the garbled row is serial-only.
    for (int link : {Serial, Network}) {
        const char* name = link == Serial ? "serial" : "network";
        QTest::addRow("%s: every write accepted", name) << link << QJsonObject() << -1 << true;
        QTest::addRow("%s: third write unanswered", name) << link << QJsonObject {{"skip_nth", 3}} << 3 << false;
        // An exception reply is an answer, but not an accepted write.
        QTest::addRow("%s: exception reply", name)
            << link << QJsonObject {{"exception", 4}} << 1 << false;
    }
    // The "on" list restricts the bad-CRC fault to the serial side.
    QTest::addRow("serial: garbled reply") << int(Serial) << QJsonObject {{"bad_crc", true}, {"on", QJsonArray {"serial"}}}
                                           << 1 << false;
}

void tst_RequestGateway::save()
{
    QFETCH(int, link);
    QFETCH(QJsonObject, faults);
    QFETCH(int, sent);
    QFETCH(bool, saved);

    m_sim.setLink(Link(link));
    AbsModbusDeviceInfo* master = m_sim.master();
    const int writes = master->writeCmdList().size();
    // More than three writes are needed so that the "third write unanswered" row, which expects 3
    // frames, stops before the end of the list and differs from the every-write row.
    QVERIFY(writes > 3);
    QVERIFY2(m_sim.sim.setFaults(faults), qPrintable(m_sim.sim.errorText()));
    const int before = m_sim.frames(Link(link));
    const int firstLog = logCount();

    m_sim.panel->saveParams(master);

    // For example, in the exception row the first write is refused, so exactly 1 frame is sent and
    // none of the remaining writes go out.
    QCOMPARE(m_sim.frames(Link(link)) - before, sent < 0 ? writes : sent);
    // Serial runs add a port-opened line that network runs lack; stripping it lets one expected
    // list serve both links.
    const QStringList log = withoutPortLines(textsSince(firstLog));
    QCOMPARE(log, (QStringList {"开始保存参数", saved ? "参数保存成功" : "参数保存失败"}));
    // The outcome line is red exactly when the save failed.
    QCOMPARE(findLog(firstLog, "参数保存").red, !saved);
    // Every test ends by checking idle, so a transaction left hanging fails the test that caused
    // it.
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::refusedFrameFailsTheSave()
{
    // A writable entry too long for one write request: the frame builder refuses it. The writes
    // before it go out, it is never sent, and the save fails there.
    m_sim.setLink(Network);
    PellaxioSlaveDeviceInfo* board = m_sim.master()->slaveList.first();
    // A standalone device info that copies the first board's map plus one oversized holding entry,
    // with the current master as owner.
    AbsModbusDeviceInfo probe(1);
    probe.regMap = board->regMap;
    RegEntry tooLong;
    tooLong.startReg = 40000;
    tooLong.regCount = 200;
    tooLong.kind = MODBUS_HOLDING_REGISTERS;
    tooLong.values = QVector<quint16>(200, 1).toList();
    probe.regMap.insert(QStringLiteral("REG_MAP_KEY_ZZ_TOO_LONG"), tooLong);
    probe.owner = m_sim.master();
    const QList<ModbusCmdPacket> writes = probe.writeCmdList();
    QVERIFY(writes.size() > 1);
    // The empty frame is the builder's refusal, and this test needs it to be the last packet so
    // that every earlier write is counted as sent.
    QVERIFY(writes.last().frame.isEmpty());

    const int before = m_sim.frames(Network);
    const int firstLog = logCount();
    m_sim.panel->saveParams(&probe);
    // All writes except the refused last one reach the network.
    QCOMPARE(m_sim.frames(Network) - before, writes.size() - 1);
    QCOMPARE(textsSince(firstLog), (QStringList {"开始保存参数", "参数保存失败"}));
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::rebootAndRestore_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("reboot");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QStringList>("expected");

    // Four rows per link: success and failure for both reboot and restore.
    for (int link : {Serial, Network}) {
        const char* name = link == Serial ? "serial" : "network";
        QTest::addRow("%s: reboot", name) << link << true << QJsonObject() << QStringList {"正在重启设备", "重启设备成功"};
        QTest::addRow("%s: restore", name)
            << link << false << QJsonObject() << QStringList {"正在恢复出厂设置", "恢复出厂设置成功"};
        QTest::addRow("%s: reboot unanswered", name)
            << link << true << QJsonObject {{"no_reply", true}} << QStringList {"正在重启设备", "重启设备失败"};
        QTest::addRow("%s: restore refused", name)
            << link << false << QJsonObject {{"exception", 4}} << QStringList {"正在恢复出厂设置", "恢复出厂设置失败"};
    }
}

void tst_RequestGateway::rebootAndRestore()
{
    QFETCH(int, link);
    QFETCH(bool, reboot);
    QFETCH(QJsonObject, faults);
    QFETCH(QStringList, expected);

    m_sim.setLink(Link(link));
    QVERIFY2(m_sim.sim.setFaults(faults), qPrintable(m_sim.sim.errorText()));
    const QJsonObject before = m_sim.sim.stats();
    const int firstLog = logCount();

    // Answers the confirmation box with Yes; yes.seen later proves exactly one box was shown.
    BoxAnswerer yes(QMessageBox::Yes); // the bar asks before either request
    // Per the branch, toolButton_3 on the device bar triggers the reboot and toolButton_4 the
    // restore.
    if (reboot)
        m_sim.panel->findChild<QWidget*>("wgt_devbar")->findChild<QToolButton*>("toolButton_3")->click();
    else
        m_sim.panel->findChild<QWidget*>("wgt_devbar")->findChild<QToolButton*>("toolButton_4")->click();

    const QStringList log = withoutPortLines(textsSince(firstLog));
    QCOMPARE(log, expected);
    const bool acted = expected.last().endsWith("成功");
    const QString counter = reboot ? "reboot" : "restore";
    // Only fault-free rows check that the simulator counted exactly one matching request.
    if (faults.isEmpty())
        QCOMPARE(m_sim.sim.stats().value(counter).toInt() - before.value(counter).toInt(), 1);
    // The final line is red only when the action failed.
    QCOMPARE(findLog(firstLog, expected.last()).red, !acted);
    QCOMPARE(yes.seen, 1);
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::singleRequest_data()
{
    // One row per link, with no other parameters.
    addLinks();
    QTest::newRow("serial") << int(Serial);
    QTest::newRow("network") << int(Network);
}

void tst_RequestGateway::singleRequest()
{
    QFETCH(int, link);
    m_sim.setLink(Link(link));
    const int firstLog = logCount();

    // DI block of board 0: 1 0 1 1.
    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(1, MODBUS_DISCRETE_INPUTS, 0, 4);
    QByteArray reply;
    // Passes the reply out through the pointer; the parse below checks the four input bits.
    QVERIFY(m_sim.panel->sendModbusRequest(read.frame, &reply));
    QCOMPARE(ModbusCmd::parseReadReply(read, reply).values, (QList<quint16> {1, 0, 1, 1}));
    QVERIFY(m_sim.idle());

    // Without a place for the reply the request still runs.
    const int before = m_sim.frames(Link(link));
    // A null reply pointer still sends the request: the frame count rises by exactly 1.
    QVERIFY(m_sim.panel->sendModbusRequest(read.frame, nullptr));
    QCOMPARE(m_sim.frames(Link(link)), before + 1);

    // A write is answered only when the device accepts it; what came is handed back either way.
    const ModbusCmdPacket write = ModbusCmd::buildWriteCmd(1, MODBUS_COILS, 1, {1});
    QVERIFY(m_sim.panel->sendModbusRequest(write.frame, &reply));
    QCOMPARE(reply, write.frame); // a single-coil write is echoed
    // The simulator refuses this holding-register write. The call returns false, yet the reply is
    // still filled with the exception frame, whose function byte is 0x06 with the high bit set,
    // 0x86.
    const ModbusCmdPacket readOnly = ModbusCmd::buildWriteCmd(1, MODBUS_HOLDING_REGISTERS, 30004, {1});
    QVERIFY(!m_sim.panel->sendModbusRequest(readOnly.frame, &reply));
    QCOMPARE(quint8(reply.at(1)), quint8(0x86));

    // No reply at all.
    QVERIFY2(m_sim.sim.setFaults({{"no_reply", true}}), qPrintable(m_sim.sim.errorText()));
    // A sentinel value: if it is still there afterwards, the gateway wrote nothing to the reply
    // when no answer came.
    reply = "untouched";
    QVERIFY(!m_sim.panel->sendModbusRequest(read.frame, &reply));
    QCOMPARE(reply, QByteArray("untouched"));
    QVERIFY(m_sim.idle());
    // The gateway logs nothing of its own about the exchanges.
    for (const QString& text : textsSince(firstLog))
        QVERIFY2(text.startsWith("串口打开成功"), qPrintable(text));
}

void tst_RequestGateway::echoOfAnotherWrite()
{
    // The device repeats its previous reply before each answer (the answer itself follows 100 ms
    // later): the echo of DO 1's write comes first to the write of DO 2.
    m_sim.setLink(Serial);
    // The stale, split and gap faults apply only to the serial side, per the "on" list.
    QVERIFY2(m_sim.sim.setFaults({{"stale", true}, {"split", 8}, {"split_gap_ms", 100}, {"on", QJsonArray {"serial"}}}), qPrintable(m_sim.sim.errorText()));
    const ModbusCmdPacket before = ModbusCmd::buildWriteCmd(1, MODBUS_COILS, 1, {1});
    const ModbusCmdPacket write = ModbusCmd::buildWriteCmd(1, MODBUS_COILS, 2, {1});
    QByteArray reply;
    QVERIFY(m_sim.panel->sendModbusRequest(before.frame, &reply));
    QCOMPARE(reply, before.frame);

    // Fails because the bytes that came first are the earlier write's echo, which does not repeat
    // this write. The returned reply begins with that echo.
    QVERIFY(!m_sim.panel->sendModbusRequest(write.frame, &reply));
    QVERIFY2(reply.startsWith(before.frame), reply.toHex().constData());
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::refusals()
{
    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(1, MODBUS_DISCRETE_INPUTS, 0, 4);
    const int before = m_sim.frames(Network);
    m_sim.setLink(Network);

    // Busy: a second request while one runs is refused and leaves the first alone.
    m_sim.panel->busy = true;
    int firstLog = logCount();
    QVERIFY(!m_sim.panel->sendModbusRequest(read.frame, nullptr));
    m_sim.panel->saveParams(m_sim.master());
    m_sim.panel->rebootDevice();
    m_sim.panel->restoreDevice();
    QCOMPARE(textsSince(firstLog), (QStringList {"忙", "忙", "忙", "忙"}));
    QVERIFY(findLog(firstLog, "忙").red);
    // A refusal leaves the flag as it found it; the test clears the flag itself.
    QVERIFY(m_sim.panel->busy);
    m_sim.panel->busy = false;

    // Nothing selected: the selection is checked first.
    m_sim.panel->selectedModule = nullptr;
    m_sim.panel->selectedMaster = nullptr;
    firstLog = logCount();
    QVERIFY(!m_sim.panel->sendModbusRequest(read.frame, nullptr));
    m_sim.panel->rebootDevice();
    m_sim.panel->restoreDevice();
    QCOMPARE(textsSince(firstLog), (QStringList {"请先选择从机", "请先选择设备", "请先选择设备"}));
    QCOMPARE(m_sim.frames(Network), before);

    // A frame the builder refused is a failed write, never sent.
    m_sim.select(0, 0);
    firstLog = logCount();
    QVERIFY(!m_sim.panel->sendModbusRequest(QByteArray(), nullptr));
    QCOMPARE(m_sim.frames(Network), before);
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::negotiationQuestionDuringTransaction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    // In each of these rows, the busy line sits between the action's opening and outcome lines:
    // the negotiation press came mid-transaction and was refused.
    QTest::newRow("save") << "save" << QStringList {"开始保存参数", "忙", "参数保存成功"};
    QTest::newRow("reboot") << "reboot" << QStringList {"正在重启设备", "忙", "重启设备成功"};
    QTest::newRow("restore") << "restore" << QStringList {"正在恢复出厂设置", "忙", "恢复出厂设置成功"};
    // A single request logs nothing of its own, so the busy refusal is its only line.
    QTest::newRow("single request") << "request" << QStringList {"忙"};
}

void tst_RequestGateway::negotiationQuestionDuringTransaction()
{
    // The master's row is pressed while a transaction waits for its (late) reply, and the user
    // answers Yes to the negotiation question: the negotiation is refused, the transaction goes on
    // undisturbed, and no search takes its devices away.
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    m_sim.setLink(Network);
    SocketPellaxioMaster* master = m_sim.master();
    // Reaches the QObject base through AbsModbusDeviceInfo so that the QPointer becomes null if
    // the master is deleted during the test.
    const QPointer<QObject> alive(static_cast<QObject*>(static_cast<AbsModbusDeviceInfo*>(master)));
    // Marks a pending negotiation, so pressing the master's row raises the question that
    // BoxAnswerer answers Yes.
    master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {1};
    // The 100 ms reply delay keeps the transaction waiting long enough for the queued press to run
    // inside it.
    QVERIFY2(m_sim.sim.setFaults({{"delay_ms", 100}}), qPrintable(m_sim.sim.errorText()));
    const int searches = m_sim.sim.stats().value("search").toInt();
    BoxAnswerer yes(QMessageBox::Yes);
    bool pressed = false;
    bool busyAfterPress = false;
    SentFrames sent;
    // Reacts only to the first frame sent. The zero-time single shot runs the row press from the
    // event loop while the transaction is still waiting, and records busy at that moment.
    sent.onFrame = [&](const QByteArray&) {
        if (pressed)
            return;
        pressed = true;
        QTimer::singleShot(0, [&] {
            m_sim.select(0);
            busyAfterPress = m_sim.panel->busy;
        });
    };
    const int firstLog = logCount();

    // Stays true for the actions that return nothing; only the single request overwrites it.
    bool answered = true;
    if (action == "save")
        m_sim.panel->saveParams(master);
    else if (action == "reboot")
        m_sim.panel->rebootDevice();
    else if (action == "restore")
        m_sim.panel->restoreDevice();
    else
        answered = m_sim.panel->sendModbusRequest(ModbusCmd::buildReadCmd(1, MODBUS_DISCRETE_INPUTS, 0, 4).frame, nullptr);

    QCOMPARE(yes.seen, 1);
    QVERIFY(busyAfterPress);
    QCOMPARE(textsSince(firstLog), expected);
    QVERIFY(answered);
    QVERIFY(alive);
    // The master list and tree still hold the same single master, and the search counter has not
    // moved: the refused negotiation triggered no search.
    QCOMPARE(m_sim.panel->loadedMasters, (QList<SocketPellaxioMaster*> {master}));
    QCOMPARE(tree(m_sim.panel)->topLevelItemCount(), 1);
    QCOMPARE(m_sim.sim.stats().value("search").toInt(), searches);
    // Still to be asked: the next press asks again.
    QVERIFY(!master->negotiateAsked);
    // Clears the pending flag so later tests that select the master are not asked.
    master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {0};
    QVERIFY(m_sim.idle());
}

void tst_RequestGateway::linkThatDoesNotOpen()
{
    // No network card chosen, then a serial port that is not there.
    m_sim.setLink(Network);
    m_sim.panel->setLocalIp(QString());
    int firstLog = logCount();
    m_sim.panel->rebootDevice();
    QCOMPARE(textsSince(firstLog), (QStringList {"正在重启设备", "操作停止，请先指定本地网卡"}));
    QVERIFY(m_sim.idle());
    m_sim.panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));

    m_sim.setLink(Serial);
    writeConfig({{"ConfigPortName", "/nonexistent/tty"}});
    firstLog = logCount();
    m_sim.panel->saveParams(m_sim.master());
    // Both the save and the single request fail on the missing port, and each logs the same stop
    // line.
    QVERIFY(!m_sim.panel->sendModbusRequest(ModbusCmd::buildReadCmd(1, MODBUS_COILS, 0, 1).frame, nullptr));
    QCOMPARE(textsSince(firstLog), (QStringList {"开始保存参数", "操作停止，串口打开失败>>/nonexistent/tty",
                                                 "操作停止，串口打开失败>>/nonexistent/tty"}));
    QVERIFY(m_sim.idle());
    // Points the port back at the simulator's pty for the tests that follow.
    writeConfig({{"ConfigPortName", m_sim.pty.toolPort()}});
}

void tst_RequestGateway::replyJudgement_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    // Appends to the hex frame the result of ModbusCmd::crc16: the high byte first, then the low
    // byte.
    const auto rtu = [](const char* hex) {
        QByteArray frame = QByteArray::fromHex(hex);
        const int crc = ModbusCmd::crc16(frame);
        frame.append(char((crc >> 8) & 0xFF));
        frame.append(char(crc & 0xFF));
        return frame;
    };
    const QByteArray write = rtu("01060BB50001");
    QTest::newRow("echo") << write << write << true;
    QTest::newRow("exception 86 04") << write << rtu("018604") << false;
    QByteArray garbled = write;
    // Flipping one bit of a payload byte leaves the length alone but breaks the checksum.
    garbled[4] = char(garbled.at(4) ^ 0x10);
    QTest::newRow("bad crc") << write << garbled << false;
    QTest::newRow("other function") << write << rtu("01100BB50001") << false;
    QTest::newRow("other address") << write << rtu("02060BB50001") << false;
    // Three bytes: too short to hold even the checksum of a full reply.
    QTest::newRow("cut short") << write << write.left(3) << false;
    QTest::newRow("empty") << write << QByteArray() << false;
    const QByteArray multi = rtu("01100BB500020400010002");
    QTest::newRow("0F/10 reply") << multi << rtu("01100BB50002") << true;
    const QByteArray read = rtu("010300000001");
    QTest::newRow("read reply") << read << rtu("0103020005") << true;
    QTest::newRow("read exception") << read << rtu("018302") << false;

    // A write is accepted only when its reply repeats the request: register and value for 05/06,
    // start and count for 0F/10 (the requests of the protocol's own examples). Rows: request > reply.
    const struct {
        const char* request;
        const char* reply;
        bool accepted;
    } echoes[] = {
        {"110500ACFF00", "110500ACFF00", true},
        {"110500ACFF00", "110500ADFF00", false},
        {"110500ACFF00", "110500AC0000", false},
        {"110600010003", "110600010003", true},
        {"110600010003", "110600020003", false},
        {"110600010003", "110600010004", false},
        {"110600010003", "110600010003AA", false},
        {"110600010003", "118602", false},
        {"110F0013000A02CD01", "110F0013000A", true},
        {"110F0013000A02CD01", "110F0014000A", false},
        {"110F0013000A02CD01", "110F00130009", false},
        {"110F0013000A02CD01", "118F02", false},
        {"11100001000204000A0102", "111000010002", true},
        {"11100001000204000A0102", "111000000002", false},
        {"11100001000204000A0102", "111000010001", false},
        {"11100001000204000A0102", "1110000100", false},
    };
    // Each row is named from the two hex strings without their checksums, for example
    // "110600010003 > 118602".
    for (const auto& row : echoes) {
        QTest::newRow(qPrintable(QStringLiteral("%1 > %2").arg(row.request, row.reply)))
            << rtu(row.request) << rtu(row.reply) << row.accepted;
    }
}

void tst_RequestGateway::replyJudgement()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    // replyAccepted is called as a static, with no link or device, so only the byte comparison is
    // under test.
    QCOMPARE(VUdpDeviceManager::replyAccepted(request, reply), accepted);
}

QTEST_MAIN(tst_RequestGateway)
#include "tst_requestgateway.moc"
