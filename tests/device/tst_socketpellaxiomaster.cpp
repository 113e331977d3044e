/*
 * Checks the socket master device model against hand-written Modbus RTU frames: its default
 * register map, the read and write request lists built from that map, fixed command frames, and
 * how updateRegMap turns parsed replies into the MAC, address texts, negotiation state and slave
 * boards. Replies come from parsedReply in rtuframe.h. Descriptor replies are laid out by
 * descriptorRegs and descriptorBytes, which pack a slot's 36 descriptor bytes into 18 big-endian
 * registers. Every test function builds its own master, so no state carries from one test to the
 * next. boardsDeletedLater depends on the application object of QTEST_GUILESS_MAIN to flush
 * deferred deletes.
 */
#include <QtTest>

#include <memory>

#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"

#include "rtuframe.h"

// Expected frames are written out by hand; their CRC comes from the independent bitwise
// CRC-16/MODBUS of rtuframe.h, never from ModbusCmd.

namespace {

// The 18 descriptor registers of a slot whose bytes begin with head (zeros after it).
QList<quint16> descriptorRegs(const QByteArray& head)
{
    // Pads with zero bytes up to 36, or cuts a longer head down to 36, so the loop below always
    // has 18 byte pairs to read. An empty head gives 18 zero registers.
    QByteArray bytes = head.leftJustified(36, '\0', true);
    QList<quint16> regs;
    // Packs the bytes big-endian: register i holds bytes 2i and 2i+1, so bytes 0x00 and 0x01
    // become register 0x0001.
    for (int i = 0; i < 18; ++i)
        regs << quint16(quint8(bytes.at(2 * i)) << 8 | quint8(bytes.at(2 * i + 1)));
    return regs;
}

ModbusCmdPacket descriptorReply(int slot, const QByteArray& head)
{
    // Slot k starts at register 16256 + 18k, so slot 0 is 16256 and slot 15 is 16526. The count is
    // always 18.
    return parsedReply(quint16(16256 + 18 * slot), 18, descriptorRegs(head));
}

// Byte 3 = groups; group g (from 1) is [type, 0, channels] at 4 + 3g.
QByteArray descriptorBytes(const QList<QPair<int, int>>& groups)
{
    QByteArray bytes(36, '\0');
    // Byte 3 gets the number of groups plus one, so {{1, 8}, {2, 2}} writes 3 here.
    bytes[3] = char(groups.size() + 1);
    for (int g = 1; g <= groups.size(); ++g) {
        // Group g puts its type at byte 4 + 3g and its channel count two bytes further on. The
        // first group lands at bytes 7 and 9, the second at bytes 10 and 12, and byte 5 + 3g stays
        // zero.
        bytes[4 + 3 * g] = char(groups.at(g - 1).first);
        bytes[6 + 3 * g] = char(groups.at(g - 1).second);
    }
    return bytes;
}

QByteArray macBytes(const SocketPellaxioMaster& master)
{
    // Copies the six bytes that the master's mac points at, so they can be compared as hex.
    return QByteArray(reinterpret_cast<const char*>(master.mac), 6);
}

} // namespace

// Lets ModbusCmdPacket serve as a QTest data column in macFromRegisters_data and
// descriptorStarts_data.
Q_DECLARE_METATYPE(ModbusCmdPacket)

class tst_SocketPellaxioMaster : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void readCmdList();
    void writeCmdList();
    void commandFrames_data();
    void commandFrames();
    void macFromRegisters_data();
    void macFromRegisters();
    void addressTexts();
    void boardsFromDescriptors();
    void descriptorStarts_data();
    void descriptorStarts();
    void createByModel_data();
    void createByModel();
    void boardsDeletedLater();
    void negotiatePending();
};

