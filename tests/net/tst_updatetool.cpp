// The network upgrade window against the module simulator in the test's private network
// namespace: its search (masters, boards, a module in its boot loader), the transfer with every
// reply the boot loader may give, stopping, refusals, and closing.
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "../gui/panelfixture.h"
#include "cudpsocket.h"
#include "firmwarefixture.h"
#include "netguard.h"
#include "simulator.h"
#include "udpdevctrunited.h"
#include "updatetool.h"

using namespace panelfixture;
using namespace firmwarefixture;

namespace {

// Indexes into the fixture's masters array, in the same order. Used as the device argument of
// setFaults() and stats().
enum Device { MasterA = 0, MasterB = 1, BootModule = 2, Mute = 3 };

// MasterA carries three boards with slot 2 left empty. MasterB carries one board with no slot
// given, which the window lists with address 0. BootModule answers only as a module in its boot
// loader. Mute answers the search but never its information reads.
QJsonObject fixture()
{
    const QJsonArray boardsA{
        QJsonObject{{"slot", 0}, {"groups", QJsonArray{QJsonArray{1, 8}}}, {"model", "QLT-DI8"}, {"firmware", "V1.02"}},
        QJsonObject{{"slot", 1}, {"groups", QJsonArray{QJsonArray{7, 2}}}, {"model", "QLT-AO2"}, {"firmware", "V1.01"}},
        // Slot 2 is empty, so the window lists slots 0 and 1 only.
        QJsonObject{{"slot", 3}, {"groups", QJsonArray{QJsonArray{6, 4}}}, {"model", "QLT-AI4"}, {"firmware", "V1.10"}},
    };
    // No slot is given for this board, and searchListsMastersBoardsAndBootModule expects it listed
    // with 0 in its third column.
    const QJsonArray boardsB{
        QJsonObject{{"groups", QJsonArray{QJsonArray{1, 8}}}, {"model", "QLT-DI8B"}, {"firmware", "V2.00"}}};
    return QJsonObject{{"masters", QJsonArray{
        QJsonObject{{"mac", "02:51:4C:00:12:01"}, {"address", 1}, {"model", "QLT-QM9100-ETH"},
                    {"firmware", "QM9100-V2.3.1"}, {"boards", boardsA}},
        QJsonObject{{"mac", "02:51:4C:00:12:02"}, {"address", 247}, {"model", "QLT-QM9200-ETH"},
                    {"firmware", "QM9200-V1.0.4"}, {"boards", boardsB}},
        QJsonObject{{"mac", "02:51:4C:00:12:FF"}, {"boot", true}},
        // Answers the search but never the information reads: never listed.
        QJsonObject{{"mac", "02:51:4C:00:12:03"}, {"address", 3},
                    {"faults", QJsonObject{{"no_reply", true}, {"on", QJsonArray{"tunnel"}}}}},
    }}};
}

// Presses a button after the bar shows the given text (polled, so it does not depend on timing).
class PressWhen : public QObject
{
public:
    // The button's caption just before the press.
    QString caption;

    // Pressed once the bar shows text and ready (when given) holds.
    PressWhen(QProgressBar* bar, const QString& text, QAbstractButton* button,
              const std::function<bool()>& ready = {})
    {
        // Bar text and the ready check are tested on each tick. The poll stops before the click,
        // so a click that runs a nested loop cannot lead to a second press.
        connect(&m_poll, &QTimer::timeout, this, [this, bar, text, button, ready] {
            if (bar->format() == text && (!ready || ready())) {
                m_poll.stop();
                caption = button->text();
                button->click();
            }
        });
        // Polls every 2 ms so short states, such as the text shown while the end of transmission
        // waits, are not missed.
        m_poll.start(2);
    }

private:
    QTimer m_poll;
};

} // namespace

// One simulator, one window and one temporary folder are shared by every test. QtTest runs the
// slots in the declared order: searchListsMastersBoardsAndBootModule checks the list from
// initTestCase's search, and closeEmptiesTheWindow, last, clears that list and searches again.
class tst_UpdateTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void searchListsMastersBoardsAndBootModule();
    void chooseFirmwareFile();
    void transfer_data();
    void transfer();
    void progressCountsTakenBlocks();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void stop_data();
    void stop();
    void lateStopIsNotCarriedOver();
    void closeRefusedWhileUpgrading();
    void refusedWhilePanelWorks_data();
    void refusedWhilePanelWorks();
    void closeEmptiesTheWindow();

