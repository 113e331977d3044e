// What the device panel's firmware check decides from the stored update keys, without a server:
// the version cut from a file name and the download decision for masters and boards.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "httpspost.h"
#include "panelfixture.h"
#include "searchnewedition.h"

using namespace panelfixture;

// Drives httpsPost's file-name parsing, prefixes and server address, and
// searchnewedition::firmDownlod, with a firmware answer built by hand instead of one fetched from
// a server.
class tst_VUdpDeviceManagerUpdate : public QObject
{
    Q_OBJECT

private slots:
    void fileVersion_data();
    void fileVersion();
    void prefixes();
    void firmDownlod_data();
    void firmDownlod();
};

void tst_VUdpDeviceManagerUpdate::fileVersion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");

    // The version is the number after the prefix, and only names ending in ".qbin" or ".zip" are
    // read. Any name that is refused gives 0, so a file versioned 0 looks the same as a refused
    // one.
    QTest::newRow("firmware 12") << "FW-9100-12.qbin" << 12;
    QTest::newRow("installer 13") << "FW-9800-13.zip" << 13;
    QTest::newRow("neither qbin nor zip") << "FW-9100-12.bin" << 0;
    QTest::newRow("digit and letter") << "FW-9100-1a.qbin" << 0;
    QTest::newRow("two blanks") << "FW-9100-  .qbin" << 0;
    // A sign is parsed, so a negative version comes back as it stands.
    QTest::newRow("minus one") << "FW-9100--1.qbin" << -1;
    // These two rows fix the shortest name that is read: one digit plus ".qbin", six characters,
    // with no prefix needed.
    QTest::newRow("six characters") << "7.qbin" << 7;
    QTest::newRow("five characters") << "1qbin" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_VUdpDeviceManagerUpdate::fileVersion()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QCOMPARE(httpsPost::fileVersion(name), version);
}

void tst_VUdpDeviceManagerUpdate::prefixes()
{
    QCOMPARE(httpsPost::masterFirmwarePrefix(), QStringLiteral("FW-9100-"));
    // The board prefix is checked only by shape: eight characters like "FW-9100-", starting with
    // "FW-", and not the master's.
    QCOMPARE(httpsPost::slaveFirmwarePrefix().size(), 8);
    QVERIFY(httpsPost::slaveFirmwarePrefix().startsWith(QLatin1String("FW-")));
    QVERIFY(httpsPost::slaveFirmwarePrefix() != httpsPost::masterFirmwarePrefix());
    // Without the variable the queries go to the reserved placeholder domain, nowhere.
    qunsetenv("NETCFG_UPDATE_URL");
    QVERIFY(httpsPost::serverUrl().host().endsWith(QLatin1String(".invalid")));
    // The placeholder address carries no path.
    QCOMPARE(httpsPost::serverUrl().path(), QString());
    qputenv("NETCFG_UPDATE_URL", "http://127.0.0.1:8123");
    // The variable's value is used unchanged as the whole URL.
    QCOMPARE(httpsPost::serverUrl(), QUrl("http://127.0.0.1:8123"));
    // Unset again so later tests see the placeholder address.
    qunsetenv("NETCFG_UPDATE_URL");
}

