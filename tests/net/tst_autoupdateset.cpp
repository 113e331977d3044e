// The update settings window: the stored choices it shows and writes, the folder choice, and
// its manual installer check against the stand-in update server on 127.0.0.1 inside the test's
// private network namespace.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "autoupdateset.h"
#include "httpspost.h"
#include "settingsstore.h"
#include "updatefixture.h"

using namespace panelfixture;
using namespace updatefixture;

namespace {

// Answers the next folder dialog: chooses folder, or cancels when it is empty.
void answerFolderDialog(const QString& folder, QString* startedIn)
{
    // A parentless timer polls every 20 ms for the modal folder dialog that the clicked button
    // runs in its own event loop; it handles only the first visible one, records where that dialog
    // opened before setDirectory changes it, and then deletes itself.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, startedIn] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        *startedIn = dialog->directory().absolutePath();
        if (folder.isEmpty()) {
            dialog->reject();
        } else {
            // In folder mode, accepting with no name typed chooses the folder shown.
            dialog->setDirectory(folder);
            dialog->selectFile(QString());
            QMetaObject::invokeMethod(dialog, "accept");
        }
        poll->deleteLater();
    });
    poll->start(20);
}

} // namespace

class tst_AutoUpdateSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void showsStoredChoices_data();
    void showsStoredChoices();
    void switchesWrite();
    void folderChoice_data();
    void folderChoice();
    void manualCheck_data();
    void manualCheck();
    void clickWhileChecking();

private:
    // The local update server runs for the whole test case; init clears its logged requests before
    // each test.
    UpdateServer m_server;
    // Its started list, compared in manualCheck, holds the paths the window asked to start; reset
    // before each test.
    FakeLauncher m_launcher;
};

void tst_AutoUpdateSet::initTestCase()
{
    QString why;
    QVERIFY2(m_server.start(&why), qPrintable(why));
}

void tst_AutoUpdateSet::init()
{
    m_server.clearRequests();
    m_launcher.reset();
    // Set again before every test because the refused row of manualCheck points the URL at a
    // closed port.
    qputenv("NETCFG_UPDATE_URL", m_server.url().toLatin1());
    writeConfig({}, true);
}

void tst_AutoUpdateSet::cleanupTestCase()
{
    m_server.stop();
}

void tst_AutoUpdateSet::showsStoredChoices_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<bool>("hard");

    // Each row stores the two choices and the check states expected; a box is checked only for the
    // exact value OPEN, so a missing key or a lowercase open leaves it clear.
    QTest::newRow("installer only") << QJsonObject {{"SoftAutoCheck", "OPEN"}, {"HardAutoCheck", "CLOSE"}} << true
                                    << false;
    QTest::newRow("firmware only") << QJsonObject {{"SoftAutoCheck", "CLOSE"}, {"HardAutoCheck", "OPEN"}} << false
                                   << true;
    QTest::newRow("both") << QJsonObject {{"SoftAutoCheck", "OPEN"}, {"HardAutoCheck", "OPEN"}} << true << true;
    QTest::newRow("nothing stored") << QJsonObject() << false << false;
    QTest::newRow("not exactly OPEN") << QJsonObject {{"SoftAutoCheck", "open"}} << false << false;
}

void tst_AutoUpdateSet::showsStoredChoices()
{
    QFETCH(QJsonObject, stored);
    QFETCH(bool, soft);
    QFETCH(bool, hard);

    // SavePath is added to every row so the line edit always has a stored folder to show, whatever
    // the choices.
    stored.insert("SavePath", "/data/downloads");
    writeConfig(stored, true);
    // The window reads the stored settings as it is built, so the config is written first.
    autoupdateset window(nullptr);
    QCOMPARE(window.findChild<QCheckBox*>("SoftAutoCheck")->isChecked(), soft);
    QCOMPARE(window.findChild<QCheckBox*>("HardAutoCheck")->isChecked(), hard);
    QCOMPARE(window.findChild<QLineEdit*>("lineEdit")->text(), QStringLiteral("/data/downloads"));
    QCOMPARE(window.windowTitle(), QStringLiteral("设置"));
    QCOMPARE(window.findChild<QCheckBox*>("SoftAutoCheck")->font().family(), QStringLiteral("SimSun"));
    // Opening the window changes no stored choice.
    const QJsonObject after = readConfig();
    for (const char* key : {"SoftAutoCheck", "HardAutoCheck"})
        QCOMPARE(after.value(key), stored.value(key));
}

