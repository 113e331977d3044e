// Read-only runtime files are found beside the executable whatever the working directory is,
// and in the working directory only when they are not beside it.
#include "runtimefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

class tst_RuntimeFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lookup_data();
    void lookup();

private:
    // A folder of its own beside the test program (and one in the working directory), so that
    // runs of this test in the two build trees or one after another never share a file.
    QString relative;
    QString besideProgram;
    QString inWorkingDir;
};

void tst_RuntimeFiles::init()
{
    relative = QStringLiteral("runtimefiles-%1/language/x.qm").arg(QCoreApplication::applicationPid());
    besideProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    inWorkingDir = QDir::current().absoluteFilePath(relative);
    QVERIFY(besideProgram != inWorkingDir);
}

void tst_RuntimeFiles::cleanup()
{
    const QString top = relative.section('/', 0, 0);
    QDir(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(top)).removeRecursively();
    QDir(QDir::current().absoluteFilePath(top)).removeRecursively();
}

void tst_RuntimeFiles::lookup_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("working");
    QTest::addColumn<bool>("expectBeside");
    QTest::newRow("beside the program only") << true << false << true;
    QTest::newRow("in both: beside the program wins") << true << true << true;
    QTest::newRow("in the working directory only") << false << true << false;
    // Missing everywhere: the place it belongs, so that opening it fails like any missing file.
    QTest::newRow("nowhere") << false << false << true;
}

void tst_RuntimeFiles::lookup()
{
    QFETCH(bool, beside);
    QFETCH(bool, working);
    QFETCH(bool, expectBeside);
    const auto make = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("qm") == 2;
    };
    if (beside)
        QVERIFY(make(besideProgram));
    if (working)
        QVERIFY(make(inWorkingDir));
    QCOMPARE(runtimeFilePath(relative), expectBeside ? besideProgram : inWorkingDir);
}

QTEST_GUILESS_MAIN(tst_RuntimeFiles)
#include "tst_runtimefiles.moc"
