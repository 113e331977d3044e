// The device panel without a network: its windows, the tree built from masters made of the device
// classes, selection, the negotiation question, the upgrade buttons and the refusals.
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "addrtableexport.h"
#include "deviceserchprocessview.h"
#include "interconfig.h"
#include "panelfixture.h"
#include "searchnewedition.h"
#include "settingsstore.h"
#include "serialsocket.h"
#include "udpdevctrunited.h"

using namespace panelfixture;

namespace {

// Holds the warnings caught by catchStyleWarnings. treeLook clears it first.
QStringList g_styleWarnings;

// Message handler that keeps only warnings mentioning "stylesheet", in any case. While it is
// installed, every other message is dropped rather than passed on.
void catchStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        g_styleWarnings << message;
}

// Runs the deleteLater requests posted so far. One posted while these run waits for the next call,
// which is why some tests call this twice.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_VUdpDeviceManagerTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void childWindows();
    void treeLook();
    void clearingEmptyPanel();
    void clearingDisposesEveryDevice();
    void treeRows();
    void versionRule_data();
    void versionRule();
    void selection_data();
    void selection();
    void negotiationDeclinedAsksOnce();
    void negotiationAcceptedSearchesAnew();
    void upgradeButtons();
    void clearedRowButtonsAreInert();
    void searchWhileMonitoringIsDeferred();
    void searchWhileBusyIsRefused();
    void refusalsWithoutSelection_data();
    void refusalsWithoutSelection();
    void exportOfSelectedMaster();
    void settingsButtonOpensPageOfInterface();

private:
    VUdpDeviceManager* panelWith(const QList<SocketPellaxioMaster*>& masters);
};

// Every test starts from a fresh JSON file, an emptied QSettings store for this organisation and
// application, and zeroed static upgrade counters. The counters are static, so they would
// otherwise carry counts over from earlier panels.
void tst_VUdpDeviceManagerTree::init()
{
    QFile::remove(QStringLiteral("m_config.json"));
    // No update checker for most tests: its timers are not what they look at.
    writeConfig({{"LanguageChaged", "YES"}}, true);
    QSettings(QStringLiteral("KDL-QT"), QStringLiteral("queltPellaxioConfigtool")).clear();
    VUdpDeviceManager::masterUpgradeCount = VUdpDeviceManager::slaveUpgradeCount = 0;
}

// Destroys the singleton, then flushes deferred deletes so no row widget or device scheduled by
// the panel survives into the next test.
void tst_VUdpDeviceManagerTree::cleanup()
{
    delete VUdpDeviceManager::instance();
    flushDeletes();
}

// Gives the singleton the masters as if a serial search had loaded them. loadedMasters takes each
// one, and addDeviceItem adds its rows, so top-level row i belongs to masters[i].
VUdpDeviceManager* tst_VUdpDeviceManagerTree::panelWith(const QList<SocketPellaxioMaster*>& masters)
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    for (SocketPellaxioMaster* master : masters) {
        // Owned by the panel as after a serial search.
        panel->loadedMasters.append(master);
        panel->addDeviceItem(master);
    }
    return panel;
}

// The combo offers two interfaces, in this order. The progress and settings windows exist but stay
// hidden, and both links are parented to the panel, so they are destroyed with it.
void tst_VUdpDeviceManagerTree::childWindows()
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("串口"));
    QCOMPARE(combo->itemText(1), QStringLiteral("网络"));
    QVERIFY(panel->searchProgress && !panel->searchProgress->isVisible());
    QVERIFY(panel->searchSettings && !panel->searchSettings->isVisible());
    QCOMPARE(panel->searchProgress->parent(), panel);
    QCOMPARE(panel->searchSettings->parent(), panel);
    QCOMPARE(panel->udpLink->parent(), panel);
    QCOMPARE(panel->serialLink->parent(), panel);
}

