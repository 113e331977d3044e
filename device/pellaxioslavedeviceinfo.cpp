/*
 * Turns one extension board's descriptor into its register model. createSlave copies the
 * descriptor and counts its channels with countChannels, refusing a board with too many channels
 * of one kind. The constructor then reads the same groups into channel counts and per-channel type
 * lists, and lays out the IO blocks and parameter registers at offsets from the running bases. It
 * then advances those bases. The caller must build boards in slot order and pass the same bases
 * array each time, or later boards' registers shift. ioReadCmdList and updateIoData then carry
 * monitor reads and their replies through the IO blocks.
 */
#include "pellaxioslavedeviceinfo.h"
#include "logcategories.h"


namespace {

// Byte 3 of the descriptor: the number of channel groups, group 0 included.
constexpr int kGroupCountByte = 3;

// The kind a channel type code is counted in, or -1 for a code without a kind.
int kindOfType(int code)
{
    // Codes without a kind, including 0 and any unlisted value, give -1, and their groups add no
    // channels. For example, code 5 (transistor) is counted as DO, the same as relay code 2.
    switch (code) {
    case CHANNEL_TYPE_DI:
        return IO_KIND_DI;
    case CHANNEL_TYPE_DO_RELAY:
    case CHANNEL_TYPE_DO_TRANSISTOR:
        return IO_KIND_DO;
    case CHANNEL_TYPE_AI_CURRENT_BIPOLAR:
    case CHANNEL_TYPE_AI_CURRENT_BIPOLAR_ALT:
    case CHANNEL_TYPE_AI_CURRENT:
    case CHANNEL_TYPE_AI_VOLTAGE:
    case CHANNEL_TYPE_AI_VOLTAGE_BIPOLAR:
        return IO_KIND_AI;
    case CHANNEL_TYPE_AO_CURRENT:
    case CHANNEL_TYPE_AO_CURRENT_ALT:
    case CHANNEL_TYPE_AO_VOLTAGE:
        return IO_KIND_AO;
    case CHANNEL_TYPE_TEMP:
        return IO_KIND_TEMP;
    default:
        return -1;
    }
}

// The block starts with regCount zeros, so its values can be read before any reply is stored.
// Start and count are cut to 16 bits.
RegEntry ioBlock(ModbusRegKind kind, int start, int count, bool readOnly)
{
    RegEntry entry;
    entry.kind = kind;
    entry.startReg = quint16(start);
    entry.regCount = quint16(count);
    entry.readOnly = readOnly;
    entry.values = QList<quint16>();
    entry.values.reserve(entry.regCount);
    for (int i = 0; i < entry.regCount; ++i)
        entry.values.append(0);
    return entry;
}

// Parameter entries are always holding registers with no preset values, unlike the IO blocks.
RegEntry mapEntry(int start, int count, bool readOnly)
{
    RegEntry entry;
    entry.kind = MODBUS_HOLDING_REGISTERS;
    entry.startReg = quint16(start);
    entry.regCount = quint16(count);
    entry.readOnly = readOnly;
    return entry;
}

} // namespace

PellaxioSlaveDeviceInfo* PellaxioSlaveDeviceInfo::createSlave(quint16 modbusAddr, const QByteArray& descriptor,
                                                              int index, int* bases,
                                                              SocketPellaxioMaster* owner)
{
    // A descriptor too short to hold the group count declares nothing: no board.
    if (descriptor.size() <= kGroupCountByte || quint8(descriptor.at(kGroupCountByte)) == 0)
        return nullptr;
    // Every kind's parameters are read and saved in one request of one register per channel: a
    // write carries at most 123 registers (a read 125), so a board with more channels of a kind
    // could be shown but never saved.
    SlaveDescriptor record;
    // Bytes past 34 are ignored; a shorter descriptor leaves the rest of the record zero.
    for (int i = 0; i < qMin<int>(descriptor.size(), SlaveDescriptor::kSize); ++i)
        record.bytes[i] = quint8(descriptor.at(i));
    // countChannels only adds, so the counts must start at zero.
    int counts[IO_KIND_COUNT] = {0, 0, 0, 0, 0};
    countChannels(record, counts);
    static const char* const kKindNames[IO_KIND_COUNT] = {"DI", "AI", "DO", "AO", "TEMP"};
    for (int k = 0; k < IO_KIND_COUNT; ++k) {
        // A count of exactly 123 is accepted; 124 AI channels, for instance, refuse the whole
        // board.
        if (counts[k] > kMaxChannelsPerKind) {
            qCWarning(lcDevice, "[PellaxioSlaveDeviceInfo] board in slot %d declares %d %s channels, more than "
                                "the %d one write can carry: board refused",
                      index, counts[k], kKindNames[k], kMaxChannelsPerKind);
            // The device still places the next boards' channels after this one's.
            if (bases) {
                for (int j = 0; j < IO_KIND_COUNT; ++j)
                    bases[j] += counts[j];
            }
            return nullptr;
        }
    }
    return new PellaxioSlaveDeviceInfo(modbusAddr, descriptor, index, bases, owner);
}

