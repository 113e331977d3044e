// The update server's file search against a stand-in server on 127.0.0.1 inside the test's
// private network namespace (tests/net/updateserver.py): the query, the handling of its reply,
// the automatic firmware query and the device panel's manual firmware check.
#include <QSignalSpy>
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

// A missing file reads as "<missing>", so a comparison failure shows that text instead of an empty
// array that could look like an empty download.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// These are the config keys a query may write. replyHandling checks every one of them after each
// reply.
const QStringList kResultKeys {"newMasterEdition", "masterURL", "masterNote", "newSlaveEdition", "slaveURL",
                               "slaveNote", "newsoftEdition", "softURL", "softNote", "UPDATURL"};

// Every result key holds "old", as if an earlier query had stored it.
void storeOldResults()
{
    // Each key is set to "old", so a key a query overwrites or clears stands out from one it
    // leaves alone.
    QJsonObject old;
    for (const QString& key : kResultKeys)
        old.insert(key, "old");
    writeConfig(old);
}

} // namespace

class tst_FirmwareSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void queryBody();
    void replyHandling_data();
    void replyHandling();
    void failedQueries_data();
    void failedQueries();
    void lateReplyStillStores();
    void firmwareQueryFollowsSwitch_data();
    void firmwareQueryFollowsSwitch();
    void manualCheck_data();
    void manualCheck();

private:
    // Routes map a posted name prefix or a path to the reply the server gives; "*" is used for any
    // request.
    void setRoutes(const QJsonObject& routes) { m_server.setRoutes(routes); }
    QList<QJsonObject> requests() const { return m_server.requests(); }

    UpdateServer m_server;
};

void tst_FirmwareSearch::initTestCase()
{
    QString why;
    // On failure, start fills why with the reason, and that text becomes the failure message.
    QVERIFY2(m_server.start(&why), qPrintable(why));
}

void tst_FirmwareSearch::init()
{
    // Recorded requests are cleared and the config is reset. NETCFG_UPDATE_URL points at the local
    // server again, which failedQueries may have changed, and both manual upgrade counters start
    // at 0 for manualCheck's final check.
    m_server.clearRequests();
    writeConfig({{"LanguageChaged", "YES"}}, true);
    qputenv("NETCFG_UPDATE_URL", m_server.url().toLatin1());
    VUdpDeviceManager::manualMasterUpgradeCount = VUdpDeviceManager::manualSlaveUpgradeCount = 0;
}

void tst_FirmwareSearch::cleanupTestCase()
{
    m_server.stop();
}

void tst_FirmwareSearch::queryBody()
{
    // Any request gets an empty file list.
    setRoutes({{"*", filesReply({})}});
    (new httpsPost)->post(httpsPost::serverUrl(), httpsPost::masterFirmwarePrefix());
    // The query object is never waited on directly. internetState turning "connect" is the sign
    // that the reply has been handled.
    QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("internetState").toString(), QStringLiteral("connect"), 5000);

    const QList<QJsonObject> sent = requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).value("path").toString(), QStringLiteral("/"));
    QCOMPARE(sent.at(0).value("type").toString(), QStringLiteral("application/json"));
    // The body is compared as exact text, so key order, indentation and the limit 10 and page 1
    // values all matter. The name field is the master firmware prefix that was posted.
    QCOMPARE(sent.at(0).value("body").toString(), QStringLiteral("{\n"
                                                                 "    \"bizContent\": {\n"
                                                                 "        \"limit\": 10,\n"
                                                                 "        \"name\": \"FW-9100-\",\n"
                                                                 "        \"page\": 1\n"
                                                                 "    },\n"
                                                                 "    \"method\": \"fs.search\",\n"
                                                                 "    \"ver\": \"v1.0\"\n"
                                                                 "}\n"));
}

