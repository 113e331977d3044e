#pragma once

#include <QObject>
#include <QString>

class QTimer;

// The automatic update checker: a first check 2 s after it is made, then one every 30 minutes.
// Its firmware operations work on the settings alone, so the device panel also uses them when it
// holds no checker (a panel rebuilt by the language switch makes none).
class searchnewedition : public QObject
{
    Q_OBJECT

public:
    explicit searchnewedition(QObject* parent = nullptr);

    // When "HardAutoCheck" is "OPEN": asks the update server for the newest master and extension
    // board firmware and waits while the replies store them ("newMasterEdition", "newSlaveEdition").
    static void searchFirmEdition();
    // The download decision for one kind of module, upType "主机" (masters) or "从机" (boards):
    // needUpCnt is the caller's count of modules with older firmware; set to 0 once dealt with.
    static void firmDownlod(int& needUpCnt, QString upType);
    // A plain file of exactly that name in the folder (empty: the working directory).
    static bool fileExistsInDirectory(QString directoryPath, QString fileName);
    // The last query found the update server's host unknown or unreachable.
    static bool serverUnreachable();

public slots:
    void searchSoftEdition();

private:
    QTimer* periodicTimer;
    QTimer* startupTimer;
};
