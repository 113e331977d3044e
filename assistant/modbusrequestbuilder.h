#pragma once

#include <QByteArray>
#include <QString>

// The Modbus assistant's request builder, without its window: the texts of the request fields
// in, a Modbus RTU frame or TCP application data unit out, or the field whose text no request
// can carry. The frame bytes come from ModbusCmd; this adds the number parsing, the range
// checks, the choice of request by function and the TCP wrapping.
class ModbusRequestBuilder
{
public:
    // The rows of the assistant's function list, in their order.
    enum Function {
        ReadCoils,
        ReadDiscreteInputs,
        ReadHoldingRegisters,
        ReadInputRegisters,
        WriteCoil,
        WriteRegister,
        WriteCoils,
        WriteRegisters,
    };
    enum Framing { Rtu, Tcp };
    // The request field whose text was refused.
    enum Field { NoField, SlaveField, AddressField, NumberField, ValueListField };

    struct Fields {
        int function = ReadCoils; // a Function, or the function list's index as it stands
        QString slave;
        QString address;
        QString number; // the count of a read, or the value of a single register write
        QString values; // the blank-separated list of a multiple write
        bool coilOn = true; // the state of a single coil write
    };

    struct Request {
        QByteArray frame; // empty when the fields make no request
        Field refusedField = NoField;
    };

    // The request of the fields. A TCP frame takes the next transaction identifier of the
    // process; a refused one takes none.
    static Request build(const Fields& fields, Framing framing);

    // A decimal number, or a hexadecimal one after "0x"/"0X" (the prefix is cut from text).
    // Empty text fails and leaves value alone; a failed conversion stores 0.
    static bool parseNumber(QString& text, int* value);
    // A Modbus TCP application data unit from an RTU request: MBAP header (transaction id,
    // protocol 0, length) in front of the unit id and PDU; the CRC is dropped.
    static QByteArray tcpFrame(const QByteArray& rtuFrame, quint16 transactionId);

private:
    static QByteArray rtuFrame(const Fields& fields, Field* refusedField);

    // MBAP transaction identifier of the next TCP frame, for the whole process.
    static quint16 nextTransactionId;
};

// Upper-case two-digit hex of every byte joined by separator: how the assistant shows a frame,
// and the serial terminal the bytes that pass.
QString bytesToHex(const QByteArray& data, const QString& separator);
