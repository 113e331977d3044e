#include "vudpdevicemanager.h"

#include <QDebug>
#include <QHeaderView>
#include <QPainter>

#include "searchnewedition.h"
#include "settingsstore.h"
#include "ui_vudpdevicemanager.h"

namespace {
VUdpDeviceManager* s_instance = nullptr;
}

VUdpDeviceManager* VUdpDeviceManager::instance(QWidget* parent)
{
    if (!s_instance)
        s_instance = new VUdpDeviceManager(parent);
    return s_instance;
}

VUdpDeviceManager::VUdpDeviceManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::VUdpDeviceManager)
{
    ui->setupUi(this);
    initUi();

    // A panel rebuilt by the language switch must not start a second round of update checks.
    if (readJsonValue(QStringLiteral("LanguageChaged"), QString()).toString() != QLatin1String("YES")
        && !updateChecker)
        updateChecker = new searchnewedition(nullptr);
    writeJsonValue(QStringLiteral("LanguageChaged"), QStringLiteral("NO"));
}

VUdpDeviceManager::~VUdpDeviceManager()
{
    qDebug() << "[VUdpDeviceManager]" << "instance = nullptr";
    if (s_instance == this)
        s_instance = nullptr;
    clearDeviceList();
    delete ui;
}

void VUdpDeviceManager::initUi()
{
    ui->comboBox->clear();
    ui->comboBox->addItem(tr("串口"));
    ui->comboBox->addItem(tr("网络"));
    ui->comboBox->setCurrentIndex(readSettingsValue(QStringLiteral("DevCtrInterface"), 0).toInt());

    QTreeWidget* tree = ui->udpDeviceList;
    tree->setHeaderHidden(false);
    tree->setColumnCount(4);
    tree->setHeaderLabels({tr("型号"), tr("IP地址/从机地址"), tr("设备类型"), tr("新版本")});
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree->setColumnWidth(0, 160);
    tree->setColumnWidth(1, 115);
    tree->setColumnWidth(2, 70);
    tree->setStyleSheet(QStringLiteral("font-size:14px;}"));
}

bool VUdpDeviceManager::setLocalIp(const QString& ip)
{
    localIp = ip;
    return true;
}

void VUdpDeviceManager::stopMonitor()
{
    if (monitoring)
        stopRequested = true;
}

void VUdpDeviceManager::clearDeviceList()
{
    ui->udpDeviceList->clear();
    emit deviceChanged(static_cast<AbsModbusDeviceInfo*>(nullptr));
    emit deviceChanged(static_cast<SocketPellaxioMaster*>(nullptr), 0);
}

void VUdpDeviceManager::on_udpDeviceList_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(item)
    Q_UNUSED(column)
}

void VUdpDeviceManager::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
    QWidget::paintEvent(event);
}
