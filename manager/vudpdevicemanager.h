#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "interconfig.h"
#include "modbuscmd.h"
#include "modbuscmdtask.h"

class AbsModbusDeviceInfo;
class AbsSocketDeviceInfo;
class QPushButton;
class QTimer;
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

    // Request gateway. Every device request of the pages goes through these. Without monitoring
    // each runs at once over the link of the interface box, opened and closed around it; while the
    // IO monitor runs it becomes a queued task that the monitor sends between two polls.
    //
    // One Modbus RTU request to the selected module's master. True when it was answered (reply, when
    // given, holds the answer) or queued while monitoring (reply untouched; tell the two apart by
    // the monitoring flag). A write counts as answered only when the device accepted it
    // (writeAccepted); reply then still holds what came. False when refused or failed.
    bool sendModbusRequest(const QByteArray& request, QByteArray* reply);
    // Writes every writable register-map entry of dev to its master, stopping at the first write
    // that is not accepted; the outcome is logged.
    void saveParams(AbsModbusDeviceInfo* dev);
    // Whether reply is the device's acceptance of the write request: a complete frame with a right
    // CRC that echoes the request (address, function, then register and value for 05/06, start and
    // count for 0F/10); an exception reply never is.
    static bool writeAccepted(const QByteArray& request, const QByteArray& reply);
    // writeAccepted for a write request; for a read, a complete, well-formed reply to its function.
    static bool replyAccepted(const QByteArray& request, const QByteArray& reply);

    // IO monitor: polls the selected board's IO blocks pass after pass until stopMonitor.
    void startMonitor();
    // Asks a running IO monitor to end at its next check; nothing when none runs.
    void stopMonitor();
    // Keeps the panel busy across a wait that must not see it deleted or its links taken (the
    // language switch deletes it only while it is neither busy nor monitoring; the network upgrade
    // window searches through its socket). Holds nest; the last release gives back the busy state
    // the first hold found, unless what set it has ended meanwhile. Actions deferred to the end of
    // monitoring that falls inside a hold run when the last hold ends.
    void holdPanel();
    void releasePanel();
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
    // Requests made while monitoring, oldest first; the monitor loop serves them.
    QList<ModbusCmdTask> requestQueue;
    // Pause after each poll of the monitor loop.
    int pollGapMs = 75;
    // What runs when monitoring ends: a negotiation first, then a search. Kept apart so that one
    // never overwrites the other.
    bool pendingNegotiation = false;
    bool pendingSearch = false;
    // Child; its timeout runs one monitor pass.
    QTimer* monitorTimer = nullptr;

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
    void monitorCycle();

private slots:
    void on_udpDeviceList_itemClicked(QTreeWidgetItem* item, int column);
    void on_cheakNewEdition_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum LogLevel { LogError = 0, LogWarning = 1, LogInfo = 2 };
    static constexpr int kNetworkWaitSteps = 2000; // 1 ms polls per tunnelled request
    static void logLine(const QString& text, int level);

    enum class LoadResult { Loaded, Failed, Cancelled };
    // The log texts of one master's loading and the level they are logged at.
    struct LoadTexts {
        QString timeout;
        QString parseError;
        QString rejected;
        int level = 0;
    };
    using Exchange = std::function<bool(const QByteArray& frame, QByteArray& reply)>;
    // The texts of a device action (reboot, restore, save) and of its queued task.
    struct WriteAction {
        QString startText;
        QString failureText;
        QString successText;
    };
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

    // Gateway and monitor (requestgateway.cpp, iomonitor.cpp).
    // Takes the link from the interface box and opens it; on failure closes both links, lets go
    // of the busy flag and returns false (the opening step has logged why).
    bool openLink();
    // End of a direct transaction: both links closed, busy let go.
    void closeLinks();
    // One frame over the link in use: through owner's tunnel on the network (networkSteps polls of
    // 1 ms) or on the serial line. reply is emptied first; true when an answer came.
    bool transfer(SocketPellaxioMaster* owner, const QByteArray& frame, QByteArray& reply, int networkSteps);
    // A direct run of write frames with its three texts, stopping at the first frame that fails.
    void runWrites(SocketPellaxioMaster* owner, const QList<ModbusCmdPacket>& requests, const WriteAction& texts);
    void queueTask(const QList<QByteArray>& frames, SocketPellaxioMaster* master, AbsModbusDeviceInfo* module,
                   const WriteAction& texts);
    // Runs the writes now on the chosen link, or queues them as one task while monitoring.
    void writeOrQueue(SocketPellaxioMaster* master, AbsModbusDeviceInfo* module, const QList<ModbusCmdPacket>& requests,
                      const WriteAction& texts);
    void rebootOrRestore(bool reboot);
    // The negotiation's writes and status reads over the open link.
    void negotiate(SocketPellaxioMaster* master);
    // Serves the n oldest tasks of the queue; tasks queued meanwhile wait.
    void serveQueue(int n);
    void serveTask(ModbusCmdTask& task);
    void endMonitoring();

    // The busy flag as it must be once a transaction or the monitor lets go: still set while a
    // wait holds the panel (holdPanel).
    void releaseBusy();
    void runPendingActions();
    int m_holds = 0;
    // The busy flag the first hold found, cleared when what set it lets go during the hold.
    bool m_busyUnderHold = false;

    Ui::VUdpDeviceManager* ui;
};
