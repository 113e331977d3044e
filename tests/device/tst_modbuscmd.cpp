/*
 * Checks ModbusCmd's frame building, reply checks and register conversions against fixed byte
 * strings. Most slots take rows from a matching _data table of hex frames, register kinds and
 * expected results; hex, reply64 and values64 build the inputs. Frames follow the Modbus RTU
 * layout of slave, function code, data and a two-byte CRC, and crc16 returns that CRC with the
 * first byte sent in its high byte. checkReadReply reports failures as debug lines; initTestCase
 * enables them, and rows that expect one register it with ignoreMessage, which fails the test if
 * the line never arrives.
 */
#include <QLoggingCategory>
#include <QtTest>

#include "modbuscmd.h"

// Expected frames come from published Modbus examples or from an independent bitwise
// CRC-16/MODBUS computation, never from ModbusCmd itself.

namespace {

// Shorthand for QByteArray::fromHex, which skips characters that are not hex digits, so frames may
// be written with spaces as in the exception row.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The 64-register reply 01 03 80 ...: register i holds i * 0x0101.
QByteArray reply64()
{
    // The byte count is 0x80, so the reply holds 128 data bytes; with 3 header bytes and 2 CRC
    // bytes the whole reply is 133 bytes.
    return hex("01038000000101020203030404050506060707080809090A0A0B0B0C0C0D0D0E0E0F0F10101111121213131414151516161717181819191A1A1B1B1C1C1D1D1E1E1F1F20202121222223232424252526262727282829292A2A2B2B2C2C2D2D2E2E2F2F30303131323233333434353536363737383839393A3A3B3B3C3C3D3D3E3E3F3F5B34");
}

// Expected values for reply64: both bytes of register i equal i, so i = 10 gives 0x0A0A.
QList<quint16> values64()
{
    QList<quint16> values;
    for (int i = 0; i < 64; ++i)
        values << quint16(i * 0x0101);
    return values;
}

} // namespace

// One slot per ModbusCmd function, most of them fed by a _data table.
class tst_ModbusCmd : public QObject
{
    Q_OBJECT

private slots:
    // The diagnostics these tests expect are debug output, which is off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("netcfg.*.debug=true")); }
    void crc16_data();
    void crc16();
    void hasRightCrc_data();
    void hasRightCrc();
    void buildReadCmd_data();
    void buildReadCmd();
    void buildWriteCmd_data();
    void buildWriteCmd();
    void refusedWrite_data();
    void refusedWrite();
    void writeLimits_data();
    void writeLimits();
    void checkReadReply_data();
    void checkReadReply();
    void parseReadReply_data();
    void parseReadReply();
    void checkWriteReply_data();
    void checkWriteReply();
    void bytesToValues_data();
    void bytesToValues();
    void valuesToBytes_data();
    void valuesToBytes();
    void bytesToRegs();
    void regsToString_data();
    void regsToString();
    void stringToRegs_data();
    void stringToRegs();
    void textToRegs_data();
    void textToRegs();
    void ipToRegs_data();
    void ipToRegs();
    void regsToIp_data();
    void regsToIp();
    void u32Conversions();
    void clear();
};

// crc16 returns an int with the first transmitted CRC byte in its high byte, so the published
// 0x4B37 reads as 0x374B; empty input gives -1.
void tst_ModbusCmd::crc16_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // Published check value 0x4B37, low-order byte sent first.
    QTest::newRow("313233343536373839") << QByteArray("123456789") << 0x374B;
    // 01 03 00 00 00 0A is also the read request built further down, so its CRC bytes C5 CD
    // reappear as the tail of that frame.
    QTest::newRow("01030000000a") << hex("01030000000A") << 0xC5CD;
    QTest::newRow("1110000100020400") << hex("1110000100020400") << 0x0FCA;
    QTest::newRow("00") << hex("00") << 0xBF40;
    QTest::newRow("ff") << hex("FF") << 0xFF00;
    QTest::newRow("empty") << QByteArray() << -1;
}

void tst_ModbusCmd::crc16()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(ModbusCmd::crc16(data), crc);
}

