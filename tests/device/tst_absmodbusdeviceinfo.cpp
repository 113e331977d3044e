/*
 * Tests how AbsModbusDeviceInfo turns its register map into Modbus RTU request frames and folds
 * parsed replies back into it. FixtureDevice writes entries straight into regMap, so each case
 * chooses the start, count, kind, read-only flag and stored values. readCmdList and writeCmdList
 * are compared frame by frame with hand-written hex passed through rtu(). updateRegMap receives
 * parsed replies, and the whole map is checked so that at most the one expected entry changes.
 * Further cases cover decoding text registers, the unit address, channel counts and the slave
 * flag.
 */
#include <QtTest>

#include "absmodbusdeviceinfo.h"

#include "rtuframe.h"

// Expected frames are written out by hand; their CRC comes from the independent bitwise
// CRC-16/MODBUS of rtuframe.h, never from ModbusCmd.

namespace {

// A device with a register map of our choosing; the base class has a body for every operation.
class FixtureDevice : public AbsModbusDeviceInfo
{
public:
    // The unit address defaults to 1, which is why most expected frames begin with 01.
    explicit FixtureDevice(quint16 address = 1) : AbsModbusDeviceInfo(address) {}

    // Inserting a key that is already present replaces its entry, so a key added twice keeps only
    // the last entry.
    void add(const QString& key, quint16 start, quint16 count, ModbusRegKind kind = MODBUS_HOLDING_REGISTERS,
             bool readOnly = false, const QList<quint16>& values = {})
    {
        RegEntry entry;
        entry.startReg = start;
        entry.regCount = count;
        entry.kind = kind;
        entry.readOnly = readOnly;
        entry.values = values;
        regMap.insert(key, entry);
    }
};


// Reduces packets to their raw frames, so a failing QCOMPARE shows the frames that differ.
QList<QByteArray> frames(const QList<ModbusCmdPacket>& packets)
{
    QList<QByteArray> out;
    for (const ModbusCmdPacket& p : packets)
        out << p.frame;
    return out;
}

} // namespace

// Lets QTest data columns and QFETCH carry these two types.
Q_DECLARE_METATYPE(ModbusRegKind)
Q_DECLARE_METATYPE(ModbusCmdPacket)

class tst_AbsModbusDeviceInfo : public QObject
{
    Q_OBJECT

private slots:
    void requestsFollowKeyText();
    void readAndWriteLists_data();
    void readAndWriteLists();
    void updateRegMap_data();
    void updateRegMap();
    void texts_data();
    void texts();
    void fields();
};

// regMap is a QMap keyed by QString, so its order follows UTF-16 code-unit comparison. "TEMP_CHEN"
// comes before "TEMP_Compensation" because 'H' (0x48) is below 'o' (0x6F). The first expected
// frame, 01 03 2710 0004, reads unit 1 with function 03, start 0x2710 = 10000 and count 4.
void tst_AbsModbusDeviceInfo::requestsFollowKeyText()
{
    // Inserted neither in key order nor in register order.
    FixtureDevice dev(1);
    dev.add("REG_MAP_KEY_TEMP_UINT", 14756, 2);
    dev.add("REG_MAP_KEY_NET_DNS2", 30015, 2);
    dev.add("REG_MAP_KEY_TEMP_Compensation", 14500, 2);
    dev.add("REG_MAP_KEY_DI_COUNTING_METHOD", 8000, 4);
    dev.add("REG_MAP_KEY_NET_DNS1", 30013, 2);
    dev.add("REG_MAP_KEY_TEMP_CHEN", 15268, 2);
    dev.add("REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD", 10000, 4);

    // Code-unit order: capitals before "_", "_" before small letters.
    const QList<QByteArray> expected = {
        rtu("010327100004"), // DI_COUNTING_CLEAR_METHOD 10000
        rtu("01031F400004"), // DI_COUNTING_METHOD 8000
        rtu("0103753D0002"), // NET_DNS1 30013
        rtu("0103753F0002"), // NET_DNS2 30015
        rtu("01033BA40002"), // TEMP_CHEN 15268
        rtu("010338A40002"), // TEMP_Compensation 14500
        rtu("010339A40002"), // TEMP_UINT 14756
    };
    QCOMPARE(frames(dev.readCmdList()), expected);

    // Gives each entry regCount zero values so that every entry yields a write packet; the writes
    // must then follow the same key order as the reads.
    for (auto it = dev.regMap.begin(); it != dev.regMap.end(); ++it)
        it.value().values = QVector<quint16>(it.value().regCount, 0).toList();
    const QList<ModbusCmdPacket> writes = dev.writeCmdList();
    QList<quint16> starts;
    for (const ModbusCmdPacket& p : writes)
        starts << p.startReg;
    QCOMPARE(starts, (QList<quint16>{10000, 8000, 30013, 30015, 15268, 14500, 14756}));
}

