#pragma once

#include <QObject>

// Holder of static helpers; never instantiated.
class Common : public QObject
{
    Q_OBJECT
public:
    // Waits ms milliseconds while the user interface stays live (events are processed).
    static void delayMs(int ms);
};
