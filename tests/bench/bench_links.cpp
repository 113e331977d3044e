// Benchmark of the links, run by scripts/bench inside a private network namespace against the
// module simulator (never by ctest):
//  1. processor time per second of wall time while sendAndWait waits 5 s for a reply that
//     never comes (and, for contrast, while a literal processEvents(20 ms) loop runs);
//  2. the time of one tunnelled read through UDPDevCtrUnited::modbusTransfer beside the bare
//     round trip of the same datagram on a plain blocking socket;
//  3. the time to search and fully load 8 masters with 16 boards each, beside the waits that
//     the protocol imposes.
#include "abssocketdeviceinfo.h"
#include "cudpsocket.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "protocol.h"
#include "simulator.h"
#include "socketpellaxiomaster.h"
#include "udpdevctrunited.h"

#include "../net/netguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUdpSocket>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString localIp()
{
    return qEnvironmentVariable("NETCFG_TEST_LOCAL_IP", "10.77.0.1");
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Spread {
    double median = 0;
    double p99 = 0;
};

Spread spreadOf(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    return {at(0.5), at(0.99)};
}

QString macText(int master)
{
    return QString("02:51:4C:00:01:%1").arg(master, 2, 16, QChar('0')).toUpper();
}

void idleWait()
{
    CUdpSocket socket;
    if (!socket.open(localIp())) {
        std::printf("idle wait: cannot bind %s\n", qPrintable(localIp()));
        return;
    }
    // Nobody listens on 10.77.0.2:1999, so the wait runs its full 5000 slices.
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    const int status = socket.sendAndWait("nobody", 5000, QHostAddress("10.77.0.2"), 1999)->status;
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("1. sendAndWait without reply: status %d after %.3f s wall, %.4f s processor: "
                "%.2f %% of one core (target < 5 %%)\n",
                status, seconds, cpu, 100.0 * cpu / seconds);

    // What the same wait costs as a literal loop of processEvents with a 20 ms limit.
    QElapsedTimer loop;
    const double loopCpu0 = cpuSeconds();
    loop.start();
    while (loop.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double loopCpu = cpuSeconds() - loopCpu0;
    std::printf("   for contrast, a literal processEvents(20 ms) loop: %.2f %% of one core\n",
                100.0 * loopCpu / (double(loop.nsecsElapsed()) / 1e9));
}

void tunnelLatency()
{
    SimProcess sim;
    const QJsonObject master{{"mac", macText(1)}, {"address", 1}};
    if (!sim.start(QJsonObject{{"masters", QJsonArray{master}}})) {
        std::printf("2. simulator: %s\n", qPrintable(sim.errorText()));
        return;
    }
    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(1, MODBUS_HOLDING_REGISTERS, 30007, 2);
    constexpr int kRounds = 2000;

    std::vector<double> tunnelled;
    {
        UDPDevCtrUnited ctl;
        ctl.socket->open(localIp());
        const QList<AbsSocketDeviceInfo*> found = ctl.broadcastSerch();
        if (found.isEmpty()) {
            std::printf("2. no master found\n");
            return;
        }
        AbsSocketDeviceInfo* dev = found.first();
        QByteArray reply;
        int failed = 0;
        for (int i = 0; i < kRounds + 100; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!ctl.modbusTransfer(dev, read.frame, 21, 1, reply, 2000))
                ++failed;
            if (i >= 100)
                tunnelled.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        if (failed)
            std::printf("   %d tunnelled reads failed\n", failed);
        ctl.clearDevices();
    }

    // The same request on a plain socket that blocks in the kernel for the reply.
    std::vector<double> bare;
    {
        QUdpSocket plain;
        plain.bind(QHostAddress(localIp()), 1902, QUdpSocket::ShareAddress);
        const QByteArray mac = QByteArray::fromHex(macText(1).remove(':').toLatin1());
        const QByteArray request =
            Protocol::buildModbusCmd(reinterpret_cast<const quint8*>(mac.constData()), 21, 1, read.frame);
        QByteArray buffer(2048, '\0');
        for (int i = 0; i < kRounds + 100; ++i) {
            QElapsedTimer clock;
            clock.start();
            plain.writeDatagram(request, QHostAddress::Broadcast, 1901);
            if (plain.waitForReadyRead(2000))
                plain.readDatagram(buffer.data(), buffer.size());
            if (i >= 100)
                bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    const Spread t = spreadOf(tunnelled);
    const Spread b = spreadOf(bare);
    std::printf("2. one tunnelled read (%d rounds): median %.3f ms, 99th percentile %.3f ms\n", kRounds, t.median,
                t.p99);
    std::printf("   bare round trip of the same datagram: median %.3f ms, 99th percentile %.3f ms\n", b.median, b.p99);
    std::printf("   difference: median %+.3f ms, 99th percentile %+.3f ms (target: within 1 ms)\n",
                t.median - b.median, t.p99 - b.p99);
}

void searchAndLoad()
{
    // 8 masters with 16 boards each; the boards mix every IO kind.
    const QList<QJsonArray> groupSets = {
        {QJsonArray{1, 8}, QJsonArray{2, 8}}, {QJsonArray{3, 4}, QJsonArray{9, 2}},
        {QJsonArray{12, 4}}, {QJsonArray{5, 16}}, {QJsonArray{6, 8}, QJsonArray{4, 4}}};
    QJsonArray masters;
    for (int m = 0; m < 8; ++m) {
        QJsonArray boards;
        for (int b = 0; b < 16; ++b)
            boards.append(QJsonObject{{"groups", groupSets.at((m + b) % groupSets.size())}});
        masters.append(QJsonObject{{"mac", macText(m + 1)}, {"address", m + 1}, {"boards", boards}});
    }
    SimProcess sim;
    if (!sim.start(QJsonObject{{"masters", masters}})) {
        std::printf("3. simulator: %s\n", qPrintable(sim.errorText()));
        return;
    }

    UDPDevCtrUnited ctl;
    ctl.socket->open(localIp());
    QElapsedTimer total;
    total.start();
    const QList<AbsSocketDeviceInfo*> found = ctl.broadcastSerch();
    const double searchMs = double(total.nsecsElapsed()) / 1e6;

    int requests = 0;
    int failed = 0;
    int boards = 0;
    const auto load = [&](AbsSocketDeviceInfo* dev, AbsModbusDeviceInfo* target) {
        const QList<ModbusCmdPacket> list = target->readCmdList();
        for (const ModbusCmdPacket& pkt : list) {
            QByteArray reply;
            ++requests;
            if (!ctl.modbusTransfer(dev, pkt.frame, quint8(dev->devType()), quint8(dev->devAddr()), reply, 2000)) {
                ++failed;
                continue;
            }
            const ModbusCmdPacket parsed = ModbusCmd::parseReadReply(pkt, reply);
            if (parsed.frame.isEmpty() || !target->updateRegMap(parsed))
                ++failed;
        }
    };
    QElapsedTimer loading;
    loading.start();
    for (AbsSocketDeviceInfo* dev : found) {
        auto* master = dynamic_cast<SocketPellaxioMaster*>(dev);
        if (!master)
            continue;
        master->setModbusAddress(quint8(dev->devAddr()));
        load(dev, master);
        for (PellaxioSlaveDeviceInfo* board : qAsConst(master->slaveList)) {
            ++boards;
            load(dev, board);
        }
    }
    const double loadMs = double(loading.nsecsElapsed()) / 1e6;
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    std::printf("3. search and full load: %d masters, %d boards, %d requests (%d failed)\n", int(found.size()), boards,
                requests, failed);
    std::printf("   search %.1f ms (imposed: 300 ms + one quiet 200 ms step = 500 ms)\n", searchMs);
    std::printf("   loading %.1f ms (imposed: 0 ms, every reply ends its wait; %.3f ms per request)\n", loadMs,
                requests ? loadMs / requests : 0.0);
    std::printf("   total %.1f ms\n", totalMs);
    ctl.clearDevices();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString why;
    if (!insidePrivateNetwork(&why)) {
        std::fprintf(stderr, "bench_links: %s\n", qPrintable(why));
        return 1;
    }
    // The links' per-datagram debug lines would measure the terminal, not the links.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    idleWait();
    tunnelLatency();
    searchAndLoad();
    return 0;
}
