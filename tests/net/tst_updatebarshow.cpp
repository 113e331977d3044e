// The per-device upgrade from the device panel's tree: the panel's upgrade buttons, the release
// note, the progress dialog and the transfer against the module simulator, in the test's private
// network namespace.
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "cudpsocket.h"
#include "firmwarefixture.h"
#include "netguard.h"
#include "simulator.h"
#include "udpdevctrunited.h"
#include "udpfirmwaretransfer.h"
#include "updatebarshow.h"
#include "updatenote.h"

using namespace panelfixture;
using namespace firmwarefixture;

namespace {

const char kMasterFile[] = "QM9100-V24.qbin";
const char kBoardFile[] = "DI8-V15.qbin";

// One master at address 1 with boards in slots 0 and 2. The panel lists the boards as children 0
// and 1, so row "M/1" reaches the board in slot 2 and the simulator must report upgrade_target 2
// for it.
QJsonObject fixture()
{
    // Slot 1 is empty: the second board sits at position 1 of the master's list but in slot 2.
    const QJsonArray boards{
        QJsonObject{{"slot", 0}, {"groups", QJsonArray{QJsonArray{1, 8}}}, {"model", "QLT-DI8"}, {"firmware", "V1.02"}},
        QJsonObject{{"slot", 2}, {"groups", QJsonArray{QJsonArray{7, 2}}}, {"model", "QLT-AO2"}, {"firmware", "V1.01"}},
    };
    return QJsonObject{{"masters", QJsonArray{QJsonObject{{"mac", "02:51:4C:00:14:01"}, {"address", 1},
                                                          {"model", "QLT-QM9100-ETH"}, {"firmware", "QM9100-V2.3.1"},
                                                          {"boards", boards}}}}};
}

// Answers the release note the next time it shows, and keeps what it showed.
class NoteAnswerer : public QObject
{
public:
    // Counts the notes this answerer handled. Each test expects exactly 1 after a press that
    // reaches the note, and 0 when the panel refuses the press first.
    int seen = 0;
    // Text of the note's newFirmEdit field at the moment it was answered. The rows expect "2.4"
    // for the master's file and "1.5" for the board's file.
    QString version;

    // The button name picks the answer: "pushButton" goes on with the upgrade and "backButton"
    // ends it before anything is sent. The poll starts at construction, so the answerer must exist
    // before press() is called.
    explicit NoteAnswerer(const char* button)
    {
        // The note is modal and press() only returns once it and the run are over. The answer
        // therefore has to come from this timer, which fires inside the nested event loop.
        connect(&m_poll, &QTimer::timeout, this, [this, button] {
            auto* note = qobject_cast<updateNote*>(QApplication::activeModalWidget());
            // The "answered" mark keeps one note from being counted and clicked again by later
            // ticks while it is still showing or closing.
            if (!note || !note->isVisible() || note->property("answered").isValid())
                return;
            note->setProperty("answered", true);
            ++seen;
            // The version is read before the click, because the click ends the note.
            version = note->findChild<QLineEdit*>(QStringLiteral("newFirmEdit"))->text();
            note->findChild<QPushButton*>(QLatin1String(button))->click();
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

} // namespace

// One simulator, the panel singleton, one dialog and one temporary folder are shared by every
// test. init() resets faults and image files before each test, and cleanup() must leave the dialog
// hidden again for the next one.
class tst_UpdateBarShow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void upgrade_data();
    void upgrade();
    void refusedWhilePanelWorks_data();
    void refusedWhilePanelWorks();
    void cancelledNoteSendsNothing();
    void fileProblems_data();
    void fileProblems();
    void cannotBeDismissedWhileRunning();

private:
    // Clicks the upgrade button of the tree row ("M" the master, "M/1" its second board).
    void press(const QString& row);
    QString barText() const;
    QPushButton* exitButton() const;

    SimProcess m_sim;
    // The panel singleton. Its sig_autoFirmUp is wired to the dialog in initTestCase, so pressing
    // a row's button is what starts an upgrade.
    VUdpDeviceManager* m_panel = nullptr;
    // Created once and reused by every test, so each test's visibility checks depend on cleanup()
    // having closed it.
    updateBarShow* m_dialog = nullptr;
    // Holds both image files and is the SavePath the config points at.
    QTemporaryDir m_dir;
};

// The network check comes first so nothing runs outside the private namespace. The config is
// written before the panel singleton is first asked for. It names the two image files, both notes
// and the folder the dialog reads them from.
void tst_UpdateBarShow::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QVERIFY2(m_sim.start(fixture()), qPrintable(m_sim.errorText()));
    QVERIFY(m_dir.isValid());
    writeConfig({{"LanguageChaged", "YES"}, {"ConfigNetSerchMod", "BROADCAST"}, {"SavePath", m_dir.path()},
                 {"newMasterEdition", kMasterFile}, {"newSlaveEdition", kBoardFile}, {"masterNote", "master note"},
                 {"slaveNote", "board note"}},
                true);
    m_panel = VUdpDeviceManager::instance();
    m_panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));
    m_panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    m_panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QTreeWidget* list = tree(m_panel);
    // press() picks rows by position, so the search must have listed exactly this master with its
    // two boards before any test runs.
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->childCount(), 2);

    m_dialog = new updateBarShow;
    m_dialog->LocaIp = qEnvironmentVariable("NETCFG_TEST_LOCAL_IP");
    // Long enough for a loaded machine, short enough for the waits that run out.
    m_dialog->waits.blockSteps = 1500;
    m_dialog->waits.endSteps = 1000;
    // As the main window connects them.
    QVERIFY(connect(m_panel, SIGNAL(sig_autoFirmUp(AbsSocketDeviceInfo*, int8_t, int8_t, QPushButton*)), m_dialog,
                    SLOT(firmAutoUpdate(AbsSocketDeviceInfo*, int8_t, int8_t, QPushButton*))));
}

