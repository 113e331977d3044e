// Benchmark of the links, run by scripts/bench inside a private network namespace against the
// module simulator (never by ctest):
//  1. processor time per second of wall time while sendAndWait waits 5 s for a reply that
//     never comes (and, for contrast, while a literal processEvents(20 ms) loop runs);
//  2. the time of one tunnelled read through UDPDevCtrUnited::modbusTransfer beside the bare
//     round trip of the same datagram on a plain blocking socket;
//  3. the time to search and fully load N masters with 16 boards each (N from the command line,
//     8 and 64 by default) as a ratio to its floor: the waits the protocol imposes (500 ms of
//     search) plus one bare round trip of every request the load sends, measured by replaying
//     each master's requests on a plain blocking socket right after the tool has loaded it;
//  4. one serial read of 10 registers at 115200 baud through serialSocket beside a libmodbus
//     client on the same pty and simulator (when libmodbus-dev is installed).
#include "abssocketdeviceinfo.h"
#include "benchsupport.h"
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
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "ptypair.h"
#include "serialsocket.h"

#ifdef NETCFG_HAVE_LIBMODBUS
#include <modbus.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::localIp;
using bench::cpuSeconds;

struct Spread {
    double median = 0;
    double p99 = 0;
};

Spread spreadOf(const std::vector<double>& samples)
{
    return {bench::quantile(samples, 0.5), bench::quantile(samples, 0.99)};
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

// A plain blocking UDP socket on the card's address: the floor of one request and reply.
class BareSocket
{
public:
    BareSocket()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        timeval wait{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr(qPrintable(localIp()));
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~BareSocket() { ::close(fd); }
    // Seconds of one exchange; negative without a reply.
    double exchange(const QByteArray& request)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(1901);
        to.sin_addr.s_addr = INADDR_BROADCAST;
        char buffer[2048];
        QElapsedTimer clock;
        clock.start();
        ::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        return got > 0 ? double(clock.nsecsElapsed()) / 1e9 : -1.0;
    }

private:
    int fd = -1;
};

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
        BareSocket plain;
        const QByteArray mac = QByteArray::fromHex(macText(1).remove(':').toLatin1());
        const QByteArray request =
            Protocol::buildModbusCmd(reinterpret_cast<const quint8*>(mac.constData()), 21, 1, read.frame);
        for (int i = 0; i < kRounds + 100; ++i) {
            const double seconds = plain.exchange(request);
            if (i >= 100 && seconds >= 0)
                bare.push_back(seconds * 1e3);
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

void searchAndLoad(int masterCount)
{
    // masterCount masters with 16 boards each; the boards mix every IO kind.
    const QList<QJsonArray> groupSets = {
        {QJsonArray{1, 8}, QJsonArray{2, 8}}, {QJsonArray{3, 4}, QJsonArray{9, 2}},
        {QJsonArray{12, 4}}, {QJsonArray{5, 16}}, {QJsonArray{6, 8}, QJsonArray{4, 4}}};
    QJsonArray masters;
    for (int m = 0; m < masterCount; ++m) {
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
    QElapsedTimer searching;
    searching.start();
    const QList<AbsSocketDeviceInfo*> found = ctl.broadcastSerch();
    const double searchMs = double(searching.nsecsElapsed()) / 1e6;

    int requests = 0;
    int failed = 0;
    int boards = 0;
    double loadMs = 0;
    double bareMs = 0;
    // Each exchange on its own as well: on a shared machine a few stalls can move the sums by
    // more than the tool's own cost, the medians hardly.
    double toolCpu = 0;
    double bareCpu = 0;
    std::vector<double> toolSamples;
    std::vector<double> bareSamples;
    BareSocket bare;
    for (AbsSocketDeviceInfo* dev : found) {
        auto* master = dynamic_cast<SocketPellaxioMaster*>(dev);
        if (!master)
            continue;
        master->setModbusAddress(quint8(dev->devAddr()));
        QList<QByteArray> sent;
        const auto load = [&](AbsModbusDeviceInfo* target) {
            const QList<ModbusCmdPacket> list = target->readCmdList();
            for (const ModbusCmdPacket& pkt : list) {
                QByteArray reply;
                ++requests;
                sent << Protocol::buildModbusCmd(dev->mac, quint8(dev->devType()), quint8(dev->devAddr()), pkt.frame);
                QElapsedTimer one;
                one.start();
                const bool answered =
                    ctl.modbusTransfer(dev, pkt.frame, quint8(dev->devType()), quint8(dev->devAddr()), reply, 2000);
                toolSamples.push_back(double(one.nsecsElapsed()) / 1e6);
                if (!answered) {
                    ++failed;
                    continue;
                }
                const ModbusCmdPacket parsed = ModbusCmd::parseReadReply(pkt, reply);
                if (parsed.frame.isEmpty() || !target->updateRegMap(parsed))
                    ++failed;
            }
        };
        QElapsedTimer loading;
        const double cpu0 = cpuSeconds();
        loading.start();
        load(master);
        for (PellaxioSlaveDeviceInfo* board : qAsConst(master->slaveList)) {
            ++boards;
            load(board);
        }
        loadMs += double(loading.nsecsElapsed()) / 1e6;
        toolCpu += cpuSeconds() - cpu0;
        const double cpu1 = cpuSeconds();
        // The same requests again on the plain socket, while the machine is in the same state.
        for (const QByteArray& request : qAsConst(sent)) {
            const double seconds = bare.exchange(request);
            if (seconds < 0)
                ++failed;
            else
                bareMs += seconds * 1e3;
            if (seconds >= 0)
                bareSamples.push_back(seconds * 1e3);
        }
        bareCpu += cpuSeconds() - cpu1;
    }
    const double totalMs = searchMs + loadMs;
    const double floorMs = 500.0 + bareMs;
    std::printf("3. search and full load of %d masters: %d boards, %d requests (%d failed)\n", int(found.size()),
                boards, requests, failed);
    std::printf("   search %.1f ms (imposed: 300 ms + one quiet 200 ms step = 500 ms)\n", searchMs);
    std::printf("   loading %.1f ms, %.3f ms per request; bare round trips of the same requests %.1f ms, %.3f ms each\n",
                loadMs, requests ? loadMs / requests : 0.0, bareMs, requests ? bareMs / requests : 0.0);
    std::printf("   total %.1f ms against a floor of %.1f ms: %.3f times the floor (goal at most 1.1)\n", totalMs,
                floorMs, totalMs / floorMs);
    const double toolMedian = spreadOf(toolSamples).median;
    const double bareMedian = spreadOf(bareSamples).median;
    const double medianFloorMs = 500.0 + requests * bareMedian;
    std::printf("   by medians: %.3f ms per request against %.3f ms bare; search and load %.1f ms against a floor of "
                "%.1f ms: %.3f times the floor\n",
                toolMedian, bareMedian, searchMs + requests * toolMedian, medianFloorMs,
                (searchMs + requests * toolMedian) / medianFloorMs);
    // The bench's own process: the system's delivery of each datagram to the simulator counts too.
    std::printf("   processor per request: tool %.1f us, bare client %.1f us\n", requests ? toolCpu * 1e6 / requests : 0.0,
                requests ? bareCpu * 1e6 / requests : 0.0);
    ctl.clearDevices();
}

#ifdef NETCFG_HAVE_LIBMODBUS
// Median of rounds x reads of one client, each read on its own, 5 ms apart (as a poll loop
// reads); a read that fails counts as such.
template <typename Read>
std::vector<double> timeReads(int reads, int& failed, Read read)
{
    std::vector<double> samples;
    for (int i = 0; i < reads; ++i) {
        QThread::usleep(5000);
        QElapsedTimer clock;
        clock.start();
        if (!read())
            ++failed;
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return samples;
}
#endif

void serialRead()
{
#ifndef NETCFG_HAVE_LIBMODBUS
    std::printf("4. serial read beside libmodbus: skipped (scripts/deps --optional installs libmodbus-dev)\n");
#else
    PtyPair line;
    SimProcess sim;
    if (!line.start()) {
        std::printf("4. pty pair: %s\n", qPrintable(line.errorText()));
        return;
    }
    const QJsonObject master{{"mac", macText(1)}, {"address", 1}};
    const QJsonObject port{{"path", line.simPort()}, {"create", false}, {"masters", QJsonArray{0}}};
    if (!sim.start(QJsonObject{{"masters", QJsonArray{master}}, {"serial_ports", QJsonArray{port}}}, {"--no-udp"})) {
        std::printf("4. simulator: %s\n", qPrintable(sim.errorText()));
        return;
    }
    // The remote domain name: 10 holding registers from 30018.
    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(1, MODBUS_HOLDING_REGISTERS, 30018, 10);
    constexpr int kRounds = 4;
    constexpr int kReads = 250;
    std::vector<double> ours;
    std::vector<double> theirs;
    int oursFailed = 0;
    int theirsFailed = 0;
    // Alternating rounds, so that both clients meet the same load of the machine.
    for (int round = 0; round < kRounds; ++round) {
        {
            serialSocket link;
            link.open(line.toolPort(), 115200, 8, 1, 0);
            const std::vector<double> got = timeReads(kReads, oursFailed, [&] {
                const UdpRspPacket answer = link.sendAndRecv(read.frame, 1000, 0);
                return answer.status == 2 && !ModbusCmd::parseReadReply(read, answer.data).frame.isEmpty();
            });
            ours.insert(ours.end(), got.begin(), got.end());
        }
        {
            modbus_t* ctx = modbus_new_rtu(qPrintable(line.toolPort()), 115200, 'N', 8, 1);
            modbus_set_slave(ctx, 1);
            if (!ctx || modbus_connect(ctx) != 0) {
                std::printf("4. libmodbus cannot open %s\n", qPrintable(line.toolPort()));
                if (ctx)
                    modbus_free(ctx);
                return;
            }
            uint16_t values[10];
            const std::vector<double> got =
                timeReads(kReads, theirsFailed, [&] { return modbus_read_registers(ctx, 30018, 10, values) == 10; });
            theirs.insert(theirs.end(), got.begin(), got.end());
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    const Spread a = spreadOf(ours);
    const Spread b = spreadOf(theirs);
    std::printf("4. one serial read of 10 registers at 115200 baud on a pty, %d reads each (failed: %d, %d):\n",
                kRounds * kReads, oursFailed, theirsFailed);
    std::printf("   serialSocket median %.3f ms (99th percentile %.3f ms); libmodbus median %.3f ms (%.3f ms)\n",
                a.median, a.p99, b.median, b.p99);
    std::printf("   %.2f times libmodbus's median (goal at most 1.2)\n", b.median > 0 ? a.median / b.median : 0.0);
#endif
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
    // bench_links [MASTERS...]: the sizes of part 3, 8 and 64 masters by default.
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int n = QString(argv[i]).toInt();
        if (n < 1 || n > 250) {
            std::fprintf(stderr, "bench_links: a number of masters from 1 to 250, not %s\n", argv[i]);
            return 2;
        }
        sizes << n;
    }
    if (sizes.isEmpty())
        sizes = {8, 64};
    idleWait();
    tunnelLatency();
    for (int n : qAsConst(sizes))
        searchAndLoad(n);
    serialRead();
    return 0;
}