void tst_ModbusCmd::hasRightCrc_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("right");
    // hasRightCrc compares the last two bytes with crc16 of the rest; the swapped-bytes row and
    // the changed-data row show that both byte order and content count.
    QTest::newRow("01030000000ac5cd") << hex("01030000000AC5CD") << true;
    QTest::newRow("1105 00ac ff00 4e8b") << hex("110500ACFF004E8B") << true;
    // An exception reply is only five bytes long and still passes; fromHex drops the space.
    QTest::newRow("8301 exception 80f0") << hex("018301 80F0") << true;
    QTest::newRow("01030000000acdc5 bytes swapped") << hex("01030000000ACDC5") << false;
    QTest::newRow("01030000000bc5cd data changed") << hex("01030000000BC5CD") << false;
    // Too short to be a frame, whatever its bytes.
    QTest::newRow("40bf") << hex("40BF") << false;
    // crc16 of 00 is 0xBF40, so the correct tail would be BF 40, and 40 BF fails.
    QTest::newRow("00 40bf") << hex("0040BF") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_ModbusCmd::hasRightCrc()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, right);
    QCOMPARE(ModbusCmd::hasRightCrc(frame), right);
}

// Columns: slave, register kind, start address, count and the expected eight-byte frame; the kind
// selects the function code.
void tst_ModbusCmd::buildReadCmd_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("01030000000ac5cd") << 1 << int(MODBUS_HOLDING_REGISTERS) << 0 << 10 << hex("01030000000AC5CD");
    QTest::newRow("1101001300250e84") << 0x11 << int(MODBUS_COILS) << 0x13 << 0x25 << hex("1101001300250E84");
    QTest::newRow("110200c40016baa9") << 0x11 << int(MODBUS_DISCRETE_INPUTS) << 0xC4 << 0x16 << hex("110200C40016BAA9");
    QTest::newRow("110400080001b298") << 0x11 << int(MODBUS_INPUT_REGISTERS) << 8 << 1 << hex("110400080001B298");
    // Slave 0xF7, start 0x1234 and count 0xFFFF are all encoded exactly as given.
    QTest::newRow("f7031234ffff145a") << 0xF7 << int(MODBUS_HOLDING_REGISTERS) << 0x1234 << 0xFFFF << hex("F7031234FFFF145A");
    // MODBUS_KIND_NONE has no read function, so the frame comes back empty.
    QTest::newRow("kind none") << 1 << int(MODBUS_KIND_NONE) << 0 << 1 << QByteArray();
}

void tst_ModbusCmd::buildReadCmd()
{
    QFETCH(int, slave);
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QByteArray, frame);
    // Besides the frame, the packet keeps every request parameter and no values; parseReadReply
    // later takes such a packet as its request.
    const ModbusCmdPacket packet = ModbusCmd::buildReadCmd(quint8(slave), ModbusRegKind(kind), quint16(start), quint16(count));
    QCOMPARE(packet.frame.toHex(), frame.toHex());
    QCOMPARE(int(packet.slave), slave);
    QCOMPARE(int(packet.kind), kind);
    QCOMPARE(int(packet.startReg), start);
    QCOMPARE(int(packet.regCount), count);
    QVERIFY(packet.values.isEmpty());
}

// Every row writes to slave 0x11 at start 0xAC; one value gives a single-write frame, several
// values a multiple-write frame.
void tst_ModbusCmd::buildWriteCmd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QByteArray>("frame");
    // Slave 0x11 as in the published examples.
    QTest::newRow("110500acff004e8b") << int(MODBUS_COILS) << QList<quint16>{2} << hex("110500ACFF004E8B");
    QTest::newRow("110500ac00000f7b") << int(MODBUS_COILS) << QList<quint16>{0} << hex("110500AC00000F7B");
    QTest::newRow("110600ac00030b7a") << int(MODBUS_HOLDING_REGISTERS) << QList<quint16>{3} << hex("110600AC00030B7A");
    // Nine coils need two data bytes: the first eight values give 0xCD, least significant bit first.
    QTest::newRow("110f00ac000902cd01a580") << int(MODBUS_COILS) << QList<quint16>{1, 0, 1, 1, 0, 0, 1, 1, 1}
                                           << hex("110F00AC000902CD01A580");
    // Two coils already take the multiple-write form; 5 counts as on, so the single data byte is
    // 01.
    QTest::newRow("110f00ac000201018e43") << int(MODBUS_COILS) << QList<quint16>{5, 0} << hex("110F00AC000201018E43");
    QTest::newRow("111000ac000204000a01020d11") << int(MODBUS_HOLDING_REGISTERS) << QList<quint16>{0x000A, 0x0102}
                                               << hex("111000AC000204000A01020D11");
}