// Both images are rewritten before every test, because fileProblems deletes or empties one of
// them. Faults are cleared so a row's fault never carries over.
void tst_UpdateBarShow::init()
{
    QVERIFY2(m_sim.setFaults({}), qPrintable(m_sim.errorText()));
    writeFile(m_dir, kMasterFile, image(2049));
    writeFile(m_dir, kBoardFile, image(1500));
}

// The exit button is only pressed when enabled. The test fails here if the dialog stays visible,
// since the next test's checks assume it starts hidden.
void tst_UpdateBarShow::cleanup()
{
    if (exitButton()->isEnabled())
        exitButton()->click();
    QVERIFY(!m_dialog->isVisible());
}

void tst_UpdateBarShow::cleanupTestCase()
{
    delete m_dialog;
    delete m_panel;
    m_sim.stop();
}

// "M" is top-level row 0 and "M/n" is its child at position n, not slot n. A failed QVERIFY here
// returns from press() only, so the caller's later checks are the ones that report the failure.
void tst_UpdateBarShow::press(const QString& row)
{
    QTreeWidgetItem* item = tree(m_panel)->topLevelItem(0);
    if (row.contains('/'))
        item = item->child(row.section('/', 1).toInt());
    QPushButton* button = rowButton(item);
    QVERIFY(button && button->isEnabled());
    // The caller checks results straight after this returns. It relies on click() running the note
    // and the whole transfer in nested loops before it comes back.
    button->click();
}

// The dialog writes its status messages into the bar's format string, so format() rather than
// text() gives the message itself.
QString tst_UpdateBarShow::barText() const
{
    return m_dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"))->format();
}

QPushButton* tst_UpdateBarShow::exitButton() const
{
    return m_dialog->findChild<QPushButton*>(QStringLiteral("extButton"));
}