void tst_SocketPellaxioMaster::construction()
{
    SocketPellaxioMaster master;
    QVERIFY(master.parent() == nullptr);
    // A master with no parent is its own owner. The boards it builds point back to it, as
    // boardsFromDescriptors checks.
    QCOMPARE(master.owner, &master);
    QCOMPARE(master.isSlave(), 0);
    QCOMPARE(master.modbusAddress(), quint16(0));
    QCOMPARE(master.devAddr(), 0);
    QCOMPARE(master.destination, QString("255.255.255.255"));
    QVERIFY(!master.negotiateAsked);
    QVERIFY(master.slaveList.isEmpty());
    // 23 map entries plus 16 descriptor slots give the 39 read requests that readCmdList checks.
    QCOMPARE(master.regMap.size(), 23);
    for (const RegEntry& entry : qAsConst(master.regMap)) {
        QCOMPARE(int(entry.kind), int(MODBUS_HOLDING_REGISTERS));
        QVERIFY(entry.values.isEmpty());
    }
    QCOMPARE(master.slaveDescriptors.size(), 16);
    for (const RegEntry& entry : qAsConst(master.slaveDescriptors)) {
        // Descriptor slots are 18 registers each and read-only, which keeps them out of
        // writeCmdList.
        QCOMPARE(entry.regCount, quint16(18));
        QVERIFY(entry.readOnly);
    }

    QCOMPARE(master.ipAddress(), QString());
    QCOMPARE(master.gateway(), QString());
    QCOMPARE(master.firmwareVersion(), QString());
    QCOMPARE(master.seriesName(), QString("RV-Series"));
    // With nothing read yet, the getters return empty text, zero and no payloads; only seriesName
    // has a fixed value.
    QCOMPARE(master.auxQuery(3, 4), 0);
    QVERIFY(master.cmd01Payloads().isEmpty());
    QCOMPARE(master.slaveIndexOf(nullptr), -1);

    // One QObject through both bases.
    QCOMPARE(static_cast<QObject*>(static_cast<AbsSocketDeviceInfo*>(&master)),
             static_cast<QObject*>(static_cast<AbsModbusDeviceInfo*>(&master)));
}

void tst_SocketPellaxioMaster::readCmdList()
{
    SocketPellaxioMaster master;
    master.setModbusAddress(247);

    // The map in ascending key order, then descriptor slots 0 to 15.
    const QList<QPair<int, int>> expected = {
        {30090, 1},  {3116, 8},   {30018, 64}, {30082, 1}, {30017, 1}, {30083, 1}, {30002, 1},
        {3100, 1},   {3124, 1},   {3126, 1},   {3125, 1},  {3104, 12}, {30003, 1}, {30013, 2},
        {30015, 2},  {30007, 2},  {30011, 2},  {30009, 2}, {30004, 3}, {30000, 1}, {30001, 1},
        {30096, 3},  {30091, 5},
        {16256, 18}, {16274, 18}, {16292, 18}, {16310, 18}, {16328, 18}, {16346, 18}, {16364, 18},
        {16382, 18}, {16400, 18}, {16418, 18}, {16436, 18}, {16454, 18}, {16472, 18}, {16490, 18},
        {16508, 18}, {16526, 18},
    };

    const AbsModbusDeviceInfo& asModbus = master; // the override answers through the base too
    const QList<ModbusCmdPacket> list = asModbus.readCmdList();
    // 23 map reads followed by 16 descriptor reads.
    QCOMPARE(list.size(), 39);
    for (int i = 0; i < list.size(); ++i) {
        // Builds the header of request i: unit and function 0x03, then start and count, each as
        // four hex digits. 247 << 8 | 0x03 is 0xF703, so 30090 (0x758A) with count 1 gives
        // F703758A0001.
        const QByteArray head = QByteArray::fromHex(
            QByteArray::number((247 << 8 | 0x03), 16).rightJustified(4, '0')
            + QByteArray::number(expected.at(i).first, 16).rightJustified(4, '0')
            + QByteArray::number(expected.at(i).second, 16).rightJustified(4, '0'));
        QVERIFY2(list.at(i).frame.startsWith(head), qPrintable(QString("request %1").arg(i + 1)));
        // Six header bytes plus two CRC bytes.
        QCOMPARE(list.at(i).frame.size(), 8);
    }
    // First, 23rd, 24th and 39th in full.
    QCOMPARE(list.at(0).frame.toHex(), rtu("F703758A0001").toHex());
    QCOMPARE(list.at(22).frame.toHex(), rtu("F703758B0005").toHex());
    // 16256 is 0x3F80 and 18 is 0x12. The last slot, at 16526, is 0x408E.
    QCOMPARE(list.at(23).frame.toHex(), rtu("F7033F800012").toHex());
    QCOMPARE(list.at(38).frame.toHex(), rtu("F703408E0012").toHex());
}

