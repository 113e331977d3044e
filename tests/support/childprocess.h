#pragma once

#include <QProcess>

// A QProcess whose child gets SIGTERM when the test process dies, so that a crashed test
// leaves no simulator or socat behind to hold its ports, ptys or the test runner's pipes.
class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject *parent = nullptr);

    // The next whole line of standard output without its line end, waiting for it to arrive
    // complete (a child's output can reach us in pieces); empty on timeout or when the child ended.
    QByteArray readWholeLine(int timeoutMs);

protected:
    void setupChildProcess() override;
};
