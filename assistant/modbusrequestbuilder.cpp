/*
 * Turns the request form's text fields into a Modbus request frame, or reports the first field it
 * refuses. build asks rtuFrame for the RTU frame, which checks the slave, the address, the count
 * or value and the value list in that order and passes the numbers to ModbusCmd. For TCP framing,
 * tcpFrame then drops the frame's last two bytes and puts a header in front whose transaction id
 * rises with each TCP frame built. bytesToHex writes bytes as upper-case hex pairs for display.
 */
#include "modbusrequestbuilder.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "modbuscmd.h"

namespace {

// What one request field can carry. A number outside is refused rather than cut to its low bits:
// slave 256 would go out as 0, a broadcast every module on the line executes.
constexpr int kHighestSlave = 247;
constexpr int kHighestAddress = 0xFFFF;
constexpr int kMostReadBits = 2000;
constexpr int kMostReadRegisters = 125;
constexpr int kMostWriteCoils = 1968;
constexpr int kMostWriteRegisters = 123;
// A register value may be typed signed; a negative one goes out as its two's complement.
constexpr int kLowestRegisterValue = -32768;
constexpr int kHighestRegisterValue = 0xFFFF;

bool inRange(int value, int lowest, int highest)
{
    return value >= lowest && value <= highest;
}

} // namespace

// Shared by every build call; being quint16, it wraps from 65535 back to 0.
quint16 ModbusRequestBuilder::nextTransactionId = 0;

ModbusRequestBuilder::Request ModbusRequestBuilder::build(const Fields& fields, Framing framing)
{
    Request request;
    request.frame = rtuFrame(fields, &request.refusedField);
    // A refused request has an empty frame and is not wrapped, so the id only advances for frames
    // actually produced.
    if (framing == Tcp && !request.frame.isEmpty())
        request.frame = tcpFrame(request.frame, nextTransactionId++);
    return request;
}

// The caller's text loses its prefix here, so rtuFrame parses copies of the fields.
bool ModbusRequestBuilder::parseNumber(QString& text, int* value)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    // The 0x prefix needs at least one digit after it: "0x1F" gives 31, while a bare "0x" is read
    // as decimal and refused.
    if (text.size() >= 3 && text.left(2).toUpper() == QLatin1String("0X")) {
        text.remove(0, 2);
        *value = text.toInt(&ok, 16);
    } else {
        *value = text.toInt(&ok, 10);
    }
    return ok;
}

QByteArray ModbusRequestBuilder::tcpFrame(const QByteArray& rtuFrame, quint16 transactionId)
{
    // An 8-byte RTU read request keeps 6 bytes, so the length field is 6 and the result is 12
    // bytes. qMax keeps a frame shorter than two bytes from giving a negative length.
    const QByteArray unitAndPdu = rtuFrame.left(qMax(0, rtuFrame.size() - 2));
    QByteArray adu = ModbusCmd::u16ToBytes(transactionId);
    adu += ModbusCmd::u16ToBytes(0);
    adu += ModbusCmd::u16ToBytes(quint16(unitAndPdu.size()));
    adu += unitAndPdu;
    return adu;
}

QByteArray ModbusRequestBuilder::rtuFrame(const Fields& fields, Field* refusedField)
{
    int slave = 0;
    QString text = fields.slave;
    if (!parseNumber(text, &slave) || !inRange(slave, 0, kHighestSlave)) {
        *refusedField = SlaveField;
        return {};
    }
    int start = 0;
    text = fields.address;
    if (!parseNumber(text, &start) || !inRange(start, 0, kHighestAddress)) {
        *refusedField = AddressField;
        return {};
    }
    const int function = fields.function;
    int number = 0;
    // Reads take a count of 1 to 2000 bits or 1 to 125 registers. WriteRegister puts the register
    // value itself in this field. WriteCoil and the list writes skip it.
    if (function <= ReadInputRegisters || function == WriteRegister) {
        int lowest = kLowestRegisterValue;
        int highest = kHighestRegisterValue;
        if (function <= ReadInputRegisters) {
            lowest = 1;
            highest = function <= ReadDiscreteInputs ? kMostReadBits : kMostReadRegisters;
        }
        text = fields.number;
        if (!parseNumber(text, &number) || !inRange(number, lowest, highest)) {
            *refusedField = NumberField;
            return {};
        }
    }

    QList<quint16> values;
    if (function == WriteCoils || function == WriteRegisters) {
        const bool coils = function == WriteCoils;
        // Runs of whitespace become one blank, so "1  0\t1" gives three entries. An empty field
        // still yields one empty entry, which parseNumber refuses.
        const QString list =
            fields.values.trimmed().replace(QRegularExpression(QStringLiteral("[\\s]+")), QStringLiteral(" "));
        const QStringList entries = list.split(QLatin1Char(' '));
        if (entries.size() > (coils ? kMostWriteCoils : kMostWriteRegisters)) {
            *refusedField = ValueListField;
            return {};
        }
        for (QString entry : entries) {
            int value = 0;
            if (!parseNumber(entry, &value) || (!coils && !inRange(value, kLowestRegisterValue, kHighestRegisterValue))) {
                *refusedField = ValueListField;
                return {};
            }
            // Any nonzero coil entry means on, with no range check. A register value of -1 goes
            // out as 0xFFFF.
            values << (coils ? quint16(value != 0) : quint16(value));
        }
    }

    // The range checks above keep these casts from losing bits.
    const quint8 unit = quint8(slave);
    const quint16 address = quint16(start);
    switch (function) {
    case ReadCoils:
        return ModbusCmd::buildReadCmd(unit, MODBUS_COILS, address, quint16(number)).frame;
    case ReadDiscreteInputs:
        return ModbusCmd::buildReadCmd(unit, MODBUS_DISCRETE_INPUTS, address, quint16(number)).frame;
    case ReadHoldingRegisters:
        return ModbusCmd::buildReadCmd(unit, MODBUS_HOLDING_REGISTERS, address, quint16(number)).frame;
    case ReadInputRegisters:
        return ModbusCmd::buildReadCmd(unit, MODBUS_INPUT_REGISTERS, address, quint16(number)).frame;
    case WriteCoil:
        return ModbusCmd::buildWriteCmd(unit, MODBUS_COILS, address, {quint16(fields.coilOn)}).frame;
    case WriteRegister:
        return ModbusCmd::buildWriteCmd(unit, MODBUS_HOLDING_REGISTERS, address, {quint16(number)}).frame;
    case WriteCoils:
        return ModbusCmd::buildMultipleWriteCmd(unit, MODBUS_COILS, address, values).frame;
    case WriteRegisters:
        return ModbusCmd::buildMultipleWriteCmd(unit, MODBUS_HOLDING_REGISTERS, address, values).frame;
    default:
        return {};
    }
}

QString bytesToHex(const QByteArray& data, const QString& separator)
{
    QStringList pairs;
    pairs.reserve(data.size());
    // Each byte becomes two upper-case digits: 0x0A gives "0A".
    for (char c : data)
        pairs << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(separator);
}
