#include "protocol.h"


#include <cstring>

#include "deviceconstants.h"
#include "modbuscmd.h"
#include "logcategories.h"

namespace {

constexpr int kHeaderSize = 8;     // command or method, then the MAC
constexpr int kCrcHeaderSize = 12; // header, two selector bytes, data CRC

// Reply methods 0xFD00 + n that exist: bit n set (0xFD05 and 0xFD0A are not used).
constexpr quint16 kValidMethodMask = 0x0BDF;

QByteArray header(quint16 command, const quint8* mac)
{
    QByteArray bytes = ModbusCmd::u16ToBytes(command);
    if (mac != nullptr)
        bytes.append(reinterpret_cast<const char*>(mac), 6);
    else
        bytes.append(6, '\0');
    return bytes;
}

// Header, two selector bytes, the CRC of the data and the data. crc16 returns the CRC with its
// bytes in sending order, so it is written high byte first; empty data gives 0xFF 0xFF.
QByteArray crcCommand(quint16 command, const quint8* mac, quint8 a, quint8 b, const QByteArray& data)
{
    QByteArray bytes = header(command, mac);
    bytes.append(char(a));
    bytes.append(char(b));
    bytes.append(ModbusCmd::u16ToBytes(quint16(ModbusCmd::crc16(data))));
    bytes.append(data);
    return bytes;
}

bool carriesDataCrc(quint16 method)
{
    return method == 0xFD00 || method == 0xFD09;
}

} // namespace

QByteArray Protocol::buildPayload(int command, const quint8* mac, const QByteArray& body)
{
    if (command == 1) {
        const QByteArray text(DeviceConstants::kSearchText);
        return text + text;
    }
    QByteArray bytes = header(quint16(command), mac);
    if (command == 0xFE01 || command == 0xFE02 || command == 0xFE0B)
        bytes.append(body);
    return bytes;
}

QByteArray Protocol::buildCmd00(const quint8* mac, quint8 a, quint8 b)
{
    QByteArray bytes = header(0xFE00, mac);
    bytes.append(char(a));
    bytes.append(char(b));
    return bytes;
}

QByteArray Protocol::buildCmd01(const quint8* mac, quint8 a, quint8 b, const QByteArray& data)
{
    return crcCommand(0xFE01, mac, a, b, data);
}

QByteArray Protocol::buildBootCmd(const quint8* mac)
{
    // The boot word goes without its terminator.
    return header(0xFE07, mac) + QByteArray(DeviceConstants::kBootWord);
}

QByteArray Protocol::buildUpgradeCmd(const quint8* mac, const QByteArray& data, quint8 c)
{
    return crcCommand(0xFE04, mac, 0x00, c, data);
}

QByteArray Protocol::buildModbusCmd(const quint8* mac, quint8 a, quint8 b, const QByteArray& frame)
{
    return crcCommand(0xFE09, mac, a, b, frame);
}

bool Protocol::decodePayload(const QByteArray& datagram, ProtocolReply& reply, int mode)
{
    if (datagram.size() < kHeaderSize) {
        qCDebug(lcDevice) << "decodePayload" << 49 << "Payload decode error occ,length < 8";
        return false;
    }
    const quint16 method = quint16((quint8(datagram.at(0)) << 8) | quint8(datagram.at(1)));
    if (!isValidReplyMethod(method, 1)) {
        qCDebug(lcDevice).noquote() << "decodePayload" << 55
                             << QString::asprintf("Unsupport reply method:0x%02X", method);
        return false;
    }
    // A CRC-carrying reply without its status and CRC fields is refused before anything is kept.
    if (mode == 1 && carriesDataCrc(method) && datagram.size() < kCrcHeaderSize) {
        qCDebug(lcDevice) << "decodePayload" << "Payload decode error occ,length < 12";
        return false;
    }

    memcpy(reply.mac, datagram.constData() + 2, 6);
    reply.method = method;

    if (mode == 0) {
        reply.payload = datagram.mid(kHeaderSize);
        return true;
    }
    if (mode != 1)
        return false;

    if (carriesDataCrc(method)) {
        // Received CRC in sending order, as crc16 returns it; no data gives 0xFFFF.
        const quint16 received = quint16((quint8(datagram.at(10)) << 8) | quint8(datagram.at(11)));
        const QByteArray data = datagram.mid(kCrcHeaderSize);
        const quint16 computed = quint16(ModbusCmd::crc16(data));
        if (received != computed) {
            qCDebug(lcDevice) << "CRC error" << received << computed;
            return false;
        }
        reply.status = quint8(datagram.at(9));
        reply.payload = data;
        return true;
    }
    reply.payload = datagram.mid(kHeaderSize);
    return true;
}

bool Protocol::isSearchReply(const QByteArray& datagram)
{
    ProtocolReply reply;
    return decodePayload(datagram, reply, 1) && reply.method == 0xFD06;
}

bool Protocol::isValidReplyMethod(quint16 method, int mode)
{
    if (mode >= 2 || method < 0xFD00 || method > 0xFD0B)
        return false;
    return (kValidMethodMask >> (method - 0xFD00)) & 1;
}
