// The sanitizer build's tests look for leaks: a leak of ours fails the run, made at start or in
// a slot the event loop delivers through the offscreen platform plugin, while the plugin's own
// allocations (tests/lsan.supp) do not. Each case runs this program again as a child, with the
// environment ctest gives every test.
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

const char kChildArg[] = "--leak";

QObject* volatile g_sink = nullptr;

// Its name is what the leak report must show.
Q_NEVER_INLINE void leakForTheCheck()
{
    g_sink = new QObject;
    g_sink = nullptr;
}

// A widget application on the offscreen plugin that leaks as asked and ends by itself.
int runChild(int argc, char** argv, const QByteArray& how)
{
    QApplication app(argc, argv);
    if (how == "start")
        leakForTheCheck();
    else if (how == "slot")
        QTimer::singleShot(0, &app, [] { leakForTheCheck(); });
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class tst_LeakCheck : public QObject
{
    Q_OBJECT

private slots:
    void leakOfOursFailsTheRun_data();
    void leakOfOursFailsTheRun();
};

void tst_LeakCheck::leakOfOursFailsTheRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fails");

    QTest::newRow("none, the platform plugin's own only") << "none" << false;
    QTest::newRow("at start") << "start" << true;
    QTest::newRow("in a slot of the event loop") << "slot" << true;
}

void tst_LeakCheck::leakOfOursFailsTheRun()
{
#ifndef __SANITIZE_ADDRESS__
    QSKIP("leaks are looked for in the sanitizer build");
#endif
    QFETCH(QString, how);
    QFETCH(bool, fails);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kChildArg, how});
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    const QByteArray report = child.readAllStandardError();
    const bool failed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    QVERIFY2(failed == fails, report.constData());
    QCOMPARE(report.contains("LeakSanitizer: detected memory leaks"), fails);
    QCOMPARE(report.contains("leakForTheCheck"), fails);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChildArg) == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    tst_LeakCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leakcheck.moc"
