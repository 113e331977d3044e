#include "updatetool.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItem>

#include "abssocketdeviceinfo.h"
#include "common.h"
#include "cudpsocket.h"
#include "deviceconstants.h"
#include "firmwarepackage.h"
#include "logcategories.h"
#include "modbuscmd.h"
#include "protocol.h"
#include "settingsstore.h"
#include "socketpellaxiomaster.h"
#include "udpdevctrunited.h"
#include "ui_updatetool.h"
#include "vudpdevicemanager.h"

namespace {

constexpr int kSearchCommand = 1;
constexpr int kCollectTotalMs = 200;
constexpr int kCollectStepMs = 50;
constexpr int kRoundPauseMs = 200;
constexpr int kSlotCount = 16;
constexpr int kTextRegs = 8; // registers per board text in the information replies
constexpr quint8 kMasterTarget = 0xFF;

const char kProgressStyle[] =
    "QProgressBar::chunk {background-color: green;width: 20px;}QProgressBar {border: 2px solid grey;"
    "border-radius: 5px;text-align: center;color:red;}";

QString hexText(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex(' ').toUpper());
}

qlonglong addressOf(const AbsSocketDeviceInfo* device)
{
    return qlonglong(reinterpret_cast<quintptr>(device));
}

// The texts of slots 0 to 15 from two replies of 8 slots each, 8 registers a slot.
QStringList slotTexts(const ModbusCmdPacket& first, const ModbusCmdPacket& second)
{
    QStringList texts;
    for (const ModbusCmdPacket* reply : {&first, &second}) {
        for (int slot = 0; slot < kSlotCount / 2; ++slot)
            texts << ModbusCmd::regsToString(reply->values.mid(slot * kTextRegs, kTextRegs));
    }
    return texts;
}

} // namespace

bool UpdateTool::upgradeRunning = false;
bool UpdateTool::upgradeStopRequested = false;

UpdateTool::UpdateTool(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::UpdateTool)
{
    ui->setupUi(this);
    initDeviceTree();
    setWindowTitle(tr("设备网络升级助手"));
    link();

    searchTimer = new QTimer(this);
    searchTimer->setInterval(500);
    connect(searchTimer, &QTimer::timeout, this, &UpdateTool::SerchTimer_Tick);

    for (QProgressBar* bar : {ui->updateProgressBarCnt, ui->updateProgressBar}) {
        bar->hide();
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setStyleSheet(QLatin1String(kProgressStyle));
    }
}

// The found devices belong to the window alone (the device panel has its own), so they go with it.
UpdateTool::~UpdateTool()
{
    qDeleteAll(foundDevices);
    delete ui;
}

void UpdateTool::initDeviceTree()
{
    ui->deviceListWidget->setHeaderHidden(false);
    ui->deviceListWidget->setColumnCount(3);
    ui->deviceListWidget->setHeaderLabels({tr("型号"), tr("固件版本"), tr("IP地址/从机地址")});
    ui->deviceListWidget->header()->setSectionResizeMode(QHeaderView::Stretch);
}

UDPDevCtrUnited* UpdateTool::link()
{
    if (!m_link) {
        m_link = VUdpDeviceManager::instance()->udpLink;
        udpSocket = m_link ? m_link->socket : nullptr;
    }
    return m_link;
}

