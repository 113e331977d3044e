/*
 * Runs the configuration protocol over one CUdpSocket. Each single-device request goes through
 * transaction, which sets busy, and exchange, which sends to the device port. A reply is taken
 * only when it has status 2, decodes, names the expected reply method and carries the device's
 * MAC. Searches first empty the device list: broadcastSerch collects replies to one broadcast for
 * a fixed time, and unicastSerch finds the MAC by ARP and then calls ipQuery. Both build devices
 * with AbsSocketDeviceInfo::createDevice from the type and address bytes, which stay in devices
 * until the next search or clearDevices hands them to deleteLater.
 */
#include "udpdevctrunited.h"

#include "abssocketdeviceinfo.h"
#include "common.h"
#include "deviceconstants.h"
#include "enetworkhelper.h"
#include "protocol.h"

#include <QHostAddress>
#include <QSet>
#include <QStringList>
#include "logcategories.h"

namespace {

// Command code of the search broadcast, which is built without a MAC.
constexpr int kSearchCommand = 1;
constexpr int kCmd00 = 0xFE00;
constexpr int kCmd03 = 0xFE03;
constexpr int kCmd08 = 0xFE08;
constexpr int kIpQueryCommand = 0xFE0B;
// Reply method codes; exchange refuses a reply whose method is not the one the request expects.
constexpr quint32 kReply00 = 0xFD00;
constexpr quint32 kReply03 = 0xFD03;
constexpr quint32 kReplyUpgrade = 0xFD04;
constexpr quint32 kReplyBoot = 0xFD07;
constexpr quint32 kReply08 = 0xFD08;
constexpr quint32 kReplyModbus = 0xFD09;
constexpr quint32 kReplyIpQuery = 0xFD0B;

// The first three values are passed to sendAndWait as its step argument; the collect pair is the
// total and the step given to broadcastCollect.
constexpr int kLongWait = 2000;
constexpr int kBootWait = 300;
constexpr int kIpQueryWait = 500;
constexpr int kIpQueryPauseMs = 200;
constexpr int kCollectTotalMs = 5000;
constexpr int kCollectStepMs = 200;

// Formats six bytes as spaced upper-case hex for log lines, e.g. 00 1A 2B 3C 4D 5E.
QString macText(const quint8* mac)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), 6).toHex(' ').toUpper());
}

} // namespace

UDPDevCtrUnited::UDPDevCtrUnited(QObject* parent)
    : QObject(parent)
    , socket(new CUdpSocket(this))
{
}

// The device objects are not deleted here; their owner is whoever took them from the list.
UDPDevCtrUnited::~UDPDevCtrUnited() = default;

bool UDPDevCtrUnited::idle() const
{
    // A search must wait both for this class's own transactions and for any send or collect the
    // socket is still running.
    return !busy && !socket->busy && !socket->collecting;
}

bool UDPDevCtrUnited::exchange(const QByteArray& request, int steps, const QString& to, const quint8* mac,
                               quint32 method, ProtocolReply& decoded, QByteArray* datagram)
{
    const UdpRspPacket* got =
        socket->sendAndWait(request, steps, QHostAddress(to), quint16(DeviceConstants::kDevicePort));
    // Any status other than 2 counts as no answer.
    if (got->status != 2)
        return false;
    const QByteArray data = got->data;
    // The whole datagram is decoded; callers that ask get the raw datagram, not just its payload.
    if (!Protocol::decodePayload(data, decoded, 1))
        return false;
    // A reply for another method or from another MAC fails, so the answer of a different request
    // type or a different device is not taken.
    if (decoded.method != method || !isMacEqual(decoded.mac, mac))
        return false;
    if (datagram)
        *datagram = data;
    return true;
}

bool UDPDevCtrUnited::transaction(AbsSocketDeviceInfo* dev, const QByteArray& request, int steps, quint32 method,
                                  ProtocolReply& decoded, QByteArray* datagram)
{
    if (busy || !dev)
        return false;
    // busy covers only the exchange and is cleared again on both outcomes.
    busy = true;
    const bool ok = exchange(request, steps, dev->destination, dev->mac, method, decoded, datagram);
    busy = false;
    return ok;
}

bool UDPDevCtrUnited::upgradeRequest(AbsSocketDeviceInfo* dev, const QByteArray& data, quint8 c, QByteArray* reply)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    QByteArray datagram;
    if (!transaction(dev, Protocol::buildUpgradeCmd(dev->mac, data, c), kLongWait, kReplyUpgrade, decoded, &datagram))
        return false;
    // The raw datagram is appended, so earlier content of the caller's buffer stays in front.
    if (reply)
        reply->append(datagram);
    return true;
}

