/*
 * Test children get SIGTERM when the test dies, and their output is read one whole line at a time.
 */
#include "childprocess.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

ChildProcess::ChildProcess(QObject *parent) : QProcess(parent) {}

void ChildProcess::setupChildProcess()
{
    // Runs in the child between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QByteArray ChildProcess::readWholeLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!canReadLine()) {
        // On end or timeout, a line completed meanwhile is still returned; a partial one stays
        // buffered.
        if (state() != QProcess::Running || deadline.hasExpired()
            || !waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return canReadLine() ? readLine().trimmed() : QByteArray();
    }
    return readLine().trimmed();
}