void tst_AutoUpdateSet::switchesWrite()
{
    writeConfig({{"SoftAutoCheck", "OPEN"}, {"HardAutoCheck", "OPEN"}});
    autoupdateset window(nullptr);
    QCheckBox* hard = window.findChild<QCheckBox*>("HardAutoCheck");
    QCheckBox* soft = window.findChild<QCheckBox*>("SoftAutoCheck");
    // Each click writes its own key at once and leaves the other as it was; a second click brings
    // back OPEN.
    hard->click();
    QCOMPARE(readJsonValue("HardAutoCheck").toString(), QStringLiteral("CLOSE"));
    QCOMPARE(readJsonValue("SoftAutoCheck").toString(), QStringLiteral("OPEN"));
    hard->click();
    QCOMPARE(readJsonValue("HardAutoCheck").toString(), QStringLiteral("OPEN"));
    soft->click();
    QCOMPARE(readJsonValue("SoftAutoCheck").toString(), QStringLiteral("CLOSE"));
    // Typed text is not stored.
    QTest::keyClicks(window.findChild<QLineEdit*>("lineEdit"), "/typed");
    QCOMPARE(readJsonValue("SavePath").toString(), QString());
}

void tst_AutoUpdateSet::folderChoice_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("cancel");

    // All four pairs of a folder stored beforehand and a cancelled dialog.
    QTest::newRow("first choice") << false << false;
    QTest::newRow("new choice") << true << false;
    QTest::newRow("cancelled") << true << true;
    QTest::newRow("cancelled, none before") << false << true;
}

