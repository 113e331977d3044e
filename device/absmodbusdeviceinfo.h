#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "modbuscmd.h"

class SocketPellaxioMaster;

// One register block of a device's register map.
struct RegEntry {
    quint16 startReg = 0;
    quint16 regCount = 0;        // 0: the entry makes no request at all
    ModbusRegKind kind = MODBUS_COILS;
    QList<quint16> values;       // one word per register, or one 0/1 per bit for kinds 0 and 1
    bool readOnly = false;       // read but never written
};

// Index of each channel kind in AbsModbusDeviceInfo::channelCount (and of the running
// channel bases a master hands to its boards).
enum IoChannelKind : int {
    IO_KIND_DI = 0,
    IO_KIND_AI = 1,
    IO_KIND_DO = 2,
    IO_KIND_AO = 3,
    IO_KIND_TEMP = 4,
    IO_KIND_COUNT = 5,
};

// The five per-kind channel counts, in the order DI, AI, DO, AO, TEMP.
struct IoChannelCount {
    qint32 diCount = 0;
    qint32 aiCount = 0;
    qint32 doCount = 0;
    qint32 aoCount = 0;
    qint32 tempCount = 0;
};

// Base of every device whose parameters are Modbus registers: holds the register map,
// builds the requests that read and write it and stores read replies back into it.
// QObject is a virtual base (the master reaches it through two bases); use dynamic_cast,
// not qobject_cast, to reach this class from a QObject pointer.
class AbsModbusDeviceInfo : public virtual QObject
{
public:
    // The parent is not used: QObject is constructed by the most derived class.
    explicit AbsModbusDeviceInfo(quint16 modbusAddress, QObject* parent = nullptr);

    virtual QList<ModbusCmdPacket> readCmdList() const;
    virtual QList<ModbusCmdPacket> writeCmdList() const;
    virtual bool updateRegMap(const ModbusCmdPacket& reply);
    virtual IoChannelCount channelCounts() const;
    virtual int isSlave() const;
    virtual quint16 modbusAddress() const;
    virtual QString firmwareVersion() const;
    virtual QString moduleModel() const;
    ~AbsModbusDeviceInfo() override;

    QMap<QString, RegEntry> regMap;      // ordered by key text: the order of every request list
    quint16 modbusAddr = 0;              // unit id (low 8 bits) of every request built here
    // Slave: its channel counts per kind. Master: the running channel bases handed to each
    // new board. Indexed by IoChannelKind.
    qint32 channelCount[IO_KIND_COUNT] = {0, 0, 0, 0, 0};
    SocketPellaxioMaster* owner = nullptr; // not owned; a master points to itself
    qint32 slaveFlag = 0;                // 0 master, 1 extension board

protected:
    // Text of the entry under key, or "" when the map has no such entry.
    QString entryText(const QString& key) const;
};
