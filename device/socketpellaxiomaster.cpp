/*
 * Models the network master. The constructor fills regMap from a fixed key table and builds 16
 * read-only descriptor entries, and readCmdList turns both into read requests. updateRegMap files
 * each decoded reply either into the map through the Modbus base or into the matching descriptor
 * slot. A MAC reply also updates the socket-side MAC, and each descriptor reply asks
 * PellaxioSlaveDeviceInfo::createSlave for a board that joins slaveList. The reboot, restore,
 * negotiation and info builders all address the low byte of the Modbus address, and boards are
 * handed to deleteLater when the master is destroyed.
 */
#include "socketpellaxiomaster.h"

#include "deviceconstants.h"
#include "pellaxioslavedeviceinfo.h"

namespace {

// One row of the register map: name key, first holding register, register count, and whether the
// entry is read-only.
struct MapEntryPlan {
    const char* key;
    quint16 start;
    quint16 count;
    bool readOnly;
};

// The master's register map (all holding registers).
const MapEntryPlan kMasterMap[] = {
    {"REG_MAP_KEY_DEV_PEND_NEGOTIATED", 30090, 1, true},
    {"REG_MAP_KEY_FIRMWARE_STRING", 3116, 8, true},
    {"REG_MAP_KEY_LINK_DES_DOMAIN", 30018, 64, false},
    {"REG_MAP_KEY_LINK_DES_PORT", 30082, 1, false},
    {"REG_MAP_KEY_LINK_LOCAL_PORT", 30017, 1, false},
    {"REG_MAP_KEY_LINK_TCP_RTU", 30083, 1, false},
    {"REG_MAP_KEY_LINK_WORK_MODE", 30002, 1, false},
    {"REG_MAP_KEY_MB_ADDROFFSET", 3100, 1, false},
    {"REG_MAP_KEY_MB_DATA_ENDIANNESS", 3124, 1, false},
    {"REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT", 3126, 1, false},
    {"REG_MAP_KEY_MB_OFFLINE_TIME", 3125, 1, false},
    {"REG_MAP_KEY_MODULE_MODEL", 3104, 12, true},
    {"REG_MAP_KEY_NET_DHCP", 30003, 1, false},
    {"REG_MAP_KEY_NET_DNS1", 30013, 2, false},
    {"REG_MAP_KEY_NET_DNS2", 30015, 2, false},
    {"REG_MAP_KEY_NET_IPADDR", 30007, 2, false},
    {"REG_MAP_KEY_NET_IPGATEWAY", 30011, 2, false},
    {"REG_MAP_KEY_NET_IPMASK", 30009, 2, false},
    {"REG_MAP_KEY_NET_MAC_ADDR", 30004, 3, true},
    {"REG_MAP_KEY_UART_BAUDRATE", 30000, 1, false},
    {"REG_MAP_KEY_UART_PARITY", 30001, 1, false},
    {"REG_MAP_KEY_WEB_PASSWORD", 30096, 3, false},
    {"REG_MAP_KEY_WEB_USRNAME", 30091, 5, false},
};

// Equals the start of the MAC entry in kMasterMap, so updateRegMap recognises the MAC reply by its
// start register alone.
constexpr quint16 kMacStart = 30004;
constexpr quint16 kRebootReg = 3101;
constexpr quint16 kRestoreReg = 3102;
// Sent as the single value written to the reboot or the restore register.
constexpr quint16 kCommandWord = 0x5BB5;
// Negotiation writes 1 to both trigger registers, then reads one status register.
constexpr quint16 kNegotiateTrigger1 = 30084;
constexpr quint16 kNegotiateTrigger2 = 30085;
constexpr quint16 kNegotiateStatus = 30086;
// Same span as the firmware-string entry of kMasterMap, so the serial probe asks for exactly what
// that entry holds.
constexpr quint16 kFirmwareStart = 3116;
constexpr quint16 kFirmwareRegs = 8;

} // namespace

