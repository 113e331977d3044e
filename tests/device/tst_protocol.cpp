/*
 * Data-driven Qt tests check the Protocol functions against hand-written datagrams. The builders
 * must produce exact bytes for each command, the method check must accept only a fixed set of
 * reply codes, and the decoder and search check must accept or refuse replies. Each _data slot
 * fills a table of rows, and its partner slot fetches the columns and compares. The decoder starts
 * from a preset reply, so each row can tell which fields were written. Expected debug messages are
 * registered before each call, which relies on the debug filter being switched on in initTestCase.
 */
#include <QLoggingCategory>
#include <QtTest>

#include "deviceconstants.h"
#include "protocol.h"

// Expected datagrams are written out byte by byte; their CRCs come from an independent bitwise
// CRC-16/MODBUS computation, never from our own code.

namespace {

// Every builder gets this MAC, and the decoder rows carry the same six bytes after the method,
// which is why decodePayload compares against "001a2b3c4d5e".
const quint8 kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// What a reply holds before decoding, to see which fields the decoder writes.
ProtocolReply presetReply()
{
    // Each field gets a value no decoder row produces, so an expected 0x1234 method, 0xAA MAC,
    // "untouched" payload or 0x77 status proves the decoder left that field alone.
    ProtocolReply reply;
    reply.method = 0x1234;
    memset(reply.mac, 0xAA, 6);
    reply.payload = "untouched";
    reply.status = 0x77;
    return reply;
}

QByteArray macBytes(const ProtocolReply& reply)
{
    // The six MAC bytes as a byte array, so they can be compared in hex like the other fields.
    return QByteArray(reinterpret_cast<const char*>(reply.mac), 6);
}

} // namespace

class tst_Protocol : public QObject
{
    Q_OBJECT

private slots:
    // The diagnostics these tests expect are debug output, which is off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("netcfg.*.debug=true")); }
    // QtTest runs each test slot once per row that its _data slot adds.
    void buildPayload_data();
    void buildPayload();
    void builders_data();
    void builders();
    void isValidReplyMethod_data();
    void isValidReplyMethod();
    void decodePayload_data();
    void decodePayload();
    void isSearchReply_data();
    void isSearchReply();
};

void tst_Protocol::buildPayload_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("datagram");
    const QByteArray body = hex("C0A80301");
    // Command 1 is the search: its datagram is the search text twice, with the MAC and body
    // ignored, and the test pins its size at 30 bytes.
    const QByteArray search = QByteArray(DeviceConstants::kSearchText) + DeviceConstants::kSearchText;
    QTest::newRow("search") << 1 << body << search;
    // For FE01, FE02 and FE0B the datagram is the two command bytes, a zero byte, the MAC, then
    // the body unchanged.
    QTest::newRow("fe01001a2b3c4d5ec0a80301") << 0xFE01 << body << hex("FE01001A2B3C4D5EC0A80301");
    QTest::newRow("fe02001a2b3c4d5ec0a80301") << 0xFE02 << body << hex("FE02001A2B3C4D5EC0A80301");
    QTest::newRow("fe0b001a2b3c4d5ec0a80301") << 0xFE0B << body << hex("FE0B001A2B3C4D5EC0A80301");
    QTest::newRow("fe0b001a2b3c4d5e5bb5") << 0xFE0B << hex("5BB5") << hex("FE0B001A2B3C4D5E5BB5");
    // FE03, FE08 and FE09 drop the body, so the datagram ends after the MAC.
    QTest::newRow("fe03001a2b3c4d5e") << 0xFE03 << body << hex("FE03001A2B3C4D5E");
    QTest::newRow("fe08001a2b3c4d5e") << 0xFE08 << body << hex("FE08001A2B3C4D5E");
    QTest::newRow("fe09001a2b3c4d5e") << 0xFE09 << body << hex("FE09001A2B3C4D5E");
}

void tst_Protocol::buildPayload()
{
    QFETCH(int, command);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, datagram);
    const QByteArray built = Protocol::buildPayload(command, kMac, body);
    // Comparing hex forms makes a failing row print readable bytes.
    QCOMPARE(built.toHex(), datagram.toHex());
    if (command == 1)
        QCOMPARE(built.size(), 30);
}

