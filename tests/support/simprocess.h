#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "childprocess.h"

// The module simulator (tests/sim/modsim.py) as a child process of a test.
//
// The simulator answers the UDP configuration protocol on 0.0.0.0:1901 for the masters and
// boot-mode devices of a JSON fixture, and serves them on ptys as Modbus RTU slaves or as a serial
// boot loader; tests/sim/README.md documents the fixture, the fault switches and the control
// commands. A test that lets it open UDP must run inside a private network namespace (tests/net/,
// run by tests/netns-run); with the "--no-udp" argument it serves serial lines only and may run
// anywhere.
//
//   SimProcess sim;
//   QVERIFY2(sim.start(SimProcess::fixture("one-master")), qPrintable(sim.errorText()));
//   ... search, read, write through the code under test ...
//   QVERIFY2(sim.setFaults({{"no_reply", true}}), qPrintable(sim.errorText())); // master 0 stops answering
//   QCOMPARE(sim.keyRegisters("REG_MAP_KEY_NET_IPADDR"), (QList<quint16>{0xC0A8, 0x0164}));
//
// A master is chosen by its position in the fixture (0, 1, ...) or by its MAC text.
// Every wait blocks the calling thread (no events are processed meanwhile). The destructor
// stops the process; only the process this object started is ever signalled.
class SimProcess : public QObject
{
    Q_OBJECT
public:
    explicit SimProcess(QObject *parent = nullptr);
    ~SimProcess() override;

    // A ready fixture from tests/sim/fixtures/<name>.json: "one-master" (boards of every IO
    // kind), "several-masters", "boot-device", "demo". Empty object when it cannot be read.
    static QJsonObject fixture(const QString &name);
    // The simulator script: $NETCFG_SIM, else the one in the source tree.
    static QString scriptPath();

    // Writes the fixture to a temporary file, starts the simulator with it and waits until it
    // prints READY. extraArgs go to its command line: "-v" (log traffic to stderr),
    // "--no-udp", "--bind" ADDR, "--port" N, "--pty" PATH, "--boot-pty" PATH, "--boot-image"
    // PATH. False (see errorText) when the simulator refused the fixture, could not open its
    // sockets or did not start in time.
    bool start(const QJsonObject &fixture, const QStringList &extraArgs = {}, int timeoutMs = 10000);
    bool startFile(const QString &fixturePath, const QStringList &extraArgs = {},
                   int timeoutMs = 10000);
    // A command that runs the simulator, such as {"nsenter", "-t", PID, "-n"} for the network
    // namespace of another process (the far end of a veth pair); it must exec the simulator
    // with its standard input and output. Empty (the default): the simulator runs here.
    void setLauncher(const QStringList &prefix) { m_launcher = prefix; }
    // Ends the simulator (end of its stdin, then SIGTERM, then SIGKILL) and waits for it.
    void stop();
    bool isRunning() const;
    // How the simulator stands: "is running (pid N)", "has not started", "exited with status
    // N" or "was killed by signal N (name)".
    QString stateText() const;
    // Why the last start or command failed: the simulator's refusal, or no answer in time and
    // the state above, so that a check on a simulator gone mid-test says how it ended
    // (QVERIFY2(sim.setFaults({}), qPrintable(sim.errorText()))). Its stderr, forwarded to the
    // test's, gives the simulator's own last word.
    QString errorText() const;

    // Sends one control command, e.g. {{"cmd", "ping"}}; returns the answer line ("ok",
    // "ok <json>" or "error <why>"), or an empty text when no answer came in time, which is
    // also logged as a warning with errorText().
    QString command(const QJsonObject &cmd, int timeoutMs = 5000);

    // Replaces all fault switches of a master by the given ones (an empty object clears them)
    // and restarts its request count for "skip_nth".
    bool setFaults(const QJsonObject &faults, const QJsonValue &master = 0);
    // What the master received so far: counters such as "search", "tunnel", "reboot",
    // "restore", "negotiate", "upgrade", "boot", "blocks", "firmware_bytes".
    QJsonObject stats(const QJsonValue &master = 0);
    // Registers as the device holds them now; table is "holding", "input", "coils" or
    // "discrete". Empty when any of them is not defined.
    QList<quint16> registers(const QString &table, int start, int count,
                             const QJsonValue &master = 0);
    // The holding registers of a register-map key of the master, or of the board in the given
    // slot ("REG_MAP_KEY_DI_FLITER" of slot 1). Empty when the key is not there.
    QList<quint16> keyRegisters(const QString &key, int boardSlot = -1,
                                const QJsonValue &master = 0);
    // Overwrites registers (any table, e.g. live input values) without a Modbus request.
    bool setRegisters(const QString &table, int start, const QList<quint16> &values,
                      const QJsonValue &master = 0);

private:
    QString readLine(int timeoutMs);
    QList<quint16> valuesOf(const QString &answer) const;

    ChildProcess m_process;
    QStringList m_launcher;
    QTemporaryDir m_dir;
    QByteArray m_buffer;
    QString m_error;
    bool m_started = false;
};
