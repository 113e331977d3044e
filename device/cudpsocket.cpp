#include "cudpsocket.h"

#include "common.h"
#include "deviceconstants.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include "logcategories.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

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
    openBroadcastReceiver();
    return true;
}

// Devices are told apart by MAC, so one on another subnet may well answer by broadcast. Windows
// hands such datagrams to a socket bound to the card's address; Linux and the BSDs do not, so
// there a second socket on the port of every address takes them, and keeps only broadcasts that
// came in on the chosen card. Requests still go out from the card's address.
void CUdpSocket::openBroadcastReceiver()
{
#ifndef Q_OS_WIN
    const QHostAddress card(localIp);
    cardIndex = 0;
    cardBroadcast.clear();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip() == card) {
                cardIndex = nic.index();
                cardBroadcast = entry.broadcast();
            }
        }
    }
    broadcastSocket = new QUdpSocket(this);
    if (!broadcastSocket->bind(QHostAddress::AnyIPv4, quint16(localPort),
                               QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qCDebug(lcDevice) << "[CUdpSocket]" << "no broadcast replies:" << broadcastSocket->errorString();
        delete broadcastSocket;
        broadcastSocket = nullptr;
        return;
    }
    connect(broadcastSocket, &QUdpSocket::readyRead, this, &CUdpSocket::udpPacketReadHander);
#endif
}

bool CUdpSocket::isCardBroadcast(const QNetworkDatagram& datagram) const
{
    if (cardIndex > 0 && datagram.interfaceIndex() > 0 && datagram.interfaceIndex() != uint(cardIndex))
        return false;
    const QHostAddress to = datagram.destinationAddress();
    return to == QHostAddress(QHostAddress::Broadcast) || (!cardBroadcast.isNull() && to == cardBroadcast);
}

void CUdpSocket::close()
{
    delete broadcastSocket;
    broadcastSocket = nullptr;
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
    bool ipv4 = false;
    const quint32 to = address.toIPv4Address(&ipv4);
#ifdef Q_OS_UNIX
    // Straight to the system where it can: Qt's datagram machinery costs about as much again as
    // the system call itself, once per request.
    if (ipv4 && udpSocket->socketDescriptor() >= 0) {
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(to);
        ::sendto(int(udpSocket->socketDescriptor()), data.constData(), size_t(data.size()), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } else
#endif
    {
        udpSocket->writeDatagram(data, address, port);
        udpSocket->flush();
    }
    qCDebug(lcDevice).noquote() << "[CUdpSocket]" << "Send:" << hexText(data);
}

// A datagram that arrived before a request went out (a late answer to an earlier request, a
// stray reply) answers nothing that is asked now: it would be taken for the reply of the same
// shape to the next request. Whatever is pending is dropped before each send.
void CUdpSocket::dropPending()
{
    int dropped = 0;
    for (QUdpSocket* socket : {udpSocket, broadcastSocket}) {
#ifdef Q_OS_UNIX
        // Straight from the system: one call per datagram, one when none is there.
        while (socket && socket->socketDescriptor() >= 0
               && ::recv(int(socket->socketDescriptor()), nullptr, 0, MSG_DONTWAIT) >= 0)
            ++dropped;
#else
        while (socket && socket->hasPendingDatagrams() && socket->readDatagram(nullptr, 0) >= 0)
            ++dropped;
#endif
    }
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
    // steps slices of 1 ms make one wait of steps ms; any datagram that is stored ends it. A
    // device on the local network answers within a millisecond or two: that first stretch is
    // waited for in the kernel, as a plain blocking socket does, so that a prompt reply costs no
    // more than its round trip (a pass of event processing per request would cost about as much
    // again). The window is held for at most kDirectWaitMs; the rest of the wait processes events.
    QElapsedTimer clock;
    clock.start();
#ifdef Q_OS_UNIX
    if (udpSocket && udpSocket->socketDescriptor() >= 0) {
        pollfd watched[2] = {{int(udpSocket->socketDescriptor()), POLLIN, 0}, {-1, POLLIN, 0}};
        if (broadcastSocket && broadcastSocket->socketDescriptor() >= 0)
            watched[1].fd = int(broadcastSocket->socketDescriptor());
        const int direct = qMin(steps, kDirectWaitMs);
        int left = direct;
        while (lastReply.data.isEmpty() && left > 0 && ::poll(watched, 2, left) > 0) {
            if (watched[0].revents & POLLIN)
                readOneFromCard();
            if (watched[1].revents & POLLIN)
                readDatagrams(broadcastSocket);
            left = direct - int(clock.elapsed());
        }
    }
#endif
    bool replied = !lastReply.data.isEmpty();
    if (replied) {
        // Taken without event processing: a series of prompt replies would process no event at
        // all, so the window gets its pass when one is due, as during any wait (busy turns
        // nested requests away). The reply taken stays the reply.
        const UdpRspPacket taken = lastReply;
        Common::processEventsIfDue();
        lastReply = taken;
    } else {
        replied = Common::processEventsFor(steps - int(clock.elapsed()), [this] { return !lastReply.data.isEmpty(); });
    }
    lastReply.status = replied ? 2 : 1;
    busy = false;
    return &lastReply;
}

#ifdef Q_OS_UNIX
bool CUdpSocket::readOneFromCard()
{
    if (receiveBuffer.size() < 65536)
        receiveBuffer.resize(65536);
    sockaddr_storage from {};
    socklen_t fromSize = sizeof from;
    const ssize_t got = ::recvfrom(int(udpSocket->socketDescriptor()), receiveBuffer.data(), size_t(receiveBuffer.size()),
                                   MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0)
        return false;
    const QHostAddress sender(reinterpret_cast<const sockaddr*>(&from));
    quint16 senderPort = 0;
    if (from.ss_family == AF_INET)
        senderPort = ntohs(reinterpret_cast<const sockaddr_in*>(&from)->sin_port);
    take(QByteArray(receiveBuffer.constData(), int(got)), sender, senderPort);
    return true;
}
#endif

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
    readDatagrams(qobject_cast<QUdpSocket*>(sender()));
}

void CUdpSocket::readDatagrams(QUdpSocket* socket)
{
    if (!socket)
        return;
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        // The broadcast receiver hears the whole port: only the chosen card's broadcasts count.
        if (socket == broadcastSocket && !isCardBroadcast(datagram))
            continue;
        take(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void CUdpSocket::take(const QByteArray& bytes, const QHostAddress& from, quint16 fromPort)
{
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

void CUdpSocket::udpErrorHandler(QAbstractSocket::SocketError error)
{
    qCDebug(lcDevice) << "[VUdpDeviceManager]" << "Error:" << int(error);
}

void CUdpSocket::udpDisconnectHander()
{
    qCDebug(lcDevice) << "[VUdpDeviceManager]" << "Disconnnect";
}