private:
    void search();
    QTreeWidgetItem* item(const QString& path) const;
    // Runs an upgrade of the item at path with a file of size bytes; returns the bar's last text.
    QString upgrade(const QString& path, int size);
    template <typename T> T* child(const char* name) const { return m_tool->findChild<T*>(QLatin1String(name)); }

    SimProcess m_sim;
    UpdateTool* m_tool = nullptr;
    // Receives fw.qbin for each upgrade and the files the refusal and file-choice tests write.
    QTemporaryDir m_dir;
    // The image sent by the last upgrade(), kept so transfer() can compare the simulator's CRC
    // with it.
    QByteArray m_image;
};

// infoReadSteps bounds how long a search waits for a master's information read, as for Mute, which
// never answers it. The window is shown before the search, because later checks use isVisible(),
// which stays false for any child of a hidden window.
void tst_UpdateTool::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QVERIFY2(m_sim.start(fixture()), qPrintable(m_sim.errorText()));
    QVERIFY(m_dir.isValid());
    writeConfig({{"LanguageChaged", "YES"}}, true);
    m_tool = new UpdateTool;
    m_tool->LocaIp = qEnvironmentVariable("NETCFG_TEST_LOCAL_IP");
    // Long enough for a loaded machine, short enough for the waits that run out.
    m_tool->waits.blockSteps = 1500;
    m_tool->waits.endSteps = 1000;
    m_tool->infoReadSteps = 1000;
    m_tool->show();
    search();
}

// The loop stops at BootModule, so Mute's fault from the fixture is never touched.
void tst_UpdateTool::init()
{
    for (int device = MasterA; device <= BootModule; ++device)
        QVERIFY2(m_sim.setFaults({}, device), qPrintable(m_sim.errorText()));
}

// The window borrows the panel singleton's socket, so the singleton is deleted here as well, after
// the window.
void tst_UpdateTool::cleanupTestCase()
{
    delete m_tool;
    delete VUdpDeviceManager::instance();
    m_sim.stop();
}

// The first click starts a search that runs in a nested loop until the poll's click stops it. So
// the state during the search can only be captured from inside the poll.
void tst_UpdateTool::search()
{
    auto* button = child<QPushButton>("updateDeviceList");
    auto* start = child<QPushButton>("updateBtn");
    QCOMPARE(button->text(), QStringLiteral("搜索设备"));
    bool duringSearch = false;
    // Stopped once every device is listed and the boot-mode probe has gone out too (the give-up
    // time only keeps a failing search from running on); the running round ends before the loop.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // The search is done when all three devices that can be listed are shown and BootModule
        // has seen at least one boot-mode probe. The 20 s limit only stops a failing search from
        // running forever.
        const bool done = child<QTreeWidget>("deviceListWidget")->topLevelItemCount() >= 3
                          && m_sim.stats(BootModule).value("boot_search").toInt() >= 1;
        if (!done && clock.elapsed() < 20000)
            return;
        poll.stop();
        // Captured just before the stop: the button offers stopping, upgrading is disabled and the
        // shared socket is open.
        duringSearch = button->text() == QStringLiteral("停止搜索") && !start->isEnabled()
                       && VUdpDeviceManager::instance()->udpLink->socket->udpSocket;
        button->click();
    });
    poll.start(100);
    button->click();
    QVERIFY(duringSearch);
    QCOMPARE(button->text(), QStringLiteral("搜索设备"));
    QVERIFY(start->isEnabled());
    QVERIFY(!child<QProgressBar>("updateProgressBarCnt")->isVisible());
    // The loop closes the shared socket when it ends.
    QVERIFY(VUdpDeviceManager::instance()->udpLink->socket->udpSocket == nullptr);
}

// "A" is the first top-level row, "A/1" its second child, and so on.
QTreeWidgetItem* tst_UpdateTool::item(const QString& path) const
{
    auto* tree = child<QTreeWidget>("deviceListWidget");
    const QStringList parts = path.split('/');
    // The row is the letter minus 'A', so "C" gives 2. A row or child that does not exist gives
    // nullptr.
    const int row = parts.at(0).at(0).unicode() - 'A';
    QTreeWidgetItem* found = row < tree->topLevelItemCount() ? tree->topLevelItem(row) : nullptr;
    if (found && parts.size() > 1)
        found = found->child(parts.at(1).toInt());
    return found;
}

