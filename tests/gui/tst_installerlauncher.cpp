// Starting a downloaded installer: the desktop's opener gets the whole path as one argument
// (blanks and all), and a start that cannot happen is one row in the log pane.
#include <QTemporaryDir>
#include <QtTest>

#include "installerlauncher.h"
#include "panelfixture.h"

using namespace panelfixture;

// The starter hook is static state shared by every case, so init restores it and writes a fresh
// configuration before each one.
class tst_InstallerLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensThroughTheDesktop();
    void failures_data();
    void failures();
};

void tst_InstallerLauncher::init()
{
    writeConfig({}, true);
    // An empty starter brings back the built-in way of opening, which opensThroughTheDesktop
    // relies on to reach the script on PATH.
    InstallerLauncher::setStarter({});
}

// A stand-in for the desktop's opener, first on PATH, records what it was given.
void tst_InstallerLauncher::opensThroughTheDesktop()
{
    QTemporaryDir bin;
    QTemporaryDir save;
    const QString record = bin.filePath("opened.txt");
    QFile opener(bin.filePath("xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script writes each argument it receives on its own line into the record file, so a
    // single line equal to the path shows the path arrived as one argument despite its blanks.
    opener.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
    opener.close();
    // The script must be executable or the PATH lookup would skip it.
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    const QByteArray path = qgetenv("PATH");
    // Prepending the directory puts this script ahead of any system opener of the same name.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);

    // Blanks sit in both the directory name and the file name, the cases most easily split apart.
    const QString installer = save.filePath("new version/FW-9800-14 setup.zip");
    QVERIFY(QDir().mkpath(QFileInfo(installer).path()));
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const int first = logCount();
    const bool started = InstallerLauncher::start(installer);
    // PATH is restored before the first check that can return early, so a failure cannot leak the
    // changed PATH into later cases.
    qputenv("PATH", path);
    QVERIFY(started);
    // The opener runs on its own after start returns, so the record file is polled for up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 5000);
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()), installer + '\n');
    QCOMPARE(textsSince(first), QStringList());
}

void tst_InstallerLauncher::failures_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("row"); // %1: the path; empty: no row
    QTest::addColumn<int>("starts");  // asked of the starter

    QTest::newRow("started") << true << true << "EN" << "" << 1;
    QTest::newRow("start fails") << true << false << "EN" << "Failed to start the installation package: %1" << 1;
    QTest::newRow("start fails, Chinese") << true << false << "CN" << "安装包启动失败：%1" << 1;
    // With no file, the starter is never asked, yet the same failure row is written.
    QTest::newRow("file missing") << false << true << "EN" << "Failed to start the installation package: %1" << 0;
}

void tst_InstallerLauncher::failures()
{
    QFETCH(bool, exists);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, language);
    QFETCH(QString, row);
    QFETCH(int, starts);

    writeConfig({{"Language", language}});
    QTemporaryDir save;
    const QString installer = save.filePath("FW-9800-14.zip");
    if (exists) {
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    int asked = 0;
    // Each call is counted. The error text is always filled in, but the expected rows name only
    // the path.
    InstallerLauncher::setStarter([&asked, startSucceeds](const QString&, QString* error) {
        ++asked;
        *error = QStringLiteral("refused");
        return startSucceeds;
    });

    const int first = logCount();
    // start returns true only when the file exists and the starter reports success.
    QCOMPARE(InstallerLauncher::start(installer), exists && startSucceeds);
    QCOMPARE(asked, starts);
    QCOMPARE(textsSince(first), row.isEmpty() ? QStringList() : QStringList {row.arg(installer)});
    // Failure rows are written in the normal colour, never red.
    for (const LogRow& logged : logSince(first))
        QVERIFY(!logged.red);
}

QTEST_MAIN(tst_InstallerLauncher)
#include "tst_installerlauncher.moc"