void tst_ModbusCmd::buildWriteCmd()
{
    QFETCH(int, kind);
    QFETCH(QList<quint16>, values);
    QFETCH(QByteArray, frame);
    const ModbusCmdPacket packet = ModbusCmd::buildWriteCmd(0x11, ModbusRegKind(kind), 0xAC, values);
    QCOMPARE(packet.frame.toHex(), frame.toHex());
    QCOMPARE(int(packet.slave), 0x11);
    QCOMPARE(int(packet.kind), kind);
    QCOMPARE(int(packet.startReg), 0xAC);
    QCOMPARE(int(packet.regCount), values.size());
    // The packet keeps the values it was built from, and regCount equals their number.
    QCOMPARE(packet.values, values);
}

// Each row must produce an empty frame: zero values, more values than one frame can carry, or a
// kind with no write function.
void tst_ModbusCmd::refusedWrite_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("no coils") << int(MODBUS_COILS) << 0;
    QTest::newRow("no registers") << int(MODBUS_HOLDING_REGISTERS) << 0;
    // 124 registers need 248 data bytes and 1969 coils need 247, just past the 246 that the
    // writeLimits rows reach.
    QTest::newRow("124 registers") << int(MODBUS_HOLDING_REGISTERS) << 124;
    QTest::newRow("1969 coils") << int(MODBUS_COILS) << 1969;
    QTest::newRow("input registers") << int(MODBUS_INPUT_REGISTERS) << 1;
    QTest::newRow("discrete inputs") << int(MODBUS_DISCRETE_INPUTS) << 2;
    QTest::newRow("kind none") << int(MODBUS_KIND_NONE) << 1;
}

void tst_ModbusCmd::refusedWrite()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    // count copies of 1, so every coil value is on.
    const QList<quint16> values(QVector<quint16>(count, 1).toList());
    const ModbusCmdPacket packet = ModbusCmd::buildWriteCmd(1, ModbusRegKind(kind), 0, values);
    QVERIFY(packet.frame.isEmpty());
}

// The largest accepted writes: 123 registers at 2 bytes each give 246, 1968 coils fill 246 bytes
// exactly, and 1967 coils round up to 246.
void tst_ModbusCmd::writeLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("byteCount");
    QTest::newRow("123 registers") << int(MODBUS_HOLDING_REGISTERS) << 123 << 246;
    QTest::newRow("1968 coils") << int(MODBUS_COILS) << 1968 << 246;
    QTest::newRow("1967 coils") << int(MODBUS_COILS) << 1967 << 246;
}

void tst_ModbusCmd::writeLimits()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, byteCount);
    const QList<quint16> values(QVector<quint16>(count, 1).toList());
    const QByteArray frame = ModbusCmd::buildWriteCmd(1, ModbusRegKind(kind), 0, values).frame;
    // Nine fixed bytes: slave, function, start (2), count (2), byte count and CRC (2); bytes 4 and
    // 5 hold the count high byte first, byte 6 holds the data length.
    QCOMPARE(frame.size(), 9 + byteCount);
    QCOMPARE(int(quint8(frame.at(4))) * 256 + quint8(frame.at(5)), count);
    QCOMPARE(int(quint8(frame.at(6))), byteCount);
}

// Each row gives a reply, the expected verdict and the expected debug line; an empty message means
// none is expected.
void tst_ModbusCmd::checkReadReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("010304000a01025a60") << hex("010304000A01025A60") << true << QString();
    // Function code 0x83 is logged and refused, while the 0x80 row just below passes.
    QTest::newRow("018302c0f1") << hex("018302C0F1") << false << "[ModbusCmd] READ:error funcode 83";
    QTest::newRow("01800201021191") << hex("01800201021191") << true << QString();
    // The line gives the reply length and the byte count: byte count 0 needs at least 0 + 5 = 5
    // bytes, and this reply has 4, while the next row has 5 and passes.
    QTest::newRow("010300f0") << hex("010300F0") << false << "[ModbusCmd] READ:min len not enough  4 0";
    QTest::newRow("01030020f0") << hex("01030020F0") << true << QString();
    QTest::newRow("010380... 133 bytes") << reply64() << true << QString();
    // Dropping the last byte leaves 132 of the 133 bytes that byte count 128 requires.
    QTest::newRow("010380... cut to 132 bytes") << reply64().left(132) << false
                                                << "[ModbusCmd] READ:min len not enough  132 128";
    // A received CRC of 00 00 against the computed 23136.
    QTest::newRow("010304000a01020000") << hex("010304000A01020000") << false
                                        << "[ModbusCmd] READ:crc err! 0 00 00 23136";
    // Write replies: the address high byte is taken as the byte count.
    QTest::newRow("110603100003cada") << hex("110603100003CADA") << true << QString();
    // Here the byte taken as the count is 04, so 4 + 5 = 9 bytes are needed and only 8 are
    // present; with 03 in the row above, 8 are enough.
    QTest::newRow("110604100003cbae") << hex("110604100003CBAE") << false
                                      << "[ModbusCmd] READ:min len not enough  8 4";
    // Three bytes and an empty reply both fail without any debug line.
    QTest::newRow("010300") << hex("010300") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
}