// The target is 0xFF for the master and the slot number for a board. The version is what the note
// must show for that row's file.
void tst_UpdateBarShow::upgrade_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("version");

    QTest::newRow("master") << "M" << QJsonObject() << "下载固件成功" << 0xFF << "2.4";
    QTest::newRow("board after an empty slot") << "M/1" << QJsonObject() << "下载固件成功" << 2 << "1.5";
    QTest::newRow("first board") << "M/0" << QJsonObject() << "下载固件成功" << 0 << "1.5";
    // block_once answers block 3 with 0x15 a single time and normally afterwards, so the resent
    // block lets the run succeed. For the master's 2049 bytes, block 3 is the last block of 1
    // byte.
    QTest::newRow("block resent") << "M" << QJsonObject{{"block_once", QJsonObject{{"3", 0x15}}}} << "下载固件成功"
                                  << 0xFF << "2.4";
    // block_reply answers every block with 0x15. The resends of block 1 run out and the run fails.
    QTest::newRow("every block resent") << "M" << QJsonObject{{"block_reply", 0x15}} << "下载固件失败" << 0xFF << "2.4";
    QTest::newRow("0x07") << "M" << QJsonObject{{"block_once", QJsonObject{{"2", 7}}}}
                          << "固件与设备不匹配，请重新选择固件" << 0xFF << "2.4";
    QTest::newRow("0x18") << "M" << QJsonObject{{"block_once", QJsonObject{{"1", 0x18}}}} << "下载固件失败" << 0xFF
                          << "2.4";
    // The wrong_mac reply is not accepted as an answer, so block 1 waits its time out.
    QTest::newRow("another MAC") << "M" << QJsonObject{{"block_once", QJsonObject{{"1", "wrong_mac"}}}}
                                 << "下载通信超时" << 0xFF << "2.4";
    QTest::newRow("no end reply") << "M" << QJsonObject{{"eot_silent", true}} << "下载失败,超时" << 0xFF << "2.4";
    QTest::newRow("end refused") << "M" << QJsonObject{{"eot_reply", 0x18}} << "下载失败,固件错误" << 0xFF << "2.4";
    QTest::newRow("no boot reply") << "M" << QJsonObject{{"no_reply", true}, {"on", QJsonArray{"boot"}}}
                                   << "设备通讯超时！退出下载" << 0xFF << "2.4";
}

// The run's outcome is read from the bar's text. The simulator's stats show what actually arrived
// at the module.
void tst_UpdateBarShow::upgrade()
{
    QFETCH(QString, row);
    QFETCH(QJsonObject, faults);
    QFETCH(QString, text);
    QFETCH(int, target);
    QFETCH(QString, version);

    QVERIFY2(m_sim.setFaults(faults), qPrintable(m_sim.errorText()));
    // Simulator counters add up across tests, so every count is checked as a difference from this
    // snapshot.
    const QJsonObject before = m_sim.stats();
    NoteAnswerer note("pushButton");
    press(row);

    QCOMPARE(note.seen, 1);
    QCOMPARE(note.version, version);
    QCOMPARE(barText(), text);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(exitButton()->isEnabled());
    QVERIFY(!m_dialog->isRunning());
    // The run must close the shared socket it borrowed from the panel, whatever its outcome.
    QVERIFY(m_panel->udpLink->socket->udpSocket == nullptr);

    const QJsonObject after = m_sim.stats();
    QCOMPARE(after.value("upgrade").toInt(), before.value("upgrade").toInt() + 1);
    QCOMPARE(after.value("upgrade_target").toInt(), target);
    // Only this row pins the block count: block 1 sent once, plus UdpFirmwareTransfer::kMaxResends
    // resends.
    if (QByteArray(QTest::currentDataTag()) == "every block resent") // block 1, then its resends, then no more
        QCOMPARE(after.value("blocks").toInt() - before.value("blocks").toInt(),
                 UdpFirmwareTransfer::kMaxResends + 1);
    // Only the success text guarantees the whole image arrived. The bar counts blocks of 1024
    // bytes: 2049 bytes make 3 (1024+1024+1) and 1500 bytes make 2 (1024+476).
    if (text == QStringLiteral("下载固件成功")) {
        const QByteArray bytes = image(target == 0xFF ? 2049 : 1500);
        QCOMPARE(after.value("firmware_bytes").toInt(), bytes.size());
        QCOMPARE(after.value("firmware_crc").toString(), crcText(bytes));
        auto* bar = m_dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), target == 0xFF ? 3 : 2);
    }
}

void tst_UpdateBarShow::refusedWhilePanelWorks_data()
{
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<QString>("message");

    QTest::newRow("monitoring") << true << "请先退出自动刷新";
    QTest::newRow("busy") << false << "忙";
}

// The flag is set before the press and both flags are cleared before any check. That way a failed
// check cannot leave the panel refusing every later test.
void tst_UpdateBarShow::refusedWhilePanelWorks()
{
    QFETCH(bool, monitoring);
    QFETCH(QString, message);

    (monitoring ? m_panel->monitoring : m_panel->busy) = true;
    // An unchanged upgrade count shows the panel refused before the dialog sent anything to the
    // simulator.
    const int upgrades = m_sim.stats().value("upgrade").toInt();
    BoxAnswerer boxes(QMessageBox::Ok);
    NoteAnswerer note("pushButton");
    press("M");
    m_panel->monitoring = m_panel->busy = false;

    QCOMPARE(boxes.seen, 1);
    QCOMPARE(boxes.title, QStringLiteral("提示"));
    QCOMPARE(boxes.text, message);
    QCOMPARE(note.seen, 0);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_sim.stats().value("upgrade").toInt(), upgrades);
}