QString tst_UpdateTool::upgrade(const QString& path, int size)
{
    // The image is kept so transfer() can check the simulator's CRC against exactly these bytes.
    m_image = image(size);
    child<QLineEdit>("firmwarePath")->setText(writeFile(m_dir, QStringLiteral("fw.qbin"), m_image));
    QTreeWidgetItem* chosen = item(path);
    // The returned text names the missing path, so the caller's QCOMPARE fails with a readable
    // message instead of a crash.
    if (!chosen)
        return QStringLiteral("no item %1").arg(path);
    // The device is chosen the way a mouse click on the tree would choose it, through the tree's
    // itemClicked signal.
    emit child<QTreeWidget>("deviceListWidget")->itemClicked(chosen, 0);
    // The click runs the whole transfer before it returns, so the bar's format already holds the
    // final message.
    child<QPushButton>("updateBtn")->click();
    return child<QProgressBar>("updateProgressBar")->format();
}

void tst_UpdateTool::searchListsMastersBoardsAndBootModule()
{
    const QString ip = qEnvironmentVariable("NETCFG_TEST_LOCAL_IP");
    auto* tree = child<QTreeWidget>("deviceListWidget");
    QCOMPARE(tree->headerItem()->text(2), QStringLiteral("IP地址/从机地址"));
    QStringList rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        rows << QStringLiteral("%1%2|%3|%4").arg((*it)->parent() ? "  " : "", (*it)->text(0), (*it)->text(1), (*it)->text(2));
    // Mute is absent and MasterA's empty slot leaves its board in slot 3 unlisted. The boot module
    // shows with its name in both of the first two columns.
    QCOMPARE(rows, (QStringList{"QLT-QM9100-ETH|QM9100-V2.3.1|" + ip, "  QLT-DI8|V1.02|0", "  QLT-AO2|V1.01|1",
                                "QLT-QM9200-ETH|QM9200-V1.0.4|" + ip, "  QLT-DI8B|V2.00|0", "boot|boot|" + ip}));
    // Every round asks each device again, but a listed master is read once only, and one whose
    // read failed is tried again.
    QCOMPARE(m_sim.stats(MasterA).value("tunnel").toInt(), 6);
    QVERIFY(m_sim.stats(MasterA).value("boot_search").toInt() >= 1);
    // At least two tunnel requests to Mute show that its failed read was tried again in a later
    // round.
    QVERIFY(m_sim.stats(Mute).value("tunnel").toInt() >= 2);
}

