#include "cudpsocket.h"

#include "common.h"
#include "deviceconstants.h"

#include <QUdpSocket>
#include "logcategories.h"

namespace {
QString hexText(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex(' ').toUpper());
}
} // namespace

CUdpSocket::CUdpSocket(QObject* parent)
    : QObject(parent)
    , localPort(DeviceConstants::kLocalPort)
    , devicePort(DeviceConstants::kDevicePort)
{
}

CUdpSocket::~CUdpSocket() = default;

bool CUdpSocket::open(const QString& localIp)
{
    close();
    if (localIp.isEmpty())
        return false;
    udpSocket = new QUdpSocket(this);
    if (!udpSocket->bind(QHostAddress(localIp), quint16(localPort), QAbstractSocket::ShareAddress)) {
        qCDebug(lcDevice) << "[CUdpSocket]" << QString("bind:" + localIp + " Error");
        delete udpSocket;
        udpSocket = nullptr;
        this->localIp.clear();
        return false;
    }
    connect(udpSocket, SIGNAL(readyRead()), this, SLOT(udpPacketReadHander()));
    connect(udpSocket, SIGNAL(error(QAbstractSocket::SocketError)), this,
            SLOT(udpErrorHandler(QAbstractSocket::SocketError)));
    connect(udpSocket, SIGNAL(disconnected()), this, SLOT(udpDisconnectHander()));
    this->localIp = localIp;
    qCDebug(lcDevice) << "[CUdpSocket]" << QString("bind:" + localIp + " True");
    return true;
}

void CUdpSocket::close()
{
    if (!udpSocket)
        return;
    disconnect(udpSocket, SIGNAL(readyRead()), this, SLOT(udpPacketReadHander()));
    disconnect(udpSocket, SIGNAL(error(QAbstractSocket::SocketError)), this,
               SLOT(udpErrorHandler(QAbstractSocket::SocketError)));
    disconnect(udpSocket, SIGNAL(disconnected()), this, SLOT(udpDisconnectHander()));
    if (udpSocket->isOpen()) {
        udpSocket->disconnect();
        udpSocket->close();
    }
    delete udpSocket;
    udpSocket = nullptr;
    localIp.clear();
}

void CUdpSocket::send(QByteArray data, QHostAddress address, quint16 port)
{
    if (!udpSocket)
        return;
    udpSocket->writeDatagram(data, address, port);
    udpSocket->flush();
    qCDebug(lcDevice).noquote() << "[CUdpSocket]" << "Send:" << hexText(data);
}

// A datagram that arrived before a request went out (a late answer to an earlier request, a
// stray reply) answers nothing that is asked now: it would be taken for the reply of the same
// shape to the next request. Whatever is pending is dropped before each send.
void CUdpSocket::dropPending()
{
    if (!udpSocket)
        return;
    int dropped = 0;
    while (udpSocket->hasPendingDatagrams() && udpSocket->readDatagram(nullptr, 0) >= 0)
        ++dropped;
    if (dropped)
        qCDebug(lcDevice) << "[CUdpSocket]" << "dropped" << dropped << "datagrams received before the request";
}

UdpRspPacket* CUdpSocket::sendAndWait(const QByteArray& data, int steps, const QHostAddress& address, quint16 port)
{
    if (busy || collecting) {
        lastReply.status = 0;
        return &lastReply;
    }
    lastReply.status = 3;
    lastReply.data.clear();
    busy = true;
    dropPending();
    send(data, address, port);
    if (steps <= 0) {
        lastReply.status = 1;
        busy = false;
        return &lastReply;
    }
    // steps slices of 1 ms make one wait of steps ms; any datagram that the read slot stores ends it.
    const bool replied = Common::processEventsFor(steps, [this] { return !lastReply.data.isEmpty(); });
    lastReply.status = replied ? 2 : 1;
    busy = false;
    return &lastReply;
}

QList<UdpRspPacket>& CUdpSocket::broadcastCollect(const QByteArray& data, int totalMs, int stepMs)
{
    qCDebug(lcDevice) << "enter1111";
    // Refuse before touching the list: a nested call must not empty the running collection's replies.
    if (busy || collecting) {
        qCDebug(lcDevice) << "deviceSerchRspList";
        refusedList.clear();
        return refusedList;
    }
    deviceSerchRspList.clear();
    collecting = true;
    dropPending();
    send(QByteArray(data), QHostAddress(QHostAddress::Broadcast), quint16(devicePort));
    Common::processEventsFor(300);
    while (totalMs > 0) {
        const int before = deviceSerchRspList.size();
        Common::processEventsFor(stepMs);
        totalMs -= stepMs;
        if (deviceSerchRspList.size() == before)
            break;
    }
    qCDebug(lcDevice) << "leave1111";
    collecting = false;
    return deviceSerchRspList;
}

void CUdpSocket::udpPacketReadHander()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    if (!socket)
        return;
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        QByteArray bytes(int(qMax<qint64>(size, 0)), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 got = socket->readDatagram(bytes.data(), bytes.size(), &from, &fromPort);
        if (got < 0)
            break;
        bytes.truncate(int(got));
        qCDebug(lcDevice).noquote() << "[CUdpSocket]" << "Receive data Hex:" << hexText(bytes) << "from<<"
                           << from.toString();
        if (busy) {
            lastReply.sender = from;
            lastReply.port = fromPort;
            lastReply.data = bytes;
        }
        if (collecting) {
            UdpRspPacket record;
            record.status = 2;
            record.sender = from;
            record.port = fromPort;
            record.data = bytes;
            deviceSerchRspList.append(record);
        }
    }
}

void CUdpSocket::udpErrorHandler(QAbstractSocket::SocketError error)
{
    qCDebug(lcDevice) << "[VUdpDeviceManager]" << "Error:" << int(error);
}

void CUdpSocket::udpDisconnectHander()
{
    qCDebug(lcDevice) << "[VUdpDeviceManager]" << "Disconnnect";
}