// In the first row, start 30007 is 0x7537; two values give function 0x10 with count 0002, byte
// count 04 and the words C0A8 0307. In the second row, a single register is written with function
// 06 and the value 0005.
void tst_AbsModbusDeviceInfo::readAndWriteLists_data()
{
    QTest::addColumn<quint16>("unit");
    QTest::addColumn<ModbusRegKind>("kind");
    QTest::addColumn<quint16>("start");
    QTest::addColumn<quint16>("count");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QByteArray>("readFrame");   // empty: no read request
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QByteArray>("writeFrame");  // empty with writes: a refused write kept in the list

    const auto H = MODBUS_HOLDING_REGISTERS;
    QTest::newRow("010375370002 / 01107537000204C0A80307")
        << quint16(1) << H << quint16(30007) << quint16(2) << false << QList<quint16>{0xC0A8, 0x0307}
        << rtu("010375370002") << true << rtu("01107537000204C0A80307");
    QTest::newRow("01030C1C0001 / 01060C1C0005")
        << quint16(1) << H << quint16(3100) << quint16(1) << false << QList<quint16>{5}
        << rtu("01030C1C0001") << true << rtu("01060C1C0005");
    // A read-only entry is still read in full (count 0008) although only two values are stored,
    // and it gets no write packet.
    QTest::newRow("read-only 01030C2C0008, no write")
        << quint16(1) << H << quint16(3116) << quint16(8) << true << QList<quint16>{1, 2}
        << rtu("01030C2C0008") << false << QByteArray();
    // An entry with count 0 yields neither a read nor a write.
    QTest::newRow("count 0: no request")
        << quint16(1) << H << quint16(3116) << quint16(0) << false << QList<quint16>{1}
        << QByteArray() << false << QByteArray();
    // Only the low byte F7 of the unit address goes into the address byte of both frames.
    QTest::newRow("unit 0x1F7 sent as F7: F7030C1C0001 / F7060C1C0009")
        << quint16(0x1F7) << H << quint16(3100) << quint16(1) << false << QList<quint16>{9}
        << rtu("F7030C1C0001") << true << rtu("F7060C1C0009");
    // The write uses count 2 and byte count 4, so the third value (0003) is not sent.
    QTest::newRow("three values for two registers: 0110138800020400010002")
        << quint16(1) << H << quint16(5000) << quint16(2) << false << QList<quint16>{1, 2, 3}
        << rtu("010313880002") << true << rtu("0110138800020400010002");
    // One stored value for a two-register entry gives a single-register write, function 06 at
    // 0x1388 = 5000, instead of function 0x10.
    QTest::newRow("one value for two registers: 010613880007")
        << quint16(1) << H << quint16(5000) << quint16(2) << false << QList<quint16>{7}
        << rtu("010313880002") << true << rtu("010613880007");
    // With no stored values the write packet stays in the list but its frame is empty.
    QTest::newRow("never read: empty write frame")
        << quint16(1) << H << quint16(5000) << quint16(2) << false << QList<quint16>{}
        << rtu("010313880002") << true << QByteArray();
    // A coil value of 1 is written with function 05 as FF00.
    QTest::newRow("coil 010100020001 / 01050002FF00")
        << quint16(1) << MODBUS_COILS << quint16(2) << quint16(1) << false << QList<quint16>{1}
        << rtu("010100020001") << true << rtu("01050002FF00");
    // Five values for three coils give function 0F with one data byte 05 = 0b101: coils 10, 11 and
    // 12 take 1, 0 and 1 from the low bit up, and the last two values are dropped.
    QTest::newRow("coils 0101000A0003 / 010F000A00030105")
        << quint16(1) << MODBUS_COILS << quint16(10) << quint16(3) << false << QList<quint16>{1, 0, 1, 1, 1}
        << rtu("0101000A0003") << true << rtu("010F000A00030105");
    // Discrete inputs are read with function 02 and input registers with function 04 (3500 =
    // 0x0DAC); both rows are read-only, so neither writes.
    QTest::newRow("discrete inputs 010200080002")
        << quint16(1) << MODBUS_DISCRETE_INPUTS << quint16(8) << quint16(2) << true << QList<quint16>{}
        << rtu("010200080002") << false << QByteArray();
    QTest::newRow("input registers 01040DAC0006")
        << quint16(1) << MODBUS_INPUT_REGISTERS << quint16(3500) << quint16(6) << true << QList<quint16>{}
        << rtu("01040DAC0006") << false << QByteArray();
}