void tst_UpdateTool::chooseFirmwareFile()
{
    const QString chosen = writeFile(m_dir, QStringLiteral("chosen.qbin"), image(10));
    auto* button = child<QPushButton>("selectFirmwareBtn");
    auto* path = child<QLineEdit>("firmwarePath");
    QString startDir;
    QString answerWith;
    // Answers the file dialog once it shows: with answerWith typed into its name field (selectFile
    // leaves a focused field alone), or cancels when that is empty.
    QTimer poll;
    // The poll only acts once a visible file dialog is the active modal widget.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (startDir.isEmpty())
            startDir = dialog->directory().absolutePath();
        if (answerWith.isEmpty()) {
            dialog->reject();
        } else {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(answerWith);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    poll.start(50);
    const auto answer = [&](const QString& file) {
        answerWith = file;
        startDir.clear();
    };
    // Without native dialogs the file dialog is a QFileDialog widget, so activeModalWidget() can
    // return it and its fileNameEdit child can be found.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    answer(chosen);
    button->click();
    QCOMPARE(path->text(), chosen);
    // DirPath stores the chosen file's full path, not just its folder.
    QCOMPARE(readConfig().value("DirPath").toString(), chosen);

    // The next dialog starts where the last file was; cancelling empties the field only.
    answer(QString());
    button->click();
    // The next dialog opens in the folder of the file stored in DirPath.
    QCOMPARE(startDir, m_dir.path());
    QVERIFY(path->text().isEmpty());
    QCOMPARE(readConfig().value("DirPath").toString(), chosen);
}

// Each block entry reads number:size:reply, with the reply in decimal. 2049 bytes give 1024, 1024
// and 1 byte. The codes 0x15, 0x18 and 0x42 show as 21, 24 and 66.
void tst_UpdateTool::transfer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("device");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("bootRequests");
    QTest::addColumn<QStringList>("blocks");

    const QStringList three{"1:1024:6", "2:1024:6", "3:1:6"};
    // Answers block 2 once with the given reply or behaviour. Every other block is answered
    // normally.
    const auto once = [](const QJsonValue& answer) {
        return QJsonObject{{"block_once", QJsonObject{{"2", answer}}}};
    };
    QTest::newRow("master, 2049 bytes") << "A" << int(MasterA) << QJsonObject() << 2049 << "下载固件成功" << 0xFF << 1
                                        << three;
    QTest::newRow("board in slot 1") << "A/1" << int(MasterA) << QJsonObject() << 1024 << "下载固件成功" << 1 << 1
                                     << QStringList{"1:1024:6"};
    QTest::newRow("master at address 247") << "B" << int(MasterB) << QJsonObject() << 5 << "下载固件成功" << 0xFF << 1
                                           << QStringList{"1:5:6"};
    QTest::newRow("module in its boot loader") << "C" << int(BootModule) << QJsonObject() << 2049 << "下载固件成功"
                                               << 0xFF << 1 << three;
    QTest::newRow("NAK sends the block again") << "A" << int(MasterA) << once(0x15) << 2049 << "下载固件成功" << 0xFF
                                               << 1 << QStringList{"1:1024:6", "2:1024:21", "2:1024:6", "3:1:6"};
    // A boot reply other than 0x15 does not stop the transfer.
    QTest::newRow("boot reply other than NAK") << "A" << int(MasterA) << QJsonObject{{"boot_reply", 6}} << 2049
                                               << "下载固件成功" << 0xFF << 1 << three;
    QTest::newRow("0x07 firmware does not match") << "A" << int(MasterA) << once(7) << 2049
                                                  << "固件与设备不匹配，请重新选择固件" << 0xFF << 1
                                                  << QStringList{"1:1024:6", "2:1024:7"};
    QTest::newRow("0x18 cancelled") << "A" << int(MasterA) << once(0x18) << 2049 << "下载固件失败" << 0xFF << 1
                                    << QStringList{"1:1024:6", "2:1024:24"};
    QTest::newRow("another code") << "A" << int(MasterA) << once(0x42) << 2049 << "下载通信超时" << 0xFF << 1
                                  << QStringList{"1:1024:6", "2:1024:66"};
    QTest::newRow("reply from another MAC") << "A" << int(MasterA) << once("wrong_mac") << 2049 << "下载通信超时"
                                            << 0xFF << 1 << QStringList{"1:1024:6", "2:1024:wrong_mac"};
    QTest::newRow("reply too short") << "A" << int(MasterA) << once("short") << 2049 << "下载通信超时" << 0xFF << 1
                                     << QStringList{"1:1024:6", "2:1024:short"};
    QTest::newRow("reply too long") << "A" << int(MasterA) << once("long") << 2049 << "下载通信超时" << 0xFF << 1
                                    << QStringList{"1:1024:6", "2:1024:long"};
    QTest::newRow("no block reply") << "A" << int(MasterA) << once("silent") << 2049 << "下载通信超时" << 0xFF << 1
                                    << QStringList{"1:1024:6", "2:1024:silent"};
    QTest::newRow("no end reply") << "A" << int(MasterA) << QJsonObject{{"eot_silent", true}} << 2049 << "下载失败,超时"
                                  << 0xFF << 1 << three;
    QTest::newRow("end refused") << "A" << int(MasterA) << QJsonObject{{"eot_reply", 0x18}} << 2049
                                 << "下载失败,固件错误" << 0xFF << 1 << three;
    // Without an upgrade reply the window never asks for the boot loader, so no blocks are logged
    // and the boot count stays the same.
    QTest::newRow("no upgrade reply") << "A" << int(MasterA)
                                      << QJsonObject{{"no_reply", true}, {"on", QJsonArray{"upgrade"}}} << 2049
                                      << "设备通讯超时！退出下载" << 0xFF << 0 << QStringList();
    QTest::newRow("no boot reply") << "A" << int(MasterA) << QJsonObject{{"no_reply", true}, {"on", QJsonArray{"boot"}}}
                                   << 2049 << "设备通讯超时！退出下载" << 0xFF << 1 << QStringList();
}