void tst_FirmwareSearch::replyHandling_data()
{
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QJsonObject>("changed"); // keys written; every other result key keeps "old"

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    const QString soft = httpsPost::softwarePrefix();
    // Two files share the newest name 13.qbin, and the first one listed supplies the URL and note
    // (u13a, n13a). UPDATURL repeats the winner's URL.
    QTest::newRow("first of the newest wins")
        << master
        << filesReply({file(master + "12.qbin", "u12", "n12"), file(master + "13.qbin", "u13a", "n13a"),
                       file(master + "13.qbin", "u13b", "n13b")})
        << true
        << QJsonObject {{"newMasterEdition", master + "13.qbin"}, {"masterURL", "u13a"}, {"masterNote", "n13a"},
                        {"UPDATURL", "u13a"}};
    QTest::newRow("board firmware") << slave << filesReply({file(slave + "21.qbin", "ub", "nb")}) << true
                                    << QJsonObject {{"newSlaveEdition", slave + "21.qbin"}, {"slaveURL", "ub"},
                                                    {"slaveNote", "nb"}, {"UPDATURL", "ub"}};
    // The winner's name decides the keys, not the prefix that was asked for.
    QTest::newRow("installer under a firmware query")
        << master << filesReply({file(soft + "14.zip", "us", "ns")}) << true
        << QJsonObject {{"newsoftEdition", soft + "14.zip"}, {"softURL", "us"}, {"softNote", "ns"}, {"UPDATURL", "us"}};
    // A name without a version still wins when it comes first. It belongs to no family, so only
    // UPDATURL is written.
    QTest::newRow("unversioned first file wins, no family")
        << master << filesReply({file("readme.txt", "ux"), file(master + "x1.qbin", "uy")}) << true
        << QJsonObject {{"UPDATURL", "ux"}};
    // An empty file list is still a success, and UPDATURL is cleared to an empty string.
    QTest::newRow("empty files") << master << filesReply({}) << true << QJsonObject {{"UPDATURL", ""}};
    // Names that are paths are no files to save: passed over, the newest plain name wins.
    QTest::newRow("names with folders passed over")
        << master
        << filesReply({file("../" + master + "19.qbin", "up"), file("/tmp/" + master + "18.qbin", "ua"),
                       file("..\\" + master + "17.qbin", "uw"), file("C:" + master + "16.qbin", "uc"),
                       file(master + "12.qbin", "u12")})
        << true << QJsonObject {{"newMasterEdition", master + "12.qbin"}, {"masterURL", "u12"}, {"UPDATURL", "u12"},
                                {"masterNote", ""}};
    // The only file is rejected, so this is a success with no winner, and UPDATURL is cleared.
    QTest::newRow("only a hostile name") << master << filesReply({file("..", "u")}) << true
                                         << QJsonObject {{"UPDATURL", ""}};
    // Error statuses and unreadable bodies fail, and no result key changes.
    QTest::newRow("status 404") << master << QJsonObject {{"status", 404}, {"body", "missing"}} << false
                                << QJsonObject();
    QTest::newRow("status 500") << master << QJsonObject {{"status", 500}, {"body", "oops"}} << false
                                << QJsonObject();
    QTest::newRow("not JSON") << master << QJsonObject {{"status", 200}, {"body", "<html>"}} << false
                              << QJsonObject();
    QTest::newRow("empty body") << master << QJsonObject {{"status", 200}, {"body", ""}} << false << QJsonObject();
    // A files value that is a number instead of a list is treated like an unreadable reply.
    QTest::newRow("files not a list")
        << master << QJsonObject {{"status", 200}, {"body", QJsonObject {{"bizContent", QJsonObject {{"files", 3}}}}}}
        << false << QJsonObject();
}