SocketPellaxioMaster::SocketPellaxioMaster(QObject* /*parent*/)
    : AbsSocketDeviceInfo()
    , AbsModbusDeviceInfo(0)
{
    owner = this;
    slaveFlag = 0;
    // Every table row becomes a holding-register entry under its key; its values stay empty until
    // a reply is stored.
    for (const MapEntryPlan& plan : kMasterMap) {
        RegEntry entry;
        entry.startReg = plan.start;
        entry.regCount = plan.count;
        entry.kind = MODBUS_HOLDING_REGISTERS;
        entry.readOnly = plan.readOnly;
        regMap.insert(QString::fromLatin1(plan.key), entry);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        RegEntry entry;
        // Slot 0 starts at 16256 and slot 15 at 16256 + 18 × 15 = 16526, so the last slot ends at
        // 16543.
        entry.startReg = quint16(kDescriptorStart + kDescriptorRegs * slot);
        entry.regCount = kDescriptorRegs;
        entry.kind = MODBUS_HOLDING_REGISTERS;
        entry.readOnly = true;
        slaveDescriptors.append(entry);
    }
}

SocketPellaxioMaster::~SocketPellaxioMaster()
{
    // The boards may still be referenced by a slot running right now; let the event loop free them.
    for (PellaxioSlaveDeviceInfo* board : qAsConst(slaveList))
        board->deleteLater();
    slaveList.clear();
}

QString SocketPellaxioMaster::ipAddress() const
{
    const auto it = regMap.constFind(QStringLiteral("REG_MAP_KEY_NET_IPADDR"));
    // A missing key gives an empty text; otherwise the stored register values are turned into an
    // address text by ModbusCmd::regsToIp.
    return it == regMap.cend() ? QString() : ModbusCmd::regsToIp(it.value().values);
}

QString SocketPellaxioMaster::firmwareVersion() const
{
    return AbsModbusDeviceInfo::firmwareVersion();
}

QString SocketPellaxioMaster::gateway() const
{
    const auto it = regMap.constFind(QStringLiteral("REG_MAP_KEY_NET_IPGATEWAY"));
    return it == regMap.cend() ? QString() : ModbusCmd::regsToIp(it.value().values);
}

QString SocketPellaxioMaster::moduleModel() const
{
    return AbsModbusDeviceInfo::moduleModel();
}

QString SocketPellaxioMaster::seriesName() const
{
    return QString::fromLatin1(DeviceConstants::kMasterSeriesName);
}

int SocketPellaxioMaster::auxQuery(int, int) const
{
    return 0;
}

QList<QByteArray> SocketPellaxioMaster::cmd01Payloads() const
{
    return {};
}

QList<ModbusCmdPacket> SocketPellaxioMaster::readCmdList() const
{
    QList<ModbusCmdPacket> list = AbsModbusDeviceInfo::readCmdList();
    // Only the low byte of the address becomes the unit id, so an address of 258 would give unit
    // 2.
    const quint8 unit = quint8(modbusAddress() & 0xFF);
    for (const RegEntry& entry : slaveDescriptors) {
        // A slot with no registers is not asked for.
        if (entry.regCount == 0)
            continue;
        list.append(ModbusCmd::buildReadCmd(unit, entry.kind, entry.startReg, entry.regCount));
    }
    return list;
}

bool SocketPellaxioMaster::updateRegMap(const ModbusCmdPacket& reply)
{
    // A failed parse is never taken, not even as an empty descriptor slot.
    if (reply.frame.isEmpty())
        return false;

    // The register map is tried first; only a reply it does not take is matched against the
    // descriptor slots.
    if (AbsModbusDeviceInfo::updateRegMap(reply)) {
        if (reply.startReg == kMacStart) {
            const RegEntry entry = regMap.value(QStringLiteral("REG_MAP_KEY_NET_MAC_ADDR"));
            // The stored values are turned into bytes of the entry's register kind; the size check
            // below guards a stored list shorter than six bytes.
            const QByteArray bytes = ModbusCmd::valuesToBytes(entry.kind, entry.values);
            // A short reply cannot give a whole MAC: keep the one already known rather than
            // take bytes that are not there.
            if (bytes.size() >= 6)
                setMac(reinterpret_cast<const quint8*>(bytes.constData()));
        }
        return true;
    }

    // The subtraction wraps in 16 bits, so any start below 16256 becomes a large offset: 3104
    // gives 52384, above the 270 limit, and is refused.
    const quint16 offset = quint16(reply.startReg - kDescriptorStart);
    // 270 = 18 × 15 is the offset of the last slot; an offset between two slot starts passes this
    // test but matches no entry below.
    if (offset > kDescriptorRegs * (kSlotCount - 1))
        return false;

    for (int slot = 0; slot < slaveDescriptors.size(); ++slot) {
        RegEntry& entry = slaveDescriptors[slot];
        // Start and count must both equal the slot's own read, so a partial read of a slot is not
        // taken.
        if (entry.startReg != reply.startReg || entry.regCount != reply.regCount)
            continue;
        // The old values are replaced, not added to, so a repeated read leaves one copy.
        entry.values.clear();
        entry.values.append(reply.values);
        // A reply starting at 16292 has offset 36 and goes to slot 2. createSlave also gets the
        // master's Modbus address, channelCount and this master.
        const QByteArray bytes = ModbusCmd::valuesToBytes(reply.kind, entry.values);
        // An empty slot is a valid answer too: the reply is taken whether or not a board is built.
        addSlave(bytes, offset / kDescriptorRegs);
        return true;
    }
    return false;
}

