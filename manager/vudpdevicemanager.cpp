/*
 * Runs the device panel: it searches for Modbus masters over a serial port or a UDP network
 * interface, loads each master's and board's register maps, and lists them in a tree whose rows
 * carry their module pointer and an upgrade button. Pressing a row selects a master and module and
 * announces them through deviceChanged; reboot, restore, save, export and negotiation act on that
 * selection. A shared busy flag makes search, negotiation and transactions refuse one another, and
 * while the IO monitor runs those requests are deferred or queued instead. instance() hands out a
 * single panel.
 */
#include "vudpdevicemanager.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include <utility>

#include "addrtableexport.h"
#include "common.h"
#include "deviceconstants.h"
#include "deviceserchprocessview.h"
#include "deviceconfigmain.h"
#include "httpspost.h"
#include "loadingview.h"
#include "logooutput.h"
#include "pellaxioslavedeviceinfo.h"
#include "searchnewedition.h"
#include "serialsocket.h"
#include "settingsstore.h"
#include "socketpellaxiomaster.h"
#include "udpdevctrunited.h"
#include "ui_vudpdevicemanager.h"
#include "logcategories.h"

namespace {

// Cleared by the destructor only when the dying panel is the one it holds.
VUdpDeviceManager* s_instance = nullptr;

// Pause before each probed device in both search loops.
constexpr int kPauseBeforeDeviceMs = 50;
// Column holding the upgrade button; columns below it hold the module pointer.
constexpr int kUpgradeColumn = 3;

// Tree rows keep their module as an integer made from the pointer, in columns 0 to 2.
QVariant moduleData(AbsModbusDeviceInfo* module)
{
    // The pointer is stored as an integer. moduleOf reads it back from column 0 only.
    return QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(module)));
}

AbsModbusDeviceInfo* moduleOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // A row without data yields an invalid variant, which converts to 0 and so to a null module.
    return reinterpret_cast<AbsModbusDeviceInfo*>(quintptr(item->data(0, Qt::UserRole).toULongLong()));
}

QPushButton* buttonOf(const QTreeWidgetItem* item)
{
    // Reads back the button stored by addUpgradeButton; null for a null row.
    return item ? item->data(kUpgradeColumn, Qt::UserRole).value<QPushButton*>() : nullptr;
}

// Update checkers outlive the panel that made them (the checks keep their schedule across a
// language switch) and end with the application, while its event dispatcher still stands.
QList<QPointer<searchnewedition>>& liveUpdateCheckers()
{
    // Function-local static list of guarded pointers, so a checker deleted elsewhere reads as null
    // here.
    static QList<QPointer<searchnewedition>> checkers;
    return checkers;
}

void deleteUpdateCheckers()
{
    // The list is emptied before deleting, so nothing iterates it while checkers are destroyed; a
    // null entry deletes nothing.
    const QList<QPointer<searchnewedition>> checkers = std::exchange(liveUpdateCheckers(), {});
    for (const QPointer<searchnewedition>& checker : checkers)
        delete checker.data();
}

searchnewedition* newUpdateChecker()
{
    // The cleanup is registered only while the list is empty, so one routine serves all the
    // checkers added after it.
    if (liveUpdateCheckers().isEmpty())
        qAddPostRoutine(deleteUpdateCheckers);
    // No parent: the checker survives the panel and is deleted only by the post routine.
    auto* checker = new searchnewedition(nullptr);
    liveUpdateCheckers().append(checker);
    return checker;
}

} // namespace

// Counts of upgradable units across all searches; the shown code only increments them and passes
// the totals to firmDownlod.
int VUdpDeviceManager::masterUpgradeCount = 0;
int VUdpDeviceManager::slaveUpgradeCount = 0;
int VUdpDeviceManager::manualMasterUpgradeCount = 0;
int VUdpDeviceManager::manualSlaveUpgradeCount = 0;

void VUdpDeviceManager::logLine(const QString& text, int level)
{
    // Every panel message goes to the shared log output with its level.
    logoOutput::instance()->append(text, level);
}

VUdpDeviceManager* VUdpDeviceManager::instance(QWidget* parent)
{
    // The parent is used only by the first call; later calls return the existing panel and ignore
    // it.
    if (!s_instance)
        s_instance = new VUdpDeviceManager(parent);
    return s_instance;
}

