#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QtTest>

// Two hosts on one link, both inside the test's private namespace: a veth pair whose near end is
// the tool's card here and whose far end lives in a second network namespace, held by a process
// of its own ("unshare -n sleep"). Programs run there through launcher(), for example
// SimProcess::setLauncher. Everything goes with the test's namespace; the destructor ends the
// holder process it started.
class VethPair
{
public:
    ~VethPair()
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(5000);
        }
    }

    // near: "10.77.4.1/24" on nearName here; far: addresses of farName over there, the first
    // also the far side's default route's device.
    bool create(const QString& nearName, const QString& nearAddress, const QString& farName,
                const QStringList& farAddresses)
    {
        if (!run("ip", {"link", "add", nearName, "type", "veth", "peer", "name", farName}))
            return false;
        holder.start("unshare", {"-n", "sleep", "600"});
        if (!holder.waitForStarted(5000))
            return false;
        pid = QString::number(holder.processId());
        // unshare runs a moment before its namespace exists.
        QElapsedTimer clock;
        clock.start();
        while (namespaceOf(pid).isEmpty() || namespaceOf(pid) == namespaceOf("self")) {
            if (clock.elapsed() > 5000)
                return false;
            QTest::qSleep(10);
        }
        bool ok = run("ip", {"link", "set", farName, "netns", pid}) && there({"ip", "link", "set", "lo", "up"});
        for (const QString& address : farAddresses)
            ok = ok && there({"ip", "addr", "add", address, "dev", farName});
        return ok && there({"ip", "link", "set", farName, "up"}) && there({"ip", "route", "add", "default", "dev", farName})
               && run("ip", {"addr", "add", nearAddress, "dev", nearName}) && run("ip", {"link", "set", nearName, "up"});
    }

    QStringList launcher() const { return {"nsenter", "-t", pid, "-n"}; }

    static bool run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, args);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

private:
    bool there(const QStringList& command) const { return run("nsenter", launcher().mid(1) + command); }
    // "net:[4026532179]" (QFileInfo reads the link's text as a path relative to its folder).
    static QString namespaceOf(const QString& pid)
    {
        return QFileInfo("/proc/" + pid + "/ns/net").symLinkTarget().section('/', -1);
    }

    QProcess holder;
    QString pid;
};