// Answering the note with "backButton" must end the run before the upgrade request, leave the
// dialog hidden and leave the socket closed.
void tst_UpdateBarShow::cancelledNoteSendsNothing()
{
    const int upgrades = m_sim.stats().value("upgrade").toInt();
    NoteAnswerer note("backButton");
    press("M/1");
    QCOMPARE(note.seen, 1);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_sim.stats().value("upgrade").toInt(), upgrades);
    QVERIFY(m_panel->udpLink->socket->udpSocket == nullptr);
}

// A missing master file and an empty SavePath give the same text. A missing board file gives a
// shorter text.
void tst_UpdateBarShow::fileProblems_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("text");

    QTest::newRow("master file missing") << "M" << "missing" << "未找到文件!请检查保存路径或手动下载";
    QTest::newRow("board file missing") << "M/0" << "missing" << "未找到文件!请检查保存路径";
    QTest::newRow("no save folder") << "M" << "no folder" << "未找到文件!请检查保存路径或手动下载";
    QTest::newRow("empty master file") << "M" << "empty" << "文件无法打开";
    QTest::newRow("empty board file") << "M/1" << "empty" << "文件无法打开";
}

// Each row spoils only the file its row uses, or the SavePath in the config. SavePath is written
// back right after the press, before any check can return early.
void tst_UpdateBarShow::fileProblems()
{
    QFETCH(QString, row);
    QFETCH(QString, problem);
    QFETCH(QString, text);

    // Only row "M" uses the master's file; every board row uses the board file.
    const QString name = row == QLatin1String("M") ? kMasterFile : kBoardFile;
    if (problem == QLatin1String("missing"))
        QVERIFY(QFile::remove(m_dir.filePath(name)));
    else if (problem == QLatin1String("empty"))
        writeFile(m_dir, name, QByteArray());
    else
        writeConfig({{"SavePath", ""}});
    const int upgrades = m_sim.stats().value("upgrade").toInt();
    NoteAnswerer note("pushButton");
    press(row);
    writeConfig({{"SavePath", m_dir.path()}});

    QCOMPARE(note.seen, 1);
    QCOMPARE(barText(), text);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(exitButton()->isEnabled());
    // Refused before anything was sent: the module is not left in its boot loader.
    QCOMPARE(m_sim.stats().value("upgrade").toInt(), upgrades);
}

void tst_UpdateBarShow::cannotBeDismissedWhileRunning()
{
    // Block 1 goes unanswered, so the run waits its block wait out.
    QVERIFY2(m_sim.setFaults({{"block_once", QJsonObject{{"1", "silent"}}}}), qPrintable(m_sim.errorText()));
    // Filled once, from inside the run, with the exit button's state and the dialog's visibility
    // after each attempt to dismiss it.
    QStringList states;
    QTimer attempt;
    // The timer fires inside the nested loop of the run. It acts only while the run is going and
    // the bar shows the connection text, and only once, because states is then no longer empty.
    connect(&attempt, &QTimer::timeout, this, [&] {
        if (!m_dialog->isRunning() || barText() != QStringLiteral("设备建立连接成功") || !states.isEmpty())
            return;
        states << QStringLiteral("exit:%1").arg(exitButton()->isEnabled());
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        states << QStringLiteral("escape:%1").arg(m_dialog->isVisible());
        m_dialog->reject();
        states << QStringLiteral("reject:%1").arg(m_dialog->isVisible());
        m_dialog->close();
        states << QStringLiteral("close:%1").arg(m_dialog->isVisible());
    });
    attempt.start(5);
    NoteAnswerer note("pushButton");
    press("M");
    attempt.stop();

    // The exit button was disabled, and Escape, reject() and close() each left the dialog visible.
    QCOMPARE(states, (QStringList{"exit:0", "escape:1", "reject:1", "close:1"}));
    // The unanswered block 1 ends the run with this time-out text, after which the socket must be
    // closed.
    QCOMPARE(barText(), QStringLiteral("下载通信超时"));
    QVERIFY(m_panel->udpLink->socket->udpSocket == nullptr);
    // Once it has ended the dialog goes as usual.
    m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
}

QTEST_MAIN(tst_UpdateBarShow)
#include "tst_updatebarshow.moc"
