#pragma once

#include <QWidget>

class PellaxioSlaveDeviceInfo;
class QTimer;
class SocketPellaxioMaster;

namespace Ui {
class deviceConfigMain;
}

// The configuration page on the right of the main window: shows the module selected in the
// device panel, with its live IO and its parameters.
class deviceConfigMain : public QWidget
{
    Q_OBJECT

public:
    explicit deviceConfigMain(QWidget* parent = nullptr);
    ~deviceConfigMain() override;

    // A null master clears the selection, unticks auto refresh and hides the page.
    bool setDevice(SocketPellaxioMaster* master, int slaveIndex);
    // Unticks auto refresh and asks the device panel to stop monitoring.
    void stopAutoRefresh();
    bool setSlaveParaStoreEnable(int sta);

private:
    void onAutoRefreshStateChanged(int state);

    int slaveParaStoreEnable = 0;
    Ui::deviceConfigMain* ui;
    QTimer* refreshTimer = nullptr;
    SocketPellaxioMaster* currentMaster = nullptr;
    PellaxioSlaveDeviceInfo* currentSlave = nullptr;
};