VUdpDeviceManager::VUdpDeviceManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::VUdpDeviceManager)
{
    // Lets a QPushButton pointer travel in the rows' QVariant data.
    qRegisterMetaType<QPushButton*>();
    ui->setupUi(this);
    // initUi must run before connectSignals, whose settings-button lambda uses the searchSettings
    // it creates.
    initUi();
    createCommObjects();
    connectSignals();
    // The timer drives monitorCycle while the IO monitor runs.
    monitorTimer = new QTimer(this);
    connect(monitorTimer, &QTimer::timeout, this, &VUdpDeviceManager::monitorCycle);

    // A panel rebuilt by the language switch must not start a second round of update checks.
    if (readJsonValue(QStringLiteral("LanguageChaged"), QString()).toString() != QLatin1String("YES")
        && !updateChecker)
        updateChecker = newUpdateChecker();
    // The flag is reset at once, so only the first panel built after a language switch skips the
    // checks.
    writeJsonValue(QStringLiteral("LanguageChaged"), QStringLiteral("NO"));
}

VUdpDeviceManager::~VUdpDeviceManager()
{
    qCDebug(lcManager) << "[VUdpDeviceManager]" << "instance = nullptr";
    if (s_instance == this)
        s_instance = nullptr;
    // Runs before ui is deleted, since it walks ui->udpDeviceList.
    clearDeviceList();
    delete ui;
}

void VUdpDeviceManager::initUi()
{
    ui->comboBox->clear();
    ui->comboBox->addItem(tr("串口"));
    ui->comboBox->addItem(tr("网络"));
    // Index 0 is serial, 1 network; the choice is restored here and saved again by
    // onSearchClicked.
    ui->comboBox->setCurrentIndex(readSettingsValue(QStringLiteral("DevCtrInterface"), 0).toInt());

    // The progress view and the settings dialog are children of the panel, created hidden and
    // shown on demand.
    searchProgress = new deviceSerchProcessView(this);
    searchProgress->hide();
    searchSettings = new interConfig(this);
    searchSettings->hide();

    QTreeWidget* tree = ui->udpDeviceList;
    tree->setHeaderHidden(false);
    // Four columns: model, IP or slave address, device type, and the upgrade column.
    tree->setColumnCount(4);
    tree->setHeaderLabels({tr("型号"), tr("IP地址/从机地址"), tr("设备类型"), tr("新版本")});
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree->setColumnWidth(0, 160);
    tree->setColumnWidth(1, 115);
    tree->setColumnWidth(2, 70);
    // The last column takes what the first three leave. A stretched last section never gets
    // narrower than it was when stretching began (about 100 px), which would reach past the
    // panel's edge and cut the upgrade buttons: it starts from a small width instead.
    tree->header()->setStretchLastSection(false);
    tree->setColumnWidth(3, 60);
    tree->header()->setStretchLastSection(true);
    tree->setStyleSheet(QStringLiteral("QTreeWidget{font-size:14px;}"));
}

void VUdpDeviceManager::createCommObjects()
{
    // Both links are children of the panel and live as long as it does.
    udpLink = new UDPDevCtrUnited(this);
    serialLink = new serialSocket(this);
}

void VUdpDeviceManager::connectSignals()
{
    connect(ui->btn_devserch, &QPushButton::clicked, this, &VUdpDeviceManager::onSearchClicked);
    connect(ui->wgt_devbar, &deviceBar::signal_devicenegotiateReq, this, &VUdpDeviceManager::autoNegotiate);
    connect(ui->wgt_devbar, &deviceBar::signal_devicenexportReq, this, &VUdpDeviceManager::onExportReq);
    connect(ui->wgt_devbar, &deviceBar::signal_deviceRestoreReq, this, &VUdpDeviceManager::restoreDevice);
    connect(ui->wgt_devbar, &deviceBar::signal_deviceRebootReq, this, &VUdpDeviceManager::rebootDevice);
    // The device bar asks through this callback whether a master is selected.
    ui->wgt_devbar->setSelectionCheck([this] { return selectedMaster != nullptr; });
    connect(ui->udpDeviceList, &QTreeWidget::itemPressed, this, &VUdpDeviceManager::onItemPressed);
    connect(ui->pushButton, &QPushButton::clicked, this, [this] {
        // The settings dialog opens on the page of the interface chosen in the combo box.
        searchSettings->setInterfacePage(ui->comboBox->currentIndex());
        searchSettings->show();
    });
}

bool VUdpDeviceManager::setLocalIp(const QString& ip)
{
    // Nothing is checked here; bindLocalNic refuses an empty address and reports a failed bind.
    localIp = ip;
    return true;
}

