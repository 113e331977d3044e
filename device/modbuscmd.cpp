/*
 * Builds Modbus RTU request frames for the four reads and for coil and holding-register writes,
 * checks and decodes replies, and converts register words to and from texts, IPv4 addresses and
 * 32-bit values. Every request frame ends with appendCrc, which writes crc16's byte-swapped value
 * high byte first. checkReadReply and hasRightCrc verify incoming frames with the same crc16.
 * parseReadReply runs checkReadReply first, then matches the reply against the request packet, and
 * only then lets bytesToValues decode the data section. Nothing here keeps state; a
 * ModbusCmdPacket carries a request and, once parsed, its decoded values.
 */
#include "modbuscmd.h"

#include <QTextBoundaryFinder>

#include "logcategories.h"


namespace {

// Byte tables of the table-driven CRC-16/MODBUS (reflected polynomial 0xA001). For an index i,
// kCrcTableFirst[i] and kCrcTableSecond[i] are the low and high byte of the CRC of the single
// byte i over a zero register; together they update both register bytes in one step.
const quint8 kCrcTableFirst[256] = {
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40, 0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41,
    0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41, 0x01, 0xC0, 0x80, 0x41, 0x00, 0xC1, 0x81, 0x40,
};

const quint8 kCrcTableSecond[256] = {
    0x00, 0xC0, 0xC1, 0x01, 0xC3, 0x03, 0x02, 0xC2, 0xC6, 0x06, 0x07, 0xC7, 0x05, 0xC5, 0xC4, 0x04,
    0xCC, 0x0C, 0x0D, 0xCD, 0x0F, 0xCF, 0xCE, 0x0E, 0x0A, 0xCA, 0xCB, 0x0B, 0xC9, 0x09, 0x08, 0xC8,
    0xD8, 0x18, 0x19, 0xD9, 0x1B, 0xDB, 0xDA, 0x1A, 0x1E, 0xDE, 0xDF, 0x1F, 0xDD, 0x1D, 0x1C, 0xDC,
    0x14, 0xD4, 0xD5, 0x15, 0xD7, 0x17, 0x16, 0xD6, 0xD2, 0x12, 0x13, 0xD3, 0x11, 0xD1, 0xD0, 0x10,
    0xF0, 0x30, 0x31, 0xF1, 0x33, 0xF3, 0xF2, 0x32, 0x36, 0xF6, 0xF7, 0x37, 0xF5, 0x35, 0x34, 0xF4,
    0x3C, 0xFC, 0xFD, 0x3D, 0xFF, 0x3F, 0x3E, 0xFE, 0xFA, 0x3A, 0x3B, 0xFB, 0x39, 0xF9, 0xF8, 0x38,
    0x28, 0xE8, 0xE9, 0x29, 0xEB, 0x2B, 0x2A, 0xEA, 0xEE, 0x2E, 0x2F, 0xEF, 0x2D, 0xED, 0xEC, 0x2C,
    0xE4, 0x24, 0x25, 0xE5, 0x27, 0xE7, 0xE6, 0x26, 0x22, 0xE2, 0xE3, 0x23, 0xE1, 0x21, 0x20, 0xE0,
    0xA0, 0x60, 0x61, 0xA1, 0x63, 0xA3, 0xA2, 0x62, 0x66, 0xA6, 0xA7, 0x67, 0xA5, 0x65, 0x64, 0xA4,
    0x6C, 0xAC, 0xAD, 0x6D, 0xAF, 0x6F, 0x6E, 0xAE, 0xAA, 0x6A, 0x6B, 0xAB, 0x69, 0xA9, 0xA8, 0x68,
    0x78, 0xB8, 0xB9, 0x79, 0xBB, 0x7B, 0x7A, 0xBA, 0xBE, 0x7E, 0x7F, 0xBF, 0x7D, 0xBD, 0xBC, 0x7C,
    0xB4, 0x74, 0x75, 0xB5, 0x77, 0xB7, 0xB6, 0x76, 0x72, 0xB2, 0xB3, 0x73, 0xB1, 0x71, 0x70, 0xB0,
    0x50, 0x90, 0x91, 0x51, 0x93, 0x53, 0x52, 0x92, 0x96, 0x56, 0x57, 0x97, 0x55, 0x95, 0x94, 0x54,
    0x9C, 0x5C, 0x5D, 0x9D, 0x5F, 0x9F, 0x9E, 0x5E, 0x5A, 0x9A, 0x9B, 0x5B, 0x99, 0x59, 0x58, 0x98,
    0x88, 0x48, 0x49, 0x89, 0x4B, 0x8B, 0x8A, 0x4A, 0x4E, 0x8E, 0x8F, 0x4F, 0x8D, 0x4D, 0x4C, 0x8C,
    0x44, 0x84, 0x85, 0x45, 0x87, 0x47, 0x46, 0x86, 0x82, 0x42, 0x43, 0x83, 0x41, 0x81, 0x80, 0x40,
};

// Largest quantities a write request may carry: above them the one-byte byte count wraps.
constexpr int kMaxWriteRegisters = 123;
// Both limits come to 246 data bytes: 123 registers take 2 bytes each, and 1968 coils packed 8 to
// a byte take 1968 / 8 bytes.
constexpr int kMaxWriteCoils = 1968;

// Read function code for a kind, 0 for a kind that has no read.
quint8 readFunctionCode(ModbusRegKind kind)
{
    // The enum lists input registers before holding registers, but the function codes run 03 for
    // holding and 04 for input, so each code is listed per kind rather than derived from the enum
    // value.
    switch (kind) {
    case MODBUS_COILS: return 0x01;
    case MODBUS_DISCRETE_INPUTS: return 0x02;
    case MODBUS_INPUT_REGISTERS: return 0x04;
    case MODBUS_HOLDING_REGISTERS: return 0x03;
    default: return 0;
    }
}

// Bit kinds pack eight values to a byte, so their byte counts are computed as (count + 7) / 8
// instead of 2 * count.
bool isBitKind(ModbusRegKind kind)
{
    return kind == MODBUS_COILS || kind == MODBUS_DISCRETE_INPUTS;
}

// Appends the frame CRC. crc16 returns the value with its bytes already in sending order, so
// writing it high byte first puts the conventional CRC's low-order byte on the wire first.
void appendCrc(QByteArray& frame)
{
    // crc16 returns (first << 8) | second, and u16ToBytes writes value >> 8 first, so `first` goes
    // on the wire first. The quint16 cast would turn crc16's -1 into 0xFFFF, but every frame
    // reaching here already holds at least the slave byte.
    frame.append(ModbusCmd::u16ToBytes(quint16(ModbusCmd::crc16(frame))));
}

} // namespace