void tst_AutoUpdateSet::folderChoice()
{
    QFETCH(bool, storedBefore);
    QFETCH(bool, cancel);

    QTemporaryDir before;
    QTemporaryDir chosen;
    if (storedBefore)
        writeConfig({{"SavePath", before.path()}});
    autoupdateset window(nullptr);
    QLineEdit* field = window.findChild<QLineEdit*>("lineEdit");
    // The typed text must give way to the chosen folder, or on cancel to the stored one, or to
    // empty when none was stored.
    field->setText("/typed but not stored");

    QString startedIn;
    // The answerer is armed before the click because the click returns only once the dialog has
    // closed.
    answerFolderDialog(cancel ? QString() : chosen.path(), &startedIn);
    window.findChild<QPushButton*>("savepathbutton")->click();

    // On cancel the stored folder, or empty, is kept, otherwise the chosen one; paths go through
    // absolutePath so that different spellings of one folder compare equal.
    const QString expected = cancel ? (storedBefore ? before.path() : QString()) : chosen.path();
    QCOMPARE(QDir(field->text()).absolutePath(), QDir(expected).absolutePath());
    // SavePath is stored exactly when a folder is expected.
    QCOMPARE(readJsonValue("SavePath").toString().isEmpty(), expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(QDir(readJsonValue("SavePath").toString()).absolutePath(), QDir(expected).absolutePath());
    // The dialog opens where the folder is, or in the home folder.
    QCOMPARE(startedIn, storedBefore ? before.path() : QDir::homePath());
}

void tst_AutoUpdateSet::manualCheck_data()
{
    QTest::addColumn<QString>("server");  // "up", "refused", "error status", "no installer" or "empty list"
    QTest::addColumn<QString>("newest");  // offered by the server
    QTest::addColumn<bool>("saved");      // already in the save folder
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("boxes"); // texts of the boxes shown
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("downloaded");

    using Answers = QList<QMessageBox::StandardButton>;
    const QString offline = "无法连接服务器，请检测网络！";
    // Answers are given to the boxes in order; boxes and rows hold the texts expected in the boxes
    // and in the log; started and downloaded tell whether the saved installer was started and
    // whether the server saw a download.
    QTest::newRow("no server") << "refused" << "FW-9800-14.zip" << false << Answers {QMessageBox::Ok}
                               << QStringList {offline} << QStringList() << false << false;
    // Older names stored, but no answer to this check: nothing is judged from them.
    QTest::newRow("error status") << "error status" << "FW-9800-14.zip" << true << Answers {QMessageBox::Ok}
                                  << QStringList {offline} << QStringList() << false << false;
    // An answer without an installer offers no new version, whatever an older answer stored.
    QTest::newRow("no installer listed") << "no installer" << "FW-9800-14.zip" << false << Answers {QMessageBox::Ok}
                                         << QStringList {"当前已是最新版本！"} << QStringList() << false << false;
    QTest::newRow("empty list, an older answer's installer saved")
        << "empty list" << "FW-9800-14.zip" << true << Answers {QMessageBox::Ok} << QStringList {"当前已是最新版本！"}
        << QStringList() << false << false;
    QTest::newRow("up to date") << "up" << "FW-9800-13.zip" << true << Answers {QMessageBox::Ok}
                                << QStringList {"当前已是最新版本！"} << QStringList() << false << false;
    // The newer installer is already in the save folder, so no question is asked and it is started
    // from there.
    QTest::newRow("newer and saved") << "up" << "FW-9800-14.zip" << true << Answers()
                                     << QStringList() << QStringList {"最新版本上位机安装包已下载，可直接安装"} << true
                                     << false;
    QTest::newRow("newer, download declined") << "up" << "FW-9800-14.zip" << false << Answers {QMessageBox::No}
                                              << QStringList {"是否立即开始下载"} << QStringList() << false << false;
    // Yes starts the download; the two No answers decline installing now and decline skipping this
    // version.
    QTest::newRow("newer, downloaded")
        << "up" << "FW-9800-14.zip" << false << Answers {QMessageBox::Yes, QMessageBox::No, QMessageBox::No}
        << QStringList {"是否立即开始下载", " Do you want to start installation now? ",
                        "Do you want to skip automatic updates for this version?"}
        << QStringList {"正在下载新版本上位机安装包", "The new version of the upper computer is downloaded successfully"}
        << false << true;
}

void tst_AutoUpdateSet::manualCheck()
{
    QFETCH(QString, server);
    QFETCH(QString, newest);
    QFETCH(bool, saved);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, rows);
    QFETCH(bool, started);
    QFETCH(bool, downloaded);

    const QString soft = httpsPost::softwarePrefix();
    // By default the server lists newest with its link at /setup on the same server; the other
    // server kinds replace that answer.
    QJsonObject answer = filesReply({file(newest, "{base}/setup")});
    if (server == QLatin1String("error status"))
        answer = QJsonObject {{"status", 502}};
    else if (server == QLatin1String("no installer"))
        answer = filesReply({file(httpsPost::masterFirmwarePrefix() + "24.qbin", "{base}/setup")});
    else if (server == QLatin1String("empty list"))
        answer = filesReply({});
    // /setup answers with the body setup, five bytes, which the size check at the end counts.
    m_server.setRoutes({{soft, answer}, {"/setup", QJsonObject {{"body", "setup"}}}});
    // Overrides the URL set in init with one whose port nothing listens on.
    if (server == QLatin1String("refused"))
        qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    QTemporaryDir save;
    // newsoftEdition holds newest as an older answer would have stored it; the error and
    // empty-list rows show it is not used to judge this check.
    writeConfig({{"SavePath", save.path()}, {"softEdition", "1.3"}, {"newsoftEdition", newest}});
    // An empty file with the installer's name is what the saved rows put in the save folder.
    if (saved) {
        QFile file(save.filePath(newest));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    autoupdateset window(nullptr);
    BoxSequence answerer(answers);
    const int first = logCount();
    window.findChild<QPushButton*>("checknewedition")->click();
    // The box count is waited for up to 10 s and the log rows up to 5 s; the extra 100 ms lets any
    // further box or row arrive, so the exact comparisons below would catch it.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), boxes.size(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(logSince(first).size(), rows.size(), 5000);
    QTest::qWait(100);

    QCOMPARE(answerer.texts, boxes);
    QCOMPARE(textsSince(first), rows);
    QCOMPARE(m_launcher.started, started ? QStringList {save.filePath(newest)} : QStringList());
    // A GET of /setup shows the download took place; only the downloaded row expects one.
    QCOMPARE(m_server.requestSummary().contains("GET /setup"), downloaded);
    // After the download the file holds the five bytes of setup.
    if (downloaded)
        QCOMPARE(QFileInfo(save.filePath(newest)).size(), qint64(5));
}

// Clicks that come while a check runs (here from within its wait for the answer) are refused:
// one query and one question; once it is over the button checks again.
void tst_AutoUpdateSet::clickWhileChecking()
{
    const QString soft = httpsPost::softwarePrefix();
    m_server.setRoutes({{soft, filesReply({file("FW-9800-14.zip", "{base}/setup")})}});
    QTemporaryDir save;
    writeConfig({{"SavePath", save.path()}, {"softEdition", "1.3"}});

    autoupdateset window(nullptr);
    auto* button = window.findChild<QPushButton*>("checknewedition");
    // Three No answers are ready, yet only one question may appear.
    BoxSequence answerer({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    bool clickedDuringCheck = false;
    bool enabledDuringCheck = true;
    // With a 0 ms delay this runs inside the check's nested event loop while it waits for the
    // server; both the button click and the direct slot call must be turned away.
    QTimer::singleShot(0, &window, [&] {
        clickedDuringCheck = true;
        enabledDuringCheck = button->isEnabled();
        button->click();
        window.on_checknewedition_clicked();
    });
    // Only one POST to the software path reaches the server, so neither extra request started a
    // query.
    button->click();
    QVERIFY(clickedDuringCheck);
    QVERIFY(!enabledDuringCheck);
    QCOMPARE(answerer.texts, QStringList {"是否立即开始下载"});
    QCOMPARE(m_server.requestSummary(), QStringList {"POST " + soft});

    // Once the check is over the button is enabled again, and a new click queries the server and
    // asks again.
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(answerer.texts, (QStringList {"是否立即开始下载", "是否立即开始下载"}));
    QCOMPARE(m_server.requestSummary(), (QStringList {"POST " + soft, "POST " + soft}));
}

QTEST_MAIN(tst_AutoUpdateSet)
#include "tst_autoupdateset.moc"