void tst_SocketPellaxioMaster::writeCmdList()
{
    SocketPellaxioMaster master;
    master.setModbusAddress(3);
    // Filling every entry with ones gives each entry values to write. The number of ones follows
    // regCount, so multi-register entries get several.
    for (auto it = master.regMap.begin(); it != master.regMap.end(); ++it)
        it.value().values = QVector<quint16>(it.value().regCount, 1).toList();
    for (RegEntry& entry : master.slaveDescriptors)
        entry.values = QVector<quint16>(18, 1).toList();

    QList<quint16> starts;
    for (const ModbusCmdPacket& p : master.writeCmdList()) {
        starts << p.startReg;
        // Byte 0 is the unit address set above. Byte 1 is 0x06 for a single register and 0x10 for
        // several.
        QCOMPARE(quint8(p.frame.at(0)), quint8(3));
        QCOMPARE(quint8(p.frame.at(1)), quint8(p.regCount == 1 ? 0x06 : 0x10));
    }
    // The four read-only entries (30090, 3116, 3104, 30004) and the descriptors are never written.
    QCOMPARE(starts, (QList<quint16>{30018, 30082, 30017, 30083, 30002, 3100, 3124, 3126, 3125, 30003,
                                     30013, 30015, 30007, 30011, 30009, 30000, 30001, 30096, 30091}));
}

void tst_SocketPellaxioMaster::commandFrames_data()
{
    QTest::addColumn<quint8>("unit");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("frames");

    // Row names carry each frame without its CRC, which rtu appends. Reboot and restore write the
    // same value, to 0x0C1D and 0x0C1E respectively.
    QTest::newRow("reboot 01060C1D5BB5") << quint8(1) << QString("reboot") << QList<QByteArray>{rtu("01060C1D5BB5")};
    QTest::newRow("restore 01060C1E5BB5") << quint8(1) << QString("restore") << QList<QByteArray>{rtu("01060C1E5BB5")};
    QTest::newRow("reboot F7060C1D5BB5") << quint8(247) << QString("reboot") << QList<QByteArray>{rtu("F7060C1D5BB5")};
    // Negotiate is two single-register writes of 1, to 0x7584 and 0x7585, then a one-register read
    // of 0x7586.
    QTest::newRow("negotiate 0106758400 01, 0106758500 01, 0103758600 01")
        << quint8(1) << QString("negotiate")
        << QList<QByteArray>{rtu("010675840001"), rtu("010675850001"), rtu("010375860001")};
    QTest::newRow("info 0C20/12, 0C2C/8, 0C80/64, 0CC0/64, 3E80/64, 3EC0/64")
        << quint8(2) << QString("info")
        << QList<QByteArray>{rtu("02030C20000C"), rtu("02030C2C0008"), rtu("02030C800040"),
                             rtu("02030CC00040"), rtu("02033E800040"), rtu("02033EC00040")};
    // The firmware probe is static and takes the unit as an argument rather than reading the
    // master's address.
    QTest::newRow("firmware probe 05030C2C0008") << quint8(5) << QString("probe")
                                                 << QList<QByteArray>{rtu("05030C2C0008")};
}

void tst_SocketPellaxioMaster::commandFrames()
{
    QFETCH(quint8, unit);
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, frames);

    SocketPellaxioMaster master;
    master.setModbusAddress(unit);
    QList<ModbusCmdPacket> packets;
    if (command == "reboot")
        packets << master.rebootCmd();
    else if (command == "restore")
        packets << master.restoreCmd();
    else if (command == "negotiate")
        packets = master.negotiateCmdList();
    else if (command == "info")
        packets = master.infoReadCmdList();
    else
        packets << SocketPellaxioMaster::firmwareReadCmd(unit);

    // Comparing sizes first keeps the loop from indexing past the end of either list.
    QCOMPARE(packets.size(), frames.size());
    for (int i = 0; i < packets.size(); ++i)
        QCOMPARE(packets.at(i).frame.toHex(), frames.at(i).toHex());
}