// Resets every field to the struct's default values, so a cleared packet has kind none and an
// empty frame.
void ModbusCmdPacket::clear()
{
    kind = MODBUS_KIND_NONE;
    startReg = 0;
    regCount = 0;
    frame.clear();
    values.clear();
    slave = 0;
}

// Both register bytes start at 0xFF. For each byte, the first register byte XORed with it picks
// the table index. The new first byte is the old second byte XORed with the first table's entry,
// and the new second byte is the second table's entry.
int ModbusCmd::crc16(const QByteArray& data)
{
    // An empty input has no CRC, and -1 is distinct from any 16-bit result.
    if (data.isEmpty())
        return -1;
    quint8 first = 0xFF;  // sent first: low-order byte of the conventional CRC value
    quint8 second = 0xFF; // sent second: its high-order byte
    for (char c : data) {
        const quint8 i = first ^ quint8(c);
        first = second ^ kCrcTableFirst[i];
        second = kCrcTableSecond[i];
    }
    return (first << 8) | second;
}

ModbusCmdPacket ModbusCmd::buildReadCmd(quint8 slave, ModbusRegKind kind, quint16 start, quint16 count)
{
    // The packet's fields are filled even when no frame can be built, so a caller still sees which
    // block was asked for.
    ModbusCmdPacket packet;
    packet.slave = slave;
    packet.kind = kind;
    packet.startReg = start;
    packet.regCount = count;
    const quint8 function = readFunctionCode(kind);
    // Only MODBUS_KIND_NONE (or a value outside the enum) reaches this branch; the caller gets a
    // packet with an empty frame. A valid request is 8 bytes: for example, slave 1, holding
    // registers, start 0x0010, count 2 gives 01 03 00 10 00 02 followed by the two CRC bytes.
    if (function == 0) {
        qCDebug(lcDevice, "[ModbusCmd] READ:no function code for kind %d", int(kind));
        return packet;
    }
    packet.frame.append(char(slave));
    packet.frame.append(char(function));
    packet.frame.append(u16ToBytes(start));
    packet.frame.append(u16ToBytes(count));
    appendCrc(packet.frame);
    return packet;
}