void tst_VUdpDeviceManagerTree::treeLook()
{
    g_styleWarnings.clear();
    // The previous handler is kept so it can be restored once the tree is polished.
    const QtMessageHandler previous = qInstallMessageHandler(catchStyleWarnings);
    VUdpDeviceManager* panel = panelWith({makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.5", {"1.0"})});
    panel->resize(440, 446);
    panel->show();
    QTreeWidget* list = tree(panel);
    list->ensurePolished();
    // Lets pending layout and style events run while stylesheet warnings are still being caught.
    QTest::qWait(50);
    qInstallMessageHandler(previous);

    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));
    QCOMPARE(list->font().pixelSize(), 14);
    QVERIFY(!list->isHeaderHidden());
    const QStringList headers {"型号", "IP地址/从机地址", "设备类型", "新版本"};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list->headerItem()->text(column), headers.at(column));
    QCOMPARE(list->columnWidth(0), 160);
    QCOMPARE(list->columnWidth(1), 115);
    QCOMPARE(list->columnWidth(2), 70);
    QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    // The upgrade column ends inside the tree: its buttons are not cut at the panel's edge.
    QCOMPARE(panel->width(), 440);
    QVERIFY(list->header()->sectionViewportPosition(3) + list->header()->sectionSize(3) <= list->viewport()->width());
    QVERIFY(list->header()->sectionSize(3) >= 60);
}

// Even with nothing listed, clearing emits the module clearing first and the master clearing with
// index 0 second.
void tst_VUdpDeviceManagerTree::clearingEmptyPanel()
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    SignalLog signals_(panel);
    panel->clearDeviceList();
    QCOMPARE(signals_.events, (QStringList {"module:null", "master:null:0"}));
}

// Covers three ownerships: serial is only in loadedMasters, network is in both lists, and unloaded
// is only in the UDP link's devices. clearDeviceList empties both lists and the tree at once. The
// objects themselves are removed only through deferred deletion.
void tst_VUdpDeviceManagerTree::clearingDisposesEveryDevice()
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    // Found on the serial line (listed only), on the network (in both lists), and found on the
    // network but not loaded (the link's list only).
    SocketPellaxioMaster* serial = makeMaster("S", "1.0", "1.1.1.1", {"1.0"});
    SocketPellaxioMaster* network = makeMaster("N", "1.0", "1.1.1.2", {"1.0", "1.0"});
    SocketPellaxioMaster* unloaded = makeMaster("U", "1.0", "1.1.1.3");
    // QPointer<QObject> guards turn null when the object is destroyed, so the flushed deletes can
    // be observed.
    QPointer<QObject> serialGuard(static_cast<QObject*>(serial));
    QPointer<QObject> networkGuard(static_cast<QObject*>(network));
    QPointer<QObject> unloadedGuard(static_cast<QObject*>(unloaded));
    QPointer<QObject> boardGuard(static_cast<QObject*>(network->slaveList.last()));
    panel->udpLink->devices << network << unloaded;
    panel->loadedMasters << serial << network;
    panel->addDeviceItem(serial);
    panel->addDeviceItem(network);

    panel->clearDeviceList();
    QVERIFY(panel->loadedMasters.isEmpty());
    QVERIFY(panel->udpLink->deviceList().isEmpty());
    QCOMPARE(tree(panel)->topLevelItemCount(), 0);
    flushDeletes();
    flushDeletes(); // the boards follow their master one round later
    QVERIFY(serialGuard.isNull());
    QVERIFY(networkGuard.isNull());
    QVERIFY(unloadedGuard.isNull());
    QVERIFY(boardGuard.isNull());
}