void tst_ModbusCmd::checkReadReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // Registering the line makes it mandatory, so a row fails if the verdict is right but is
    // reached by another path.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, message.toLatin1().constData());
    QCOMPARE(ModbusCmd::checkReadReply(reply), ok);
}

// Columns: the request as slave, kind and count, the reply received, and the values expected; the
// start address is fixed in the test itself.
void tst_ModbusCmd::parseReadReply_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<quint16>>("values"); // empty: the parse must fail

    QTest::newRow("010304000a01025a60") << 1 << int(MODBUS_HOLDING_REGISTERS) << 2
                                        << hex("010304000A01025A60") << QList<quint16>{0x000A, 0x0102};
    QTest::newRow("11040200ff38b3") << 0x11 << int(MODBUS_INPUT_REGISTERS) << 1 << hex("11040200FF38B3")
                                    << QList<quint16>{0x00FF};
    // Ten coils arrive as two bytes, CD then 01, read least significant bit first.
    QTest::newRow("110102cd01ed6f") << 0x11 << int(MODBUS_COILS) << 10 << hex("110102CD01ED6F")
                                    << QList<quint16>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    QTest::newRow("110201816528") << 0x11 << int(MODBUS_DISCRETE_INPUTS) << 8 << hex("110201816528")
                                  << QList<quint16>{1, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("010380... 64 registers") << 1 << int(MODBUS_HOLDING_REGISTERS) << 64 << reply64() << values64();

    const QList<quint16> none;
    // The following rows must fail: a reply slave or function that does not match the request, a
    // byte count other than the one count needs, a bad CRC, an exception or no kind.
    QTest::newRow("wrong slave 010304000a01025a60") << 2 << int(MODBUS_HOLDING_REGISTERS) << 2
                                                    << hex("010304000A01025A60") << none;
    QTest::newRow("wrong function 010304000a01025a60") << 1 << int(MODBUS_INPUT_REGISTERS) << 2
                                                       << hex("010304000A01025A60") << none;
    QTest::newRow("wrong function 110201816528") << 0x11 << int(MODBUS_COILS) << 8 << hex("110201816528") << none;
    // A late reply to a larger block must not be taken for this one.
    QTest::newRow("byte count too big 010304000a01025a60") << 1 << int(MODBUS_HOLDING_REGISTERS) << 1
                                                           << hex("010304000A01025A60") << none;
    // 3 registers need 6 data bytes, and the reply carries 4.
    QTest::newRow("byte count short 010304000a01025a60") << 1 << int(MODBUS_HOLDING_REGISTERS) << 3
                                                         << hex("010304000A01025A60") << none;
    // 17 coils need 3 data bytes, and the reply carries 2.
    QTest::newRow("bit byte count short 110102cd01ed6f") << 0x11 << int(MODBUS_COILS) << 17
                                                         << hex("110102CD01ED6F") << none;
    QTest::newRow("bad crc 010304000a01020000") << 1 << int(MODBUS_HOLDING_REGISTERS) << 2
                                                << hex("010304000A01020000") << none;
    QTest::newRow("exception 018302c0f1") << 1 << int(MODBUS_HOLDING_REGISTERS) << 2 << hex("018302C0F1") << none;
    QTest::newRow("kind none 010304000a01025a60") << 1 << int(MODBUS_KIND_NONE) << 2
                                                  << hex("010304000A01025A60") << none;
}