bool UpdateTool::panelIdle()
{
    return UdpFirmwareTransfer::panelIdle(this) && link() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Search

void UpdateTool::clearFound()
{
    ui->deviceListWidget->clear();
    for (AbsSocketDeviceInfo* device : qAsConst(foundDevices))
        device->deleteLater();
    foundDevices.clear();
    selectedItem = nullptr;
}

void UpdateTool::on_updateDeviceList_clicked()
{
    if (ui->updateDeviceList->text() != tr("搜索设备")) {
        ui->updateDeviceList->setText(tr("搜索设备"));
        ui->updateBtn->setEnabled(true);
        ui->updateProgressBarCnt->hide();
        stopSearch = true;
        return;
    }
    // The panel's busy state does not refuse a search of this window that is still winding down.
    if (!m_searchRunning && !panelIdle())
        return;
    ui->updateDeviceList->setText(tr("停止搜索"));
    ui->updateProgressBar->hide();
    ui->updateProgressBarCnt->setRange(0, 0);
    ui->updateProgressBarCnt->show();
    clearFound();
    ui->updateBtn->setEnabled(false);
    stopSearch = false;
    m_endRoundNow = false;
    // A loop asked to stop a moment ago has not ended yet: it simply goes on. A second loop
    // inside it would find the socket taken by the first one's collection.
    if (m_searchRunning)
        return;
    m_searchRunning = true;
    // The loop works on the panel's socket: the panel is held for as long as it runs, so that
    // it is not deleted (language switch) and no search or monitor of its own binds the socket
    // that this loop closes at its end.
    const QPointer<VUdpDeviceManager> panel = VUdpDeviceManager::instance();
    panel->holdPanel();
    udpSocket->open(LocaIp);

    const QByteArray normalProbe = Protocol::buildPayload(kSearchCommand, nullptr, QByteArray());
    const QByteArray bootProbe = QByteArray(DeviceConstants::kBootSearchText).repeated(2);
    bool lastWasNormal = false;
    for (;;) {
        const QByteArray& probe = lastWasNormal ? bootProbe : normalProbe;
        lastWasNormal = !lastWasNormal;
        const QList<UdpRspPacket> replies = udpSocket->broadcastCollect(probe, kCollectTotalMs, kCollectStepMs);
        for (const UdpRspPacket& reply : replies) {
            if (m_endRoundNow)
                break;
            updataSerchDeviceHander(reply.sender.toString(), reply.port, reply.data);
        }
        // A stop press ends the search after the pause; closing the window ends it at once.
        Common::processEventsFor(kRoundPauseMs, [this] { return m_endRoundNow; });
        if (stopSearch)
            break;
    }
    // Closed, as the idle panel keeps it, before the panel is let go.
    udpSocket->close();
    m_searchRunning = false;
    m_endRoundNow = false;
    if (panel)
        panel->releasePanel();
}

void UpdateTool::updataSerchDeviceHander(QString ip, int port, QByteArray payload)
{
    Q_UNUSED(port)
    qCDebug(lcUpdate).noquote() << "[updateTool]" << hexText(payload);
    if (!Protocol::isSearchReply(payload))
        return;
    qCDebug(lcUpdate) << "[updateTool]" << "搜索回复";
    ProtocolReply reply;
    if (!Protocol::decodePayload(payload, reply, 1) || reply.payload.size() < 2)
        return;
    const int type = quint8(reply.payload.at(0));
    const qint8 address = qint8(reply.payload.at(1));

    bool known = false;
    for (const AbsSocketDeviceInfo* device : qAsConst(foundDevices)) {
        if (isMacEqual(device->mac, reply.mac)) {
            qCDebug(lcUpdate).noquote() << "[updateTool]" << "多次回复" << bytesToHexString(reply.mac, 6, " ")
                                        << bytesToHexString(device->mac, 6, " ");
            known = true;
        }
    }
    if (known)
        return;

    AbsSocketDeviceInfo* device = AbsSocketDeviceInfo::createDevice(type);
    if (!device)
        return;
    device->setDevType(type);
    device->setDevAddr(address);
    device->setMac(reply.mac);
    device->ip = ip;

    auto* master = dynamic_cast<SocketPellaxioMaster*>(device);
    if (!master) {
        // A module in its boot loader tells nothing about itself, but it can be upgraded (as a
        // master: target 0xFF); a transfer cut short leaves modules this way.
        addMasterItem(device, device->moduleModel(), device->firmwareVersion());
        foundDevices.append(device);
        return;
    }

    const int closes = m_closeCount;
    master->setModbusAddress(quint8(address));
    QList<ModbusCmdPacket> replies;
    for (const ModbusCmdPacket& request : master->infoReadCmdList()) {
        QByteArray answer;
        ModbusCmdPacket parsed;
        if (link() && link()->modbusTransfer(device, request.frame, quint8(type), quint8(address), answer,
                                             infoReadSteps))
            parsed = ModbusCmd::parseReadReply(request, answer);
        // Not listed, so a later round asks again; nobody else knows this object. A window
        // closed meanwhile reads no further: its tree is gone.
        if (parsed.frame.isEmpty() || closes != m_closeCount) {
            delete device;
            return;
        }
        replies << parsed;
    }
    QTreeWidgetItem* item = addMasterItem(device, ModbusCmd::regsToString(replies.at(0).values),
                                          ModbusCmd::regsToString(replies.at(1).values));
    addModuleItems(item, slotTexts(replies.at(2), replies.at(3)), slotTexts(replies.at(4), replies.at(5)));
    foundDevices.append(device);
}

QTreeWidgetItem* UpdateTool::addMasterItem(AbsSocketDeviceInfo* device, const QString& model, const QString& version)
{
    auto* item = new QTreeWidgetItem(ui->deviceListWidget, {model, version, device->ip});
    for (int column = 0; column < 3; ++column)
        item->setData(column, Qt::UserRole, addressOf(device));
    qCDebug(lcUpdate) << "[updateTool]" << model << version << device->ip << device->macString();
    return item;
}

void UpdateTool::addModuleItems(QTreeWidgetItem* parent, const QStringList& models, const QStringList& versions)
{
    for (int slot = 0; slot < kSlotCount && slot < models.size() && slot < versions.size(); ++slot) {
        // The boards sit in the lowest slots: the first empty one ends the list.
        if (models.at(slot) == QLatin1String("NONE"))
            break;
        auto* child = new QTreeWidgetItem(parent, {models.at(slot), versions.at(slot), QString::number(slot)});
        for (int column = 0; column < 3; ++column)
            child->setData(column, Qt::UserRole, slot);
    }
}

AbsSocketDeviceInfo* UpdateTool::deviceOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const qlonglong address = item->data(0, Qt::UserRole).toLongLong();
    for (AbsSocketDeviceInfo* device : foundDevices) {
        if (addressOf(device) == address)
            return device;
    }
    return nullptr;
}