void VUdpDeviceManager::clearDeviceList()
{
    QTreeWidget* tree = ui->udpDeviceList;
    // The view releases the rows' buttons only later; cut them off from the rows now, so that a
    // button of a cleared row can never reach a deleted row or device.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (QPushButton* button = buttonOf(row))
            disconnect(button, nullptr, this, nullptr);
        for (int j = 0; j < row->childCount(); ++j) {
            if (QPushButton* button = buttonOf(row->child(j)))
                disconnect(button, nullptr, this, nullptr);
        }
    }
    // clear deletes the rows, so the selection pointers are reset right after it.
    tree->clear();
    selectedMaster = nullptr;
    selectedModule = nullptr;
    // Both deviceChanged overloads are told there is no device; the casts pick the overload, and
    // position 0 goes with the null master.
    emit deviceChanged(static_cast<AbsModbusDeviceInfo*>(nullptr));
    emit deviceChanged(static_cast<SocketPellaxioMaster*>(nullptr), 0);

    // Network masters are also in the UDP link's list, which disposes of them below.
    const QList<AbsSocketDeviceInfo*> linkDevices = udpLink->deviceList();
    for (SocketPellaxioMaster* master : qAsConst(loadedMasters)) {
        if (!linkDevices.contains(static_cast<AbsSocketDeviceInfo*>(master)))
            master->deleteLater();
    }
    loadedMasters.clear();
    // The link then disposes of the network devices it found, listed or not.
    udpLink->clearDevices();
}

void VUdpDeviceManager::closeSerialPort()
{
    serialLink->close();
}

void VUdpDeviceManager::closeUdpLink()
{
    udpLink->socket->close();
}

// ---------------------------------------------------------------------------------------------
// Search

void VUdpDeviceManager::onSearchClicked()
{
    // The interface choice is saved even when the search is deferred.
    writeSettingsValue(QStringLiteral("DevCtrInterface"), ui->comboBox->currentIndex());
    if (monitoring) {
        // The monitor owns the links; the search runs once it has stopped.
        pendingSearch = true;
        // Listeners drop the current master while the deferred search waits.
        emit deviceChanged(static_cast<SocketPellaxioMaster*>(nullptr), 0);
        return;
    }
    if (busy) {
        logLine(tr("忙"), LogWarning);
        return;
    }
    // Busy is set before the tree is cleared, so nothing else starts on the devices being
    // discarded.
    busy = true;
    clearDeviceList();
    logLine(tr("开始搜索设备"), LogInfo);
    if (ui->comboBox->currentIndex() != 0) {
        interfaceInUse = 1;
        // bindLocalNic loads targetIp from the settings; checkTargetIp then validates and
        // normalizes it, so the order matters.
        if (bindLocalNic() && checkTargetIp()) {
            searchProgress->show();
            networkSearch();
        }
        // The UDP socket is closed whether binding and checking succeeded or not.
        closeUdpLink();
    } else {
        interfaceInUse = 0;
        if (openSerialPort()) {
            searchProgress->show();
            serialSearch();
            // The serial port is closed only when it was opened.
            closeSerialPort();
        }
    }
    searchProgress->setTotalProgress(-1);
    // releaseBusy, not closeLinks: each branch has already closed its own link.
    releaseBusy();
}

bool VUdpDeviceManager::bindLocalNic()
{
    // Reloaded on every bind, so openLink's network path also sees the current target. An empty
    // target means broadcast.
    targetIp = searchSettings->netSearchConfig();
    if (localIp.isEmpty()) {
        logLine(tr("操作停止，请先指定本地网卡"), LogError);
        return false;
    }
    if (!udpLink->socket->open(localIp)) {
        logLine(tr("操作停止，绑定网卡失败>>Local:") + localIp, LogError);
        return false;
    }
    return true;
}

bool VUdpDeviceManager::openSerialPort()
{
    // Copied on each open; serialSearch and transfer take the timeout and address range from this
    // copy.
    serialSettings = searchSettings->serialSearchConfig();
    const SerialSearchSettings& s = serialSettings;
    if (!serialLink->open(s.portName, s.baud, s.dataBits, s.stopBits, s.parity)) {
        logLine(tr("操作停止，串口打开失败>>") + s.portName, LogError);
        return false;
    }
    logLine(tr("串口打开成功>>") + s.portName + QLatin1Char('-') + QString::number(s.baud) + QLatin1Char('-')
                + QString::number(s.dataBits) + QLatin1Char('-') + QString::number(s.stopBits),
            LogInfo);
    return true;
}

bool VUdpDeviceManager::checkTargetIp()
{
    // No target means a broadcast search, accepted as it is.
    if (targetIp.isEmpty())
        return true;
    // The text comes from a file the user may edit; anything but four dotted decimal parts
    // would reach the system's MAC lookup as it stands, and leading zeros would read as octal.
    const QString plain = interConfig::normalizedIpv4(targetIp);
    if (!plain.isEmpty()) {
        // The normalized form replaces the text, so the unicast query and its log use it.
        targetIp = plain;
        return true;
    }
    logLine(tr("操作停止，目标IP地址无效>>目标IP：") + targetIp, LogError);
    return false;
}

bool VUdpDeviceManager::searchCancelled() const
{
    // Any nonzero value set by the progress view counts as cancelled.
    return searchProgress->cancelled != 0;
}

