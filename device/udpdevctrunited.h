#pragma once

#include "cudpsocket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class AbsSocketDeviceInfo;
struct ProtocolReply;

// The network side of the tool: owns the UDP socket, runs every request-and-reply exchange of the
// configuration protocol with one device (a transaction), finds devices by broadcast or unicast
// search and keeps the devices the last search found (deleted later by the next search).
class UDPDevCtrUnited : public QObject
{
    Q_OBJECT
public:
    explicit UDPDevCtrUnited(QObject* parent = nullptr);
    ~UDPDevCtrUnited() override;

    // Transactions: false when refused (busy, nothing sent), on no reply, or when the reply does
    // not decode, carries another method or another device's MAC. Nothing is handed back then.
    bool upgradeRequest(AbsSocketDeviceInfo* dev, const QByteArray& data, quint8 c, QByteArray* reply);
    bool modbusTransfer(AbsSocketDeviceInfo* dev, const QByteArray& frame, quint8 a, quint8 b, QByteArray& reply,
                        int steps);
    bool enterBoot(AbsSocketDeviceInfo* dev, QByteArray& reply);
    bool ipQuery(const QString& ip, const quint8* mac, QByteArray* out);
    bool cmd00Transfer(AbsSocketDeviceInfo* dev, QByteArray& out, quint8 b);
    bool cmd03Transfer(AbsSocketDeviceInfo* dev);
    bool cmd08Transfer(AbsSocketDeviceInfo* dev);
    bool cmd01Transfer(AbsSocketDeviceInfo* dev);

    QList<AbsSocketDeviceInfo*> broadcastSerch();
    AbsSocketDeviceInfo* unicastSerch(const QString& ip);
    QList<AbsSocketDeviceInfo*> deviceList();
    void clearDevices();
    bool open(QString localIp);

    // The most devices one broadcast search keeps; replies of further devices are dropped.
    static constexpr int kMaxSearchDevices = 256;

    CUdpSocket* socket = nullptr;
    bool busy = false;
    QList<AbsSocketDeviceInfo*> devices;
    // Replies of new devices that the last broadcast search dropped beyond kMaxSearchDevices.
    int droppedReplies = 0;

private:
    // Whether a search may start now; a refused one must leave the running work's devices alone.
    bool idle() const;
    // Steps 3 to 7 of a transaction (busy is the caller's): send, wait, decode, check method and MAC.
    bool exchange(const QByteArray& request, int steps, const QString& to, const quint8* mac, quint32 method,
                  ProtocolReply& decoded, QByteArray* datagram);
    // A whole transaction with dev: refused while busy, otherwise busy for the exchange only.
    bool transaction(AbsSocketDeviceInfo* dev, const QByteArray& request, int steps, quint32 method,
                     ProtocolReply& decoded, QByteArray* datagram = nullptr);
};
