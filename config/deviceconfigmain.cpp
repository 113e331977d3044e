#include "deviceconfigmain.h"

#include <QTimer>

#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "ui_deviceconfigmain.h"
#include "vudpdevicemanager.h"
#include "logcategories.h"

deviceConfigMain::deviceConfigMain(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::deviceConfigMain)
{
    ui->setupUi(this);
    refreshTimer = new QTimer(this);
    connect(ui->checkBox_iofresh, &QCheckBox::stateChanged, this, &deviceConfigMain::onAutoRefreshStateChanged);
    ui->stackedWidget->setCurrentIndex(0);
}

deviceConfigMain::~deviceConfigMain()
{
    delete ui;
}

bool deviceConfigMain::setDevice(SocketPellaxioMaster* master, int slaveIndex)
{
    if (!master) {
        // The board goes first, so the unticked box does not stop anything from here.
        currentSlave = nullptr;
        currentMaster = nullptr;
        ui->checkBox_iofresh->setChecked(false);
        hide();
        return true;
    }
    qCDebug(lcConfig) << "step 1";
    if (slaveIndex == -1 && master->slaveList.isEmpty()) {
        currentSlave = nullptr;
        stopAutoRefresh();
    } else {
        if (slaveIndex == -1)
            slaveIndex = 0;
        PellaxioSlaveDeviceInfo* candidate = master->slaveList.value(slaveIndex, nullptr);
        if (candidate == currentSlave)
            return true;
        currentSlave = candidate;
        ui->checkBox_iofresh->setChecked(true); // starts monitoring when it was unticked
    }
    qCDebug(lcConfig) << "step 2";
    qCDebug(lcConfig) << "step 4";
    currentMaster = master;
    qCDebug(lcConfig) << "step 5";
    show();
    return true;
}

void deviceConfigMain::stopAutoRefresh()
{
    ui->checkBox_iofresh->setChecked(false);
    VUdpDeviceManager::instance()->stopMonitor();
}

bool deviceConfigMain::setSlaveParaStoreEnable(int sta)
{
    qCDebug(lcConfig) << "************************************************************* set value : " << sta;
    slaveParaStoreEnable = sta == 1 ? 1 : 0;
    return sta == 1;
}

void deviceConfigMain::onAutoRefreshStateChanged(int state)
{
    Q_UNUSED(state)
    if (!currentSlave)
        return;
    if (ui->checkBox_iofresh->isChecked()) {
        refreshTimer->start(ui->ledit_refreshPerid->value() * 100);
        VUdpDeviceManager::instance()->startMonitor();
    } else {
        refreshTimer->stop();
        VUdpDeviceManager::instance()->stopMonitor();
    }
}
