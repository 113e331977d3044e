#pragma once

#include <QObject>
#include <QString>

#include "httpspost.h"

class QTimer;

// The automatic update checker. Its installer check runs 2 s after it is made and then every 30
// minutes while the server stays unreachable, three tries in all; the first check that reaches
// the server ends them.
// Its firmware operations work on the settings alone, so the device panel also uses them when it
// holds no checker (a panel rebuilt by the language switch makes none).
class searchnewedition : public QObject
{
    Q_OBJECT

public:
    explicit searchnewedition(QObject* parent = nullptr);

    // What a firmware query came to.
    struct FirmwareAnswer {
        // Both queries were answered in time. Only then do the stored names tell anything new.
        bool reached = false;
        // The families whose newest file the answers listed and stored.
        httpsPost::Families listed;

        // The newest firmware file of upType ("主机" or "从机") as stored; empty when the answers
        // listed none of that kind, whose stored name is then an older answer's: no new version.
        QString newestFile(const QString& upType) const;
    };

    // Asks the update server for the newest master and extension-board firmware and waits while
    // the replies store them ("newMasterEdition", "newSlaveEdition").
    static FirmwareAnswer queryFirmware();
    // queryFirmware() when "HardAutoCheck" is "OPEN"; nothing reached without a query when not.
    static FirmwareAnswer searchFirmEdition();
    // The download decision for one kind of module, upType "主机" (masters) or "从机" (boards):
    // needUpCnt is the caller's count of modules with older firmware; set to 0 once dealt with.
    // answer is the caller's firmware query: without a reply the stored names are those of an
    // older query, so the server counts as unreachable.
    static void firmDownlod(int& needUpCnt, QString upType, const FirmwareAnswer& answer);
    // A plain file of exactly that name in the folder. An empty folder is no folder: false.
    static bool fileExistsInDirectory(QString directoryPath, QString fileName);

    // Installer checks in this process that found the server unreachable since the count last
    // reached three (which ends the periodic checks and starts it again at 0).
    static quint8 unreachableCount;

public slots:
    // The installer check, run by the start-up timer (once, 2 s after construction) and by the
    // periodic timer (every 30 minutes until one check reaches the server or three do not).
    void searchSoftEdition();

private:
    QTimer* periodicTimer;
    QTimer* startupTimer;
};