void tst_ModbusCmd::parseReadReply()
{
    QFETCH(int, slave);
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(QList<quint16>, values);
    ModbusCmdPacket request;
    request.slave = quint8(slave);
    request.kind = ModbusRegKind(kind);
    // 0x20 appears nowhere in the reply, so a parsed packet can only carry it over from the
    // request.
    request.startReg = 0x20;
    request.regCount = quint16(count);

    const ModbusCmdPacket parsed = ModbusCmd::parseReadReply(request, reply);
    QCOMPARE(parsed.values, values);
    if (values.isEmpty()) {
        // A failed parse yields an empty frame as well as no values.
        QVERIFY(parsed.frame.isEmpty());
        return;
    }
    // On success the parsed packet holds the whole reply frame along with every request field.
    QCOMPARE(parsed.frame, reply);
    QCOMPARE(int(parsed.slave), slave);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(int(parsed.startReg), 0x20);
    QCOMPARE(int(parsed.regCount), count);
}

// In these rows length alone decides: one byte fails, and two bytes pass even with function 0x80.
void tst_ModbusCmd::checkWriteReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("01") << hex("01") << false;
    QTest::newRow("0106") << hex("0106") << true;
    QTest::newRow("0180") << hex("0180") << true;
    QTest::newRow("110600ac00030b7a") << hex("110600AC00030B7A") << true;
}

void tst_ModbusCmd::checkWriteReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QCOMPARE(ModbusCmd::checkWriteReply(reply), ok);
}

// bytesToValues takes only the data bytes, with no header or CRC; count limits how many values
// come out.
void tst_ModbusCmd::bytesToValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<quint16>>("values");
    QTest::newRow("coils cd01") << int(MODBUS_COILS) << hex("CD01") << 10 << QList<quint16>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    QTest::newRow("inputs 80") << int(MODBUS_DISCRETE_INPUTS) << hex("80") << 8 << QList<quint16>{0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("holding 000a0102") << int(MODBUS_HOLDING_REGISTERS) << hex("000A0102") << 2 << QList<quint16>{10, 258};
    QTest::newRow("input ffff") << int(MODBUS_INPUT_REGISTERS) << hex("FFFF") << 1 << QList<quint16>{0xFFFF};
    // Data past count is ignored: 000A0102 with count 1 gives only 10.
    QTest::newRow("count below data") << int(MODBUS_HOLDING_REGISTERS) << hex("000A0102") << 1 << QList<quint16>{10};
    // Data too short for count gives an empty list rather than a partial one: 2 registers need 4
    // bytes and 9 coils need 2.
    QTest::newRow("short registers 000a01") << int(MODBUS_HOLDING_REGISTERS) << hex("000A01") << 2 << QList<quint16>();
    QTest::newRow("short bits cd") << int(MODBUS_COILS) << hex("CD") << 9 << QList<quint16>();
    QTest::newRow("no data") << int(MODBUS_INPUT_REGISTERS) << QByteArray() << 1 << QList<quint16>();
    QTest::newRow("kind none") << int(MODBUS_KIND_NONE) << hex("000A") << 1 << QList<quint16>();
}

void tst_ModbusCmd::bytesToValues()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(QList<quint16>, values);
    QCOMPARE(ModbusCmd::bytesToValues(ModbusRegKind(kind), data, quint16(count)), values);
}

// Coils are packed eight to a byte, least significant bit first, with any non-zero value counting
// as on; registers become two bytes each, high byte first.
void tst_ModbusCmd::valuesToBytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QByteArray>("bytes");
    // The 7 at index 6 sets bit 6 just as a 1 would, so the first byte stays CD; the ninth value
    // starts a second byte.
    QTest::newRow("cd01") << int(MODBUS_COILS) << QList<quint16>{1, 0, 1, 1, 0, 0, 7, 1, 1} << hex("CD01");
    QTest::newRow("no coils") << int(MODBUS_COILS) << QList<quint16>() << QByteArray();
    QTest::newRow("000a0102") << int(MODBUS_HOLDING_REGISTERS) << QList<quint16>{10, 258} << hex("000A0102");
    // MODBUS_KIND_NONE is packed the same way as registers.
    QTest::newRow("kind none ffff") << int(MODBUS_KIND_NONE) << QList<quint16>{0xFFFF} << hex("FFFF");
}