void VUdpDeviceManager::logSearchEnd()
{
    // Counts only masters that loaded fully, the ones listed in the tree.
    logLine(tr("搜索结束>>共搜索到") + QString::number(loadedMasters.size()) + tr("个设备"), LogInfo);
}

VUdpDeviceManager::LoadResult VUdpDeviceManager::loadRegisters(const QList<ModbusCmdPacket>& requests,
                                                               const Exchange& exchange, const Store& store,
                                                               const LoadTexts& texts)
{
    const int total = requests.size();
    // Counting from 1 lets progress reach 100 on the last request: with 4 requests it shows 25,
    // 50, 75, 100. An empty list returns Loaded without dividing.
    for (int i = 1; i <= total; ++i) {
        // Cancellation is checked before each request, never during an exchange.
        if (searchCancelled())
            return LoadResult::Cancelled;
        searchProgress->setDeviceProgress(i * 100 / total);
        const ModbusCmdPacket& request = requests.at(i - 1);
        // A request the device model could not build is not sent: the map cannot be loaded.
        if (request.frame.isEmpty()) {
            logLine(texts.rejected, texts.level);
            return LoadResult::Failed;
        }
        QByteArray reply;
        if (!exchange(request.frame, reply)) {
            logLine(texts.timeout, texts.level);
            return LoadResult::Failed;
        }
        const ModbusCmdPacket values = ModbusCmd::parseReadReply(request, reply);
        // An empty parsed frame marks a reply that does not fit the request.
        if (values.frame.isEmpty()) {
            logLine(texts.parseError, texts.level);
            return LoadResult::Failed;
        }
        // A refused store logs the same rejected text as an unbuildable request.
        if (!store(values)) {
            logLine(texts.rejected, texts.level);
            return LoadResult::Failed;
        }
    }
    return LoadResult::Loaded;
}

VUdpDeviceManager::LoadResult VUdpDeviceManager::loadBoards(SocketPellaxioMaster* master, const Exchange& exchange,
                                                            const LoadTexts& texts)
{
    // A copy walked in order; the first board that fails or is cancelled ends the whole load, and
    // a master without boards loads at once.
    const QList<PellaxioSlaveDeviceInfo*> boards = master->slaveList;
    searchProgress->setSlaveCount(boards.size());
    for (int j = 1; j <= boards.size(); ++j) {
        // Device progress restarts for each board, while slave progress shows the board's
        // position.
        searchProgress->setDeviceProgress(0);
        searchProgress->setSlaveProgress(j);
        PellaxioSlaveDeviceInfo* board = boards.at(j - 1);
        const LoadResult result = loadRegisters(
            board->readCmdList(), exchange,
            [board](const ModbusCmdPacket& reply) { return board->updateRegMap(reply); }, texts);
        if (result != LoadResult::Loaded)
            return result;
    }
    return LoadResult::Loaded;
}

void VUdpDeviceManager::networkSearch()
{
    QList<AbsSocketDeviceInfo*> found;
    if (targetIp.isEmpty()) {
        logLine(tr("正在查找网络中的所有设备......"), LogInfo);
        // The broadcast keeps at most kMaxSearchDevices devices; droppedReplies counts the ones it
        // discarded.
        found = udpLink->broadcastSerch();
        if (udpLink->droppedReplies > 0)
            logLine(tr("搜索到的设备过多>>一次搜索最多保留%1个设备，已丢弃%2个回复")
                        .arg(UDPDevCtrUnited::kMaxSearchDevices)
                        .arg(udpLink->droppedReplies),
                    LogWarning);
    } else {
        logLine(tr("正在查找指定设备>>目标IP：") + targetIp, LogInfo);
        // Pending events may run for up to 20 ms before the unicast query.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (AbsSocketDeviceInfo* device = udpLink->unicastSerch(targetIp))
            found.append(device);
    }
    // The waits below process events; a device the link let go meanwhile is skipped.
    QList<QPointer<QObject>> alive;
    for (AbsSocketDeviceInfo* device : qAsConst(found))
        alive.append(static_cast<QObject*>(device));

    const int count = found.size();
    searchProgress->setTotalCount(count);
    for (int k = 1; k <= count; ++k) {
        if (searchCancelled())
            break;
        Common::delayMs(kPauseBeforeDeviceMs);
        searchProgress->setTotalCount(count);
        searchProgress->setDeviceProgress(0);
        searchProgress->setSlaveProgress(0);
        searchProgress->setTotalProgress(k);

        AbsSocketDeviceInfo* device = found.at(k - 1);
        // Entries deleted during the waits, or not of master type, are skipped but still advance
        // the progress.
        if (!alive.at(k - 1) || device->devType() != DeviceConstants::kTypeMaster)
            continue;
        auto* master = dynamic_cast<SocketPellaxioMaster*>(device);
        if (!master)
            continue;
        const QString mac = master->macString();
        logLine(tr("正在加载设备参数>>MAC地址：") + mac, LogInfo);
        // The Modbus address is the low byte of the address the search reported.
        master->setModbusAddress(quint8(master->devAddr() & 0xFF));

        const LoadTexts texts {tr("设备回复超时>>MAC地址：") + mac, tr("报文解析错误>>MAC地址：") + mac,
                               tr("参数加载失败>>MAC地址：") + mac, LogError};
        // One exchange serves the master and all its boards; every call goes through the link with
        // this master's type and address.
        const Exchange exchange = [this, master](const QByteArray& frame, QByteArray& reply) {
            return udpLink->modbusTransfer(master, frame, quint8(master->devType() & 0xFF),
                                           quint8(master->devAddr() & 0xFF), reply, kNetworkWaitSteps);
        };
        LoadResult result = loadRegisters(
            master->readCmdList(), exchange,
            [master](const ModbusCmdPacket& reply) { return master->updateRegMap(reply); }, texts);
        if (result == LoadResult::Loaded) {
            logLine(tr("参数加载成功>>Modbus地址:") + QString::number(master->modbusAddress()) + tr(",型号:")
                        + master->moduleModel(),
                    LogInfo);
            result = loadBoards(master, exchange, texts);
            if (result == LoadResult::Loaded) {
                // Only a master whose own map and every board loaded joins loadedMasters and the
                // tree; the others stay in the link's list until clearDeviceList.
                loadedMasters.append(master);
                addDeviceItem(master);
            }
        }
        // Cancelling ends the search; a failed device only moves it on to the next one.
        if (result == LoadResult::Cancelled)
            break;
        searchProgress->setDeviceProgress(100);
    }
    logSearchEnd();
}

