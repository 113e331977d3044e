#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The local network cards and the MAC lookup of a device. Static operations only.
class ENetworkHelper : public QObject
{
    Q_OBJECT
public:
    explicit ENetworkHelper(QObject* parent = nullptr) : QObject(parent) {}

    // One entry per IPv4 address of an Ethernet or Wifi card: "<name>->ip.addr:<address>".
    static QStringList getNetworkCardList();
    static bool ping(QString target, QString local);
    // Fills mac[0..5] with the target's MAC as seen from the card holding the local address.
    static bool getMacByArp(quint8* mac, QString target, QString local);
};