// A master row shows the model and IP, and leaves column 2 empty. Columns 0 to 2 carry the
// device's address under Qt::UserRole, so a row can be traced back to its device. Board j shows
// its index as the address, board 0 has a type text of its own, and every row gets an upgrade
// button in column 3.
void tst_VUdpDeviceManagerTree::treeRows()
{
    SocketPellaxioMaster* withBoards = makeMaster("QLT-QM9100-ETH", "2.3", "10.77.0.9", {"1.0", "1.1", "1.2", "1.3"});
    SocketPellaxioMaster* bare = makeMaster("QLT-QM9200-ETH", "1.0", "10.77.0.8");
    VUdpDeviceManager* panel = panelWith({withBoards, bare});
    QTreeWidget* list = tree(panel);

    QCOMPARE(list->topLevelItemCount(), 2);
    QTreeWidgetItem* first = list->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("QLT-QM9100-ETH"));
    QCOMPARE(first->text(1), QStringLiteral("10.77.0.9"));
    QCOMPARE(first->text(2), QString());
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("QLT-QM9200-ETH"));
    QCOMPARE(list->topLevelItem(1)->childCount(), 0);

    const auto pointerOf = [](AbsModbusDeviceInfo* module) {
        return qulonglong(reinterpret_cast<quintptr>(module));
    };
    // The address is stored as an unsigned 64-bit integer, compared through the same cast.
    for (int column = 0; column < 3; ++column)
        QCOMPARE(first->data(column, Qt::UserRole).toULongLong(), pointerOf(withBoards));

    QCOMPARE(first->childCount(), 4);
    for (int j = 0; j < 4; ++j) {
        QTreeWidgetItem* child = first->child(j);
        QCOMPARE(child->text(0), QStringLiteral("QLT-DI8-%1").arg(j));
        QCOMPARE(child->text(1), QString::number(j));
        QCOMPARE(child->text(2), j == 0 ? QStringLiteral("主机") : QStringLiteral("扩展模块"));
        for (int column = 0; column < 3; ++column)
            QCOMPARE(child->data(column, Qt::UserRole).toULongLong(), pointerOf(withBoards->slaveList.at(j)));
    }
    for (QTreeWidgetItem* item : {first, first->child(2), list->topLevelItem(1)}) {
        QPushButton* button = rowButton(item);
        QVERIFY(button);
        QCOMPARE(list->itemWidget(item, 3), button);
        QCOMPARE(button->text(), QStringLiteral("升级"));
    }
}

// Compares the number in the offered file name with the firmware text. Per the rows, "12" counts
// as equal to "1.2" and above "1.1". Text firmware reads as 0, so it is older than any offer. An
// empty or non-numeric offer disables every upgrade.
void tst_VUdpDeviceManagerTree::versionRule_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("newer");

    QTest::newRow("1.1 below 12.qbin") << "FW-9100-12.qbin" << "1.1" << true;
    QTest::newRow("1.2 equal") << "FW-9100-12.qbin" << "1.2" << false;
    QTest::newRow("1.3 above") << "FW-9100-12.qbin" << "1.3" << false;
    QTest::newRow("text firmware reads 0") << "FW-9100-12.qbin" << "QM9100-V2.3.1" << true;
    QTest::newRow("nothing offered") << "" << "0.5" << false;
    QTest::newRow("unreadable offer") << "FW-9100-xy.qbin" << "0.5" << false;
}

// The board offer is the master offer with 9100 replaced by 9500. The master and board 0 run the
// firmware under test, while board 1's "9.9" stays ahead in every row. Each counter rises by one
// only when its device is older.
void tst_VUdpDeviceManagerTree::versionRule()
{
    QFETCH(QString, offered);
    QFETCH(QString, firmware);
    QFETCH(bool, newer);

    // The same rule for masters and boards, each against its own stored name.
    writeConfig({{"newMasterEdition", offered}, {"newSlaveEdition", QString(offered).replace("9100", "9500")}});
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", firmware, "10.0.0.1", {firmware, "9.9"});
    VUdpDeviceManager* panel = panelWith({master});
    QTreeWidgetItem* row = tree(panel)->topLevelItem(0);

    QCOMPARE(rowButton(row)->isEnabled(), newer);
    QCOMPARE(rowButton(row->child(0))->isEnabled(), newer);
    QVERIFY(!rowButton(row->child(1))->isEnabled());
    QCOMPARE(VUdpDeviceManager::masterUpgradeCount, newer ? 1 : 0);
    QCOMPARE(VUdpDeviceManager::slaveUpgradeCount, newer ? 1 : 0);
}

// The master signal always comes before the module signal. Pressing a master with boards selects
// board 0 and reports index 0. A bare master reports -1 and leaves selectedModule null.
void tst_VUdpDeviceManagerTree::selection_data()
{
    QTest::addColumn<int>("masterRow");
    QTest::addColumn<int>("boardRow"); // -1: the master's own row
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("selectedBoard"); // -1: none

    QTest::newRow("master with boards") << 0 << -1 << QStringList {"master:QLT-QM9100-ETH:0", "module:QLT-QM9100-ETH"}
                                        << 0;
    QTest::newRow("third board") << 0 << 2 << QStringList {"master:QLT-QM9100-ETH:2", "module:QLT-DI8-2"} << 2;
    QTest::newRow("master without boards") << 1 << -1
                                           << QStringList {"master:QLT-QM9200-ETH:-1", "module:QLT-QM9200-ETH"} << -1;
}

