#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include "childprocess.h"

// A connected pair of pseudo terminals made by socat in a temporary directory: what one end
// writes, the other reads. The code under test opens toolPort() by its path (ptys are not in
// QSerialPortInfo::availablePorts()); the simulator or another peer opens simPort(), e.g. as
// {"serial_ports": [{"path": pty.simPort(), "create": false}]} in a simulator fixture.
// A pty does not throttle to the baud rate.
//
//   PtyPair pty;
//   QVERIFY2(pty.start(), qPrintable(pty.errorText()));
//
// The destructor stops socat; only the socat this object started is ever signalled.
class PtyPair : public QObject
{
    Q_OBJECT
public:
    explicit PtyPair(QObject *parent = nullptr);
    ~PtyPair() override;

    // Starts socat and waits until both links exist.
    bool start(int timeoutMs = 5000);
    // Ends socat, which removes its links, and waits for it.
    void stop();

    QString toolPort() const; // <dir>/ttyA
    QString simPort() const;  // <dir>/ttyB
    QString errorText() const;

private:
    ChildProcess m_socat;
    QTemporaryDir m_dir;
    QString m_error;
};
