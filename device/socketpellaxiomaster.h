#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "absmodbusdeviceinfo.h"
#include "abssocketdeviceinfo.h"

class PellaxioSlaveDeviceInfo;

// The network master module: a network device (MAC, UDP destination) and a Modbus device
// (its own register map) in one, carrying up to 16 extension boards built from the descriptors
// of its 16 board slots. It moves no bytes itself: it builds requests and takes decoded replies.
class SocketPellaxioMaster : public AbsSocketDeviceInfo, public AbsModbusDeviceInfo
{
public:
    // Descriptor slots: 18 holding registers each from kDescriptorStart + 18 * slot.
    static constexpr int kSlotCount = 16;
    static constexpr quint16 kDescriptorStart = 16256;
    static constexpr quint16 kDescriptorRegs = 18;

    // The parent is not used: a master has no QObject parent.
    explicit SocketPellaxioMaster(QObject* parent = nullptr);
    // Hands every board to deleteLater.
    ~SocketPellaxioMaster() override;

    QString ipAddress() const override;
    QString firmwareVersion() const override;
    QString gateway() const override;
    QString moduleModel() const override;
    QString seriesName() const override;
    int auxQuery(int first, int second) const override;
    QList<QByteArray> cmd01Payloads() const override;

    // The map reads in key order, then the 16 descriptor reads in slot order.
    QList<ModbusCmdPacket> readCmdList() const override;
    // Stores a decoded read reply; the MAC reply sets the MAC, descriptor replies build boards.
    bool updateRegMap(const ModbusCmdPacket& reply) override;

    virtual ModbusCmdPacket rebootCmd() const;
    virtual ModbusCmdPacket restoreCmd() const;
    virtual QList<ModbusCmdPacket> negotiateCmdList() const;
    virtual QList<ModbusCmdPacket> infoReadCmdList() const;

    void setModbusAddress(quint8 address);
    // The serial search's probe: read of the master firmware text (3116, 8 registers).
    static ModbusCmdPacket firmwareReadCmd(quint8 unit);
    // A new master (owned by the caller) when text holds a master model number, else nullptr.
    static SocketPellaxioMaster* createByModel(const QString& text);
    // Position of board in slaveList, -1 when it is not there.
    int slaveIndexOf(PellaxioSlaveDeviceInfo* board) const;
    // Builds the board of slot from its descriptor bytes; false for an empty slot.
    bool addSlave(QByteArray descriptor, int slot);
    // First value of "REG_MAP_KEY_DEV_PEND_NEGOTIATED"; 1 while it is missing or unread.
    quint16 negotiatePending() const;

    QList<RegEntry> slaveDescriptors;           // slot i: 16256 + 18 i, 18 registers, read-only
    QList<PellaxioSlaveDeviceInfo*> slaveList;  // owned; in the order they were built
    bool negotiateAsked = false;                // the user declined a pending negotiation
};
