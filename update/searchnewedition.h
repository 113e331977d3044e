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

    // Asks the update server for the newest master and extension-board firmware and waits while
    // the replies store them ("newMasterEdition", "newSlaveEdition"); true when both queries
    // succeeded. Only then do the stored names belong to this query.
    static bool queryFirmware();
    // queryFirmware() when "HardAutoCheck" is "OPEN"; false without a query when it is not.
    static bool searchFirmEdition();
    // The download decision for one kind of module, upType "主机" (masters) or "从机" (boards):
    // needUpCnt is the caller's count of modules with older firmware; set to 0 once dealt with.
    // serverReached is the outcome of the caller's firmware query: without it the stored names
    // are those of an older query, so the server counts as unreachable.
    static void firmDownlod(int& needUpCnt, QString upType, bool serverReached);
    // A plain file of exactly that name in the folder. An empty folder is no folder: false.
    static bool fileExistsInDirectory(QString directoryPath, QString fileName);

public slots:
    void searchSoftEdition();

private:
    QTimer* periodicTimer;
    QTimer* startupTimer;
};