void VUdpDeviceManager::serialSearch()
{
    // Plain int: the last address may be 255, where an 8-bit counter would wrap and never end.
    const int first = int(serialSettings.addrStart);
    const int last = int(serialSettings.addrEnd);
    // The lambda reads serialSettings at call time. Any status but 2 is treated as no answer.
    const Exchange exchange = [this](const QByteArray& frame, QByteArray& reply) {
        const UdpRspPacket answer = serialLink->sendAndRecv(frame, serialSettings.timeoutMs, 0);
        if (answer.status != 2)
            return false;
        reply = answer.data;
        return true;
    };

    int k = 0;
    // Addresses are probed from first to last inclusive; with first above last nothing is probed
    // and only the end is logged.
    for (int address = first; address <= last && !searchCancelled(); ++address) {
        ++k;
        Common::delayMs(kPauseBeforeDeviceMs);
        // Total is the size of the range: addresses 1 to 10 give 10.
        searchProgress->setTotalCount(last - first + 1);
        searchProgress->setDeviceProgress(0);
        searchProgress->setSlaveProgress(0);
        searchProgress->setSlaveCount(0);
        searchProgress->setTotalProgress(k);

        const ModbusCmdPacket probe = SocketPellaxioMaster::firmwareReadCmd(quint8(address));
        QByteArray answer;
        // An address that is silent, or whose probe cannot be built or parsed, is skipped without
        // a log line.
        if (probe.frame.isEmpty() || !exchange(probe.frame, answer))
            continue;
        const ModbusCmdPacket firmware = ModbusCmd::parseReadReply(probe, answer);
        if (firmware.frame.isEmpty())
            continue;
        // The model text read from the firmware registers picks the master class; an unknown model
        // gives null and is skipped.
        SocketPellaxioMaster* master = SocketPellaxioMaster::createByModel(ModbusCmd::regsToString(firmware.values));
        if (!master)
            continue;
        master->setModbusAddress(quint8(address));

        const QString where = QString::number(address);
        const LoadTexts texts {tr("设备回复超时>>Modbus地址:") + where, tr("报文解析错误>>Modbus地址:") + where,
                               tr("参数加载失败>>Modbus地址:") + where, LogInfo};
        LoadResult result = loadRegisters(
            master->readCmdList(), exchange,
            [master](const ModbusCmdPacket& reply) { return master->updateRegMap(reply); }, texts);
        // Device progress ends at 100 whether the map loaded or failed, but not on cancel.
        if (result != LoadResult::Cancelled)
            searchProgress->setDeviceProgress(100);
        if (result == LoadResult::Loaded) {
            LoadTexts boardTexts = texts;
            // Boards log their own rejected text, which tells a board's failure from the master's.
            boardTexts.rejected = tr("参数加载失败1>>Modbus地址:") + where;
            result = loadBoards(master, exchange, boardTexts);
            if (result != LoadResult::Cancelled)
                searchProgress->setDeviceProgress(100);
        }
        if (result != LoadResult::Loaded) {
            // Only listed masters are owned by the panel; any other is released here.
            master->deleteLater();
            if (result == LoadResult::Cancelled)
                break;
            continue;
        }
        // Only a fully loaded serial master gets its type, its ip from ipAddress() for column 1,
        // and its Modbus address as device address.
        master->setDevType(DeviceConstants::kTypeMaster);
        master->ip = master->ipAddress();
        master->setDevAddr(address);
        logLine(tr("参数加载成功>>Modbus地址:") + where + tr(",型号:") + master->moduleModel(), LogInfo);
        loadedMasters.append(master);
        addDeviceItem(master);
    }
    logSearchEnd();
}

