// Single instance across real processes: the second start hands "raies" to the first and ends
// with 0; the first restores its window; a lock or socket left by a killed instance does not
// block the next start.
#include <QDir>
#include <QProcess>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

#include "singleapplication.h"

namespace {

// The same executable, started with --instance, plays one program instance.
int runInstance(int argc, char** argv)
{
    SingleApplication app(QStringLiteral("tst_single"), argc, argv);
    if (app.isRunning()) {
        const bool delivered = app.sendMessage(QStringLiteral("raies"), 5000);
        std::printf("second delivered=%d\n", delivered);
        return 0;
    }
    QWidget window;
    window.showMinimized();
    app.setActivationWindow(&window, true);
    QObject::connect(&app, &SingleApplication::messageReceived, [&window](const QString& message) {
        std::printf("received %s minimized=%d\n", qPrintable(message), int(window.isMinimized()));
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}

class Instance : public QProcess
{
public:
    explicit Instance(const QString& program = QCoreApplication::applicationFilePath(),
                      const QStringList& args = {"--instance"}, const QString& tempDir = QString())
    {
        setProgram(program);
        setArguments(args);
        if (!tempDir.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", tempDir);
            setProcessEnvironment(env);
        }
        start();
    }
    ~Instance() override
    {
        if (state() != NotRunning) {
            kill(); // ends only the process this test started
            waitForFinished(5000);
        }
    }
    // Waits until the process has printed a line starting with prefix; returns that line.
    QString waitForLine(const QString& prefix, int timeout = 10000)
    {
        QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            while (canReadLine()) {
                const QString line = QString::fromUtf8(readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            if (!waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) && state() == NotRunning)
                break;
        }
        return QString();
    }
};

} // namespace

class tst_SingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void secondStartActivatesFirst()
    {
        Instance first;
        QCOMPARE(first.waitForLine("primary"), QString("primary"));
        for (int i = 0; i < 2; ++i) { // every message is answered, not only the first
            Instance second;
            QCOMPARE(second.waitForLine("second"), QString("second delivered=1"));
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(first.waitForLine("received"), QString("received raies minimized=0"));
        }
        QCOMPARE(first.state(), QProcess::Running);
    }

    void killedInstanceDoesNotBlock()
    {
        {
            Instance crashed;
            QCOMPARE(crashed.waitForLine("primary"), QString("primary"));
            crashed.kill();
            QVERIFY(crashed.waitForFinished(5000));
        }
        const QStringList left = QDir(QDir::tempPath()).entryList({"tst_single*"}, QDir::System | QDir::Files);
        QVERIFY2(left.size() >= 2, qPrintable(left.join(' '))); // the lock and the socket stay behind
        Instance next;
        QCOMPARE(next.waitForLine("primary"), QString("primary"));
        Instance second;
        QCOMPARE(second.waitForLine("second"), QString("second delivered=1"));
        QCOMPARE(next.waitForLine("received"), QString("received raies minimized=0"));
    }

    // Only a lock held by a live instance means "running". A temporary folder where no lock can be
    // made, or a lock that cannot be read, must not stop the start; then an instance that answers
    // on the local socket is what counts.
    void noTemporaryFolderStillStarts()
    {
        // The temporary folder is a plain file: no lock and no socket can be made in it.
        QFile notAFolder("tmp-file");
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        Instance first(QCoreApplication::applicationFilePath(), {"--instance"}, QFileInfo(notAFolder).absoluteFilePath());
        QCOMPARE(first.waitForLine("primary"), QString("primary"));
    }

    void unreadableLockFallsBackToTheSocket()
    {
        QDir here = QDir::current();
        QVERIFY(here.mkpath("tmp-junk"));
        const QString temp = here.filePath("tmp-junk");
        // Something that is no lock file sits where the lock belongs.
        QVERIFY(QDir(temp).mkdir(QStringLiteral("tst_single-%1.lock").arg(::getuid())));
        Instance first(QCoreApplication::applicationFilePath(), {"--instance"}, temp);
        QCOMPARE(first.waitForLine("primary"), QString("primary"));
        Instance second(QCoreApplication::applicationFilePath(), {"--instance"}, temp);
        QCOMPARE(second.waitForLine("second"), QString("second delivered=1"));
        QCOMPARE(first.waitForLine("received"), QString("received raies minimized=0"));
    }

    void programStartsOnce()
    {
        // The tool itself: a second start ends at once with 0 while the first keeps running.
        const QString program = qEnvironmentVariable("NETCFG_RUNTIME_DIR") + "/queltnetconfig";
        QFile config("m_config.json");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\"PACTREAD\": \"YES\"}");
        config.close();
        Instance first(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(QDir::tempPath()).entryList({"QUELT_NETCFG11*"}, QDir::System | QDir::Files).isEmpty(),
                                 10000);
        QTest::qWait(500);
        Instance second(program, {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--instance") == 0)
        return runInstance(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
