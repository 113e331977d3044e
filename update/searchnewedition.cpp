#include "searchnewedition.h"

#include <QTimer>

searchnewedition::searchnewedition(QObject* parent)
    : QObject(parent)
    , periodicTimer(new QTimer(this))
    , startupTimer(new QTimer(this))
{
    periodicTimer->start(1800000);
    startupTimer->start(2000);
    connect(periodicTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
    connect(startupTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
}

void searchnewedition::searchSoftEdition()
{
    // The start-up timer repeats until the first check stops it, so it fires once.
    startupTimer->stop();
}
