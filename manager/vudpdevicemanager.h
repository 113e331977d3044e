#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "interconfig.h"
#include "modbuscmd.h"

class AbsModbusDeviceInfo;
class AbsSocketDeviceInfo;
class QPushButton;
class QTreeWidgetItem;
class SocketPellaxioMaster;
class UDPDevCtrUnited;
class deviceConfigMain;
class deviceSerchProcessView;
class searchnewedition;
class serialSocket;

namespace Ui {
class VUdpDeviceManager;
}

// The device panel on the left of the main window and the one way from the pages to the devices.
// There is one panel at a time: instance() makes it on first use; deleting it (the language switch
// does) lets the next instance() call build a fresh one.
//
// It finds masters on the chosen network card or serial line, loads each one completely (its
// register map, then the maps of its extension boards) and lists only those that loaded without
// an error. Everything runs on the GUI thread; the waits process events, so the busy flag,
// the monitoring flag and the pending action keep a second search or request from running
// inside the first.
class VUdpDeviceManager : public QWidget
{
    Q_OBJECT

public:
    static VUdpDeviceManager* instance(QWidget* parent = nullptr);

    explicit VUdpDeviceManager(QWidget* parent = nullptr);
    ~VUdpDeviceManager() override;

    // The local network card's IPv4 address that the panel's UDP work binds to.
    bool setLocalIp(const QString& ip);
    // Asks a running IO monitor to end at its next check; nothing when none runs.
    void stopMonitor();
    // Empties the tree and the selection, tells the pages that nothing is selected and disposes
    // of every device object of the last search, each exactly once.
    void clearDeviceList();
    void closeSerialPort();
    void closeUdpLink();

    // Adds a loaded master's row and one child row per extension board, with their upgrade buttons.
    void addDeviceItem(SocketPellaxioMaster* master);

    // Takes the network search settings and binds the UDP link to the chosen card (logs why not).
    bool bindLocalNic();
    // Takes the serial search settings and opens the serial link (logs the outcome).
    bool openSerialPort();
    void networkSearch();
    void serialSearch();

    // The firmware version rule: the version offered by a stored file name ("...12.qbin" offers
    // 1.2; 0 when there is none) and whether a module's firmware text is older than that.
    static double offeredVersion(const QString& fileName);
    static bool hasNewerFirmware(const AbsModbusDeviceInfo* module, double offered);

    // Modules whose firmware is older than the newest offered, counted by the searches and by the
    // manual check for every panel of the process; the update checker sets them back to 0.
    static int masterUpgradeCount;
    static int slaveUpgradeCount;
    static int manualMasterUpgradeCount;
    static int manualSlaveUpgradeCount;

    // The panel's state. The pages, the main window and the upgrade windows read some of it.
    SerialSearchSettings serialSettings;     // of the last opening of the serial link
    QString targetIp;                        // empty: broadcast search; else the one device asked
    UDPDevCtrUnited* udpLink = nullptr;      // child; owns the devices a network search found
    serialSocket* serialLink = nullptr;      // child
    int interfaceInUse = 0;                  // 0 serial, 1 network: the link of the last search
    // The automatic update checker made by the first panel; never deleted by a panel.
    searchnewedition* updateChecker = nullptr;
    // The configuration page, stored here by the main window once it has made it.
    deviceConfigMain* configPage = nullptr;
    AbsModbusDeviceInfo* selectedModule = nullptr;  // the board the pages work on, or null
    SocketPellaxioMaster* selectedMaster = nullptr; // the master that holds it, or null
    // A search or device transaction is waiting inside the panel (also while monitoring):
    // anything that would tear the panel down must wait.
    bool busy = false;
    // The IO monitor runs, from its start until its loop has ended.
    bool monitoring = false;
    QString localIp;
    bool stopRequested = false;
    interConfig* searchSettings = nullptr;             // child, hidden until "配置" is pressed
    deviceSerchProcessView* searchProgress = nullptr;  // child, shown while a search runs
    // Masters loaded completely by the last search, in the order found. Serial masters are owned
    // here; network masters belong to the UDP link's list and are only listed here.
    QList<SocketPellaxioMaster*> loadedMasters;
    // What runs when monitoring ends: 0 nothing, 1 a search, 4 an auto-negotiation.
    int pendingAction = 0;

signals:
    void deviceChanged(SocketPellaxioMaster* master, int slaveInbdex);
    void deviceChanged(AbsModbusDeviceInfo* dev);
    void sig_autoFirmUp(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button);

public slots:
    void onSearchClicked();
    void onItemPressed(QTreeWidgetItem* item, int column);
    void onExportReq();
    void rebootDevice();
    void restoreDevice();
    void autoNegotiate();

private slots:
    void on_udpDeviceList_itemClicked(QTreeWidgetItem* item, int column);
    void on_cheakNewEdition_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class LoadResult { Loaded, Failed, Cancelled };
    // The log texts of one master's loading and the level they are logged at.
    struct LoadTexts {
        QString timeout;
        QString parseError;
        QString rejected;
        int level = 0;
    };
    using Exchange = std::function<bool(const QByteArray& frame, QByteArray& reply)>;
    using Store = std::function<bool(const ModbusCmdPacket& reply)>;

    void initUi();
    void createCommObjects();
    void connectSignals();
    void addUpgradeButton(QTreeWidgetItem* item, bool newer);
    void onMasterUpgradeClicked(QTreeWidgetItem* item, QPushButton* button);
    void onSlaveUpgradeClicked(QTreeWidgetItem* item, QPushButton* button);
    // Sends each read request in turn and stores its reply, showing the share sent so far.
    LoadResult loadRegisters(const QList<ModbusCmdPacket>& requests, const Exchange& exchange, const Store& store,
                             const LoadTexts& texts);
    // Loads every extension board of a master that has loaded itself.
    LoadResult loadBoards(SocketPellaxioMaster* master, const Exchange& exchange, const LoadTexts& texts);
    bool searchCancelled() const;
    void logSearchEnd();
    // A unicast target must be a dotted IPv4 address before it reaches the MAC lookup.
    bool checkTargetIp();

    Ui::VUdpDeviceManager* ui;
};