void tst_Protocol::builders_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("datagram");
    // The two numbers follow the header as one byte each.
    QTest::newRow("fe00001a2b3c4d5e0102") << Protocol::buildCmd00(kMac, 1, 2) << hex("FE00001A2B3C4D5E0102");
    // After the header come 00 and 05, then the CRC of the data (60DF), then the data itself.
    QTest::newRow("fe01001a2b3c4d5e0005 60df 0102ab") << Protocol::buildCmd01(kMac, 0, 5, hex("0102AB"))
                                                              << hex("FE01001A2B3C4D5E000560DF0102AB");
    // With no data the CRC is FFFF, the CRC-16/MODBUS starting value, untouched by any byte.
    QTest::newRow("fe01001a2b3c4d5e0000ffff") << Protocol::buildCmd01(kMac, 0, 0, QByteArray())
                                              << hex("FE01001A2B3C4D5E0000FFFF");
    QTest::newRow("fe04001a2b3c4d5e0000ff00ff") << Protocol::buildUpgradeCmd(kMac, hex("FF"), 0)
                                                << hex("FE04001A2B3C4D5E0000FF00FF");
    // The number 3 is written as two bytes (0003), followed by the CRC of 0102 (81E1), the same
    // value the decoder rows expect for that data.
    QTest::newRow("fe04001a2b3c4d5e0003 81e1 0102") << Protocol::buildUpgradeCmd(kMac, hex("0102"), 3)
                                                          << hex("FE04001A2B3C4D5E000381E10102");
    // The boot command takes no arguments and adds a fixed five-byte tail after the header.
    QTest::newRow("fe07001a2b3c4d5e6a6d7a7076") << Protocol::buildBootCmd(kMac) << hex("FE07001A2B3C4D5E6A6D7A7076");
    // A correct RTU frame ends with its own CRC, so the tunnel CRC over it is 00 00.
    QTest::newRow("fe09001a2b3c4d5e15010000 01030000000ac5cd")
        << Protocol::buildModbusCmd(kMac, 21, 1, hex("01030000000AC5CD"))
        << hex("FE09001A2B3C4D5E1501000001030000000AC5CD");
    // 21 and 1 become the bytes 15 and 01, and an empty frame gives the CRC FFFF.
    QTest::newRow("fe09001a2b3c4d5e1501ffff") << Protocol::buildModbusCmd(kMac, 21, 1, QByteArray())
                                              << hex("FE09001A2B3C4D5E1501FFFF");
}

void tst_Protocol::builders()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, datagram);
    QCOMPARE(built.toHex(), datagram.toHex());
}

void tst_Protocol::isValidReplyMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("valid");
    // FD00 to FD0B are valid except FD05 and FD0A, and FD0C lies one past the range.
    for (int method = 0xFD00; method <= 0xFD0C; ++method) {
        const bool valid = method <= 0xFD0B && method != 0xFD05 && method != 0xFD0A;
        QTest::addRow("%04x", method) << method << valid;
    }
    // Codes just below the range, from the FE command range, and zero are all refused.
    QTest::newRow("fcff") << 0xFCFF << false;
    QTest::newRow("fe06") << 0xFE06 << false;
    QTest::newRow("0000") << 0x0000 << false;
}

void tst_Protocol::isValidReplyMethod()
{
    QFETCH(int, method);
    QFETCH(bool, valid);
    // Modes 1 and 0 agree on every code, while mode 2 refuses all of them, even valid ones.
    QCOMPARE(Protocol::isValidReplyMethod(quint16(method), 1), valid);
    QCOMPARE(Protocol::isValidReplyMethod(quint16(method), 0), valid);
    QCOMPARE(Protocol::isValidReplyMethod(quint16(method), 2), false);
}

