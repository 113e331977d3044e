/*
 * Lists the IPv4 addresses of the Ethernet and Wifi cards, one entry per address, so a card with
 * two addresses appears twice. Ping and the MAC lookup go to MacResolver::active(), which is the
 * platform resolver unless another was set with setActive.
 */
#include "enetworkhelper.h"

#include "macresolver.h"

#include <QHostAddress>
#include <QNetworkInterface>

QStringList ENetworkHelper::getNetworkCardList()
{
    QStringList cards;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& card : interfaces) {
        if (card.type() != QNetworkInterface::Ethernet && card.type() != QNetworkInterface::Wifi)
            continue;
        const QList<QNetworkAddressEntry> entries = card.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            cards.append(card.humanReadableName() + "->ip.addr:" + entry.ip().toString());
        }
    }
    return cards;
}

bool ENetworkHelper::ping(QString target, QString local)
{
    return MacResolver::active()->ping(target, local);
}

bool ENetworkHelper::getMacByArp(quint8* mac, QString target, QString local)
{
    // A null buffer fails before any lookup starts.
    if (!mac)
        return false;
    return MacResolver::active()->resolve(mac, target, local);
}