bool UDPDevCtrUnited::modbusTransfer(AbsSocketDeviceInfo* dev, const QByteArray& frame, quint8 a, quint8 b,
                                     QByteArray& reply, int steps)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    if (!transaction(dev, Protocol::buildModbusCmd(dev->mac, a, b, frame), steps, kReplyModbus, decoded))
        return false;
    // Only the decoded payload is handed back, and it replaces what reply held.
    reply = decoded.payload;
    return true;
}

bool UDPDevCtrUnited::enterBoot(AbsSocketDeviceInfo* dev, QByteArray& reply)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    QByteArray datagram;
    if (!transaction(dev, Protocol::buildBootCmd(dev->mac), kBootWait, kReplyBoot, decoded, &datagram))
        return false;
    // Unlike upgradeRequest, the whole datagram replaces reply here instead of being appended.
    reply = datagram;
    return true;
}

bool UDPDevCtrUnited::ipQuery(const QString& ip, const quint8* mac, QByteArray* out)
{
    if (busy || !mac)
        return false;
    // Calls exchange directly, not transaction, so busy is set here and every early return must
    // clear it.
    busy = true;
    // The body is the bound card's IPv4 address; a socket bound to nothing else cannot ask.
    const QStringList parts = socket->localIp.split('.');
    if (parts.size() != 4) {
        busy = false;
        return false;
    }
    QByteArray body;
    for (const QString& part : parts)
        body.append(char(quint8(part.toUInt())));
    ProtocolReply decoded;
    QByteArray datagram;
    // The type code and the Modbus address are body bytes 0 and 1; a shorter reply tells neither.
    if (!exchange(Protocol::buildPayload(kIpQueryCommand, mac, body), kIpQueryWait, ip, mac, kReplyIpQuery, decoded,
                  &datagram)
        || datagram.size() < 10) {
        busy = false;
        return false;
    }
    // Datagram offsets 8 and 9 are body bytes 0 and 1, the two bytes unicastSerch reads as type
    // and address.
    if (out)
        out->append(datagram.mid(8, 2));
    busy = false;
    // A second request with a fixed body follows the answer. Its reply is not checked, and the
    // pause comes before the method returns true.
    const QByteArray confirm = QByteArray::fromHex("5bb5");
    socket->sendAndWait(Protocol::buildPayload(kIpQueryCommand, mac, confirm), kIpQueryWait, QHostAddress(ip),
                        quint16(DeviceConstants::kDevicePort));
    Common::delayMs(kIpQueryPauseMs);
    return true;
}

bool UDPDevCtrUnited::cmd00Transfer(AbsSocketDeviceInfo* dev, QByteArray& out, quint8 b)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    if (!transaction(dev, Protocol::buildCmd00(dev->mac, 0, b), kLongWait, kReply00, decoded))
        return false;
    // Appended to out, so repeated calls accumulate their payloads.
    out.append(decoded.payload);
    return true;
}

bool UDPDevCtrUnited::cmd03Transfer(AbsSocketDeviceInfo* dev)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    // Only success is reported: a matching reply is required and its payload is dropped.
    return transaction(dev, Protocol::buildPayload(kCmd03, dev->mac, QByteArray()), kLongWait, kReply03, decoded);
}

bool UDPDevCtrUnited::cmd08Transfer(AbsSocketDeviceInfo* dev)
{
    if (!dev)
        return false;
    ProtocolReply decoded;
    return transaction(dev, Protocol::buildPayload(kCmd08, dev->mac, QByteArray()), kLongWait, kReply08, decoded);
}

bool UDPDevCtrUnited::cmd01Transfer(AbsSocketDeviceInfo* dev)
{
    if (busy || !dev)
        return false;
    busy = true;
    // The blocks come from the device class; boot-only devices and the master give none, so the
    // transfer is refused for them.
    const QList<QByteArray> blocks = dev->cmd01Payloads();
    if (blocks.isEmpty()) {
        busy = false;
        return false;
    }
    for (int i = 0; i < blocks.size(); ++i) {
        // Block i is sent with i as its index byte. Replies are checked only for status and are
        // neither decoded nor matched by MAC.
        const UdpRspPacket* got = socket->sendAndWait(Protocol::buildCmd01(dev->mac, 0, quint8(i), blocks.at(i)),
                                                      kLongWait, QHostAddress(dev->destination),
                                                      quint16(DeviceConstants::kDevicePort));
        // Stops at the first block without a status-2 answer; later blocks are not sent.
        if (got->status != 2) {
            busy = false;
            return false;
        }
    }
    busy = false;
    return true;
}