// ---------------------------------------------------------------------------------------------
// Tree, selection and firmware versions

double VUdpDeviceManager::offeredVersion(const QString& fileName)
{
    // The two version digits stand in front of ".qbin": "...12.qbin" offers 1.2.
    return fileName.mid(fileName.size() - 7, 2).toDouble() / 10.0;
}

bool VUdpDeviceManager::hasNewerFirmware(const AbsModbusDeviceInfo* module, double offered)
{
    // A null module is never newer. A version text that is not a number reads as 0, so any
    // positive offer counts as newer; "1.1" against 1.2 gives true.
    return module && module->firmwareVersion().toDouble() < offered;
}

void VUdpDeviceManager::addUpgradeButton(QTreeWidgetItem* item, bool newer)
{
    // The button starts without a parent; setItemWidget hands it to the tree, which deletes it
    // with the row.
    auto* button = new QPushButton(tr("升级"));
    button->setEnabled(newer);
    // Stored so that buttonOf, clearDeviceList and the version check can reach the button from its
    // row.
    item->setData(kUpgradeColumn, Qt::UserRole, QVariant::fromValue(button));
    ui->udpDeviceList->setItemWidget(item, kUpgradeColumn, button);
    // Board rows go to the slave handler and top-level rows to the master handler. Both lambdas
    // capture the raw row, which clearDeviceList cuts off before the rows go.
    if (item->parent())
        connect(button, &QPushButton::clicked, this, [this, item, button] { onSlaveUpgradeClicked(item, button); });
    else
        connect(button, &QPushButton::clicked, this, [this, item, button] { onMasterUpgradeClicked(item, button); });
}

void VUdpDeviceManager::addDeviceItem(SocketPellaxioMaster* master)
{
    if (!master)
        return;
    // One firmware answer serves the master and all its boards.
    const searchnewedition::FirmwareAnswer firmware = searchnewedition::searchFirmEdition();

    auto* row = new QTreeWidgetItem;
    row->setText(0, master->moduleModel());
    row->setText(1, master->ip);
    // Columns 0 to 2 all carry the module, so pressing any of them selects it.
    for (int column = 0; column < kUpgradeColumn; ++column)
        row->setData(column, Qt::UserRole, moduleData(master));
    // A row must be in the tree before it can hold a button.
    ui->udpDeviceList->addTopLevelItem(row);
    // An upgradable master adds to the cumulative count as well as enabling its button.
    const bool masterNewer = hasNewerFirmware(master, offeredVersion(firmware.newestFile(QStringLiteral("主机"))));
    if (masterNewer)
        ++masterUpgradeCount;
    addUpgradeButton(row, masterNewer);

    const double offeredSlave = offeredVersion(firmware.newestFile(QStringLiteral("从机")));
    for (int j = 0; j < master->slaveList.size(); ++j) {
        PellaxioSlaveDeviceInfo* board = master->slaveList.at(j);
        auto* child = new QTreeWidgetItem(row);
        child->setText(0, board->moduleModel());
        // Column 1 of a board row holds the board's list position, which onSlaveUpgradeClicked
        // reads back as its slave id.
        child->setText(1, QString::number(j));
        // Column 2 reads as master for the board at slave index 0 and as extension module for any
        // other.
        child->setText(2, master->slaveIndexOf(board) == 0 ? tr("主机") : tr("扩展模块"));
        for (int column = 0; column < kUpgradeColumn; ++column)
            child->setData(column, Qt::UserRole, moduleData(board));
        const bool boardNewer = hasNewerFirmware(board, offeredSlave);
        if (boardNewer)
            ++slaveUpgradeCount;
        addUpgradeButton(child, boardNewer);
    }

    // firmDownlod receives the running totals, which include earlier searches.
    searchnewedition::firmDownlod(masterUpgradeCount, QStringLiteral("主机"), firmware);
    searchnewedition::firmDownlod(slaveUpgradeCount, QStringLiteral("从机"), firmware);
}