void tst_FirmwareSearch::replyHandling()
{
    QFETCH(QString, posted);
    QFETCH(QJsonObject, reply);
    QFETCH(bool, succeeded);
    QFETCH(QJsonObject, changed);

    // Every result key starts at "old", so changed needs to list only the keys this row writes.
    storeOldResults();
    setRoutes({{posted, reply}});

    auto* query = new httpsPost;
    // The first argument of outcomeKnown is the success flag compared below.
    QSignalSpy outcome(query, &httpsPost::outcomeKnown);
    query->post(httpsPost::serverUrl(), posted);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 5000);
    QCOMPARE(outcome.at(0).at(0).toBool(), succeeded);
    // A server that answered at all is "connect", whatever it answered.
    QCOMPARE(readJsonValue("internetState").toString(), QStringLiteral("connect"));
    QCOMPARE(requests().size(), 1);
    // A key absent from changed falls back to "old" through value().toString's default, so it must
    // be untouched.
    for (const QString& key : kResultKeys)
        QCOMPARE(readJsonValue(key).toString(), changed.value(key).toString(QStringLiteral("old")));
}

void tst_FirmwareSearch::failedQueries_data()
{
    // internetState is checked only when non-empty; for the "empty reply" row it is not compared
    // at all.
    QTest::addColumn<QString>("server"); // "up", "refused" or "reserved"
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("internetState"); // empty: any error text but "connect"

    QTest::newRow("refused") << "refused" << QJsonObject() << "Connection refused";
    // With the variable unset the query goes to the server address it is built with. That host
    // does not resolve, so no request reaches the local server.
    QTest::newRow("reserved domain, nothing sent")
        << "reserved" << QJsonObject() << "Host update.quelt.invalid not found";
    QTest::newRow("empty reply") << "up" << QJsonObject {{"drop", true}} << "";
    QTest::newRow("status 404") << "up" << QJsonObject {{"status", 404}} << "connect";
    QTest::newRow("status 503") << "up" << QJsonObject {{"status", 503}} << "connect";
    // A redirect that ends in a 404 counts as a reached server, but the query still fails.
    QTest::newRow("redirect to a 404") << "up"
                                       << QJsonObject {{"status", 302}, {"location", "{base}/nowhere"}} << "connect";
    QTest::newRow("unreadable body") << "up" << QJsonObject {{"status", 200}, {"body", "{\"bizContent\": "}}
                                     << "connect";
}

// Anything but an answer with a file list within the wait is a failed query, and nothing of
// the stored results changes within it.
void tst_FirmwareSearch::failedQueries()
{
    QFETCH(QString, server);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, internetState);

    storeOldResults();
    setRoutes({{"*", reply}});
    if (server == QLatin1String("refused"))
        qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    else if (server == QLatin1String("reserved"))
        qunsetenv("NETCFG_UPDATE_URL");

    // postAndWait takes pairs of a name prefix and a wait in milliseconds, here 1000, and returns
    // false for each of these rows.
    QVERIFY(!httpsPost::postAndWait({{httpsPost::masterFirmwarePrefix(), 1000}}));
    for (const QString& key : kResultKeys)
        QCOMPARE(readJsonValue(key).toString(), QStringLiteral("old"));
    if (!internetState.isEmpty())
        QCOMPARE(readJsonValue("internetState").toString(), internetState);
    // With a refused connection or an unresolved host, the local server records nothing.
    if (server != QLatin1String("up"))
        QVERIFY(requests().isEmpty());
}

// A reply later than the wait fails the query, and still stores its results when it comes.
void tst_FirmwareSearch::lateReplyStillStores()
{
    const QString master = httpsPost::masterFirmwarePrefix();
    QJsonObject late = filesReply({file(master + "14.qbin", "u14")});
    // The reply is held back for 600 ms, six times the 100 ms wait below.
    late.insert("delay_ms", 600);
    setRoutes({{"*", late}});

    QVERIFY(!httpsPost::postAndWait({{master, 100}}));
    // Right after the wait fails nothing is stored, because init reset the config.
    QCOMPARE(readJsonValue("newMasterEdition").toString(), QString());
    // The reply that comes later is still stored under the master firmware key.
    QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("newMasterEdition").toString(), master + "14.qbin", 5000);
}

void tst_FirmwareSearch::firmwareQueryFollowsSwitch_data()
{
    QTest::addColumn<QString>("hardAutoCheck");
    QTest::newRow("on") << "OPEN";
    QTest::newRow("off") << "CLOSE";
}

