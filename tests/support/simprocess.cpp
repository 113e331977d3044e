/*
 * Drives the module simulator as a Python child process. A fixture is written to a JSON file in a
 * temporary folder and handed to the script, which must print READY as its first line. After that,
 * each command is one compact JSON line on stdin and each answer is one line on stdout, read
 * through a buffer kept across calls. The register, stats and fault helpers all go through
 * command(), which records in the error text why a reply was missing or refused. An optional
 * launcher prefix runs the script elsewhere, for example in another network namespace.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

SimProcess::SimProcess(QObject *parent) : QObject(parent)
{
    // The simulator's own diagnostics (and its traffic log with -v) land in the test output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::scriptPath()
{
    // NETCFG_SIM, when set and not empty, names a different simulator script from the one in the
    // source tree.
    const QString fromEnv = qEnvironmentVariable("NETCFG_SIM");
    return fromEnv.isEmpty() ? QStringLiteral(NETCFG_SIM_SOURCE_DIR "/modsim.py") : fromEnv;
}

QJsonObject SimProcess::fixture(const QString &name)
{
    QFile file(QStringLiteral(NETCFG_SIM_SOURCE_DIR "/fixtures/%1.json").arg(name));
    // A missing fixture, or one that is not a JSON object, gives an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool SimProcess::start(const QJsonObject &fixture, const QStringList &extraArgs, int timeoutMs)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory for the fixture");
        return false;
    }
    const QString path = m_dir.filePath(QStringLiteral("fixture.json"));
    QFile file(path);
    // Each start rewrites the same fixture.json, so an earlier fixture never lingers.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(fixture).toJson()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    file.close();
    return startFile(path, extraArgs, timeoutMs);
}

bool SimProcess::startFile(const QString &fixturePath, const QStringList &extraArgs, int timeoutMs)
{
    // Clearing the buffer drops any unread output of a previous simulator, which would otherwise
    // be taken as this one's READY line.
    stop();
    m_buffer.clear();
    m_error.clear();
    const QStringList command = m_launcher + QStringList{QStringLiteral("/usr/bin/python3"), scriptPath(), fixturePath}
                                + extraArgs;
    m_process.start(command.first(), command.mid(1));
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // Marks that a start was tried, so stateText can tell a process that never ran from one that
    // exited.
    m_started = true;
    const QString line = readLine(timeoutMs);
    if (line == QLatin1String("READY"))
        return true;
    // An empty line means no complete line came in time or the child ended; stateText then says
    // which state it is in.
    m_error = line.isEmpty()
                  ? QStringLiteral("no READY from the simulator (see its stderr); it %1").arg(stateText())
                  : QStringLiteral("unexpected first line: ") + line;
    stop();
    return false;
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // end of stdin: the simulator quits by itself
    if (m_process.waitForFinished(3000))
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SimProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString SimProcess::stateText() const
{
    if (isRunning())
        return QStringLiteral("is running (pid %1)").arg(m_process.processId());
    if (!m_started)
        return QStringLiteral("has not started");
    // The exit code of a process ended by a signal is that signal's number.
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("was killed by signal %1 (%2)")
            .arg(m_process.exitCode())
            .arg(QString::fromLocal8Bit(::strsignal(m_process.exitCode())));
    return QStringLiteral("exited with status %1").arg(m_process.exitCode());
}

QString SimProcess::errorText() const
{
    return m_error;
}

QString SimProcess::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_buffer.contains('\n')) {
        // It only waits when nothing is unread, so output already delivered is taken in without a
        // wait.
        if (m_process.bytesAvailable() == 0) {
            if (m_process.state() != QProcess::Running || deadline.hasExpired()
                || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
        m_buffer += m_process.readAllStandardOutput();
    }
    const int end = m_buffer.indexOf('\n');
    const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
    // Drops the line and its newline; anything after it stays buffered, so two answers arriving
    // together serve two calls.
    m_buffer.remove(0, end + 1);
    return line;
}

QString SimProcess::command(const QJsonObject &cmd, int timeoutMs)
{
    const QString text = QString::fromUtf8(QJsonDocument(cmd).toJson(QJsonDocument::Compact));
    QString answer;
    // When the simulator is not running, nothing is written and the answer stays empty, which sets
    // the error below.
    if (isRunning()) {
        m_process.write(text.toUtf8() + '\n');
        answer = readLine(timeoutMs);
    }
    if (answer.isEmpty()) {
        // The wait above has taken note of an ended process, so its state is up to date.
        m_error = isRunning() ? QStringLiteral("no answer to %1 within %2 ms, the simulator %3")
                                    .arg(text).arg(timeoutMs).arg(stateText())
                              : QStringLiteral("no answer to %1: the simulator %2").arg(text, stateText());
        qWarning("SimProcess: %s", qPrintable(m_error));
    } else if (answer.startsWith(QLatin1String("error"))) {
        m_error = QStringLiteral("the simulator refused %1: %2").arg(text, answer);
    } else {
        m_error.clear();
    }
    return answer;
}

bool SimProcess::setFaults(const QJsonObject &faults, const QJsonValue &master)
{
    const QJsonObject cmd{{"cmd", "fault"}, {"master", master}, {"clear", true}, {"set", faults}};
    return command(cmd) == QLatin1String("ok");
}

QJsonObject SimProcess::stats(const QJsonValue &master)
{
    const QString answer = command({{"cmd", "stats"}, {"master", master}});
    // A stats answer is "ok " followed by a JSON object; anything else, including an error or no
    // answer, gives an empty object.
    if (!answer.startsWith(QLatin1String("ok ")))
        return {};
    return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
}

QList<quint16> SimProcess::valuesOf(const QString &answer) const
{
    QList<quint16> values;
    if (!answer.startsWith(QLatin1String("ok ")))
        return values;
    const QJsonArray array = QJsonDocument::fromJson(answer.mid(3).toUtf8()).array();
    // Each number is cut to 16 bits: 70000 becomes 4464 and -1 becomes 65535.
    for (const QJsonValue &v : array)
        values.append(quint16(v.toInt()));
    return values;
}

QList<quint16> SimProcess::registers(const QString &table, int start, int count,
                                     const QJsonValue &master)
{
    return valuesOf(command({{"cmd", "get"}, {"master", master}, {"table", table},
                             {"start", start}, {"count", count}}));
}

QList<quint16> SimProcess::keyRegisters(const QString &key, int boardSlot, const QJsonValue &master)
{
    QJsonObject cmd{{"cmd", "get"}, {"master", master}, {"key", key}};
    // A negative slot leaves out the board key altogether.
    if (boardSlot >= 0)
        cmd.insert(QStringLiteral("board"), boardSlot);
    return valuesOf(command(cmd));
}

bool SimProcess::setRegisters(const QString &table, int start, const QList<quint16> &values,
                              const QJsonValue &master)
{
    QJsonArray array;
    for (quint16 v : values)
        array.append(int(v));
    const QJsonObject cmd{{"cmd", "set"}, {"master", master}, {"table", table},
                          {"start", start}, {"values", array}};
    // True only for an exact "ok"; an error answer is kept in the error text by command().
    return command(cmd) == QLatin1String("ok");
}
