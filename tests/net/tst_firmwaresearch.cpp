// The update server's file search against a stand-in server on 127.0.0.1 inside the test's
// private network namespace (tests/net/updateserver.py): the query, the handling of its reply,
// the automatic firmware query and the device panel's manual firmware check.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "childprocess.h"
#include "httpspost.h"
#include "netguard.h"
#include "searchnewedition.h"
#include "settingsstore.h"

using namespace panelfixture;

namespace {

const QStringList kResultKeys {"newMasterEdition", "masterURL", "masterNote", "newSlaveEdition", "slaveURL",
                               "slaveNote", "newsoftEdition", "softURL", "softNote", "UPDATURL"};

QJsonObject file(const QString& name, const QString& url, const QString& note = QString())
{
    return {{"name", name}, {"url", url}, {"note", note}};
}

QJsonObject filesReply(const QJsonArray& files)
{
    return {{"status", 200}, {"body", QJsonObject {{"bizContent", QJsonObject {{"files", files}}}}}};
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
    void firmwareQueryFollowsSwitch_data();
    void firmwareQueryFollowsSwitch();
    void manualCheck_data();
    void manualCheck();

private:
    void setRoutes(const QJsonObject& routes);
    QList<QJsonObject> requests() const;
    QString closedPortUrl() const;

    ChildProcess m_server;
    QTemporaryDir m_dir;
    QString m_serverUrl;
};

void tst_FirmwareSearch::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QVERIFY(m_dir.isValid());
    setRoutes({});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(NETCFG_SOURCE_DIR "/tests/net/updateserver.py"), m_dir.filePath("routes.json"),
                    m_dir.filePath("requests.log")});
    QVERIFY(m_server.waitForStarted(5000));
    const QByteArray ready = m_server.readWholeLine(10000);
    QVERIFY2(ready.startsWith("READY "), ready.constData());
    m_serverUrl = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(ready.mid(6));
}

void tst_FirmwareSearch::init()
{
    QFile::remove(m_dir.filePath("requests.log"));
    writeConfig({{"LanguageChaged", "YES"}}, true);
    qputenv("NETCFG_UPDATE_URL", m_serverUrl.toLatin1());
    VUdpDeviceManager::manualMasterUpgradeCount = VUdpDeviceManager::manualSlaveUpgradeCount = 0;
}

void tst_FirmwareSearch::cleanupTestCase()
{
    m_server.closeWriteChannel();
    m_server.waitForFinished(5000);
}

void tst_FirmwareSearch::setRoutes(const QJsonObject& routes)
{
    QFile out(m_dir.filePath("routes.json"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(routes).toJson());
}

QList<QJsonObject> tst_FirmwareSearch::requests() const
{
    QList<QJsonObject> list;
    QFile in(m_dir.filePath("requests.log"));
    if (in.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : in.readAll().split('\n')) {
            if (!line.isEmpty())
                list << QJsonDocument::fromJson(line).object();
        }
    }
    return list;
}

QString tst_FirmwareSearch::closedPortUrl() const
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void tst_FirmwareSearch::queryBody()
{
    setRoutes({{"*", filesReply({})}});
    (new httpsPost)->post(httpsPost::serverUrl(), httpsPost::masterFirmwarePrefix());
    QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("internetState").toString(), QStringLiteral("connect"), 5000);

    const QList<QJsonObject> sent = requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).value("path").toString(), QStringLiteral("/"));
    QCOMPARE(sent.at(0).value("type").toString(), QStringLiteral("application/json"));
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
    QTest::addColumn<QJsonObject>("changed"); // keys written; every other result key keeps "old"

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    const QString soft = httpsPost::softwarePrefix();
    QTest::newRow("first of the newest wins")
        << master
        << filesReply({file(master + "12.qbin", "u12", "n12"), file(master + "13.qbin", "u13a", "n13a"),
                       file(master + "13.qbin", "u13b", "n13b")})
        << QJsonObject {{"newMasterEdition", master + "13.qbin"}, {"masterURL", "u13a"}, {"masterNote", "n13a"},
                        {"UPDATURL", "u13a"}};
    QTest::newRow("board firmware") << slave << filesReply({file(slave + "21.qbin", "ub", "nb")})
                                    << QJsonObject {{"newSlaveEdition", slave + "21.qbin"}, {"slaveURL", "ub"},
                                                    {"slaveNote", "nb"}, {"UPDATURL", "ub"}};
    // The winner's name decides the keys, not the prefix that was asked for.
    QTest::newRow("installer under a firmware query")
        << master << filesReply({file(soft + "14.zip", "us", "ns")})
        << QJsonObject {{"newsoftEdition", soft + "14.zip"}, {"softURL", "us"}, {"softNote", "ns"}, {"UPDATURL", "us"}};
    QTest::newRow("unversioned first file wins, no family")
        << master << filesReply({file("readme.txt", "ux"), file(master + "x1.qbin", "uy")})
        << QJsonObject {{"UPDATURL", "ux"}};
    QTest::newRow("empty files") << master << filesReply({}) << QJsonObject {{"UPDATURL", ""}};
    QTest::newRow("status 404") << master << QJsonObject {{"status", 404}, {"body", "missing"}} << QJsonObject();
    QTest::newRow("not JSON") << master << QJsonObject {{"status", 200}, {"body", "<html>"}} << QJsonObject();
    QTest::newRow("files not a list")
        << master << QJsonObject {{"status", 200}, {"body", QJsonObject {{"bizContent", QJsonObject {{"files", 3}}}}}}
        << QJsonObject();
}