void UpdateTool::on_deviceListWidget_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    selectedItem = item;
}

// ---------------------------------------------------------------------------------------------
// Firmware file

void UpdateTool::on_selectFirmwareBtn_clicked()
{
    const QString dirPath = readJsonValue(QStringLiteral("DirPath"), QString()).toString();
    const QString start = dirPath.isEmpty() ? QCoreApplication::applicationDirPath() : dirPath;
    const QString file = QFileDialog::getOpenFileName(nullptr, tr("选择固件"), start, QStringLiteral("qbin.(*.qbin)"));
    ui->firmwarePath->setText(file);
    if (!file.isEmpty())
        writeJsonValue(QStringLiteral("DirPath"), file);
}

// ---------------------------------------------------------------------------------------------
// Transfer

int UpdateTool::setTargetMac(const quint8* mac)
{
    memcpy(targetMac, mac, 6);
    return 6;
}

int UpdateTool::parseBootReply(const QByteArray& payload)
{
    if (payload.length() != 9) {
        qCDebug(lcUpdate) << "[UpdateTool]" << "(payload.length() != 9";
        return -1;
    }
    if (!isMacEqual(reinterpret_cast<const quint8*>(payload.constData()) + 2, targetMac)) {
        qCDebug(lcUpdate) << "[UpdateTool]" << "Mac Address Error";
        return -1;
    }
    qCDebug(lcUpdate).noquote() << "[UpdateTool]" << "Resp" << hexText(payload);
    return UdpFirmwareTransfer::replyCode(payload, targetMac);
}

void UpdateTool::showUpgradeText(const QString& text)
{
    ui->updateProgressBar->setFormat(text);
}

