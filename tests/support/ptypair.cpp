/*
 * Runs socat to join two pseudo terminals, linked under fixed names in a temporary directory, and
 * ends it again. start() always stops an earlier socat first, and the error text describes the
 * last failed start.
 */
#include "ptypair.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

PtyPair::PtyPair(QObject *parent) : QObject(parent)
{
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

PtyPair::~PtyPair()
{
    stop();
}

QString PtyPair::toolPort() const
{
    return m_dir.filePath(QStringLiteral("ttyA"));
}

QString PtyPair::simPort() const
{
    return m_dir.filePath(QStringLiteral("ttyB"));
}

QString PtyPair::errorText() const
{
    return m_error;
}

bool PtyPair::start(int timeoutMs)
{
    stop();
    m_error.clear();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + toolPort(),
                   QStringLiteral("pty,raw,echo=0,link=") + simPort()});
    if (!m_socat.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    // socat creates the links only after it is running, so this polls every 5 ms until both exist,
    // giving up if socat ends or the deadline passes.
    while (!(QFileInfo::exists(toolPort()) && QFileInfo::exists(simPort()))) {
        if (m_socat.state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("socat made no pty pair");
            stop();
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

void PtyPair::stop()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets socat remove its links; it is killed only if it has not ended within 3 s.
    m_socat.terminate();
    if (!m_socat.waitForFinished(3000)) {
        m_socat.kill();
        m_socat.waitForFinished(2000);
    }
}