void tst_VUdpDeviceManagerUpdate::firmDownlod_data()
{
    // "OPEN" turns the check on and "CLOSE" turns it off. upType "主机" selects the master and "从机"
    // selects a board. count is the needUpCnt passed in, and countAfter is what it must hold
    // afterwards.
    QTest::addColumn<QString>("hardAutoCheck");
    QTest::addColumn<bool>("serverReached");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fileSaved");
    QTest::addColumn<QString>("upType");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<QString>("logged"); // empty: nothing

    // With the switch off nothing is logged and the count stays as it was, whatever the query
    // returned.
    QTest::newRow("switch off") << "CLOSE" << true << "CN" << true << "主机" << 2 << 2 << "";
    QTest::newRow("switch off, query failed") << "CLOSE" << false << "CN" << true << "主机" << 2 << 2 << "";
    // Whatever made the query fail, the names stored are an older query's.
    QTest::newRow("query failed, file saved") << "OPEN" << false << "CN" << true << "主机" << 3 << 0
                                              << "无法连接服务器，请检测网络!";
    // A failed query logs the connection message even when the count was already 0. With "EN" the
    // message is in English.
    QTest::newRow("query failed, nothing counted") << "OPEN" << false << "EN" << false << "从机" << 0 << 0
                                                   << "Unable to connect to the server. Check the network!";
    // With the check on and the query reached, a counted master whose file is present logs
    // "downloaded" and resets the count to 0.
    QTest::newRow("master file saved") << "OPEN" << true << "CN" << true << "主机" << 2 << 0
                                       << "最新版本主机固件已下载,可直接升级";
    QTest::newRow("board file saved") << "OPEN" << true << "EN" << true << "从机" << 1 << 0
                                      << "The latest version of the slave firmware has been downloaded. You can "
                                         "directly upgrade the firmware";
    // A count of 0 logs that no upgradable board was found, even though the file exists.
    QTest::newRow("file saved, nothing counted") << "OPEN" << true << "CN" << true << "从机" << 0 << 0
                                                 << "未发现可以升级的从机";
    // Lowercase "en" still selects English. A negative count logs the same not-found message and
    // is left at -1, not reset.
    QTest::newRow("negative count kept") << "OPEN" << true << "en" << false << "从机" << -1 << -1
                                         << "No upgradable slave is found";
}

void tst_VUdpDeviceManagerUpdate::firmDownlod()
{
    QFETCH(QString, hardAutoCheck);
    QFETCH(bool, serverReached);
    QFETCH(QString, language);
    QFETCH(bool, fileSaved);
    QFETCH(QString, upType);
    QFETCH(int, count);
    QFETCH(int, countAfter);
    QFETCH(QString, logged);

    // Empty files are enough, since only their presence under SavePath is checked.
    QTemporaryDir saveDir;
    QVERIFY(saveDir.isValid());
    const QString masterFile = QStringLiteral("FW-9100-12.qbin");
    const QString slaveFile = QStringLiteral("FW-9500-13.qbin");
    if (fileSaved) {
        // Both files are written whatever upType is, so the other kind's file can't change the
        // result.
        for (const QString& name : {masterFile, slaveFile}) {
            QFile file(saveDir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    } else {
        // A folder of that name is no downloaded file.
        QVERIFY(QDir(saveDir.path()).mkdir(upType == QStringLiteral("主机") ? masterFile : slaveFile));
    }
    writeConfig({{"HardAutoCheck", hardAutoCheck},
                 {"Language", language},
                 {"SavePath", saveDir.path()},
                 {"newMasterEdition", masterFile},
                 {"newSlaveEdition", slaveFile}},
                true);

    // Only rows logged by firmDownlod itself are compared.
    const int firstLog = logCount();
    int needUpCnt = count;
    searchnewedition::FirmwareAnswer answer;
    answer.reached = serverReached;
    // The answer lists both kinds, so the outcome rests only on reached, the switch, the count and
    // the files.
    answer.listed = httpsPost::MasterFirmware | httpsPost::SlaveFirmware;
    searchnewedition::firmDownlod(needUpCnt, upType, answer);

    QCOMPARE(needUpCnt, countAfter);
    const QList<LogRow> rows = logSince(firstLog);
    if (logged.isEmpty()) {
        QVERIFY(rows.isEmpty());
    } else {
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).text, logged);
        // The single row logged must not be red.
        QVERIFY(!rows.at(0).red);
    }
}

QTEST_MAIN(tst_VUdpDeviceManagerUpdate)
#include "tst_vudpdevicemanager_update.moc"
