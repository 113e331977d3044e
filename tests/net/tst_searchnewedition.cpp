// The automatic update checker against the stand-in update server on 127.0.0.1 inside the
// test's private network namespace: the schedule of its installer checks (the timers are found
// by name and their ticks called directly), the installer decision table and the firmware
// downloads it starts.
#include <QTemporaryDir>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "httpspost.h"
#include "searchnewedition.h"
#include "settingsstore.h"
#include "updatefixture.h"

using namespace panelfixture;
using namespace updatefixture;

namespace {

const QString kUnreachable = QStringLiteral("Unable to connect to the server. Check the network!");
const QString kUpToDate = QStringLiteral("The current PC is the latest version");

// Looks a timer up among the checker's children by object name; findChild returns null when no
// child has that name, so a renamed timer makes the caller dereference a null pointer.
QTimer* timerOf(searchnewedition& checker, const char* name)
{
    return checker.findChild<QTimer*>(QLatin1String(name));
}

} // namespace

class tst_SearchNewEdition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstCheckTwoSecondsAfterStart();
    void switchOffKeepsTheSchedule();
    void threeUnreachableChecksEndTheSchedule();
    void oneAnswerEndsTheSchedule();
    void failedChecks_data();
    void failedChecks();
    void installerDecision_data();
    void installerDecision();
    void firmwareDownloads_data();
    void firmwareDownloads();
    void answerWithoutTheFamily_data();
    void answerWithoutTheFamily();

private:
    // Started once for the whole run; each test replaces its routes and reads back the requests it
    // received.
    UpdateServer m_server;
    // Its path becomes SavePath in init and is emptied after every test, so a saved installer or
    // firmware never leaks into the next row.
    QTemporaryDir m_save;
    // Records the installer paths the checker starts, instead of running them; it is reset before
    // each test.
    FakeLauncher m_launcher;
};

void tst_SearchNewEdition::initTestCase()
{
    QString why;
    // On failure start fills why, and the whole test case stops with that reason.
    QVERIFY2(m_server.start(&why), qPrintable(why));
}

void tst_SearchNewEdition::init()
{
    // Without this, requestSummary and requests would still hold the previous test's calls and the
    // counts would be off.
    m_server.clearRequests();
    m_launcher.reset();
    qputenv("NETCFG_UPDATE_URL", m_server.url().toLatin1());
    // Both automatic checks on and the running version at 1.3, which the installer rows compare
    // against: FW-9800-14.zip counts as 1.4, newer, and FW-9800-12.zip as older.
    writeConfig({{"SoftAutoCheck", "OPEN"}, {"HardAutoCheck", "OPEN"}, {"SavePath", m_save.path()}, {"softEdition", "1.3"}},
                true);
    // The counter is static and outlives each checker, so a count left by one test would change
    // when the next one ends its schedule.
    searchnewedition::unreachableCount = 0;
}

void tst_SearchNewEdition::cleanup()
{
    emptyFolder(m_save.path());
}

void tst_SearchNewEdition::cleanupTestCase()
{
    m_server.stop();
}

