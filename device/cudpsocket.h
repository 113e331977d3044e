#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QNetworkDatagram;
class QUdpSocket;

// One received datagram (or serial reply) with the outcome of the wait that took it.
struct UdpRspPacket {
    // 0 busy (refused, nothing sent), 1 no reply, 2 replied, 3 in progress, 4 port not open (serial only)
    int status = 0;
    QHostAddress sender;
    quint16 port = 0;
    QByteArray data;
};

// The program's UDP endpoint towards the devices: bound to the chosen card's address on port
// 1902, it sends to port 1901 and offers two waits that keep the window alive while they wait.
// It checks nothing about what arrives; judging a reply is the callers' business.
class CUdpSocket : public QObject
{
    Q_OBJECT
public:
    explicit CUdpSocket(QObject* parent = nullptr);
    ~CUdpSocket() override;

    bool open(const QString& localIp);
    void close();
    void send(QByteArray data, QHostAddress address, quint16 port);
    // Sends and waits up to steps milliseconds for any datagram; returns &lastReply.
    UdpRspPacket* sendAndWait(const QByteArray& data, int steps, const QHostAddress& address, quint16 port);
    // Broadcasts data to port 1901 and gathers every datagram: 300 ms, then stepMs steps until a
    // step brings nothing new or totalMs are spent. Returns deviceSerchRspList (empty when refused).
    QList<UdpRspPacket>& broadcastCollect(const QByteArray& data, int totalMs, int stepMs);

    // The first part of a sendAndWait that is waited for without processing events.
    static constexpr int kDirectWaitMs = 2;

    QString localIp;
    bool collecting = false;
    int localPort = 1902;
    int devicePort = 1901;
    QList<UdpRspPacket> deviceSerchRspList;
    UdpRspPacket lastReply;
    bool busy = false;
    QUdpSocket* udpSocket = nullptr;

signals:
    void udpPackerReceived(QString ip, int port, QByteArray payload);

public slots:
    void udpPacketReadHander();
    void udpErrorHandler(QAbstractSocket::SocketError error);
    void udpDisconnectHander();

private:
    void dropPending();
    // Stores every datagram pending on socket as the running wait expects it.
    void readDatagrams(QUdpSocket* socket);
    // One datagram where the running wait (or collection) expects it.
    void take(const QByteArray& bytes, const QHostAddress& from, quint16 fromPort);
#ifdef Q_OS_UNIX
    // Reads one datagram of the card's socket straight from the system, without a pass through
    // Qt's socket notifier, without waiting. False when none was there.
    bool readOneFromCard();
    QByteArray receiveBuffer;
#endif
    void openBroadcastReceiver();
    // A datagram of the broadcast receiver that was sent to a broadcast address of the chosen card.
    bool isCardBroadcast(const QNetworkDatagram& datagram) const;

    // Broadcasts to the local port, where a socket bound to the card's address does not get them
    // (everywhere but Windows); null while closed or where not needed.
    QUdpSocket* broadcastSocket = nullptr;
    int cardIndex = 0;
    QHostAddress cardBroadcast;

    // What a refused collection hands back, so that the running one's list is never touched.
    QList<UdpRspPacket> refusedList;
};