void tst_UpdateTool::transfer()
{
    QFETCH(QString, path);
    QFETCH(int, device);
    QFETCH(QJsonObject, faults);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(int, target);
    QFETCH(int, bootRequests);
    QFETCH(QStringList, blocks);

    // Faults go to the row's device only, and init() clears them again before the next row.
    QVERIFY2(m_sim.setFaults(faults, device), qPrintable(m_sim.errorText()));
    const QJsonObject before = m_sim.stats(device);
    QCOMPARE(upgrade(path, size), text);
    const QJsonObject after = m_sim.stats(device);

    QCOMPARE(after.value("upgrade").toInt(), before.value("upgrade").toInt() + 1);
    QCOMPARE(after.value("upgrade_target").toInt(), target);
    // The boot count grows by one only when the window got as far as asking for the boot loader.
    QCOMPARE(after.value("boot").toInt(), before.value("boot").toInt() + bootRequests);
    if (bootRequests)
        QCOMPARE(blockLog(after), blocks);
    // The device holds exactly the file when it was told the transfer ended.
    const bool ended = after.value("eot").toInt() > before.value("eot").toInt();
    // End of transmission is sent only when the last block was answered with 6. "no end reply"
    // still counts one eot, because the device receives it and just stays silent. Rows ending
    // "2:1024:7" or "2:1024:silent" count none.
    QCOMPARE(ended, blocks.size() > 0 && blocks.last().endsWith(":6"));
    // Only the success text guarantees that the completed count, byte count and CRC all match the
    // file that was sent.
    if (text == QStringLiteral("下载固件成功")) {
        QCOMPARE(after.value("upgrades_completed").toInt(), before.value("upgrades_completed").toInt() + 1);
        QCOMPARE(after.value("firmware_bytes").toInt(), size);
        QCOMPARE(after.value("firmware_crc").toString(), crcText(m_image));
    }

    // Whatever the outcome: the window is free again and the shared socket closed.
    QVERIFY(!UpdateTool::upgradeRunning);
    QVERIFY(!m_tool->isUpgrading);
    QCOMPARE(child<QPushButton>("updateBtn")->text(), QStringLiteral("开始升级"));
    for (const char* name : {"selectFirmwareBtn", "updateDeviceList", "deviceListWidget"})
        QVERIFY2(m_tool->findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(child<QProgressBar>("updateProgressBar")->isVisible());
    QVERIFY(VUdpDeviceManager::instance()->udpLink->socket->udpSocket == nullptr);
}

// 10 × 1024 bytes make exactly 10 blocks. Each block taken moves the bar by one and shows a tenth
// more.
void tst_UpdateTool::progressCountsTakenBlocks()
{
    auto* bar = child<QProgressBar>("updateProgressBar");
    BarTexts seen(bar);
    QCOMPARE(upgrade("A", 10 * 1024), QStringLiteral("下载固件成功"));
    // Entries with value 0 and no text are dropped, since any number of them may come before block
    // 1.
    seen.texts.removeAll(QStringLiteral("0="));
    QCOMPARE(seen.texts, (QStringList{"1=10%", "2=20%", "3=30%", "4=40%", "5=50%", "6=60%", "7=70%", "8=80%",
                                      "9=90%", "10=100%"}));
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->value(), 10);
}

void tst_UpdateTool::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("message");

    QTest::newRow("no file chosen") << "" << true << "请先选择固件!";
    QTest::newRow("missing file") << "absent" << true << "固件打开失败!";
    QTest::newRow("empty file") << "empty" << true << "固件打开失败!";
    QTest::newRow("no device clicked") << "good" << false << "请选择设备!";
}