void tst_ModbusCmd::valuesToBytes()
{
    QFETCH(int, kind);
    QFETCH(QList<quint16>, values);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ModbusCmd::valuesToBytes(ModbusRegKind(kind), values).toHex(), bytes.toHex());
}

void tst_ModbusCmd::bytesToRegs()
{
    // Pairs are read high byte first; the fifth byte is never read because the count is 2.
    const quint8 data[] = {0x12, 0x34, 0xAB, 0xCD, 0xEE};
    QCOMPARE(ModbusCmd::bytesToRegs(data, 2), (QList<quint16>{0x1234, 0xABCD}));
    QVERIFY(ModbusCmd::bytesToRegs(data, 0).isEmpty());
    QVERIFY(ModbusCmd::bytesToRegs(data, -1).isEmpty());
}

// Registers are read as byte pairs, high byte first; the text ends at the first zero byte and the
// bytes are decoded as UTF-8.
void tst_ModbusCmd::regsToString_data()
{
    QTest::addColumn<QList<quint16>>("regs");
    QTest::addColumn<QString>("text");
    QTest::newRow("4142 0043") << QList<quint16>{0x4142, 0x0043} << "AB";
    QTest::newRow("4142 4300") << QList<quint16>{0x4142, 0x4300} << "ABC";
    QTest::newRow("4142 4344") << QList<quint16>{0x4142, 0x4344} << "ABCD";
    // E4 B8 AD is the UTF-8 form of U+4E2D, split across two registers.
    QTest::newRow("e4b8 ad00") << QList<quint16>{0xE4B8, 0xAD00} << QString(QChar(0x4E2D));
    QTest::newRow("empty") << QList<quint16>() << QString();
}

void tst_ModbusCmd::regsToString()
{
    QFETCH(QList<quint16>, regs);
    QFETCH(QString, text);
    QCOMPARE(ModbusCmd::regsToString(regs), text);
}

// The text is copied into regCount registers of two bytes each, cut to fit and padded with zero
// bytes; regCount 0 or below gives an empty list.
void tst_ModbusCmd::stringToRegs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("regCount");
    QTest::addColumn<QList<quint16>>("regs");
    QTest::newRow("ABC 3") << QByteArray("ABC") << 3 << QList<quint16>{0x4142, 0x4300, 0};
    QTest::newRow("AB 3") << QByteArray("AB") << 3 << QList<quint16>{0x4142, 0, 0};
    // Two registers hold four bytes, so E is dropped.
    QTest::newRow("ABCDE 2") << QByteArray("ABCDE") << 2 << QList<quint16>{0x4142, 0x4344};
    QTest::newRow("empty 2") << QByteArray("") << 2 << QList<quint16>{0, 0};
    QTest::newRow("AB 0") << QByteArray("AB") << 0 << QList<quint16>();
    QTest::newRow("AB -1") << QByteArray("AB") << -1 << QList<quint16>();
}

void tst_ModbusCmd::stringToRegs()
{
    QFETCH(QByteArray, text);
    QFETCH(int, regCount);
    QFETCH(QList<quint16>, regs);
    QCOMPARE(ModbusCmd::stringToRegs(text.constData(), regCount), regs);
}

// Works like stringToRegs on the UTF-8 bytes, except that a cut never splits a character: 3
// registers hold 6 bytes, "abcde" uses 5 and é needs 2 more, so é is dropped and the last register
// is 6500.
void tst_ModbusCmd::textToRegs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("regCount");
    QTest::addColumn<QList<quint16>>("regs");
    QTest::newRow("4a6f 73c3 a900") << QString::fromUtf8("José") << 3 << QList<quint16>{0x4A6F, 0x73C3, 0xA900};
    QTest::newRow("e4b8 ade6 9687") << QString::fromUtf8("中文") << 3 << QList<quint16>{0xE4B8, 0xADE6, 0x9687};
    QTest::newRow("6162 6364 6500, c3a9 cut") << QString::fromUtf8("abcdeé") << 3
                                              << QList<quint16>{0x6162, 0x6364, 0x6500};
    QTest::newRow("6162 0000, e4b8ad cut") << QString::fromUtf8("ab中") << 2 << QList<quint16>{0x6162, 0};
    // The emoji needs four bytes and only three remain, so it is dropped whole.
    QTest::newRow("6100 0000, f09f9880 cut") << QString::fromUtf8("a\U0001F600") << 2 << QList<quint16>{0x6100, 0};
    // A letter and its combining accent are one character.
    QTest::newRow("6162 6364 0000, 65cc81 cut") << QString::fromUtf8("abcde\u0301") << 3
                                                << QList<quint16>{0x6162, 0x6364, 0};
    QTest::newRow("empty 2") << QStringLiteral("") << 2 << QList<quint16>{0, 0};
    QTest::newRow("AB 0") << QStringLiteral("AB") << 0 << QList<quint16>();
}