void tst_Protocol::decodePayload_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("method");      // after decoding; 0x1234 = untouched
    QTest::addColumn<bool>("macWritten");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("status");      // 0x77 = untouched
    QTest::addColumn<int>("messageType");
    QTest::addColumn<QString>("message"); // empty: none expected

    const QByteArray untouched("untouched");
    // Only a placeholder for rows with an empty message, which never reach ignoreMessage.
    const int noMessage = QtDebugMsg;
    // %1 takes the method text from the row in upper case, for example "FD05".
    const QString methodWarning("decodePayload 55 Unsupport reply method:0x%1");

    // FD06 takes everything after the MAC as payload and never touches the status.
    QTest::newRow("fd06001a2b3c4d5e1501") << hex("FD06001A2B3C4D5E1501") << 1 << true << 0xFD06 << true
                                          << hex("1501") << 0x77 << noMessage << QString();
    // Exactly eight bytes is accepted, with an empty payload.
    QTest::newRow("fd06001a2b3c4d5e") << hex("FD06001A2B3C4D5E") << 1 << true << 0xFD06 << true
                                      << QByteArray() << 0x77 << noMessage << QString();
    // Seven bytes are refused before the method or MAC is written.
    QTest::newRow("fd06001a2b3c4d") << hex("FD06001A2B3C4D") << 1 << false << 0x1234 << false << untouched << 0x77
                                    << int(QtDebugMsg) << "decodePayload 49 Payload decode error occ,length < 8";
    // An invalid method is refused after it is read but before anything is written.
    for (const char* method : {"FD05", "FD0A", "FD0C", "FE06"}) {
        QTest::addRow("%s001a2b3c4d5e1501", QByteArray(method).toLower().constData())
            << hex(QByteArray(method) + "001A2B3C4D5E1501") << 1 << false << 0x1234 << false << untouched << 0x77
            << int(QtDebugMsg) << methodWarning.arg(method);
    }
    QTest::newRow("fd0b001a2b3c4d5e1501") << hex("FD0B001A2B3C4D5E1501") << 1 << true << 0xFD0B << true
                                          << hex("1501") << 0x77 << noMessage << QString();

    // Tunnel reply: byte 8 is not interpreted, byte 9 is the status, the CRC covers the data only.
    QTest::newRow("fd09001a2b3c4d5eee070000 010304000a01025a60")
        << hex("FD09001A2B3C4D5EEE070000010304000A01025A60") << 1 << true << 0xFD09 << true
        << hex("010304000A01025A60") << 0x07 << noMessage << QString();
    QTest::newRow("fd09001a2b3c4d5eee07 81e1 0102")
        << hex("FD09001A2B3C4D5EEE0781E10102") << 1 << true << 0xFD09 << true << hex("0102") << 0x07
        << noMessage << QString();
    // One data byte changed: method and MAC are written, payload and status are not.
    QTest::newRow("fd09001a2b3c4d5eee070000 010304000b01025a60")
        << hex("FD09001A2B3C4D5EEE070000010304000B01025A60") << 1 << false << 0xFD09 << true << untouched << 0x77
        << int(QtDebugMsg) << "CRC error 0 15808";
    // The CRC of the data would wrongly include the selector bytes here.
    QTest::newRow("fd09001a2b3c4d5e0007 31b4 0102")
        << hex("FD09001A2B3C4D5E000731B40102") << 1 << false << 0xFD09 << true << untouched << 0x77
        << int(QtDebugMsg) << "CRC error 12724 33249";
    // FD00 is read like FD09: byte 9 (03) becomes the status, and the CRC FFFF fits empty data.
    QTest::newRow("fd00001a2b3c4d5e0003ffff") << hex("FD00001A2B3C4D5E0003FFFF") << 1 << true << 0xFD00 << true
                                              << QByteArray() << 0x03 << noMessage << QString();
    // The message gives the received CRC and then the computed one in decimal: here 0000 is
    // received and 65535 (FFFF) is computed. In the selector row, 12724 is 31B4 and 33249 is 81E1.
    QTest::newRow("fd00001a2b3c4d5e00030000") << hex("FD00001A2B3C4D5E00030000") << 1 << false << 0xFD00 << true
                                              << untouched << 0x77 << int(QtDebugMsg) << "CRC error 0 65535";
    QTest::newRow("fd00001a2b3c4d5e0003 81e1 0102")
        << hex("FD00001A2B3C4D5E000381E10102") << 1 << true << 0xFD00 << true << hex("0102") << 0x03
        << noMessage << QString();
    // Status and CRC fields missing: refused before anything is read or written.
    for (const char* datagram : {"FD09001A2B3C4D5E", "FD09001A2B3C4D5E00", "FD09001A2B3C4D5E0007",
                                 "FD09001A2B3C4D5E0007FF", "FD00001A2B3C4D5E0007FF"}) {
        // Bodies of one to three bytes after the header, and an empty body, all fall short of
        // twelve bytes.
        QTest::addRow("%s", QByteArray(datagram).toLower().constData())
            << hex(datagram) << 1 << false << 0x1234 << false << untouched << 0x77 << int(QtDebugMsg)
            << "decodePayload Payload decode error occ,length < 12";
    }

    // Mode 0 takes every body whole, without the CRC test.
    QTest::newRow("mode 0 fd09001a2b3c4d5eee0712340102")
        << hex("FD09001A2B3C4D5EEE0712340102") << 0 << true << 0xFD09 << true << hex("EE0712340102") << 0x77
        << noMessage << QString();
    // In mode 0 even a single byte after the header becomes the payload.
    QTest::newRow("mode 0 fd09001a2b3c4d5eee") << hex("FD09001A2B3C4D5EEE") << 0 << true << 0xFD09 << true
                                               << hex("EE") << 0x77 << noMessage << QString();
    // Mode 0 still applies the method check.
    QTest::newRow("mode 0 fd05001a2b3c4d5e") << hex("FD05001A2B3C4D5E") << 0 << false << 0x1234 << false
                                             << untouched << 0x77 << int(QtDebugMsg) << methodWarning.arg("FD05");
    // Mode 2 fails after the header is taken.
    QTest::newRow("mode 2 fd06001a2b3c4d5e1501") << hex("FD06001A2B3C4D5E1501") << 2 << false << 0xFD06 << true
                                                 << untouched << 0x77 << noMessage << QString();
}

