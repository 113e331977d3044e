#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// The Modbus object table a register block lives in.
enum ModbusRegKind : qint32 {
    MODBUS_COILS = 0,
    MODBUS_DISCRETE_INPUTS = 1,
    MODBUS_INPUT_REGISTERS = 2,
    MODBUS_HOLDING_REGISTERS = 3,
    MODBUS_KIND_NONE = 4, // a cleared packet; no request is made for it
};

// One Modbus request and, after parsing, its decoded reply.
struct ModbusCmdPacket {
    quint8 slave = 0;
    quint16 startReg = 0;
    quint16 regCount = 0;
    ModbusRegKind kind = MODBUS_KIND_NONE;
    QList<quint16> values;
    QByteArray frame;

    void clear();
};

// Builds Modbus RTU requests and checks and parses replies. Static operations only.
class ModbusCmd : public QObject
{
    Q_OBJECT
public:
    explicit ModbusCmd(QObject* parent = nullptr) : QObject(parent) {}

    static ModbusCmdPacket buildReadCmd(quint8 slave, ModbusRegKind kind, quint16 start, quint16 count);
    static ModbusCmdPacket buildWriteCmd(quint8 slave, ModbusRegKind kind, quint16 start,
                                         const QList<quint16>& values);
    static bool checkReadReply(const QByteArray& reply);
    static ModbusCmdPacket parseReadReply(const ModbusCmdPacket& request, const QByteArray& reply);
    static bool checkWriteReply(const QByteArray& reply);

    static int crc16(const QByteArray& data);

    static QByteArray u16ToBytes(quint16 value);
    static QByteArray valuesToBytes(ModbusRegKind kind, const QList<quint16>& values);
    static QList<quint16> bytesToValues(ModbusRegKind kind, const QByteArray& data, quint16 count);
    static QList<quint16> bytesToRegs(const quint8* data, int regCount);
    static QString regsToString(const QList<quint16>& regs);
    static QList<quint16> stringToRegs(const char* text, int regCount);
    static QString regsToIp(const QList<quint16>& regs);
    static QList<quint16> ipToRegs(const QString& ip);
    static QList<quint32> regsToU32(const QList<quint16>& regs);
    static QList<quint16> u32ToRegs(const QList<quint32>& values);
};