void tst_VUdpDeviceManagerTree::selection()
{
    QFETCH(int, masterRow);
    QFETCH(int, boardRow);
    QFETCH(QStringList, events);
    QFETCH(int, selectedBoard);

    SocketPellaxioMaster* withBoards = makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1", "1", "1"});
    SocketPellaxioMaster* bare = makeMaster("QLT-QM9200-ETH", "1.0", "10.0.0.2");
    VUdpDeviceManager* panel = panelWith({withBoards, bare});
    panel->show();
    // The window must be exposed and the tree expanded so that board rows have a real rectangle to
    // press.
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    SignalLog signals_(panel);

    QTreeWidget* list = tree(panel);
    list->expandAll();
    QTreeWidgetItem* item = list->topLevelItem(masterRow);
    if (boardRow >= 0)
        item = item->child(boardRow);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());

    QCOMPARE(signals_.events, events);
    SocketPellaxioMaster* master = masterRow == 0 ? withBoards : bare;
    QCOMPARE(panel->selectedMaster, master);
    QCOMPARE(signals_.masters.value(0), master);
    if (selectedBoard < 0)
        QVERIFY(!panel->selectedModule);
    else
        QCOMPARE(panel->selectedModule, static_cast<AbsModbusDeviceInfo*>(master->slaveList.at(selectedBoard)));
    // The second signal carries the pressed module itself: the master's Modbus part for a master row.
    AbsModbusDeviceInfo* pressed = boardRow >= 0 ? static_cast<AbsModbusDeviceInfo*>(master->slaveList.at(boardRow))
                                                 : static_cast<AbsModbusDeviceInfo*>(master);
    QCOMPARE(signals_.modules.value(0), pressed);
}

// A pending flag of 1 brings up one question on the first press of any row of that master, here a
// board row. Declining still emits the selection, and negotiateAsked stops the master's own row
// from asking again. A master whose flag has no value is never asked.
void tst_VUdpDeviceManagerTree::negotiationDeclinedAsksOnce()
{
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1", "1"});
    master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {1};
    SocketPellaxioMaster* unread = makeMaster("QLT-QM9200-ETH", "1.0", "10.0.0.2");
    unread->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values.clear();
    VUdpDeviceManager* panel = panelWith({master, unread});
    SignalLog signals_(panel);
    BoxAnswerer no(QMessageBox::No);

    QTreeWidget* list = tree(panel);
    panel->onItemPressed(list->topLevelItem(0)->child(1), 0);
    QCOMPARE(no.seen, 1);
    QCOMPARE(no.title, QStringLiteral("错误提示"));
    QCOMPARE(no.text, QStringLiteral("设备未协商，是否立即执行协商 ?"));
    QVERIFY(master->negotiateAsked);
    QCOMPARE(signals_.events, (QStringList {"master:QLT-QM9100-ETH:1", "module:QLT-DI8-1"}));

    panel->onItemPressed(list->topLevelItem(0), 0);
    QCOMPARE(no.seen, 1);
    // The second press still adds its two selection events, making four in all.
    QCOMPARE(signals_.events.size(), 4);

    // A master whose pending flag holds no value is not asked about.
    panel->onItemPressed(list->topLevelItem(1), 0);
    QCOMPARE(no.seen, 1);
    QCOMPARE(signals_.events.mid(4), (QStringList {"master:QLT-QM9200-ETH:-1", "module:QLT-QM9200-ETH"}));
}

// Accepting runs a negotiation, then a new search. Both stop because no network card is chosen,
// and the log shows the four messages in order. The press blocks for at least 900 ms, the tree
// ends empty and busy is cleared.
void tst_VUdpDeviceManagerTree::negotiationAcceptedSearchesAnew()
{
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1"});
    master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {1};
    VUdpDeviceManager* panel = panelWith({master});
    // The new search goes to the network side, where no card is chosen: it stops at once.
    panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    SignalLog signals_(panel);
    BoxAnswerer yes(QMessageBox::Yes);
    const int firstLog = logCount();

    QElapsedTimer clock;
    clock.start();
    panel->onItemPressed(tree(panel)->topLevelItem(0), 0);
    QVERIFY(clock.elapsed() >= 900);

    QCOMPARE(yes.seen, 1);
    // Only the new search's clearing is signalled: no selection of the vanished rows.
    QCOMPARE(signals_.events, (QStringList {"module:null", "master:null:0"}));
    QCOMPARE(tree(panel)->topLevelItemCount(), 0);
    // The negotiation runs first (and stops at the missing card too), then the search.
    QCOMPARE(textsSince(firstLog), (QStringList {"正在自动协商......", "操作停止，请先指定本地网卡", "开始搜索设备",
                                                 "操作停止，请先指定本地网卡"}));
    QVERIFY(!panel->busy);
}

