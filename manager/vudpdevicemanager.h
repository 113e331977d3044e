#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class AbsModbusDeviceInfo;
class AbsSocketDeviceInfo;
class QPushButton;
class QTreeWidgetItem;
class SocketPellaxioMaster;
class deviceConfigMain;
class searchnewedition;

namespace Ui {
class VUdpDeviceManager;
}

// The device panel on the left of the main window and the one way from the pages to the devices.
// There is one panel at a time: instance() makes it on first use; deleting it (the language switch
// does) lets the next instance() call build a fresh one.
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
    // Empties the tree and the selection and tells the pages that nothing is selected.
    void clearDeviceList();

    // The automatic update checker made by the first panel; never deleted by a panel.
    searchnewedition* updateChecker = nullptr;
    // The configuration page, stored here by the main window once it has made it.
    deviceConfigMain* configPage = nullptr;
    // A search or device transaction is waiting inside the panel (also while monitoring):
    // anything that would tear the panel down must wait.
    bool busy = false;
    // The IO monitor runs, from its start until its loop has ended.
    bool monitoring = false;
    QString localIp;
    bool stopRequested = false;

signals:
    void deviceChanged(SocketPellaxioMaster* master, int slaveInbdex);
    void deviceChanged(AbsModbusDeviceInfo* dev);
    void sig_autoFirmUp(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button);

private slots:
    void on_udpDeviceList_itemClicked(QTreeWidgetItem* item, int column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();

    Ui::VUdpDeviceManager* ui;
};