void tst_SocketPellaxioMaster::macFromRegisters_data()
{
    QTest::addColumn<ModbusCmdPacket>("packet");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("mac");

    const QByteArray old = QByteArray::fromHex("AABBCCDDEEFF");
    // The master is preset to AABBCCDDEEFF, so rows that leave the MAC alone expect that value
    // back. Three registers at 30004 give six bytes, high byte first: 0x0011, 0x2233, 0x4455
    // become 00 11 22 33 44 55.
    QTest::newRow("0011 2233 4455") << parsedReply(30004, 3, {0x0011, 0x2233, 0x4455}) << true
                                    << QByteArray::fromHex("001122334455");
    // Fewer than six bytes: the entry is stored, the known MAC stays.
    QTest::newRow("two registers for three") << parsedReply(30004, 3, {0x0011, 0x2233}) << true << old;
    QTest::newRow("no values") << parsedReply(30004, 3, {}) << true << old;
    // A count other than the entry's three is refused outright.
    QTest::newRow("count 2: not taken") << parsedReply(30004, 2, {0x0011, 0x2233}) << false << old;
    // The final false builds the reply with an empty frame. It is refused even though start and
    // count match.
    QTest::newRow("empty frame") << parsedReply(30004, 3, {0x0011, 0x2233, 0x4455}, MODBUS_HOLDING_REGISTERS, false) << false << old;
}

void tst_SocketPellaxioMaster::macFromRegisters()
{
    QFETCH(ModbusCmdPacket, packet);
    QFETCH(bool, taken);
    QFETCH(QByteArray, mac);

    SocketPellaxioMaster master;
    const QByteArray old = QByteArray::fromHex("AABBCCDDEEFF");
    master.setMac(reinterpret_cast<const quint8*>(old.constData()));

    // The return value says whether the reply matched an entry. When it did, the entry keeps the
    // reply's values even if they are too few to form a MAC.
    QCOMPARE(master.updateRegMap(packet), taken);
    QCOMPARE(macBytes(master).toHex(), mac.toHex());
    if (taken)
        QCOMPARE(master.regMap.value("REG_MAP_KEY_NET_MAC_ADDR").values, packet.values);
}