void tst_VUdpDeviceManagerTree::upgradeButtons()
{
    // Offer number 99 exceeds every firmware here, so all the upgrade buttons are enabled.
    writeConfig({{"newMasterEdition", "FW-9100-99.qbin"}, {"newSlaveEdition", "FW-9500-99.qbin"}});
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", "1.4", "10.0.0.1", {"1.0", "1.1", "1.2", "1.3"});
    VUdpDeviceManager* panel = panelWith({master});
    struct Emitted {
        AbsSocketDeviceInfo* device;
        int ifSlave;
        int slaveId;
        QPushButton* button;
    };
    QList<Emitted> emitted;
    // The signal's int8_t arguments are widened into the int fields of Emitted.
    connect(panel, &VUdpDeviceManager::sig_autoFirmUp, this,
            [&](AbsSocketDeviceInfo* device, int8_t ifSlave, int8_t slaveId, QPushButton* button) {
                emitted.append({device, ifSlave, slaveId, button});
            });

    QTreeWidgetItem* row = tree(panel)->topLevelItem(0);
    // A master button emits ifSlave 0 with slaveId -1. A board button emits ifSlave 1 with its
    // board index. Each click also stores the row's model and firmware under checkedType and
    // checkedFirmEdition.
    rowButton(row)->click();
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.at(0).device, static_cast<AbsSocketDeviceInfo*>(master));
    QCOMPARE(emitted.at(0).ifSlave, 0);
    QCOMPARE(emitted.at(0).slaveId, -1);
    QCOMPARE(emitted.at(0).button, rowButton(row));
    QCOMPARE(readJsonValue("checkedType").toString(), QStringLiteral("QLT-QM9100-ETH"));
    QCOMPARE(readJsonValue("checkedFirmEdition").toString(), QStringLiteral("1.4"));

    rowButton(row->child(3))->click();
    QCOMPARE(emitted.size(), 2);
    QCOMPARE(emitted.at(1).device, static_cast<AbsSocketDeviceInfo*>(master));
    QCOMPARE(emitted.at(1).ifSlave, 1);
    QCOMPARE(emitted.at(1).slaveId, 3);
    QCOMPARE(emitted.at(1).button, rowButton(row->child(3)));
    QCOMPARE(readJsonValue("checkedType").toString(), QStringLiteral("QLT-DI8-3"));
    QCOMPARE(readJsonValue("checkedFirmEdition").toString(), QStringLiteral("1.3"));
}