// Checks the read frame and its register count, whether a write packet exists, its frame, and that
// it never carries more values than the entry's count.
void tst_AbsModbusDeviceInfo::readAndWriteLists()
{
    QFETCH(quint16, unit);
    QFETCH(ModbusRegKind, kind);
    QFETCH(quint16, start);
    QFETCH(quint16, count);
    QFETCH(bool, readOnly);
    QFETCH(QList<quint16>, values);
    QFETCH(QByteArray, readFrame);
    QFETCH(bool, writes);
    QFETCH(QByteArray, writeFrame);

    FixtureDevice dev(unit);
    dev.add("REG_MAP_KEY_X", start, count, kind, readOnly, values);

    const QList<ModbusCmdPacket> reads = dev.readCmdList();
    if (readFrame.isEmpty()) {
        QVERIFY(reads.isEmpty());
    } else {
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().frame.toHex(), readFrame.toHex());
        QCOMPARE(reads.first().regCount, count);
    }

    const QList<ModbusCmdPacket> list = dev.writeCmdList();
    QCOMPARE(list.size(), writes ? 1 : 0);
    if (writes) {
        QCOMPARE(list.first().frame.toHex(), writeFrame.toHex());
        QVERIFY(list.first().values.size() <= count);
    }
    // Building the lists never changes the map.
    QCOMPARE(dev.regMap.value("REG_MAP_KEY_X").values, values);
}

// Every row runs against the map built in updateRegMap. A reply is matched in key order on start
// and count: A (100, 2) comes before B (100, 3), so a reply for 100 with count 3 is refused
// although B would fit. C has count 0 and is passed over in favour of D. E holds coils, yet an
// input-register reply with the same start and count is taken.
void tst_AbsModbusDeviceInfo::updateRegMap_data()
{
    QTest::addColumn<ModbusCmdPacket>("packet");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("changedKey"); // empty: the map is unchanged

    QTest::newRow("match") << parsedReply(100, 2, {1, 2}) << true << QString("REG_MAP_KEY_A");
    QTest::newRow("empty frame") << parsedReply(100, 2, {1, 2}, MODBUS_HOLDING_REGISTERS, false) << false << QString();
    // REG_MAP_KEY_B has start 100 and count 3, but REG_MAP_KEY_A comes first and decides.
    QTest::newRow("first entry decides on count") << parsedReply(100, 3, {1, 2, 3}) << false << QString();
    // REG_MAP_KEY_C (count 0, never requested) comes before REG_MAP_KEY_D (count 1) with the
    // same start: the reply belongs to D.
    QTest::newRow("count-0 entry passed over") << parsedReply(200, 1, {7}) << true << QString("REG_MAP_KEY_D");
    QTest::newRow("nothing for a count-0 entry alone") << parsedReply(400, 0, {}) << false << QString();
    QTest::newRow("kind not compared") << parsedReply(300, 2, {0x1234, 0x5678}, MODBUS_INPUT_REGISTERS) << true
                                       << QString("REG_MAP_KEY_E");
    QTest::newRow("unknown start") << parsedReply(999, 1, {1}) << false << QString();
}

// The map must keep the same keys; only changedKey's values become the reply's values, and every
// other entry keeps what it had (A keeps {9, 9} whenever it is not the one matched).
void tst_AbsModbusDeviceInfo::updateRegMap()
{
    QFETCH(ModbusCmdPacket, packet);
    QFETCH(bool, taken);
    QFETCH(QString, changedKey);

    FixtureDevice dev;
    dev.add("REG_MAP_KEY_A", 100, 2, MODBUS_HOLDING_REGISTERS, false, {9, 9});
    dev.add("REG_MAP_KEY_B", 100, 3);
    dev.add("REG_MAP_KEY_C", 200, 0);
    dev.add("REG_MAP_KEY_D", 200, 1);
    dev.add("REG_MAP_KEY_E", 300, 2, MODBUS_COILS);
    dev.add("REG_MAP_KEY_F", 400, 0);
    // A copy of the map taken before the call, against which every entry is compared afterwards.
    const QMap<QString, RegEntry> before = dev.regMap;

    QCOMPARE(dev.updateRegMap(packet), taken);

    QCOMPARE(dev.regMap.keys(), before.keys());
    for (const QString& key : before.keys()) {
        const QList<quint16> expected = key == changedKey ? packet.values : before.value(key).values;
        QCOMPARE(dev.regMap.value(key).values, expected);
    }
}

