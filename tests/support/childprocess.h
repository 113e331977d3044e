#pragma once

#include <QProcess>

// A QProcess whose child gets SIGTERM when the test process dies, so that a crashed test
// leaves no simulator or socat behind to hold its ports, ptys or the test runner's pipes.
class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;
};