// After clearDeviceList the buttons stay alive until the deferred deletes run. Clicking them in
// that window must emit nothing. The QPointer check skips any button already gone.
void tst_VUdpDeviceManagerTree::clearedRowButtonsAreInert()
{
    writeConfig({{"newMasterEdition", "FW-9100-99.qbin"}, {"newSlaveEdition", "FW-9500-99.qbin"}});
    VUdpDeviceManager* panel = panelWith({makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1.0"})});
    QTreeWidgetItem* row = tree(panel)->topLevelItem(0);
    QPointer<QPushButton> masterButton = rowButton(row);
    QPointer<QPushButton> boardButton = rowButton(row->child(0));
    int emitted = 0;
    connect(panel, &VUdpDeviceManager::sig_autoFirmUp, this, [&] { ++emitted; });

    panel->clearDeviceList();
    // The view lets its buttons go only later; until then they must lead nowhere.
    for (QPushButton* button : {masterButton.data(), boardButton.data()}) {
        if (button)
            button->click();
    }
    QCOMPARE(emitted, 0);
    flushDeletes();
    QVERIFY(masterButton.isNull());
    QVERIFY(boardButton.isNull());
}

// While monitoring, a network search is only marked pending. Just the master clearing is emitted,
// the tree and the log stay unchanged, busy stays false, and the chosen interface, 1, is still
// saved to DevCtrInterface.
void tst_VUdpDeviceManagerTree::searchWhileMonitoringIsDeferred()
{
    VUdpDeviceManager* panel = panelWith({makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1.0"})});
    panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    panel->monitoring = true;
    SignalLog signals_(panel);
    const int firstLog = logCount();

    panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();

    QVERIFY(panel->pendingSearch);
    QVERIFY(!panel->pendingNegotiation);
    QCOMPARE(signals_.events, QStringList {"master:null:0"});
    QCOMPARE(tree(panel)->topLevelItemCount(), 1);
    QCOMPARE(logCount(), firstLog);
    QVERIFY(!panel->busy);
    QCOMPARE(readSettingsValue(QStringLiteral("DevCtrInterface")).toInt(), 1);
    panel->monitoring = false;
}

// A busy panel refuses a search with one red log row. It emits nothing, keeps its rows and leaves
// busy set.
void tst_VUdpDeviceManagerTree::searchWhileBusyIsRefused()
{
    VUdpDeviceManager* panel = panelWith({makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1")});
    panel->busy = true;
    SignalLog signals_(panel);
    const int firstLog = logCount();

    panel->onSearchClicked();

    QCOMPARE(logSince(firstLog).size(), 1);
    QCOMPARE(logSince(firstLog).at(0).text, QStringLiteral("忙"));
    QVERIFY(logSince(firstLog).at(0).red);
    QVERIFY(signals_.events.isEmpty());
    QCOMPARE(tree(panel)->topLevelItemCount(), 1);
    QVERIFY(panel->busy);
    panel->busy = false;
}

// The object names of the four tool buttons that need a selected device.
void tst_VUdpDeviceManagerTree::refusalsWithoutSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("reboot") << "toolButton_3";
    QTest::newRow("restore") << "toolButton_4";
    QTest::newRow("negotiate") << "toolButton_negotiate";
    QTest::newRow("export") << "toolButton_export";
}

// With no row pressed, each button logs one red refusal and opens no message box; the Yes answerer
// sees nothing.
void tst_VUdpDeviceManagerTree::refusalsWithoutSelection()
{
    QFETCH(QString, button);
    VUdpDeviceManager* panel = panelWith({makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1")});
    const int firstLog = logCount();
    // Nothing to act on: refused at once, without asking first.
    BoxAnswerer yes(QMessageBox::Yes);
    panel->findChild<QToolButton*>(button)->click();
    const QList<LogRow> rows = logSince(firstLog);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).text, QStringLiteral("请先选择设备"));
    QVERIFY(rows.at(0).red);
    QCOMPARE(yes.seen, 0);
}

void tst_VUdpDeviceManagerTree::exportOfSelectedMaster()
{
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", "1.0", "10.0.0.1", {"1.0", "1.0"});
    VUdpDeviceManager* panel = panelWith({master});
    // A board row selected: the export covers its master.
    panel->onItemPressed(tree(panel)->topLevelItem(0)->child(1), 0);
    // Static so the capture-less lambda below can read it.
    static QString target;
    target = QDir::current().filePath(QStringLiteral("table.xlsx"));
    setExportFileNameAsker([] { return target; });
    const int firstLog = logCount();

    panel->findChild<QToolButton*>(QStringLiteral("toolButton_export"))->click();
    // The asker is reset so later exports do not reuse this path.
    setExportFileNameAsker(nullptr);

    // The exported file is non-empty, and the single log row is not red.
    QVERIFY(QFileInfo(target).size() > 0);
    QCOMPARE(textsSince(firstLog), QStringList {"导出地址表成功"});
    QVERIFY(!logSince(firstLog).at(0).red);
}

// The settings button opens searchSettings on the stacked page whose index equals the combo's
// current interface. It is checked for index 1, then index 0, closing the window between the two.
void tst_VUdpDeviceManagerTree::settingsButtonOpensPageOfInterface()
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("comboBox"));
    auto* pages = panel->searchSettings->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QVERIFY(pages);
    for (int index : {1, 0}) {
        combo->setCurrentIndex(index);
        panel->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        QVERIFY(panel->searchSettings->isVisible());
        QCOMPARE(pages->currentIndex(), index);
        panel->searchSettings->close();
        QVERIFY(!panel->searchSettings->isVisible());
    }
}

QTEST_MAIN(tst_VUdpDeviceManagerTree)
#include "tst_vudpdevicemanager_tree.moc"