void tst_SearchNewEdition::firstCheckTwoSecondsAfterStart()
{
    const QString soft = httpsPost::softwarePrefix();
    m_server.setRoutes({{soft, filesReply({})}});
    searchnewedition checker;
    // The first check waits 2000 ms; later ones come every 1800000 ms, i.e. 30 minutes.
    QCOMPARE(timerOf(checker, "startupTimer")->interval(), 2000);
    QCOMPARE(timerOf(checker, "periodicTimer")->interval(), 1800000);
    QTest::qWait(1000);
    // One second in, the startup delay has not run out, so nothing has been asked yet.
    QCOMPARE(m_server.requestSummary(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestSummary(), QStringList {"POST " + soft}, 5000);
    // The startup timer is single shot and is not active once it has fired.
    QTRY_VERIFY(!timerOf(checker, "startupTimer")->isActive());
    // It fires once.
    QTest::qWait(2500);
    // After a further 2.5 s there is still one request: the startup timer did not fire again, and
    // the periodic timer's 30 minutes are far off.
    QCOMPARE(m_server.requests().size(), 1);
}

// With the switch off a tick asks nothing and counts for nothing; the periodic timer keeps going
// and the next tick after the switch is turned on checks.
void tst_SearchNewEdition::switchOffKeepsTheSchedule()
{
    writeConfig({{"SoftAutoCheck", "CLOSE"}});
    // A closed port would make any real query log the unreachable row, so an empty log proves that
    // no query was made.
    qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    searchnewedition checker;
    const int first = logCount();
    for (int tick = 0; tick < 4; ++tick)
        checker.searchSoftEdition();
    // Calling the tick directly leaves the startup timer stopped, while the periodic one keeps
    // running.
    QVERIFY(!timerOf(checker, "startupTimer")->isActive());
    QVERIFY(timerOf(checker, "periodicTimer")->isActive());
    QCOMPARE(textsSince(first), QStringList());
    QCOMPARE(searchnewedition::unreachableCount, quint8(0));

    writeConfig({{"SoftAutoCheck", "OPEN"}});
    // The switch is read again at each tick, so the same checker now queries.
    checker.searchSoftEdition();
    QCOMPARE(textsSince(first), QStringList {kUnreachable});
    QCOMPARE(searchnewedition::unreachableCount, quint8(1));
}

void tst_SearchNewEdition::threeUnreachableChecksEndTheSchedule()
{
    // An error status, so that the stored names of an older query do not count as an answer.
    m_server.setRoutes({{"*", QJsonObject {{"status", 500}}}});
    writeConfig({{"newsoftEdition", "FW-9800-14.zip"}, {"softURL", m_server.url() + "/setup"}});
    searchnewedition checker;
    QTimer* periodic = timerOf(checker, "periodicTimer");
    const int first = logCount();
    checker.searchSoftEdition();
    checker.searchSoftEdition();
    QVERIFY(periodic->isActive());
    // Two failures in a row: the periodic timer still runs and the counter stands at 2.
    QCOMPARE(searchnewedition::unreachableCount, quint8(2));
    checker.searchSoftEdition();
    QVERIFY(!periodic->isActive());
    // The third failure stops the periodic timer and sets the counter back to 0, ready for a later
    // schedule.
    QCOMPARE(searchnewedition::unreachableCount, quint8(0));
    QCOMPARE(textsSince(first), (QStringList {kUnreachable, kUnreachable, kUnreachable}));
    // One POST per tick and no GET of the stored installer.
    QCOMPARE(m_server.requests().size(), 3);
}

void tst_SearchNewEdition::oneAnswerEndsTheSchedule()
{
    // An empty file list still counts as an answer, unlike an error status.
    m_server.setRoutes({{"*", filesReply({})}});
    searchnewedition checker;
    const int first = logCount();
    checker.searchSoftEdition();
    // A single answer is enough to stop the periodic checks.
    QVERIFY(!timerOf(checker, "periodicTimer")->isActive());
    // No installer known: version 0, never newer than the running program.
    QCOMPARE(textsSince(first), QStringList {kUpToDate});
}

void tst_SearchNewEdition::failedChecks_data()
{
    QTest::addColumn<QString>("server"); // "up", "refused" or "reserved"
    QTest::addColumn<QJsonObject>("reply");

    // Offers 1.5, newer than both the running 1.3 and the stored 1.4.
    const QJsonObject newer = filesReply({file("FW-9800-15.zip", "{base}/setup")});
    QJsonObject late = newer;
    // The reply comes 1500 ms late, after the check has already given up and logged the
    // unreachable row.
    late.insert("delay_ms", 1500);
    QTest::newRow("refused") << "refused" << QJsonObject();
    QTest::newRow("reserved domain") << "reserved" << QJsonObject();
    QTest::newRow("status 404") << "up" << QJsonObject {{"status", 404}};
    QTest::newRow("unreadable body") << "up" << QJsonObject {{"status", 200}, {"body", "{"}};
    QTest::newRow("empty reply") << "up" << QJsonObject {{"drop", true}};
    QTest::newRow("late reply") << "up" << late;
}

// Whatever made the query fail, the check says so, and what an older query stored (a newer
// installer, already saved) is not acted on.
void tst_SearchNewEdition::failedChecks()
{
    QFETCH(QString, server);
    QFETCH(QJsonObject, reply);

    m_server.setRoutes({{"*", reply}});
    // A closed port refuses the connection; with the variable unset the checker falls back to its
    // own server address, which cannot be reached from the private namespace.
    if (server == QLatin1String("refused"))
        qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    else if (server == QLatin1String("reserved"))
        qunsetenv("NETCFG_UPDATE_URL");
    // An older answer's newer installer, already saved: in a successful check it would be started,
    // which must not happen here.
    writeConfig({{"newsoftEdition", "FW-9800-14.zip"}, {"softURL", m_server.url() + "/setup"}});
    QFile saved(m_save.filePath("FW-9800-14.zip"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.close();

    searchnewedition checker;
    const int first = logCount();
    checker.searchSoftEdition();
    QCOMPARE(textsSince(first), QStringList {kUnreachable});
    QCOMPARE(searchnewedition::unreachableCount, quint8(1));
    // A single failure leaves the schedule running, with one failure counted.
    QVERIFY(timerOf(checker, "periodicTimer")->isActive());
    QCOMPARE(m_launcher.started, QStringList());
    QVERIFY(!m_server.requestSummary().contains("GET /setup"));
    if (reply.contains("delay_ms")) {
        // The late reply still stores its newest installer when it comes.
        QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("newsoftEdition").toString(), QStringLiteral("FW-9800-15.zip"), 5000);
    }
}

void tst_SearchNewEdition::installerDecision_data()
{
    QTest::addColumn<QString>("newest");      // the installer the server offers ("": none)
    // The version the user chose to skip, compared with the offered one.
    QTest::addColumn<QString>("skipVersion");
    QTest::addColumn<bool>("saved");          // the installer is in the save folder already
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("started");        // the saved installer was started
    QTest::addColumn<bool>("downloaded");     // the installer was fetched

    const QString skipped14 = "The automatic update of the upper computer of version 1.4 has been skipped";
    const QString alreadySaved =
        "The latest version of the host installation package has been downloaded, you can install it directly";
    // A skip wins over an installer that is already saved: nothing is started.
    QTest::newRow("skipped, newer, even when saved")
        << "FW-9800-14.zip" << "1.4" << true << "EN" << QStringList {skipped14} << false << false;
    QTest::newRow("skipped, Chinese") << "FW-9800-14.zip" << "1.4" << false << "CN"
                                      << QStringList {"已跳过1.4版本上位机自动更新"} << false << false;
    // Skipping 1.3 does not matter when 1.3 is not newer than the running version; the up-to-date
    // row is logged instead.
    QTest::newRow("skipped but not newer") << "FW-9800-13.zip" << "1.3" << true << "EN" << QStringList {kUpToDate}
                                           << false << false;
    QTest::newRow("same as running, saved") << "FW-9800-13.zip" << "" << true << "EN" << QStringList {kUpToDate}
                                            << false << false;
    QTest::newRow("older than running") << "FW-9800-12.zip" << "" << false << "CN"
                                        << QStringList {"当前上位机已是最新版本"} << false << false;
    // 1.2 is skipped, not 1.4, so the saved 1.4 installer is started.
    QTest::newRow("newer and saved") << "FW-9800-14.zip" << "1.2" << true << "EN" << QStringList {alreadySaved}
                                     << true << false;
    QTest::newRow("newer, not saved")
        << "FW-9800-14.zip" << "" << false << "EN"
        << QStringList {"The new version of the host installation package is being downloaded automatically",
                        "The new version of the upper computer is downloaded successfully"}
        << false << true;
    // An empty list means version 0, so the up-to-date row follows.
    QTest::newRow("none offered") << "" << "" << false << "EN" << QStringList {kUpToDate} << false << false;
}

void tst_SearchNewEdition::installerDecision()
{
    QFETCH(QString, newest);
    QFETCH(QString, skipVersion);
    QFETCH(bool, saved);
    QFETCH(QString, language);
    QFETCH(QStringList, rows);
    QFETCH(bool, started);
    QFETCH(bool, downloaded);

    const QJsonArray files = newest.isEmpty() ? QJsonArray() : QJsonArray {file(newest, "{base}/setup")};
    // The installer body is the five bytes "setup", which is the size checked after a download.
    m_server.setRoutes({{httpsPost::softwarePrefix(), filesReply(files)}, {"/setup", QJsonObject {{"body", "setup"}}}});
    writeConfig({{"skipVersion", skipVersion}, {"Language", language}});
    // An empty file is enough for the checker to find the installer as saved; QFile closes it when
    // it goes out of scope.
    if (saved) {
        QFile file(m_save.filePath(newest));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Install question and skip question of a downloaded installer: neither.
    BoxSequence boxes({QMessageBox::No, QMessageBox::No});

    searchnewedition checker;
    const int first = logCount();
    checker.searchSoftEdition();
    // Rows are logged asynchronously while the download runs; wait until the expected number has
    // appeared.
    QTRY_COMPARE_WITH_TIMEOUT(logSince(first).size(), rows.size(), 10000);
    if (downloaded)
        QTRY_COMPARE_WITH_TIMEOUT(boxes.titles.size(), 2, 5000);
    // A short grace period lets any further row, launch or request show up, so the exact
    // comparisons below would catch it.
    QTest::qWait(100);

    QCOMPARE(textsSince(first), rows);
    QCOMPARE(m_launcher.started, started ? QStringList {m_save.filePath(newest)} : QStringList());
    QCOMPARE(m_server.requestSummary().contains("GET /setup"), downloaded);
    if (downloaded)
        QCOMPARE(QFileInfo(m_save.filePath(newest)).size(), qint64(5));
}

void tst_SearchNewEdition::firmwareDownloads_data()
{
    QTest::addColumn<QString>("upType");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("savedRow"); // of the next decision

    QTest::newRow("master") << "主机" << "EN"
                            << QStringList {"New host is being automatically downloaded",
                                            "The host firmware is downloaded successfully"}
                            << "The latest version of the host firmware has been downloaded. You can directly "
                               "upgrade the firmware";
    QTest::newRow("board, Chinese") << "从机" << "CN" << QStringList {"正在自动下载新版本从机固件", "从机固件下载成功"}
                                    << "最新版本从机固件已下载,可直接升级";
}

// Outdated modules whose newest firmware is not saved yet: it is fetched into the save folder.
void tst_SearchNewEdition::firmwareDownloads()
{
    QFETCH(QString, upType);
    QFETCH(QString, language);
    QFETCH(QStringList, rows);
    QFETCH(QString, savedRow);

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    // Each family's query names a file made of its prefix and a number; the bodies are 3000 and
    // 2000 bytes, so the saved size shows which file was fetched.
    m_server.setRoutes({{master, filesReply({file(master + "24.qbin", "{base}/m.qbin")})},
                        {slave, filesReply({file(slave + "11.qbin", "{base}/s.qbin")})},
                        {"/m.qbin", QJsonObject {{"size", 3000}}},
                        {"/s.qbin", QJsonObject {{"size", 2000}}}});
    writeConfig({{"Language", language}});
    // Asks about both firmware families at once and returns them together; reached says the server
    // answered.
    const searchnewedition::FirmwareAnswer answer = searchnewedition::searchFirmEdition();
    QVERIFY(answer.reached);

    // 主机 picks the master family; any other type is handled as the slave family.
    const bool isMaster = upType == QStringLiteral("主机");
    int count = 2;
    const int first = logCount();
    // count is passed by reference and is 0 after the call, from 2 here.
    searchnewedition::firmDownlod(count, upType, answer);
    QCOMPARE(count, 0);
    // The progress row and the success row come asynchronously as the download completes.
    QTRY_COMPARE_WITH_TIMEOUT(logSince(first).size(), 2, 10000);
    QCOMPARE(textsSince(first), rows);
    QCOMPARE(QFileInfo(m_save.filePath(isMaster ? master + "24.qbin" : slave + "11.qbin")).size(),
             qint64(isMaster ? 3000 : 2000));

    // Once saved, the next decision finds it.
    count = 1;
    // The file is now in the save folder, so this call only logs the already-downloaded row and
    // fetches nothing.
    searchnewedition::firmDownlod(count, upType, answer);
    QCOMPARE(textsSince(first), rows + QStringList {savedRow});
}

void tst_SearchNewEdition::answerWithoutTheFamily_data()
{
    QTest::addColumn<QString>("check"); // "soft": the installer check; else the firmware kind
    QTest::addColumn<QJsonArray>("files"); // what every answer lists
    QTest::addColumn<bool>("saved");       // the file an older answer named is in the save folder
    QTest::addColumn<QStringList>("rows");

    // Lists only a master firmware, so an installer check or a slave check finds nothing of its
    // own family in it.
    const QJsonArray masterOnly {file(httpsPost::masterFirmwarePrefix() + "24.qbin", "{base}/new")};
    QTest::newRow("installer, empty list") << "soft" << QJsonArray() << false << QStringList {kUpToDate};
    QTest::newRow("installer, firmware only, older installer saved")
        << "soft" << masterOnly << true << QStringList {kUpToDate};
    QTest::newRow("host, empty lists") << "主机" << QJsonArray() << false
                                       << QStringList {"No upgradable host is found"};
    QTest::newRow("board, host firmware only, older board firmware saved")
        << "从机" << masterOnly << true << QStringList {"未发现可以升级的从机"};
}

// A successful answer that lists nothing of a family offers no new version of it: the newer
// names an older answer stored are neither downloaded nor started.
void tst_SearchNewEdition::answerWithoutTheFamily()
{
    QFETCH(QString, check);
    QFETCH(QJsonArray, files);
    QFETCH(bool, saved);
    QFETCH(QStringList, rows);

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    // Every query gets the same list; /old would serve any of the older stored names if one were
    // acted on.
    m_server.setRoutes({{"*", filesReply(files)}, {"/old", QJsonObject {{"body", "old"}}}});
    const QString oldUrl = m_server.url() + "/old";
    // Each family holds a newer name from an older answer, all pointing at /old.
    writeConfig({{"newsoftEdition", "FW-9800-14.zip"},
                 {"softURL", oldUrl},
                 {"newMasterEdition", master + "25.qbin"},
                 {"masterURL", oldUrl},
                 {"newSlaveEdition", slave + "12.qbin"},
                 {"slaveURL", oldUrl},
                 {"Language", check == QStringLiteral("从机") ? "CN" : "EN"}});
    if (saved) {
        // Saves the stored file of the family being checked, so that a start of that file would be
        // possible.
        const QString older = check == QLatin1String("soft") ? QStringLiteral("FW-9800-14.zip")
                              : check == QStringLiteral("主机") ? master + "25.qbin"
                                                                : slave + "12.qbin";
        QFile file(m_save.filePath(older));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // With no answers queued, any message box shown would end up in titles and fail the comparison
    // below.
    BoxSequence boxes({});

    const int first = logCount();
    if (check == QLatin1String("soft")) {
        searchnewedition checker;
        checker.searchSoftEdition();
        // The empty answer still counts as reached and ends the schedule.
        QVERIFY(!timerOf(checker, "periodicTimer")->isActive());
    } else {
        const searchnewedition::FirmwareAnswer answer = searchnewedition::searchFirmEdition();
        QVERIFY(answer.reached);
        int count = 2;
        // The same decision path as in firmwareDownloads, here with nothing of the family in the
        // answer.
        searchnewedition::firmDownlod(count, check, answer);
    }
    // Every other decision would have logged its row, started or fetched at once.
    QCOMPARE(textsSince(first), rows);
    // Neither the saved older installer nor firmware was started.
    QCOMPARE(m_launcher.started, QStringList());
    // No download question was asked either.
    QCOMPARE(boxes.titles, QStringList());
}

QTEST_MAIN(tst_SearchNewEdition)
#include "tst_searchnewedition.moc"