void tst_SocketPellaxioMaster::addressTexts()
{
    SocketPellaxioMaster master;
    // 0xC0A8 and 0x0307 read as the bytes 192, 168, 3 and 7, giving 192.168.3.7.
    QVERIFY(master.updateRegMap(parsedReply(30007, 2, {0xC0A8, 0x0307})));
    QVERIFY(master.updateRegMap(parsedReply(30011, 2, {0xC0A8, 0x0301})));
    // Each register holds two ASCII characters, high byte first: 0x5631 0x2E32 reads as V1.2, and
    // the zero registers add nothing.
    QVERIFY(master.updateRegMap(parsedReply(3116, 8, {0x5631, 0x2E32, 0, 0, 0, 0, 0, 0})));
    QVERIFY(master.updateRegMap(parsedReply(3104, 12, {0x514D, 0x3931, 0x3030, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    QCOMPARE(master.ipAddress(), QString("192.168.3.7"));
    QCOMPARE(master.gateway(), QString("192.168.3.1"));

    // Both base views must give the same answers.
    const AbsSocketDeviceInfo& asSocket = master;
    const AbsModbusDeviceInfo& asModbus = master;
    QCOMPARE(asSocket.firmwareVersion(), QString("V1.2"));
    QCOMPARE(asModbus.firmwareVersion(), QString("V1.2"));
    QCOMPARE(asSocket.moduleModel(), QString("QM9100"));
    QCOMPARE(asModbus.moduleModel(), QString("QM9100"));
}

void tst_SocketPellaxioMaster::boardsFromDescriptors()
{
    SocketPellaxioMaster master;
    master.setModbusAddress(9);

    // Slot 0: 8 DI and 2 relay DO. Slot 1 empty. Slot 2: 16 DI and 4 AI.
    QVERIFY(master.updateRegMap(descriptorReply(0, descriptorBytes({{1, 8}, {2, 2}}))));
    // An all-zero descriptor is taken but builds no board, so slaveList holds only slots 0 and 2.
    QVERIFY(master.updateRegMap(descriptorReply(1, QByteArray(36, '\0'))));
    QVERIFY(master.updateRegMap(descriptorReply(2, descriptorBytes({{1, 16}, {6, 4}}))));

    QCOMPARE(master.slaveList.size(), 2);
    PellaxioSlaveDeviceInfo* first = master.slaveList.at(0);
    PellaxioSlaveDeviceInfo* second = master.slaveList.at(1);
    // slaveIdx keeps the slot number, while slaveIndexOf gives the position in slaveList. Slot 2
    // therefore sits at position 1.
    QCOMPARE(first->slaveIdx, 0);
    QCOMPARE(second->slaveIdx, 2);
    QCOMPARE(master.slaveIndexOf(second), 1);
    // Boards take the master as their owner and share its Modbus address.
    QCOMPARE(second->owner, &master);
    QCOMPARE(second->modbusAddress(), quint16(9));

    // Running bases: the second board's channels follow the first board's.
    QCOMPARE(first->diData.startReg, quint16(0));
    // DI starts run on from earlier boards: the first board has 8 DI, so the second board's DI
    // begin at 8.
    QCOMPARE(second->diData.startReg, quint16(8));
    QCOMPARE(second->diData.regCount, quint16(16));
    QCOMPARE(second->regMap.value("REG_MAP_KEY_DI_FLITER").startReg, quint16(5008));
    // No earlier board has AI, so this board's AI start at 0.
    QCOMPARE(second->aiData.startReg, quint16(0));
    QCOMPARE(second->regMap.value("REG_MAP_KEY_MODULE_MODEL").startReg, quint16(3216));
    // Totals across all boards: DI 8 + 16 = 24, AI 4, DO 2.
    QCOMPARE(master.channelCount[IO_KIND_DI], 24);
    QCOMPARE(master.channelCount[IO_KIND_AI], 4);
    QCOMPARE(master.channelCount[IO_KIND_DO], 2);
    QCOMPARE(master.channelCount[IO_KIND_AO], 0);
    QCOMPARE(master.channelCount[IO_KIND_TEMP], 0);

    // The descriptor entries keep what was read.
    QCOMPARE(master.slaveDescriptors.at(2).values, descriptorRegs(descriptorBytes({{1, 16}, {6, 4}})));
    // Byte 3 of the stored descriptor is the groups-plus-one value from descriptorBytes, so two
    // groups give 3.
    QCOMPARE(second->descriptor().bytes[3], quint8(3));

    // A board made outside the master is not in its list. It has no parent, so the test deletes it
    // here.
    PellaxioSlaveDeviceInfo* stranger =
        PellaxioSlaveDeviceInfo::createSlave(1, descriptorBytes({{1, 1}}), 0, nullptr, nullptr);
    QCOMPARE(master.slaveIndexOf(stranger), -1);
    delete stranger;
}

void tst_SocketPellaxioMaster::descriptorStarts_data()
{
    QTest::addColumn<ModbusCmdPacket>("packet");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("boardSlot"); // -1: no board built

    const QList<quint16> di4 = descriptorRegs(descriptorBytes({{1, 4}}));
    // Only starts of the form 16256 + 18k with k from 0 to 15 are accepted; 16544 would be k = 16.
    QTest::newRow("16526 is slot 15") << parsedReply(16526, 18, di4) << true << 15;
    QTest::newRow("16256 is slot 0") << parsedReply(16256, 18, di4) << true << 0;
    QTest::newRow("16544 past the last slot") << parsedReply(16544, 18, di4) << false << -1;
    QTest::newRow("16255 before the first slot") << parsedReply(16255, 18, di4) << false << -1;
    QTest::newRow("16257 no slot starts there") << parsedReply(16257, 18, di4) << false << -1;
    // The count must be exactly 18.
    QTest::newRow("16256 count 17") << parsedReply(16256, 17, di4.mid(0, 17)) << false << -1;
    QTest::newRow("empty frame") << parsedReply(16256, 18, di4, MODBUS_HOLDING_REGISTERS, false) << false << -1;
    // An all-zero descriptor is taken yet yields no board.
    QTest::newRow("empty slot") << parsedReply(16274, 18, descriptorRegs(QByteArray())) << true << -1;
    // Too short to say how many groups there are: taken, no board.
    QTest::newRow("one register") << parsedReply(16274, 18, {0x0000}) << true << -1;
    // Two registers reach byte 3; the missing groups count as empty.
    QTest::newRow("two registers, one group") << parsedReply(16274, 18, {0x0000, 0x0001}) << true << 1;
}

void tst_SocketPellaxioMaster::descriptorStarts()
{
    QFETCH(ModbusCmdPacket, packet);
    QFETCH(bool, taken);
    QFETCH(int, boardSlot);

    SocketPellaxioMaster master;
    QCOMPARE(master.updateRegMap(packet), taken);
    QCOMPARE(master.slaveList.size(), boardSlot < 0 ? 0 : 1);
    if (boardSlot >= 0)
        QCOMPARE(master.slaveList.first()->slaveIdx, boardSlot);
    // A refused reply must leave every descriptor slot unread, not just the one it named.
    if (!taken) {
        for (const RegEntry& entry : qAsConst(master.slaveDescriptors))
            QVERIFY(entry.values.isEmpty());
    }
}

void tst_SocketPellaxioMaster::createByModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("made");

    QTest::newRow("empty") << QString() << false;
    // The model number may appear anywhere in the text. The match is case-sensitive and needs the
    // whole number, so qm9100, QM910 and QM9300 make nothing.
    QTest::newRow("first number in the middle") << QString("QLT-QM9100-V2.1") << true;
    QTest::newRow("second number") << QString("QM9200") << true;
    QTest::newRow("lower case") << QString("qm9100") << false;
    QTest::newRow("prefix only") << QString("QM910") << false;
    QTest::newRow("other model") << QString("QM9300") << false;
}

void tst_SocketPellaxioMaster::createByModel()
{
    QFETCH(QString, text);
    QFETCH(bool, made);

    // unique_ptr deletes the master, which has no parent.
    std::unique_ptr<SocketPellaxioMaster> master(SocketPellaxioMaster::createByModel(text));
    QCOMPARE(master != nullptr, made);
    if (master) {
        QCOMPARE(master->owner, master.get());
        QVERIFY(master->parent() == nullptr);
        // A master made by model has the same 39-request list as one built directly.
        QCOMPARE(master->readCmdList().size(), 39);
    }
}

void tst_SocketPellaxioMaster::boardsDeletedLater()
{
    auto* master = new SocketPellaxioMaster();
    // The two descriptors build two boards, at slots 0 and 1.
    QVERIFY(master->updateRegMap(descriptorReply(0, descriptorBytes({{1, 8}}))));
    QVERIFY(master->updateRegMap(descriptorReply(1, descriptorBytes({{12, 2}}))));
    // QPointer<T> cannot reach a virtual QObject base; watch the QObject itself.
    QPointer<QObject> first = master->slaveList.at(0);
    QPointer<QObject> second = master->slaveList.at(1);

    AbsModbusDeviceInfo* asModbus = master; // deleting through either base works
    delete asModbus;
    // Deleting the master does not destroy its boards at once; they are only queued for deletion.
    QVERIFY(first);
    QVERIFY(second);
    // Flushing deferred deletes destroys both boards, so both guards become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(!second);
}

void tst_SocketPellaxioMaster::negotiatePending()
{
    SocketPellaxioMaster master;
    // With 30090 unread, the answer is 1.
    QCOMPARE(master.negotiatePending(), quint16(1)); // unread
    // Once 30090 has been read, the answer is the value read.
    QVERIFY(master.updateRegMap(parsedReply(30090, 1, {0})));
    QCOMPARE(master.negotiatePending(), quint16(0));
    QVERIFY(master.updateRegMap(parsedReply(30090, 1, {1})));
    QCOMPARE(master.negotiatePending(), quint16(1));
    // Removing the entry falls back to 1, as if it had never been read.
    master.regMap.remove("REG_MAP_KEY_DEV_PEND_NEGOTIATED");
    QCOMPARE(master.negotiatePending(), quint16(1));
}

// Runs the tests under a QCoreApplication, which the deferred deletes in boardsDeletedLater need.
QTEST_GUILESS_MAIN(tst_SocketPellaxioMaster)
#include "tst_socketpellaxiomaster.moc"