namespace {

// A write request of function 05/06 for one value or 0F/10 for any number; an empty frame for no
// valid request (no values, a byte count beyond one byte, another kind).
ModbusCmdPacket writeCmd(quint8 slave, ModbusRegKind kind, quint16 start, const QList<quint16>& values,
                         bool singleWriteForOne)
{
    ModbusCmdPacket packet;
    packet.slave = slave;
    packet.kind = kind;
    packet.startReg = start;
    // regCount and values are set before validation, so a rejected request still records what was
    // asked for; only its frame stays empty.
    packet.regCount = quint16(values.size());
    packet.values = values;

    const int n = values.size();
    // Quantity 0 and quantities whose byte count does not fit in one byte are not valid Modbus
    // requests; a device would misread them, so no frame is built.
    const bool coils = kind == MODBUS_COILS;
    if ((!coils && kind != MODBUS_HOLDING_REGISTERS) || n == 0
        || n > (coils ? kMaxWriteCoils : kMaxWriteRegisters)) {
        qCDebug(lcDevice, "[ModbusCmd] WRITE:cannot write %d values of kind %d", n, int(kind));
        return packet;
    }

    QByteArray& frame = packet.frame;
    frame.append(char(slave));
    // A single coil write sends 0xFF00 for any nonzero value and 0x0000 for zero. A single
    // register write sends the value itself; for example, 0x1234 to register 5 of slave 1 gives 01
    // 06 00 05 12 34 followed by the CRC.
    if (n == 1 && singleWriteForOne) {
        frame.append(char(coils ? 0x05 : 0x06));
        frame.append(ModbusCmd::u16ToBytes(start));
        const quint16 value = coils ? (values.first() != 0 ? 0xFF00 : 0x0000) : values.first();
        frame.append(ModbusCmd::u16ToBytes(value));
    } else {
        // For example, 10 coils pack into 2 data bytes, and 3 registers become 6 bytes. The limits
        // checked above keep data.size() within one byte for the byte-count field.
        const QByteArray data = ModbusCmd::valuesToBytes(kind, values);
        frame.append(char(coils ? 0x0F : 0x10));
        frame.append(ModbusCmd::u16ToBytes(start));
        frame.append(ModbusCmd::u16ToBytes(quint16(n)));
        frame.append(char(data.size()));
        frame.append(data);
    }
    appendCrc(frame);
    return packet;
}

} // namespace

ModbusCmdPacket ModbusCmd::buildWriteCmd(quint8 slave, ModbusRegKind kind, quint16 start,
                                         const QList<quint16>& values)
{
    return writeCmd(slave, kind, start, values, true);
}

ModbusCmdPacket ModbusCmd::buildMultipleWriteCmd(quint8 slave, ModbusRegKind kind, quint16 start,
                                                 const QList<quint16>& values)
{
    return writeCmd(slave, kind, start, values, false);
}

// A valid frame needs slave, function, byte count, byteCount data bytes and 2 CRC bytes, which is
// byteCount + 5 bytes. The test below rejects anything shorter; with byteCount 4, for instance,
// the frame must be at least 9 bytes.
bool ModbusCmd::checkReadReply(const QByteArray& reply)
{
    const int length = reply.size();
    if (length < 4)
        return false;
    const quint8 function = quint8(reply.at(1));
    if (function > 0x80) {
        qCDebug(lcDevice, "[ModbusCmd] READ:error funcode %02X", function);
        return false;
    }
    const int byteCount = quint8(reply.at(2));
    if (byteCount + 4 >= length) {
        qCDebug(lcDevice, "[ModbusCmd] READ:min len not enough  %d %d", length, byteCount);
        return false;
    }
    // The last two bytes are the CRC in sending order, which is how crc16 returns it.
    const QByteArray tail = reply.right(2);
    // The received CRC is assembled high byte first, matching the order in which crc16 returns it,
    // so the two values compare directly.
    const quint16 received = quint16((quint8(tail.at(0)) << 8) | quint8(tail.at(1)));
    const quint16 computed = quint16(crc16(reply.left(length - 2)));
    if (received != computed) {
        qCDebug(lcDevice).noquote() << "[ModbusCmd] READ:crc err!" << received
                           << QString::fromLatin1(tail.toHex(' ').toUpper()) << computed;
        return false;
    }
    return true;
}

