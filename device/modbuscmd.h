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

    // Read request (function 01, 02, 04 or 03 by kind). Kind none gives an empty frame.
    static ModbusCmdPacket buildReadCmd(quint8 slave, ModbusRegKind kind, quint16 start, quint16 count);
    // Write request for coils (05 or 0F) or holding registers (06 or 10). An empty list, more than
    // 123 registers, more than 1968 coils or another kind gives an empty frame: no valid request.
    static ModbusCmdPacket buildWriteCmd(quint8 slave, ModbusRegKind kind, quint16 start,
                                         const QList<quint16>& values);
    // The same, always as a multiple write (0F or 10), also for a list of one value.
    static ModbusCmdPacket buildMultipleWriteCmd(quint8 slave, ModbusRegKind kind, quint16 start,
                                                 const QList<quint16>& values);
    // Framing check alone (no exception, long enough for its byte count, CRC); the serial link uses
    // it to see that a whole frame has arrived.
    static bool checkReadReply(const QByteArray& reply);
    // Values of a reply that passes checkReadReply and answers this request: same slave, the
    // request kind's read function and exactly the byte count the request's count needs.
    // Anything else gives an empty frame and no values.
    static ModbusCmdPacket parseReadReply(const ModbusCmdPacket& request, const QByteArray& reply);
    static bool checkWriteReply(const QByteArray& reply);
    // Whether a whole RTU frame (address, function, data, CRC) carries the right CRC.
    static bool hasRightCrc(const QByteArray& frame);
    // Function 05, 06, 0F or 10: a device answers it by echoing the request.
    static bool isWriteFunction(quint8 function);

    // CRC-16/MODBUS with its two bytes swapped: written high byte first it gives the RTU order
    // (conventional low-order byte first). Empty data gives -1, whose low 16 bits are 0xFFFF.
    static int crc16(const QByteArray& data);

    static QByteArray u16ToBytes(quint16 value);
    static QByteArray valuesToBytes(ModbusRegKind kind, const QList<quint16>& values);
    // count values; an empty list when data holds fewer bytes than count needs.
    static QList<quint16> bytesToValues(ModbusRegKind kind, const QByteArray& data, quint16 count);
    // regCount big-endian words. The caller supplies at least 2 * regCount readable bytes.
    static QList<quint16> bytesToRegs(const quint8* data, int regCount);
    // Two bytes a word, high byte first, up to the first NUL, read as UTF-8.
    static QString regsToString(const QList<quint16>& regs);
    // Exactly regCount words, the text's pairs first, then zeros; empty when regCount <= 0.
    static QList<quint16> stringToRegs(const char* text, int regCount);
    // The inverse of regsToString: the text's UTF-8 bytes in regCount words. A text too long for
    // them is cut after the last whole character that fits.
    static QList<quint16> textToRegs(const QString& text, int regCount);
    static QString regsToIp(const QList<quint16>& regs);
    static QList<quint16> ipToRegs(const QString& ip);
    static QList<quint32> regsToU32(const QList<quint16>& regs);
    static QList<quint16> u32ToRegs(const QList<quint32>& values);
};