// Each row lacks exactly one precondition. The error box must come before anything is sent to
// MasterA.
void tst_UpdateTool::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, file);
    QFETCH(bool, select);
    QFETCH(QString, message);

    QString path;
    if (file == QLatin1String("absent"))
        path = m_dir.filePath(QStringLiteral("absent.qbin"));
    else if (file == QLatin1String("empty"))
        path = writeFile(m_dir, QStringLiteral("empty.qbin"), QByteArray());
    else if (file == QLatin1String("good"))
        path = writeFile(m_dir, QStringLiteral("good.qbin"), image(100));
    child<QLineEdit>("firmwarePath")->setText(path);
    // The selection is set directly, so the "no device clicked" row can leave it null.
    m_tool->selectedItem = select ? item("A") : nullptr;
    auto* bar = child<QProgressBar>("updateProgressBar");
    // Hidden first, so the check below shows that a refusal never shows the bar.
    bar->hide();
    const int upgrades = m_sim.stats(MasterA).value("upgrade").toInt();

    BoxAnswerer boxes(QMessageBox::Ok);
    child<QPushButton>("updateBtn")->click();
    QCOMPARE(boxes.seen, 1);
    QCOMPARE(boxes.title, QStringLiteral("错误"));
    QCOMPARE(boxes.text, message);
    QCOMPARE(m_sim.stats(MasterA).value("upgrade").toInt(), upgrades);
    QVERIFY(!bar->isVisible());
    QVERIFY(!UpdateTool::upgradeRunning);
    // The button must not have switched to offering a stop.
    QVERIFY(child<QPushButton>("updateBtn")->text() != QStringLiteral("停止升级"));
}

// The first row presses once block 1 has been answered with 0x15. The second presses while the
// upgrade request is still waiting for its delayed reply.
void tst_UpdateTool::stop_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("pressAt");
    QTest::addColumn<QStringList>("blocks");

    // Every block answered with NAK, slowly: the stop ends the resends before their limit does.
    QTest::newRow("while a block is resent") << QJsonObject{{"block_reply", 0x15}, {"delay_ms", 100}} << "设备建立连接成功"
                                             << QStringList{"1:1024:21"};
    // Pressed while the upgrade request waits: the transfer ends before block 1.
    QTest::newRow("before block 1") << QJsonObject{{"delay_ms", 150}, {"on", QJsonArray{"upgrade"}}} << ""
                                    << QStringList();
}

void tst_UpdateTool::stop()
{
    QFETCH(QJsonObject, faults);
    QFETCH(QString, pressAt);
    QFETCH(QStringList, blocks);

    QVERIFY2(m_sim.setFaults(faults, MasterA), qPrintable(m_sim.errorText()));
    auto* button = child<QPushButton>("updateBtn");
    auto* bar = child<QProgressBar>("updateProgressBar");
    // Where blocks are expected, the press waits until the device has answered the first one:
    // the connection text alone comes before block 1 is sent.
    const auto blockSeen = [this] { return !blockLog(m_sim.stats(MasterA)).isEmpty(); };
    PressWhen press(bar, pressAt, button, blocks.isEmpty() ? std::function<bool()>() : blockSeen);
    // Either way the run must end with the user-stop text, and the press must have met the button
    // while it offered stopping.
    QCOMPARE(upgrade("A", 2049), QStringLiteral("用户终止下载"));
    QCOMPARE(press.caption, QStringLiteral("停止升级"));
    const QStringList log = blockLog(m_sim.stats(MasterA));
    // Only the expected entries are pinned, since further resends may be logged before the stop
    // takes effect.
    QCOMPARE(log.mid(0, blocks.size()), blocks);
    if (blocks.isEmpty())
        QVERIFY(log.isEmpty());
    // The stop request is cleared when the run ends, so it cannot reach the next transfer.
    QVERIFY(!UpdateTool::upgradeStopRequested);
}

void tst_UpdateTool::lateStopIsNotCarriedOver()
{
    // Pressed while the end of transmission waits: too late for that transfer, and the next one
    // must not stop before its first block.
    QVERIFY2(m_sim.setFaults({{"eot_silent", true}}, MasterA), qPrintable(m_sim.errorText()));
    auto* button = child<QPushButton>("updateBtn");
    {
        PressWhen press(child<QProgressBar>("updateProgressBar"), QStringLiteral("固件传输完成，请稍等"), button);
        QCOMPARE(upgrade("A", 2049), QStringLiteral("下载失败,超时"));
    }
    QVERIFY2(m_sim.setFaults({}, MasterA), qPrintable(m_sim.errorText()));
    QCOMPARE(upgrade("A", 2049), QStringLiteral("下载固件成功"));
    // A full block log shows that the stop pressed during the first run's end did not cut the
    // second run short.
    QCOMPARE(blockLog(m_sim.stats(MasterA)), (QStringList{"1:1024:6", "2:1024:6", "3:1:6"}));
}

