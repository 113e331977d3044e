#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

// pymodbus's RTU server (a Modbus implementation written elsewhere) on the far end of a serial
// line, as a child process of a test; unit 1 holds registers 0..99 = 1..100 and bits
// alternating on/off from address 0 (tests/device/rtu_peer.py). Test executables only: the
// script is found through NETCFG_SOURCE_DIR.
class PymodbusPeer
{
public:
    bool start(const QString& port)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("/usr/bin/python3", {QStringLiteral(NETCFG_SOURCE_DIR "/tests/device/rtu_peer.py"), port});
        QElapsedTimer clock;
        clock.start();
        QByteArray seen; // the word can arrive in pieces
        while (!(seen += process.readAllStandardOutput()).contains("ready")) {
            if (clock.elapsed() > 20000 || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(200);
        }
        return true;
    }
    ~PymodbusPeer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private:
    QProcess process;
};