QList<AbsSocketDeviceInfo*> UDPDevCtrUnited::broadcastSerch()
{
    // A refused search drops nothing: no warning of an earlier search may stay behind.
    droppedReplies = 0;
    // Refused before anything is touched: the running work keeps its devices.
    if (!idle())
        return {};
    // The previous devices are released only once the search is sure to run.
    clearDevices();
    busy = true;
    // Blocks for the whole collection time, while busy keeps transactions out.
    const QList<UdpRspPacket> records =
        socket->broadcastCollect(Protocol::buildPayload(kSearchCommand, nullptr, QByteArray()), kCollectTotalMs,
                                 kCollectStepMs);
    busy = false;

    // Any host on the card's network can send replies: seen MACs are looked up in a set, and
    // the devices of one search are capped, so that a flood neither freezes the window nor
    // fills the memory.
    QSet<QByteArray> seen;
    for (const UdpRspPacket& record : records) {
        if (!Protocol::isSearchReply(record.data))
            continue;
        qCDebug(lcDevice) << "[VUdpDeviceManager]" << "搜索回复";
        ProtocolReply reply;
        // Payload byte 0 is the type and byte 1 the Modbus address, so a payload shorter than two
        // bytes is skipped.
        if (!Protocol::decodePayload(record.data, reply, 1) || reply.payload.size() < 2)
            continue;
        const int type = quint8(reply.payload.at(0));
        const int address = quint8(reply.payload.at(1));
        const QByteArray mac(reinterpret_cast<const char*>(reply.mac), 6);
        // The first reply of a MAC wins; later ones are only logged.
        if (seen.contains(mac)) {
            qCDebug(lcDevice).noquote() << "[VUdpDeviceManager]" << "多次回复" << macText(reply.mac)
                                        << macText(reply.mac);
            continue;
        }
        // The duplicate test runs first, so repeats of kept devices are never counted. A device
        // beyond the cap is counted again at each of its replies.
        if (devices.size() >= kMaxSearchDevices) {
            ++droppedReplies;
            continue;
        }
        qCDebug(lcDevice) << "[VUdpDeviceManager]" << "新设备 ";
        AbsSocketDeviceInfo* device = AbsSocketDeviceInfo::createDevice(type);
        // A type createDevice does not build is skipped without marking its MAC, so its later
        // replies are examined again and are not counted as dropped.
        if (!device)
            continue;
        device->setDevType(type);
        // The sender address of the reply becomes the device's ip.
        device->ip = record.sender.toString();
        device->setMac(reply.mac);
        device->setDevAddr(address);
        devices.append(device);
        seen.insert(mac);
    }
    if (droppedReplies > 0)
        qCWarning(lcDevice, "[VUdpDeviceManager] search: %d replies of further devices dropped, one search "
                            "keeps at most %d devices",
                  droppedReplies, kMaxSearchDevices);
    return devices;
}

AbsSocketDeviceInfo* UDPDevCtrUnited::unicastSerch(const QString& ip)
{
    if (!idle())
        return nullptr;
    // The list is emptied even if the ARP lookup or the query then fails, leaving no devices.
    clearDevices();
    quint8 mac[6] = {0, 0, 0, 0, 0, 0};
    // Without an ARP answer for ip through the bound card, nothing is sent.
    if (!ENetworkHelper::getMacByArp(mac, ip, socket->localIp))
        return nullptr;
    QByteArray answer;
    if (!ipQuery(ip, mac, &answer))
        return nullptr;
    qCDebug(lcDevice) << "[unicastSerch]" << "新设备 ";
    // A successful ipQuery appends exactly two bytes to the empty answer, so this check only fails
    // if ipQuery failed to do so.
    if (answer.size() < 2)
        return nullptr;
    const int type = quint8(answer.at(0));
    const int address = quint8(answer.at(1));
    AbsSocketDeviceInfo* device = AbsSocketDeviceInfo::createDevice(type);
    if (!device)
        return nullptr;
    device->setDevType(type);
    device->ip = ip;
    device->setMac(mac);
    device->setDevAddr(address);
    devices.append(device);
    // The unicast device also gets ip as its destination, which is the address transactions send
    // to.
    device->destination = ip;
    return device;
}

QList<AbsSocketDeviceInfo*> UDPDevCtrUnited::deviceList()
{
    // Returns a copy of the pointer list; the pointers stay valid only until the next search or
    // clearDevices.
    return devices;
}

void UDPDevCtrUnited::clearDevices()
{
    // deleteLater defers destruction to the event loop, so pointers still held elsewhere remain
    // usable until it runs.
    for (AbsSocketDeviceInfo* device : qAsConst(devices))
        device->deleteLater();
    devices.clear();
}

bool UDPDevCtrUnited::open(QString localIp)
{
    // The local address bound here is what ipQuery later sends as its body.
    return socket->open(localIp);
}