void tst_FirmwareSearch::replyHandling()
{
    QFETCH(QString, posted);
    QFETCH(QJsonObject, reply);
    QFETCH(QJsonObject, changed);

    QJsonObject old;
    for (const QString& key : kResultKeys)
        old.insert(key, "old");
    writeConfig(old);
    setRoutes({{posted, reply}});

    (new httpsPost)->post(httpsPost::serverUrl(), posted);
    QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("internetState").toString(), QStringLiteral("connect"), 5000);
    QCOMPARE(requests().size(), 1);
    for (const QString& key : kResultKeys)
        QCOMPARE(readJsonValue(key).toString(), changed.value(key).toString(QStringLiteral("old")));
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

    QElapsedTimer clock;
    clock.start();
    searchnewedition::searchFirmEdition();
    const bool on = hardAutoCheck == QLatin1String("OPEN");
    if (on) {
        QVERIFY(clock.elapsed() >= 1000);
    } else {
        QVERIFY(clock.elapsed() < 1000);
        QTest::qWait(300);
    }

    QStringList names;
    for (const QJsonObject& request : requests())
        names << QJsonDocument::fromJson(request.value("body").toString().toUtf8())
                     .object()
                     .value("bizContent")
                     .toObject()
                     .value("name")
                     .toString();
    QCOMPARE(names, (on ? QStringList {master, slave} : QStringList()));
    QCOMPARE(readJsonValue("newMasterEdition").toString(), on ? master + "12.qbin" : QString());
    QCOMPARE(readJsonValue("newSlaveEdition").toString(), on ? slave + "13.qbin" : QString());
}

void tst_FirmwareSearch::manualCheck_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("switchBefore");
    QTest::addColumn<QList<bool>>("enabled"); // master A, its boards 0 and 1, master B
    QTest::addColumn<QStringList>("expectedLog");

    QTest::newRow("server offers 1.2 and 1.3")
        << true << "CLOSE" << QList<bool> {true, true, false, false}
        << QStringList {"The latest version of the hostfirmware has been downloaded. You can directly upgrade the "
                        "firmware"};
    QTest::newRow("no server") << false << "OPEN" << QList<bool> {false, false, false, false}
                               << QStringList {"No upgradable hostis found", "No upgradable slaveis found"};
}

void tst_FirmwareSearch::manualCheck()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, switchBefore);
    QFETCH(QList<bool>, enabled);
    QFETCH(QStringList, expectedLog);

    const QString master = httpsPost::masterFirmwarePrefix();
    const QString slave = httpsPost::slaveFirmwarePrefix();
    setRoutes({{master, filesReply({file(master + "12.qbin", "um")})},
               {slave, filesReply({file(slave + "13.qbin", "us")})}});
    if (!serverUp)
        qputenv("NETCFG_UPDATE_URL", closedPortUrl().toLatin1());
    // Only the master firmware has been downloaded before.
    QTemporaryDir saveDir;
    QFile saved(saveDir.filePath(master + "12.qbin"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.close();

    // Rows made while nothing is known of the server: every button disabled.
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    for (SocketPellaxioMaster* m : {makeMaster("QLT-QM9100-ETH", "1.1", "10.77.0.9", {"1.2", "1.3"}),
                                    makeMaster("QLT-QM9200-ETH", "1.3", "10.77.0.8")}) {
        panel->loadedMasters.append(m);
        panel->addDeviceItem(m);
    }
    QTreeWidget* list = tree(panel);
    const QList<QPushButton*> buttons {rowButton(list->topLevelItem(0)), rowButton(list->topLevelItem(0)->child(0)),
                                       rowButton(list->topLevelItem(0)->child(1)), rowButton(list->topLevelItem(1))};
    for (QPushButton* button : buttons)
        QVERIFY(!button->isEnabled());
    writeConfig({{"HardAutoCheck", switchBefore}, {"SavePath", saveDir.path()}});

    const int firstLog = logCount();
    panel->findChild<QPushButton*>(QStringLiteral("cheakNewEdition"))->click();

    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons.at(i)->isEnabled(), enabled.at(i));
    QCOMPARE(textsSince(firstLog), expectedLog);
    // The user's own choice survives the check.
    QCOMPARE(readJsonValue("HardAutoCheck").toString(), switchBefore);
    QVERIFY(!panel->busy);
    QCOMPARE(readJsonValue("internetState").toString(),
             serverUp ? QStringLiteral("connect") : QStringLiteral("Connection refused"));
    QCOMPARE(requests().size(), serverUp ? 2 : 0);
    // Whatever was counted has been dealt with.
    QCOMPARE(VUdpDeviceManager::manualMasterUpgradeCount, 0);
    QCOMPARE(VUdpDeviceManager::manualSlaveUpgradeCount, 0);
    delete panel;
}

QTEST_MAIN(tst_FirmwareSearch)
#include "tst_firmwaresearch.moc"