// Each register holds two characters, high byte first (0x514D gives "QM"). Decoding stops at the
// first zero byte: {0x4142, 0x4300, 0x4445} gives "ABC" and never reaches 0x4445. A zero high byte
// in the first register gives an empty string.
void tst_AbsModbusDeviceInfo::texts_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QString>("text");

    QTest::newRow("missing key") << false << QList<quint16>{} << QString();
    QTest::newRow("never read") << true << QList<quint16>{} << QString();
    QTest::newRow("ABC then NUL") << true << QList<quint16>{0x4142, 0x4300, 0x4445} << QString("ABC");
    QTest::newRow("full QM9100V1") << true << QList<quint16>{0x514D, 0x3931, 0x3030, 0x5631} << QString("QM9100V1");
    QTest::newRow("first high byte 0") << true << QList<quint16>{0x0041, 0x4243} << QString();
}

// Each device holds only one of the two keys, so the other getter must return an empty string.
// This shows that firmwareVersion reads only REG_MAP_KEY_FIRMWARE_STRING and moduleModel reads
// only REG_MAP_KEY_MODULE_MODEL.
void tst_AbsModbusDeviceInfo::texts()
{
    QFETCH(bool, present);
    QFETCH(QList<quint16>, values);
    QFETCH(QString, text);

    FixtureDevice firmware;
    FixtureDevice model;
    if (present) {
        firmware.add("REG_MAP_KEY_FIRMWARE_STRING", 3116, 8, MODBUS_HOLDING_REGISTERS, true, values);
        model.add("REG_MAP_KEY_MODULE_MODEL", 3104, 12, MODBUS_HOLDING_REGISTERS, true, values);
    }
    QCOMPARE(firmware.firmwareVersion(), text);
    QCOMPARE(firmware.moduleModel(), QString());
    QCOMPARE(model.moduleModel(), text);
    QCOMPARE(model.firmwareVersion(), QString());
}

// The unit address keeps all 16 bits here, although frames carry only its low byte. channelCounts
// copies each IO_KIND_ slot of channelCount into the field of the same kind, and all of them start
// at zero.
void tst_AbsModbusDeviceInfo::fields()
{
    FixtureDevice dev(0x1234);
    QCOMPARE(dev.modbusAddress(), quint16(0x1234));
    QVERIFY(dev.regMap.isEmpty());
    QVERIFY(dev.parent() == nullptr);

    const IoChannelCount zero = dev.channelCounts();
    QCOMPARE(zero.diCount + zero.aiCount + zero.doCount + zero.aoCount + zero.tempCount, 0);

    dev.channelCount[IO_KIND_DI] = 1;
    dev.channelCount[IO_KIND_AI] = 2;
    dev.channelCount[IO_KIND_DO] = 3;
    dev.channelCount[IO_KIND_AO] = 4;
    dev.channelCount[IO_KIND_TEMP] = 5;
    const IoChannelCount counts = dev.channelCounts();
    QCOMPARE(counts.diCount, 1);
    QCOMPARE(counts.aiCount, 2);
    QCOMPARE(counts.doCount, 3);
    QCOMPARE(counts.aoCount, 4);
    QCOMPARE(counts.tempCount, 5);

    dev.slaveFlag = 1;
    QCOMPARE(dev.isSlave(), 1);

    // A lookup of a missing key yields an all-zero entry.
    const RegEntry missing = dev.regMap.value("REG_MAP_KEY_NONE");
    QCOMPARE(missing.startReg, quint16(0));
    QCOMPARE(missing.regCount, quint16(0));
    QCOMPARE(int(missing.kind), 0);
    QVERIFY(missing.values.isEmpty());
    QVERIFY(!missing.readOnly);
}

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(tst_AbsModbusDeviceInfo)
#include "tst_absmodbusdeviceinfo.moc"
