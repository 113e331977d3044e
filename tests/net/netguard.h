#pragma once

#include <QNetworkInterface>
#include <QString>

// True only inside a private network namespace as tests/netns-run makes it: no interface but
// loopback and our own veth links is visible, so no datagram of a test can leave the machine.
inline bool insidePrivateNetwork(QString* why = nullptr)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& card : interfaces) {
        if (card.name() != QLatin1String("lo") && !card.name().startsWith(QLatin1String("veth"))) {
            if (why)
                *why = "interface " + card.name() + " is visible: run through tests/netns-run";
            return false;
        }
    }
    return true;
}