void VUdpDeviceManager::onMasterUpgradeClicked(QTreeWidgetItem* item, QPushButton* button)
{
    // Top-level rows hold the master's pointer; its owner is the master handed to the upgrade.
    AbsModbusDeviceInfo* module = moduleOf(item);
    if (!module)
        return;
    SocketPellaxioMaster* master = module->owner;
    // The chosen model and its current version go to the JSON store before the upgrade starts.
    writeJsonValue(QStringLiteral("checkedType"), item->text(0));
    writeJsonValue(QStringLiteral("checkedFirmEdition"), module->firmwareVersion());
    // The upgrade runs inside this emit and processes events: nothing here is used after it.
    emit sig_autoFirmUp(master, 0, -1, button);
}

void VUdpDeviceManager::onSlaveUpgradeClicked(QTreeWidgetItem* item, QPushButton* button)
{
    AbsModbusDeviceInfo* board = moduleOf(item);
    // Both the board row and its parent master row must resolve, or nothing happens.
    AbsModbusDeviceInfo* masterPart = moduleOf(item->parent());
    if (!board || !masterPart)
        return;
    writeJsonValue(QStringLiteral("checkedType"), item->text(0));
    SocketPellaxioMaster* master = masterPart->owner;
    writeJsonValue(QStringLiteral("checkedFirmEdition"), board->firmwareVersion());
    // The id is the list position written into column 1 by addDeviceItem.
    const int slaveId = item->text(1).toInt();
    qCDebug(lcManager) << "[VUdpDeviceManager]" << slaveId;
    // The master path passes 0 and -1; this path passes 1 and the board's position.
    emit sig_autoFirmUp(master, 1, int8_t(slaveId), button);
}

void VUdpDeviceManager::on_cheakNewEdition_clicked()
{
    // The waits below process events: the panel is held busy so that it is not deleted meanwhile.
    // While monitoring it already is; otherwise a running search or transaction refuses the check.
    if (busy && !monitoring) {
        logLine(tr("忙"), LogWarning);
        return;
    }
    // The hold keeps busy set for the whole check, including while monitoring.
    holdPanel();
    // Without an answer the stored names are an older query's: nothing is judged from them.
    const searchnewedition::FirmwareAnswer firmware = searchnewedition::queryFirmware();

    const double offeredMaster = offeredVersion(firmware.newestFile(QStringLiteral("主机")));
    const double offeredSlave = offeredVersion(firmware.newestFile(QStringLiteral("从机")));
    QTreeWidget* tree = ui->udpDeviceList;
    // reached is part of the loop condition, so an unreached query walks no rows. The loop only
    // enables buttons and never disables one.
    for (int i = 0; firmware.reached && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (hasNewerFirmware(moduleOf(row), offeredMaster)) {
            // Manual counters are cumulative as well and are kept apart from the search's
            // counters.
            ++manualMasterUpgradeCount;
            if (QPushButton* button = buttonOf(row))
                button->setEnabled(true);
        }
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem* child = row->child(j);
            if (hasNewerFirmware(moduleOf(child), offeredSlave)) {
                ++manualSlaveUpgradeCount;
                if (QPushButton* button = buttonOf(child))
                    button->setEnabled(true);
            }
        }
    }

    // The downloads run only with the switch open; the user's own choice is put back after them.
    const QString userChoice = readJsonValue(QStringLiteral("HardAutoCheck"), QStringLiteral("CLOSE")).toString();
    writeJsonValue(QStringLiteral("HardAutoCheck"), QStringLiteral("OPEN"));
    searchnewedition::firmDownlod(manualMasterUpgradeCount, QStringLiteral("主机"), firmware);
    searchnewedition::firmDownlod(manualSlaveUpgradeCount, QStringLiteral("从机"), firmware);
    writeJsonValue(QStringLiteral("HardAutoCheck"), userChoice);
    releasePanel();
}