ModbusCmdPacket SocketPellaxioMaster::rebootCmd() const
{
    // A single-register write of kCommandWord to register 3101; restoreCmd does the same to 3102.
    return ModbusCmd::buildWriteCmd(quint8(modbusAddress() & 0xFF), MODBUS_HOLDING_REGISTERS, kRebootReg,
                                    {kCommandWord});
}

ModbusCmdPacket SocketPellaxioMaster::restoreCmd() const
{
    return ModbusCmd::buildWriteCmd(quint8(modbusAddress() & 0xFF), MODBUS_HOLDING_REGISTERS, kRestoreReg,
                                    {kCommandWord});
}

// Two writes of 1 to registers 30084 and 30085, then a one-register read of 30086, in that list
// order.
QList<ModbusCmdPacket> SocketPellaxioMaster::negotiateCmdList() const
{
    const quint8 unit = quint8(modbusAddress() & 0xFF);
    return {
        ModbusCmd::buildWriteCmd(unit, MODBUS_HOLDING_REGISTERS, kNegotiateTrigger1, {1}),
        ModbusCmd::buildWriteCmd(unit, MODBUS_HOLDING_REGISTERS, kNegotiateTrigger2, {1}),
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, kNegotiateStatus, 1),
    };
}

QList<ModbusCmdPacket> SocketPellaxioMaster::infoReadCmdList() const
{
    const quint8 unit = quint8(modbusAddress() & 0xFF);
    // The master's model and firmware texts come first, then 64 registers per read, 8 registers
    // per board, eight boards per read.
    return {
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 3104, 12),  // master model
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 3116, 8),   // master firmware
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 3200, 64),  // models of boards 0-7
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 3264, 64),  // models of boards 8-15
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 16000, 64), // firmware of boards 0-7
        ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, 16064, 64), // firmware of boards 8-15
    };
}

void SocketPellaxioMaster::setModbusAddress(quint8 address)
{
    // Sets the stored address directly; the next command built uses its low byte.
    modbusAddr = address;
}

ModbusCmdPacket SocketPellaxioMaster::firmwareReadCmd(quint8 unit)
{
    return ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, kFirmwareStart, kFirmwareRegs);
}

SocketPellaxioMaster* SocketPellaxioMaster::createByModel(const QString& text)
{
    // Either model number anywhere in the text is enough; the search is case-sensitive.
    if (text.indexOf(QLatin1String(DeviceConstants::kMasterModelNumber1)) < 0
        && text.indexOf(QLatin1String(DeviceConstants::kMasterModelNumber2)) < 0)
        return nullptr;
    auto* master = new SocketPellaxioMaster();
    master->owner = master;
    return master;
}

int SocketPellaxioMaster::slaveIndexOf(PellaxioSlaveDeviceInfo* board) const
{
    // Compares pointers, so only that very board object is found.
    return slaveList.indexOf(board);
}

bool SocketPellaxioMaster::addSlave(QByteArray descriptor, int slot)
{
    PellaxioSlaveDeviceInfo* board =
        PellaxioSlaveDeviceInfo::createSlave(modbusAddr, descriptor, slot, channelCount, this);
    // A built board is inserted at its slot clamped to the list size: with three boards listed,
    // slot 5 goes to position 3, so list position and slot number can differ.
    if (!board)
        return false;
    // Boards arrive in slot order; an empty slot leaves no gap in the list.
    slaveList.insert(qBound(0, slot, slaveList.size()), board);
    return true;
}

quint16 SocketPellaxioMaster::negotiatePending() const
{
    const auto it = regMap.constFind(QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED"));
    if (it == regMap.cend() || it.value().values.isEmpty())
        return 1;
    return it.value().values.first();
}