void UpdateTool::on_updateBtn_clicked()
{
    if (upgradeRunning) {
        upgradeStopRequested = true;
        return;
    }
    const QString path = ui->firmwarePath->text();
    if (path.isEmpty()) {
        QMessageBox::information(this, tr("错误"), tr("请先选择固件!"), QMessageBox::Ok);
        return;
    }
    // Loaded whole before anything is sent: an empty or vanished file must not leave the module
    // in its boot loader.
    FirmwarePackage package(path);
    package.setPacketSize(UdpFirmwareTransfer::kBlockSize);
    if (package.packetCount() < 1) {
        QMessageBox::information(this, tr("错误"), tr("固件打开失败!"), QMessageBox::Ok);
        return;
    }
    AbsSocketDeviceInfo* device = selectedItem ? deviceOf(selectedItem->parent() ? selectedItem->parent() : selectedItem)
                                               : nullptr;
    if (!device) {
        QMessageBox::information(this, tr("错误"), tr("请选择设备!"), QMessageBox::Ok);
        return;
    }
    if (!panelIdle())
        return;
    // A search asked to stop a moment ago still holds the socket until its round ends.
    if (m_searchRunning) {
        QMessageBox::information(this, tr("提示"), tr("忙"), QMessageBox::Ok);
        return;
    }
    const quint8 target =
        selectedItem->parent() ? quint8(selectedItem->data(0, Qt::UserRole).toInt() & 0xFF) : kMasterTarget;

    // A stop press left over from an earlier transfer is not meant for this one.
    upgradeStopRequested = false;
    upgradeRunning = true;
    ui->updateProgressBar->setValue(0);
    ui->updateProgressBar->show();
    showUpgradeText(QString());
    ui->selectFirmwareBtn->setEnabled(false);
    ui->updateDeviceList->setEnabled(false);
    ui->deviceListWidget->setEnabled(false);
    ui->updateBtn->setText(tr("停止升级"));
    isUpgrading = true;
    udpSocket->open(LocaIp);

    qCDebug(lcUpdate) << "file:" << path;
    qCDebug(lcUpdate) << "[updataTool:" << package.size() << package.packetCount();
    ui->updateProgressBar->setRange(0, package.packetCount());

    UdpFirmwareTransfer::Hooks hooks =
        UdpFirmwareTransfer::barHooks(ui->updateProgressBar, tr("设备建立连接成功"), tr("%1%"));
    hooks.checkReply = [this](const QByteArray& datagram) { return parseBootReply(datagram); };
    hooks.upgradeAccepted = [this, device] { memcpy(targetMac, device->mac, 6); };
    hooks.allBlocksSent = [this] { showUpgradeText(tr("固件传输完成，请稍等")); };
    hooks.stopRequested = [] {
        if (!upgradeStopRequested)
            return false;
        upgradeStopRequested = false;
        qCDebug(lcUpdate) << "[UpdateTool]" << "用户终止下载";
        return true;
    };

    using Outcome = UdpFirmwareTransfer::Outcome;
    switch (UdpFirmwareTransfer::run(link(), device, target, package, waits, hooks)) {
    case Outcome::Succeeded:
        showUpgradeText(tr("下载固件成功"));
        break;
    case Outcome::NoFirmware:
        showUpgradeText(tr("固件打开失败!"));
        break;
    case Outcome::NoLinkReply:
        showUpgradeText(tr("设备通讯超时！退出下载"));
        break;
    case Outcome::BlockNoReply:
        showUpgradeText(tr("下载通信超时"));
        break;
    case Outcome::Mismatch:
        showUpgradeText(tr("固件与设备不匹配，请重新选择固件"));
        break;
    case Outcome::Cancelled:
    case Outcome::TooManyResends:
        showUpgradeText(tr("下载固件失败"));
        break;
    case Outcome::Stopped:
        showUpgradeText(tr("用户终止下载"));
        QCoreApplication::processEvents();
        break;
    case Outcome::EndNoReply:
        showUpgradeText(tr("下载失败,超时"));
        break;
    case Outcome::EndRefused:
        showUpgradeText(tr("下载失败,固件错误"));
        break;
    }
    finishUpgrade();
}

void UpdateTool::finishUpgrade()
{
    ui->selectFirmwareBtn->setEnabled(true);
    ui->updateDeviceList->setEnabled(true);
    ui->deviceListWidget->setEnabled(true);
    ui->updateBtn->setText(tr("开始升级"));
    udpSocket->close();
    upgradeRunning = false;
    isUpgrading = false;
    // A press after the last block was sent came too late for this transfer and is dropped.
    upgradeStopRequested = false;
}

// ---------------------------------------------------------------------------------------------
// Window

void UpdateTool::closeEvent(QCloseEvent* event)
{
    if (isUpgrading) {
        QMessageBox::information(this, tr("提示"), tr("设备升级中，不可退出，否者可能造成设备变砖!"), QMessageBox::Ok);
        event->ignore();
        return;
    }
    stopSearch = true;
    m_endRoundNow = m_searchRunning;
    ++m_closeCount;
    ui->updateProgressBarCnt->hide();
    ui->updateProgressBar->hide();
    clearFound();
    ui->updateDeviceList->setText(tr("搜索设备"));
    ui->updateBtn->setEnabled(true);
    event->accept();
}

void UpdateTool::delay_ms(qlonglong time)
{
    Common::delayMs(int(quint32(time & 0xFFFFFFFF)));
}

void UpdateTool::SerchTimer_Tick() {}

void UpdateTool::ReTranslateLanguage()
{
    ui->retranslateUi(this);
}