void PellaxioSlaveDeviceInfo::countChannels(const SlaveDescriptor& record, int* counts)
{
    // Groups beyond the 34-byte record are not read, whatever byte 3 declares.
    const int groups = record.byteAt(kGroupCountByte);
    // The bound 6 + 3g < 34 stops at g = 9, so at most groups 1 to 9 are read. If byte 3 is 12,
    // only groups 1 to 9 count. If byte 3 is 1, only group 0 exists and nothing is counted.
    for (int g = 1; g < groups && 6 + 3 * g < SlaveDescriptor::kSize; ++g) {
        // Within group g, byte 4 + 3g is the type code and byte 6 + 3g the channel count; byte 5 +
        // 3g is not read.
        const int kind = kindOfType(record.byteAt(4 + 3 * g));
        if (kind >= 0)
            counts[kind] += record.byteAt(6 + 3 * g);
    }
}

PellaxioSlaveDeviceInfo::PellaxioSlaveDeviceInfo(quint16 modbusAddress, const QByteArray& descriptor, int index,
                                                 int* bases, SocketPellaxioMaster* master)
    : AbsModbusDeviceInfo(modbusAddress)
{
    slaveFlag = 1;
    owner = master;
    slaveIdx = index;

    // Keep the first 34 bytes; a shorter descriptor is padded with zeros (zero groups are skipped).
    const int kept = qMin<int>(descriptor.size(), SlaveDescriptor::kSize);
    for (int i = 0; i < kept; ++i)
        slaveDescriptor.bytes[i] = quint8(descriptor.at(i));

    // Groups beyond the 34-byte record are not read, whatever byte 3 declares.
    const int groups = slaveDescriptor.byteAt(kGroupCountByte);
    // This loop must walk the groups exactly as countChannels does, so that the counts checked in
    // createSlave are the ones laid out here.
    for (int g = 1; g < groups && 6 + 3 * g < SlaveDescriptor::kSize; ++g) {
        const int code = slaveDescriptor.byteAt(4 + 3 * g);
        const int channels = slaveDescriptor.byteAt(6 + 3 * g);
        const int kind = kindOfType(code);
        if (kind < 0)
            continue;
        channelCount[kind] += channels;
        // DI has no type list, so types stays null for it. Each other list gains one entry per
        // channel in descriptor order, so entry ch describes that kind's channel ch on this board.
        QList<ChannelTypeCode>* types = nullptr;
        switch (kind) {
        case IO_KIND_AI: types = &aiChannelTypes; break;
        case IO_KIND_AO: types = &aoChannelTypes; break;
        case IO_KIND_DO: types = &doChannelTypes; break;
        case IO_KIND_TEMP: types = &tempChannelTypes; break;
        default: break;
        }
        if (types) {
            for (int c = 0; c < channels; ++c)
                types->append(ChannelTypeCode(code));
        }
    }

    // Without bases, every kind starts at register 0 and no bases are advanced afterwards.
    int base[IO_KIND_COUNT] = {0, 0, 0, 0, 0};
    if (bases) {
        for (int k = 0; k < IO_KIND_COUNT; ++k)
            base[k] = bases[k];
    }
    const int* count = channelCount;

    // Worked example: with an AI base of 4 and 2 AI channels, aiData covers input registers 4 to
    // 5. aiFloatData covers 1008 to 1011, two registers per channel, at 1000 plus twice the base.
    diData = ioBlock(MODBUS_DISCRETE_INPUTS, base[IO_KIND_DI], count[IO_KIND_DI], true);
    aiData = ioBlock(MODBUS_INPUT_REGISTERS, base[IO_KIND_AI], count[IO_KIND_AI], true);
    aiFloatData = ioBlock(MODBUS_INPUT_REGISTERS, 1000 + 2 * base[IO_KIND_AI], 2 * count[IO_KIND_AI], true);
    doData = ioBlock(MODBUS_COILS, base[IO_KIND_DO], count[IO_KIND_DO], false);
    aoData = ioBlock(MODBUS_HOLDING_REGISTERS, base[IO_KIND_AO], count[IO_KIND_AO], false);
    aoFloatData = ioBlock(MODBUS_HOLDING_REGISTERS, 1000 + 2 * base[IO_KIND_AO], 2 * count[IO_KIND_AO], false);
    // Temperature values sit at 3500 plus the base, and their two-register floats at 3756 plus
    // twice the base.
    tempData = ioBlock(MODBUS_INPUT_REGISTERS, 3500 + base[IO_KIND_TEMP], count[IO_KIND_TEMP], true);
    tempFloatData = ioBlock(MODBUS_INPUT_REGISTERS, 3756 + 2 * base[IO_KIND_TEMP], 2 * count[IO_KIND_TEMP], true);

    const int di = base[IO_KIND_DI], ai = base[IO_KIND_AI], dout = base[IO_KIND_DO];
    const int ao = base[IO_KIND_AO], temp = base[IO_KIND_TEMP];
    // Each parameter entry is one writable holding register per channel, at a fixed offset plus
    // that kind's base. Keys must be looked up exactly as spelled here.
    regMap.insert(QStringLiteral("REG_MAP_KEY_DI_FLITER"), mapEntry(di + 5000, count[IO_KIND_DI], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DI_COUNTING_METHOD"), mapEntry(di + 8000, count[IO_KIND_DI], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD"),
                  mapEntry(di + 10000, count[IO_KIND_DI], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DO_FAULT_OUTPUT"), mapEntry(dout + 7000, count[IO_KIND_DO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DO_POWERDOWN_PUTPUT"), mapEntry(dout + 10500, count[IO_KIND_DO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DO_PULSE_COUNT"), mapEntry(dout + 11000, count[IO_KIND_DO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DO_PULSE_FREQUENCY"), mapEntry(dout + 12500, count[IO_KIND_DO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_DO_WORK_MODE"), mapEntry(dout + 13000, count[IO_KIND_DO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AI_SAMPLING_RANGE"), mapEntry(ai + 3500, count[IO_KIND_AI], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AI_FLITER"), mapEntry(ai + 4000, count[IO_KIND_AI], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AO_OUTPUT_RANGE"), mapEntry(ao + 4500, count[IO_KIND_AO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE"), mapEntry(ao + 9000, count[IO_KIND_AO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AO_POWERON_VALUE"), mapEntry(ao + 9500, count[IO_KIND_AO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_AO_FAULT_OUTPUT_EN"), mapEntry(ao + 14000, count[IO_KIND_AO], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_TEMP_Compensation"), mapEntry(temp + 14500, count[IO_KIND_TEMP], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_TEMP_UINT"), mapEntry(temp + 14756, count[IO_KIND_TEMP], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_TEMP_FILTERING"), mapEntry(temp + 15012, count[IO_KIND_TEMP], false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_TEMP_CHEN"), mapEntry(temp + 15268, count[IO_KIND_TEMP], false));
    // The per-slot keys address the master's own registers for this slot.
    regMap.insert(QStringLiteral("REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT"), mapEntry(3168 + index, 1, true));
    regMap.insert(QStringLiteral("REG_MAP_KEY_SLAVE_STROE_ENABLE"), mapEntry(3184 + index, 1, false));
    regMap.insert(QStringLiteral("REG_MAP_KEY_MODULE_MODEL"), mapEntry(3200 + 8 * index, 8, true));
    regMap.insert(QStringLiteral("REG_MAP_KEY_FIRMWARE_STRING"), mapEntry(16000 + 8 * index, 8, true));

    // The next board's channels follow this one's.
    if (bases) {
        // The bases advance by this board's counts, matching the advance on createSlave's refusal
        // path.
        for (int k = 0; k < IO_KIND_COUNT; ++k)
            bases[k] += channelCount[k];
    }
}

PellaxioSlaveDeviceInfo::~PellaxioSlaveDeviceInfo() = default;

QList<ModbusCmdPacket> PellaxioSlaveDeviceInfo::ioReadCmdList() const
{
    // Only the low byte of the Modbus address is used as the unit.
    const quint8 unit = quint8(modbusAddr & 0xFF);
    const struct {
        int kind;
        const RegEntry* block;
    } order[] = {
        {IO_KIND_DI, &diData}, {IO_KIND_AI, &aiData}, {IO_KIND_DO, &doData},
        {IO_KIND_AO, &aoData}, {IO_KIND_TEMP, &tempData},
    };
    QList<ModbusCmdPacket> list;
    // Only the plain blocks are read, in DI, AI, DO, AO, TEMP order. The float blocks are never
    // requested here, and kinds without channels are skipped.
    for (const auto& item : order) {
        if (channelCount[item.kind] <= 0 || item.block->regCount == 0)
            continue;
        list.append(ModbusCmd::buildReadCmd(unit, item.block->kind, item.block->startReg, item.block->regCount));
    }
    return list;
}

SlaveDescriptor PellaxioSlaveDeviceInfo::descriptor() const
{
    return slaveDescriptor;
}

int PellaxioSlaveDeviceInfo::slaveIndex() const
{
    return slaveIdx;
}

int PellaxioSlaveDeviceInfo::updateIoData(const ModbusCmdPacket& reply)
{
    // A reply with no frame or no values is refused with 1 and nothing changes.
    if (reply.frame.isEmpty() || reply.values.isEmpty())
        return 1;

    const struct {
        RegEntry* block;
        int mismatchCode;
    } blocks[] = {
        {&diData, 9}, {&aiData, 7}, {&aiFloatData, 6}, {&doData, 5},
        {&aoData, 4}, {&aoFloatData, 3}, {&tempData, 2}, {&tempFloatData, 1},
    };
    // The first block in list order with the reply's start and kind decides the result; later
    // blocks are not checked.
    for (const auto& item : blocks) {
        RegEntry& block = *item.block;
        if (block.startReg != reply.startReg || block.kind != reply.kind)
            continue;
        // On a count mismatch, nothing is stored and that block's code is returned, for instance 7
        // for aiData.
        if (block.regCount != reply.regCount) {
            if (item.block == &aiData) {
                qCDebug(lcDevice) << "AI reply with another count, frame:"
                         << reply.frame.toHex(' ').toUpper();
                qCDebug(lcDevice) << "AI block kind:" << int(block.kind);
            }
            return item.mismatchCode;
        }
        // The reply's values replace the block's values whole.
        block.values = reply.values;
        return 0;
    }
    // No block has this start and kind.
    return 99;
}

int PellaxioSlaveDeviceInfo::aiChannelMode(int ch) const
{
    // An index out of range gives 0, the same as a unipolar current input.
    if (ch < 0 || ch >= aiChannelTypes.size())
        return 0;
    // Both bipolar current codes (3 and 10) give 1, voltage gives 2, and bipolar voltage gives 3.
    // Any other code, such as 6, gives 0.
    switch (aiChannelTypes.at(ch)) {
    case CHANNEL_TYPE_AI_CURRENT_BIPOLAR:
    case CHANNEL_TYPE_AI_CURRENT_BIPOLAR_ALT:
        return 1;
    case CHANNEL_TYPE_AI_VOLTAGE:
        return 2;
    case CHANNEL_TYPE_AI_VOLTAGE_BIPOLAR:
        return 3;
    default:
        return 0;
    }
}

int PellaxioSlaveDeviceInfo::aoChannelMode(int ch) const
{
    if (ch < 0 || ch >= aoChannelTypes.size())
        return 0;
    // Only voltage code 9 gives 2; current codes 4 and 7 give 0.
    return aoChannelTypes.at(ch) == CHANNEL_TYPE_AO_VOLTAGE ? 2 : 0;
}

int PellaxioSlaveDeviceInfo::doChannelType(int ch) const
{
    // An index out of range is reported as a relay channel.
    if (ch < 0 || ch >= doChannelTypes.size())
        return CHANNEL_TYPE_DO_RELAY;
    return doChannelTypes.at(ch);
}
