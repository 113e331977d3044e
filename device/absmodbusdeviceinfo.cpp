#include "absmodbusdeviceinfo.h"

AbsModbusDeviceInfo::AbsModbusDeviceInfo(quint16 modbusAddress, QObject* /*parent*/)
    : modbusAddr(modbusAddress)
{
}

AbsModbusDeviceInfo::~AbsModbusDeviceInfo() = default;

QList<ModbusCmdPacket> AbsModbusDeviceInfo::readCmdList() const
{
    QList<ModbusCmdPacket> list;
    const quint8 unit = quint8(modbusAddress() & 0xFF);
    for (auto it = regMap.cbegin(); it != regMap.cend(); ++it) {
        const RegEntry& entry = it.value();
        if (entry.regCount == 0)
            continue;
        list.append(ModbusCmd::buildReadCmd(unit, entry.kind, entry.startReg, entry.regCount));
    }
    return list;
}

QList<ModbusCmdPacket> AbsModbusDeviceInfo::writeCmdList() const
{
    QList<ModbusCmdPacket> list;
    const quint8 unit = quint8(modbusAddress() & 0xFF);
    for (auto it = regMap.cbegin(); it != regMap.cend(); ++it) {
        const RegEntry& entry = it.value();
        if (entry.regCount == 0 || entry.readOnly)
            continue;
        // A write never reaches past its block: surplus values stay in the map unsent.
        // An empty list is passed on as it is; the builder's empty frame marks the failure.
        const QList<quint16> values = entry.values.size() > entry.regCount
                                          ? entry.values.mid(0, entry.regCount)
                                          : entry.values;
        list.append(ModbusCmd::buildWriteCmd(unit, entry.kind, entry.startReg, values));
    }
    return list;
}

bool AbsModbusDeviceInfo::updateRegMap(const ModbusCmdPacket& reply)
{
    if (reply.frame.isEmpty())
        return false;
    // The first requested entry in key order with the reply's start register decides, even when
    // a later one would have the right count. An entry of 0 registers makes no request, so no
    // reply can be its own: it must not stand in the way of the entry that asked (a board
    // without channels of one kind can share a start register with another kind's entry).
    for (auto it = regMap.begin(); it != regMap.end(); ++it) {
        RegEntry& entry = it.value();
        if (entry.regCount == 0 || entry.startReg != reply.startReg)
            continue;
        if (entry.regCount != reply.regCount)
            return false;
        entry.values.clear();
        entry.values.append(reply.values);
        return true;
    }
    return false;
}

IoChannelCount AbsModbusDeviceInfo::channelCounts() const
{
    IoChannelCount counts;
    counts.diCount = channelCount[IO_KIND_DI];
    counts.aiCount = channelCount[IO_KIND_AI];
    counts.doCount = channelCount[IO_KIND_DO];
    counts.aoCount = channelCount[IO_KIND_AO];
    counts.tempCount = channelCount[IO_KIND_TEMP];
    return counts;
}

int AbsModbusDeviceInfo::isSlave() const
{
    return slaveFlag;
}

quint16 AbsModbusDeviceInfo::modbusAddress() const
{
    return modbusAddr;
}

QString AbsModbusDeviceInfo::firmwareVersion() const
{
    return entryText(QStringLiteral("REG_MAP_KEY_FIRMWARE_STRING"));
}

QString AbsModbusDeviceInfo::moduleModel() const
{
    return entryText(QStringLiteral("REG_MAP_KEY_MODULE_MODEL"));
}

QString AbsModbusDeviceInfo::entryText(const QString& key) const
{
    const auto it = regMap.constFind(key);
    if (it == regMap.cend())
        return QString();
    return ModbusCmd::regsToString(it.value().values);
}