void tst_UpdateTool::closeRefusedWhileUpgrading()
{
    // Slow resends keep the transfer running (well within its limit of resends) until the stop.
    QVERIFY2(m_sim.setFaults({{"block_reply", 0x15}, {"delay_ms", 100}}, MasterA), qPrintable(m_sim.errorText()));
    auto* bar = child<QProgressBar>("updateProgressBar");
    BoxAnswerer boxes(QMessageBox::Ok);
    bool stillOpen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Acts once only: after the refusal box has been seen, later ticks do nothing.
        if (bar->format() != QStringLiteral("设备建立连接成功") || boxes.seen > 0)
            return;
        m_tool->close();
        // The refusal's box has been answered by now.
        stillOpen = m_tool->isVisible() && m_tool->isUpgrading;
        // The stop then ends the run, so upgrade() can return with the user-stop text.
        child<QPushButton>("updateBtn")->click();
    });
    poll.start(5);
    QCOMPARE(upgrade("A", 2049), QStringLiteral("用户终止下载"));
    poll.stop();
    QVERIFY(stillOpen);
    QCOMPARE(boxes.seen, 1);
    QCOMPARE(boxes.title, QStringLiteral("提示"));
    QCOMPARE(boxes.text, QStringLiteral("设备升级中，不可退出，否者可能造成设备变砖!"));
    QVERIFY(m_tool->isVisible());
    // Refusing the close must leave the device list in place.
    QVERIFY(item("A"));
}

void tst_UpdateTool::refusedWhilePanelWorks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<QString>("message");

    QTest::newRow("upgrade while monitoring") << "updateBtn" << true << "请先退出自动刷新";
    QTest::newRow("upgrade while busy") << "updateBtn" << false << "忙";
    QTest::newRow("search while monitoring") << "updateDeviceList" << true << "请先退出自动刷新";
    QTest::newRow("search while busy") << "updateDeviceList" << false << "忙";
}

// Both the upgrade and the search button must refuse while the panel monitors or is busy. Neither
// may send anything to MasterA, and the search button must not change its caption.
void tst_UpdateTool::refusedWhilePanelWorks()
{
    QFETCH(QString, button);
    QFETCH(bool, monitoring);
    QFETCH(QString, message);

    child<QLineEdit>("firmwarePath")->setText(writeFile(m_dir, QStringLiteral("good.qbin"), image(100)));
    m_tool->selectedItem = item("A");
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    (monitoring ? panel->monitoring : panel->busy) = true;
    const int upgrades = m_sim.stats(MasterA).value("upgrade").toInt();
    const int searches = m_sim.stats(MasterA).value("search").toInt();
    BoxAnswerer boxes(QMessageBox::Ok);
    m_tool->findChild<QPushButton*>(button)->click();
    // The flags are cleared before any check, so a failing check cannot leave the panel refusing
    // later tests.
    panel->monitoring = panel->busy = false;

    QCOMPARE(boxes.seen, 1);
    QCOMPARE(boxes.title, QStringLiteral("提示"));
    QCOMPARE(boxes.text, message);
    QCOMPARE(m_sim.stats(MasterA).value("upgrade").toInt(), upgrades);
    QCOMPARE(m_sim.stats(MasterA).value("search").toInt(), searches);
    QCOMPARE(child<QPushButton>("updateDeviceList")->text(), QStringLiteral("搜索设备"));
    // The refusal must not clear the list: the boot module's row is still there.
    QVERIFY(item("C"));
}

// Runs last, as it is declared last. Closing clears the list, the selection and the bar. The
// search after showing the window again checks that everything is found afresh.
void tst_UpdateTool::closeEmptiesTheWindow()
{
    m_tool->close();
    QVERIFY(!m_tool->isVisible());
    QCOMPARE(child<QTreeWidget>("deviceListWidget")->topLevelItemCount(), 0);
    QVERIFY(!m_tool->selectedItem);
    QVERIFY(!child<QProgressBar>("updateProgressBar")->isVisible());
    // Shown again, a new search finds everything again.
    m_tool->show();
    search();
    QVERIFY(item("C"));
    QCOMPARE(item("C")->text(0), QStringLiteral("boot"));
}

QTEST_MAIN(tst_UpdateTool)
#include "tst_updatetool.moc"