void VUdpDeviceManager::onItemPressed(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    AbsModbusDeviceInfo* dev = moduleOf(item);
    if (!dev || !dev->owner)
        return;
    SocketPellaxioMaster* master = dev->owner;
    selectedMaster = master;
    // The module is chosen again below; until then nothing stale stays selected.
    selectedModule = nullptr;

    // A missing key yields an entry with no values, which never prompts.
    const RegEntry pending = master->regMap.value(QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED"));
    // The question comes only when the device reports 1. Answering No marks the master as asked;
    // Yes leads to a new search that rebuilds the list.
    if (!pending.values.isEmpty() && pending.values.first() == 1 && !master->negotiateAsked) {
        // The question box runs its own event loop, in which a new search may dispose of the master.
        const QPointer<QObject> alive(static_cast<QObject*>(master));
        const int answer = QMessageBox::information(nullptr, tr("错误提示"), tr("设备未协商，是否立即执行协商 ?"),
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Also gives up when another row was selected while the box was open.
        if (!alive || selectedMaster != master)
            return;
        if (answer == QMessageBox::Yes) {
            qCDebug(lcManager) << "************************************************************ help Consultation";
            // A save, reboot, restore or IO request still waits inside the panel: the negotiation
            // refuses ("忙"), and no search may follow to delete the devices it works on.
            const bool transactionRuns = busy && !monitoring;
            autoNegotiate();
            if (transactionRuns)
                return;
            // The panel stays busy across the pause, so that the language switch cannot delete it
            // under this handler; a negotiation that a running monitor deferred runs first.
            holdPanel();
            Common::delayMs(1000);
            releasePanel();
            onSearchClicked();
            return;
        }
        master->negotiateAsked = true;
    }

    // A board row selects itself, a master row selects its first board, and a master without
    // boards leaves no module with position -1.
    if (!master->slaveList.isEmpty())
        selectedModule = dev->isSlave() ? dev : master->slaveList.first();
    // The position is used only when a module is selected.
    const int position = master->slaveIndexOf(dynamic_cast<PellaxioSlaveDeviceInfo*>(selectedModule));
    // The master overload is sent before the module overload.
    emit deviceChanged(selectedMaster, selectedModule ? position : -1);
    emit deviceChanged(dev);
}

void VUdpDeviceManager::on_udpDeviceList_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(item)
    Q_UNUSED(column)
}

// ---------------------------------------------------------------------------------------------
// Device actions

void VUdpDeviceManager::onExportReq()
{
    if (!selectedMaster) {
        logLine(tr("请先选择设备"), LogWarning);
        return;
    }
    // Without a stored language the export is in English; any other value means not English.
    const bool english = readSettingsValue(QStringLiteral("Language"), QStringLiteral("EN")).toString()
                         == QLatin1String("EN");
    bool cancelled = false;
    // cancelled tells a user cancel, which logs nothing, from a real failure.
    if (exportAddrTable(selectedMaster, english, &cancelled))
        logLine(tr("导出地址表成功"), LogInfo);
    else if (!cancelled)
        logLine(tr("导出地址表失败"), LogError);
}

void VUdpDeviceManager::autoNegotiate()
{
    if (!selectedMaster) {
        logLine(tr("请先选择设备"), LogWarning);
        return;
    }
    if (monitoring) {
        // The monitor owns the link: it ends at its next check and then runs the negotiation.
        if (configPage)
            configPage->stopAutoRefresh();
        stopMonitor();
        pendingNegotiation = true;
        return;
    }
    if (busy) {
        logLine(tr("忙"), LogWarning);
        return;
    }
    // Busy is set before the indicator and the link, so another request refuses until closeLinks.
    busy = true;
    // A parentless indicator shown while the negotiation blocks, then released with deleteLater.
    auto* indicator = new LoadingView(nullptr);
    indicator->show();
    logLine(tr("正在自动协商......"), LogInfo);
    // The master is taken once, so the whole negotiation works on the one selected at its start.
    SocketPellaxioMaster* master = selectedMaster;
    if (openLink()) {
        negotiate(master);
        // closeLinks ends busy here; a failed openLink has already closed the links and ended it.
        closeLinks();
    }
    indicator->deleteLater();
}

void VUdpDeviceManager::negotiate(SocketPellaxioMaster* master)
{
    constexpr int kSteps = 500;      // 1 ms polls per network exchange
    constexpr int kStatusReads = 6;
    constexpr int kReadGapMs = 500;
    const QList<ModbusCmdPacket> requests = master->negotiateCmdList();
    // Fewer than three requests send nothing and log nothing.
    if (requests.size() < 3)
        return;
    QByteArray reply;
    // The first two requests are writes that must each come back as an accepted echo.
    for (int i = 0; i < 2; ++i) {
        const QByteArray& frame = requests.at(i).frame;
        // A refused trigger (exception reply) starts no negotiation either.
        if (!transfer(master, frame, reply, kSteps) || !writeAccepted(frame, reply)) {
            logLine(tr("自动协商失败,回复超时"), LogError);
            return;
        }
    }
    const ModbusCmdPacket& status = requests.at(2);
    // Up to six status reads, 500 ms apart. A failed read and any value other than 1 both count as
    // a try. Value 0 on reads 1 to 5 and 1 on read 6 ends in success; never reading 1 logs failure
    // after read 6, then one last pause follows.
    for (int read = 1;; ++read) {
        if (transfer(master, status.frame, reply, kSteps)) {
            const ModbusCmdPacket values = ModbusCmd::parseReadReply(status, reply);
            if (!values.values.isEmpty() && values.values.first() == 1) {
                logLine(tr("自动协商成功,请重新给设备上电"), LogInfo);
                return;
            }
        }
        if (read == kStatusReads)
            logLine(tr("自动协商失败"), LogError);
        Common::delayMs(kReadGapMs);
        if (read == kStatusReads)
            return;
    }
}

void VUdpDeviceManager::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // White is painted first, so the base painting and the children draw over it.
    painter.fillRect(rect(), QColor(255, 255, 255));
    QWidget::paintEvent(event);
}
