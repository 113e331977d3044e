#pragma once

#include <QByteArray>
#include <QList>

#include "absmodbusdeviceinfo.h"

// Channel type code of one channel group in a board descriptor.
enum ChannelTypeCode : qint32 {
    CHANNEL_TYPE_NONE = 0,
    CHANNEL_TYPE_DI = 1,                    // digital input, NPN or PNP
    CHANNEL_TYPE_DO_RELAY = 2,              // relay output
    CHANNEL_TYPE_AI_CURRENT_BIPOLAR = 3,    // current input +-20 mA
    CHANNEL_TYPE_AO_CURRENT = 4,            // current output 0-20 / 4-20 mA
    CHANNEL_TYPE_DO_TRANSISTOR = 5,         // transistor output
    CHANNEL_TYPE_AI_CURRENT = 6,            // current input 0-20 / 4-20 mA
    CHANNEL_TYPE_AO_CURRENT_ALT = 7,        // current output 0-20 / 4-20 mA
    CHANNEL_TYPE_AI_VOLTAGE = 8,            // voltage input 0-5 / 0-10 V
    CHANNEL_TYPE_AO_VOLTAGE = 9,            // voltage output 0-5 / 0-10 V
    CHANNEL_TYPE_AI_CURRENT_BIPOLAR_ALT = 10, // current input +-20 mA
    CHANNEL_TYPE_AI_VOLTAGE_BIPOLAR = 11,   // voltage input +-10 V
    CHANNEL_TYPE_TEMP = 12,                 // temperature
};

// A board descriptor as the master reports it: the first 34 bytes of its 18 registers,
// each register high byte first. Byte 3 is the number of channel groups (group 0 included);
// group g (1 and up) is [type code, unused, channel count] at bytes 4 + 3g .. 6 + 3g.
struct SlaveDescriptor {
    static constexpr int kSize = 34;
    quint8 bytes[kSize] = {};

    // Byte at index, 0 outside the record.
    quint8 byteAt(int index) const { return index >= 0 && index < kSize ? bytes[index] : 0; }
};

// One extension board behind a master, built from its descriptor. It has no address of its own:
// its requests go to the master's Modbus address, and its channels start at the running channel
// bases the master hands over while it builds its boards in slot order.
class PellaxioSlaveDeviceInfo : public AbsModbusDeviceInfo
{
public:
    // A new board owned by the caller, or nullptr when the descriptor declares no groups
    // (byte 3 is 0, or the descriptor is too short to hold byte 3; bases are then untouched).
    // bases: the five running channel bases DI, AI, DO, AO, TEMP; read, then advanced.
    // A board with more than kMaxChannelsPerKind channels of one kind is refused with a warning
    // (nullptr; the bases still advance past its channels).
    static PellaxioSlaveDeviceInfo* createSlave(quint16 modbusAddr, const QByteArray& descriptor,
                                                int index, int* bases, SocketPellaxioMaster* owner);
    // The largest register count of one write request (function 10).
    static constexpr int kMaxChannelsPerKind = 123;
    // Adds the channels of each kind that the descriptor declares to counts[DI, AI, DO, AO, TEMP].
    static void countChannels(const SlaveDescriptor& record, int* counts);
    ~PellaxioSlaveDeviceInfo() override;

    // Monitor reads, in the order DI, AI, DO, AO, TEMP, for the kinds the board has.
    virtual QList<ModbusCmdPacket> ioReadCmdList() const;
    virtual SlaveDescriptor descriptor() const;
    virtual int slaveIndex() const;
    // Stores a decoded monitor reply in its IO block: 0 stored, 1 empty reply, 2..9 the matching
    // block's code when the count differs, 99 no block with that start and kind.
    virtual int updateIoData(const ModbusCmdPacket& reply);

    int aiChannelMode(int ch) const;   // 0, 1 current; 2, 3 voltage; 1, 3 bipolar
    int aoChannelMode(int ch) const;   // 0 current, 2 voltage
    int doChannelType(int ch) const;   // the type code (2 relay, 5 transistor); 2 out of range

    SlaveDescriptor slaveDescriptor;
    QList<ChannelTypeCode> aiChannelTypes;
    QList<ChannelTypeCode> aoChannelTypes;
    QList<ChannelTypeCode> doChannelTypes;
    QList<ChannelTypeCode> tempChannelTypes;
    RegEntry diData;         // kind 1, start B(DI)
    RegEntry aiData;         // kind 2, start B(AI)
    RegEntry aiFloatData;    // kind 2, start 1000 + 2 B(AI), two registers per channel
    RegEntry doData;         // kind 0, start B(DO)
    RegEntry aoData;         // kind 3, start B(AO)
    RegEntry aoFloatData;    // kind 3, start 1000 + 2 B(AO), two registers per channel
    RegEntry tempData;       // kind 2, start 3500 + B(TEMP)
    RegEntry tempFloatData;  // kind 2, start 3756 + 2 B(TEMP), two registers per channel
    int slaveIdx = 0;        // the master's descriptor slot, 0 to 15

private:
    PellaxioSlaveDeviceInfo(quint16 modbusAddr, const QByteArray& descriptor, int index, int* bases,
                            SocketPellaxioMaster* owner);
};