// crc16 returning zero means both register bytes are zero, so the byte swap makes no difference
// here. The size test keeps crc16 away from its empty-input result.
bool ModbusCmd::hasRightCrc(const QByteArray& frame)
{
    // The CRC over a frame with its own CRC appended is zero.
    return frame.size() >= 4 && crc16(frame) == 0;
}

bool ModbusCmd::isWriteFunction(quint8 function)
{
    return function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10;
}

ModbusCmdPacket ModbusCmd::parseReadReply(const ModbusCmdPacket& request, const QByteArray& reply)
{
    // On any rejection the result stays a default packet: kind none, empty frame and no values.
    ModbusCmdPacket result;
    if (!checkReadReply(reply))
        return result;

    // A reply is only taken for the request it answers: a late reply to another poll would
    // otherwise be stored as this block's values.
    const quint8 slave = quint8(reply.at(0));
    const quint8 function = quint8(reply.at(1));
    const int byteCount = quint8(reply.at(2));
    // For example, a request for 10 coils expects 2 bytes, and a request for 3 registers expects
    // 6.
    const int expectedCount = isBitKind(request.kind) ? (request.regCount + 7) / 8 : 2 * request.regCount;
    const quint8 expectedFunction = readFunctionCode(request.kind);
    if (slave != request.slave || expectedFunction == 0 || function != expectedFunction
        || byteCount != expectedCount) {
        qCDebug(lcDevice, "[ModbusCmd] READ:reply %02X %02X %d does not answer request %02X %02X %d", slave,
               function, byteCount, request.slave, expectedFunction, expectedCount);
        return result;
    }

    result.slave = request.slave;
    result.kind = request.kind;
    result.startReg = request.startReg;
    result.regCount = request.regCount;
    result.frame = reply;
    // mid(3, byteCount) skips the slave, function and byte-count bytes and stops before the CRC.
    result.values = bytesToValues(request.kind, reply.mid(3, byteCount), request.regCount);
    return result;
}

// This looks only at the frame length and the function byte. Callers that need the CRC checked can
// call hasRightCrc.
bool ModbusCmd::checkWriteReply(const QByteArray& reply)
{
    if (reply.size() < 2)
        return false;
    const quint8 function = quint8(reply.at(1));
    if (function > 0x80) {
        qCDebug(lcDevice, "[ModbusCmd] WRITE:error funcode %02X", function);
        return false;
    }
    return true;
}

// Big-endian, as Modbus sends words: 0x1234 becomes the bytes 12 34.
QByteArray ModbusCmd::u16ToBytes(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
    return bytes;
}

// Every kind other than coils is written as big-endian words, including kinds that have no write
// function.
QByteArray ModbusCmd::valuesToBytes(ModbusRegKind kind, const QList<quint16>& values)
{
    // For example, the values {1, 0, 1} pack into the single byte 0x05. A value above 1 counts as
    // on.
    if (kind == MODBUS_COILS) {
        // Coil frames pack the first value into the least significant bit.
        QByteArray bytes((values.size() + 7) / 8, '\0');
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i) != 0)
                bytes[i / 8] = char(quint8(bytes.at(i / 8)) | (1 << (i % 8)));
        }
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve(2 * values.size());
    for (quint16 value : values)
        bytes.append(u16ToBytes(value));
    return bytes;
}

// Decoding bits is the reverse of coil packing: the byte 0x05 with count 3 gives {1, 0, 1}. Any
// kind other than the four tables gives an empty list.
QList<quint16> ModbusCmd::bytesToValues(ModbusRegKind kind, const QByteArray& data, quint16 count)
{
    QList<quint16> values;
    if (isBitKind(kind)) {
        if (data.size() < (count + 7) / 8)
            return values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append((quint8(data.at(i / 8)) >> (i % 8)) & 1);
    } else if (kind == MODBUS_INPUT_REGISTERS || kind == MODBUS_HOLDING_REGISTERS) {
        if (data.size() < 2 * count)
            return values;
        values = bytesToRegs(reinterpret_cast<const quint8*>(data.constData()), count);
    }
    return values;
}

// Each word is formed from bytes 2i and 2i + 1, high byte first; for example, the bytes C0 A8 give
// 0xC0A8.
QList<quint16> ModbusCmd::bytesToRegs(const quint8* data, int regCount)
{
    QList<quint16> regs;
    if (data == nullptr || regCount <= 0)
        return regs;
    regs.reserve(regCount);
    for (int i = 0; i < regCount; ++i)
        regs.append(quint16((data[2 * i] << 8) | data[2 * i + 1]));
    return regs;
}