void tst_ModbusCmd::textToRegs()
{
    QFETCH(QString, text);
    QFETCH(int, regCount);
    QFETCH(QList<quint16>, regs);
    QCOMPARE(ModbusCmd::textToRegs(text, regCount), regs);
    // Whatever was cut, what comes back is the start of the text.
    QVERIFY(text.startsWith(ModbusCmd::regsToString(regs)));
}

// Each dotted part is read as a number, and two parts share one register as high and low byte;
// missing or non-numeric parts count as 0, and parts after the fourth are ignored.
void tst_ModbusCmd::ipToRegs_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QList<quint16>>("regs");
    QTest::newRow("192.168.3.7") << "192.168.3.7" << QList<quint16>{0xC0A8, 0x0307};
    QTest::newRow("192.168.3") << "192.168.3" << QList<quint16>{0xC0A8, 0x0300};
    QTest::newRow("empty") << "" << QList<quint16>{0, 0};
    // The empty part and the "x" both count as 0, giving 10, 0, 0, 4.
    QTest::newRow("10..x.4") << "10..x.4" << QList<quint16>{0x0A00, 0x0004};
    QTest::newRow("1.2.3.4.5") << "1.2.3.4.5" << QList<quint16>{0x0102, 0x0304};
    // 256 * 256 + 1 kept to 16 bits.
    QTest::newRow("256.1.1.1") << "256.1.1.1" << QList<quint16>{0x0001, 0x0101};
}

void tst_ModbusCmd::ipToRegs()
{
    QFETCH(QString, ip);
    QFETCH(QList<quint16>, regs);
    QCOMPARE(ModbusCmd::ipToRegs(ip), regs);
}

// The first two registers supply the four bytes, high byte first; further registers are ignored,
// and fewer than two give an empty string.
void tst_ModbusCmd::regsToIp_data()
{
    QTest::addColumn<QList<quint16>>("regs");
    QTest::addColumn<QString>("ip");
    QTest::newRow("c0a8 0307") << QList<quint16>{0xC0A8, 0x0307} << "192.168.3.7";
    QTest::newRow("ffff 0000 1234") << QList<quint16>{0xFFFF, 0x0000, 0x1234} << "255.255.0.0";
    QTest::newRow("c0a8") << QList<quint16>{0xC0A8} << QString();
}

void tst_ModbusCmd::regsToIp()
{
    QFETCH(QList<quint16>, regs);
    QFETCH(QString, ip);
    QCOMPARE(ModbusCmd::regsToIp(regs), ip);
}

void tst_ModbusCmd::u32Conversions()
{
    // Each 32-bit value splits into two registers, high half first; regsToU32 joins pairs the same
    // way and drops an odd last register.
    QCOMPARE(ModbusCmd::u32ToRegs({0x12345678, 0xFFFF0001}), (QList<quint16>{0x1234, 0x5678, 0xFFFF, 0x0001}));
    QCOMPARE(ModbusCmd::regsToU32({0x1234, 0x5678, 0xABCD}), (QList<quint32>{0x12345678}));
    QVERIFY(ModbusCmd::regsToU32({0x1234}).isEmpty());
}

// clear resets every field of a built packet, the kind and the stored values included.
void tst_ModbusCmd::clear()
{
    ModbusCmdPacket packet = ModbusCmd::buildWriteCmd(7, MODBUS_HOLDING_REGISTERS, 5, {1, 2});
    packet.clear();
    QCOMPARE(packet.kind, MODBUS_KIND_NONE);
    QCOMPARE(int(packet.slave), 0);
    QCOMPARE(int(packet.startReg), 0);
    QCOMPARE(int(packet.regCount), 0);
    QVERIFY(packet.frame.isEmpty());
    QVERIFY(packet.values.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ModbusCmd)
#include "tst_modbuscmd.moc"