void tst_FirmwareSearch::firmwareQueryFollowsSwitch()
{
    QFETCH(QString, hardAutoCheck);
    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    setRoutes({{master, filesReply({file(master + "12.qbin", "um")})},
               {slave, filesReply({file(slave + "13.qbin", "us")})}});
    writeConfig({{"HardAutoCheck", hardAutoCheck}});

    const bool on = hardAutoCheck == QLatin1String("OPEN");
    // reached is expected to follow the switch: true with OPEN, false with CLOSE.
    QCOMPARE(searchnewedition::searchFirmEdition().reached, on);
    // When the switch is off, the 300 ms pause gives a query that should not happen the time to
    // show up in the summary.
    if (!on)
        QTest::qWait(300);

    // With the switch on, the master firmware is queried first and the board firmware second.
    QCOMPARE(m_server.requestSummary(), (on ? QStringList {"POST " + master, "POST " + slave} : QStringList()));
    QCOMPARE(readJsonValue("newMasterEdition").toString(), on ? master + "12.qbin" : QString());
    QCOMPARE(readJsonValue("newSlaveEdition").toString(), on ? slave + "13.qbin" : QString());
}

void tst_FirmwareSearch::manualCheck_data()
{
    QTest::addColumn<QString>("server"); // "up", "refused", "error status" or "no master firmware"
    QTest::addColumn<QString>("switchBefore");
    // Each row lists the expected enabled state of four row buttons: master A, its two boards,
    // then master B.
    QTest::addColumn<QList<bool>>("enabled"); // master A, its boards 0 and 1, master B
    QTest::addColumn<QStringList>("expectedLog");

    const QStringList unreachable {"Unable to connect to the server. Check the network!",
                                   "Unable to connect to the server. Check the network!"};
    // With 1.2 offered for master firmware and 1.3 for boards, this row expects master A (1.1) and
    // its board at 1.2 to be upgradable, and the board at 1.3 and master B (1.3) not.
    QTest::newRow("server offers 1.2 and 1.3")
        << "up" << "CLOSE" << QList<bool> {true, true, false, false}
        << QStringList {"The latest version of the host firmware has been downloaded. You can directly upgrade the "
                        "firmware",
                        "New slave is being automatically downloaded", "The slave firmware is downloaded successfully"};
    // The answer lists no master firmware: the newer one an older answer named is no new version.
    QTest::newRow("no master firmware, older names stored")
        << "no master firmware" << "CLOSE" << QList<bool> {false, true, false, false}
        << QStringList {"No upgradable host is found", "New slave is being automatically downloaded",
                        "The slave firmware is downloaded successfully"};
    // Without a server, every button stays disabled and the log holds two identical connection
    // messages.
    QTest::newRow("no server") << "refused" << "OPEN" << QList<bool> {false, false, false, false} << unreachable;
    // The names stored by an older query say nothing about this check.
    QTest::newRow("error status, older names stored")
        << "error status" << "OPEN" << QList<bool> {false, false, false, false} << unreachable;
}

