#pragma once

#include <QObject>

class QTimer;

// The automatic update checker: a first check 2 s after it is made, then one every 30 minutes.
class searchnewedition : public QObject
{
    Q_OBJECT

public:
    explicit searchnewedition(QObject* parent = nullptr);

public slots:
    void searchSoftEdition();

private:
    QTimer* periodicTimer;
    QTimer* startupTimer;
};