// Reading stops at the first NUL byte in either half of a word, and any words after it are
// ignored. For example, {0x4142, 0x4300, 0x5858} gives "ABC".
QString ModbusCmd::regsToString(const QList<quint16>& regs)
{
    QByteArray bytes;
    bytes.reserve(2 * regs.size());
    for (quint16 reg : regs) {
        const char high = char(reg >> 8);
        if (high == '\0')
            break;
        bytes.append(high);
        const char low = char(reg & 0xFF);
        if (low == '\0')
            break;
        bytes.append(low);
    }
    return QString::fromUtf8(bytes);
}

// For example, "ABC" with 3 registers gives {0x4142, 0x4300, 0x0000}. A null text leaves the loop
// at once and gives regCount zeros.
QList<quint16> ModbusCmd::stringToRegs(const char* text, int regCount)
{
    QList<quint16> regs;
    if (regCount <= 0)
        return regs;
    regs.reserve(regCount);
    // Never look past the terminating NUL: a text that ends inside a pair stops there.
    const char* p = text;
    while (p != nullptr && regs.size() < regCount && p[0] != '\0') {
        const quint8 high = quint8(p[0]);
        // p[1] is read only after p[0] proved non-NUL, so at worst it is the terminating NUL.
        const quint8 low = quint8(p[1]);
        regs.append(quint16((high << 8) | low));
        // A NUL in the low byte ends the text. That word still holds the last character, and then
        // the zero padding follows.
        p = low == 0 ? nullptr : p + 2;
    }
    while (regs.size() < regCount)
        regs.append(0);
    return regs;
}

QList<quint16> ModbusCmd::textToRegs(const QString& text, int regCount)
{
    // room is in UTF-8 bytes; a negative regCount gives room 0, and stringToRegs then returns an
    // empty list.
    const int room = 2 * qMax(regCount, 0);
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > room) {
        // A character cut in two would read back as garbage, and a letter without its accent
        // as another letter: only whole characters go.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        int end = 0;
        // toNextBoundary returns -1 after the last boundary, which ends the loop. end keeps the
        // last boundary whose prefix still fits: with regCount 2 (room 4), "abcé" is 5 bytes,
        // "abc" is 3, so end is 3 and the result is {0x6162, 0x6300}.
        for (int pos = characters.toNextBoundary(); pos > 0; pos = characters.toNextBoundary()) {
            if (text.leftRef(pos).toUtf8().size() > room)
                break;
            end = pos;
        }
        bytes = text.left(end).toUtf8();
    }
    // A text that fills room exactly is stored without a NUL; regsToString then stops at the end
    // of the list instead.
    return stringToRegs(bytes.constData(), regCount);
}

QString ModbusCmd::regsToIp(const QList<quint16>& regs)
{
    if (regs.size() < 2)
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(regs.at(0) >> 8)
        .arg(regs.at(0) & 0xFF)
        .arg(regs.at(1) >> 8)
        .arg(regs.at(1) & 0xFF);
}

QList<quint16> ModbusCmd::ipToRegs(const QString& ip)
{
    const QStringList parts = ip.split(QLatin1Char('.'));
    quint32 octets[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const quint16 part = parts.at(i).toUShort(&ok, 10);
        octets[i] = ok ? part : 0;
    }
    return {quint16(octets[0] * 256 + octets[1]), quint16(octets[2] * 256 + octets[3])};
}

// The high word comes first: {0x0001, 0x0002} gives 0x00010002. An odd trailing word is dropped.
QList<quint32> ModbusCmd::regsToU32(const QList<quint16>& regs)
{
    QList<quint32> values;
    for (int i = 0; i + 1 < regs.size(); i += 2)
        values.append((quint32(regs.at(i)) << 16) | regs.at(i + 1));
    return values;
}

// The inverse of regsToU32: each value becomes its high word and then its low word.
QList<quint16> ModbusCmd::u32ToRegs(const QList<quint32>& values)
{
    QList<quint16> regs;
    regs.reserve(2 * values.size());
    for (quint32 value : values) {
        regs.append(quint16(value >> 16));
        regs.append(quint16(value & 0xFFFF));
    }
    return regs;
}