void tst_FirmwareSearch::manualCheck()
{
    QFETCH(QString, server);
    QFETCH(QString, switchBefore);
    QFETCH(QList<bool>, enabled);
    QFETCH(QStringList, expectedLog);

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    // The error row answers every request with status 500. The other rows offer files whose URLs
    // point back at the local server, with /s.qbin serving the board firmware body.
    if (server == QLatin1String("error status"))
        setRoutes({{"*", QJsonObject {{"status", 500}}}});
    else
        setRoutes({{master, filesReply(server == QLatin1String("no master firmware")
                                           ? QJsonArray()
                                           : QJsonArray {file(master + "12.qbin", "{base}/m.qbin")})},
                   {slave, filesReply({file(slave + "13.qbin", "{base}/s.qbin")})},
                   {"/s.qbin", QJsonObject {{"body", "board firmware"}}}});
    // The refused row points the query at a closed port.
    if (server == QLatin1String("refused"))
        qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    // Only the master firmware has been downloaded before.
    QTemporaryDir saveDir;
    // An empty file named after the offered master firmware makes it count as already downloaded,
    // so only the board firmware is fetched.
    QFile saved(saveDir.filePath(master + "12.qbin"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.close();

    // Rows made while nothing is known of the server: every button disabled.
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    // Master A is made with boards at 1.2 and 1.3; master B has no boards.
    for (SocketPellaxioMaster* m : {makeMaster("QLT-QM9100-ETH", "1.1", "10.77.0.9", {"1.2", "1.3"}),
                                    makeMaster("QLT-QM9200-ETH", "1.3", "10.77.0.8")}) {
        panel->loadedMasters.append(m);
        panel->addDeviceItem(m);
    }
    QTreeWidget* list = tree(panel);
    const QList<QPushButton*> buttons {rowButton(list->topLevelItem(0)), rowButton(list->topLevelItem(0)->child(0)),
                                       rowButton(list->topLevelItem(0)->child(1)), rowButton(list->topLevelItem(1))};
    // The rows are built before anything is known of the server, so every button must start
    // disabled.
    for (QPushButton* button : buttons)
        QVERIFY(!button->isEnabled());
    writeConfig({{"HardAutoCheck", switchBefore}, {"SavePath", saveDir.path()}});
    // Stale names from an earlier answer are stored. The check must judge by the current answer
    // alone, not by these.
    if (server == QLatin1String("error status"))
        writeConfig({{"newMasterEdition", master + "15.qbin"}, {"newSlaveEdition", slave + "15.qbin"}});
    else if (server == QLatin1String("no master firmware"))
        writeConfig({{"newMasterEdition", master + "15.qbin"}, {"masterURL", m_server.url() + "/m.qbin"}});

    // Only the log lines written after this index are compared, so lines from building the rows
    // are left out.
    const int firstLog = logCount();
    // The button is found by its object name exactly as spelled.
    panel->findChild<QPushButton*>(QStringLiteral("cheakNewEdition"))->click();

    // The button states are already final when click returns, before any download finishes.
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons.at(i)->isEnabled(), enabled.at(i));
    // The board firmware not saved yet is fetched.
    QTRY_COMPARE_WITH_TIMEOUT(textsSince(firstLog), expectedLog, 5000);
    // Both the up row and the no-master-firmware row get a file list, so in both the board
    // firmware is downloaded.
    const bool answered = server == QLatin1String("up") || server == QLatin1String("no master firmware");
    if (answered)
        QCOMPARE(readFile(saveDir.filePath(slave + "13.qbin")), QByteArray("board firmware"));
    // The user's own choice survives the check.
    QCOMPARE(readJsonValue("HardAutoCheck").toString(), switchBefore);
    // The panel's busy flag is cleared once the check is over.
    QVERIFY(!panel->busy);
    // The query still records what it met, as it always has.
    QCOMPARE(readJsonValue("internetState").toString(),
             server == QLatin1String("refused") ? QStringLiteral("Connection refused") : QStringLiteral("connect"));
    // Each check posts the master query and then the board query. The refused row reaches no
    // server, and rows that were answered also fetch /s.qbin.
    QStringList asked {"POST " + master, "POST " + slave};
    if (server == QLatin1String("refused"))
        asked.clear();
    else if (answered)
        asked << "GET /s.qbin";
    QCOMPARE(m_server.requestSummary(), asked);
    // Whatever was counted has been dealt with.
    QCOMPARE(VUdpDeviceManager::manualMasterUpgradeCount, 0);
    QCOMPARE(VUdpDeviceManager::manualSlaveUpgradeCount, 0);
    // The panel is deleted at the end of each row.
    delete panel;
}

// A full application is used because the panel builds widgets.
QTEST_MAIN(tst_FirmwareSearch)
#include "tst_firmwaresearch.moc"