void tst_Protocol::decodePayload()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(int, method);
    QFETCH(bool, macWritten);
    QFETCH(QByteArray, payload);
    QFETCH(int, status);
    QFETCH(int, messageType);
    QFETCH(QString, message);

    // Registered before the call, because QtTest fails the test if an announced message never
    // appears.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtMsgType(messageType), message.toLatin1().constData());
    // A fresh preset for each row, so fields written by one row never count as written in another.
    ProtocolReply reply = presetReply();
    QCOMPARE(Protocol::decodePayload(datagram, reply, mode), ok);
    QCOMPARE(int(reply.method), method);
    // The MAC is either written whole or left as all 0xAA.
    QCOMPARE(macBytes(reply).toHex(), macWritten ? QByteArray("001a2b3c4d5e") : QByteArray("aaaaaaaaaaaa"));
    QCOMPARE(reply.payload.toHex(), payload.toHex());
    QCOMPARE(int(reply.status), status);
}

void tst_Protocol::isSearchReply_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("search");
    // Only FD06 replies of at least eight bytes count as search replies, and FD0B and FD00 do not.
    QTest::newRow("fd06001a2b3c4d5e1501") << hex("FD06001A2B3C4D5E1501") << true;
    QTest::newRow("fd06001a2b3c4d5e") << hex("FD06001A2B3C4D5E") << true;
    QTest::newRow("fd0b001a2b3c4d5e1501") << hex("FD0B001A2B3C4D5E1501") << false;
    QTest::newRow("fd00001a2b3c4d5e0000ffff") << hex("FD00001A2B3C4D5E0000FFFF") << false;
    QTest::newRow("fd06001a2b3c4d") << hex("FD06001A2B3C4D") << false;
}

void tst_Protocol::isSearchReply()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, search);
    QCOMPARE(Protocol::isSearchReply(datagram), search);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Protocol)
#include "tst_protocol.moc"
