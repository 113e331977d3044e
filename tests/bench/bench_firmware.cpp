// Benchmark of the UDP firmware transfer, run by scripts/bench inside a private network namespace
// against the module simulator (never by ctest):
//  1. a 256 KiB image to a master over loopback: the total time beside its floor, the waits the
//     transfer imposes (10 ms after each taken block) plus one bare round trip per frame, each
//     measured with the same frame on a plain socket that blocks in the kernel;
//  2. processor time per second of wall time over that transfer, and while a block waits the
//     full 5000 steps for a reply that never comes.
#include "abssocketdeviceinfo.h"
#include "benchsupport.h"
#include "cudpsocket.h"
#include "firmwarepackage.h"
#include "protocol.h"
#include "simulator.h"
#include "udpdevctrunited.h"
#include "udpfirmwaretransfer.h"

#include "../net/netguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::localIp;
using bench::cpuSeconds;
using bench::median;

constexpr int kImageSize = 256 * 1024;
constexpr int kRuns = 3;
const char kMac[] = "02:51:4C:00:FB:01";

const char* outcomeText(UdpFirmwareTransfer::Outcome outcome)
{
    return outcome == UdpFirmwareTransfer::Outcome::Succeeded ? "succeeded" : "FAILED";
}

struct Timed {
    double seconds = 0;
    double cpu = 0;
    UdpFirmwareTransfer::Outcome outcome = UdpFirmwareTransfer::Outcome::NoFirmware;
};

Timed transfer(UDPDevCtrUnited& ctl, AbsSocketDeviceInfo* dev, FirmwarePackage& package, QProgressBar& bar,
               const UdpFirmwareTransfer::Waits& waits)
{
    UdpFirmwareTransfer::Hooks hooks = UdpFirmwareTransfer::barHooks(&bar, QStringLiteral("ready"), QStringLiteral("%1%"));
    bar.setRange(0, package.packetCount());
    ctl.socket->open(localIp());
    Timed timed;
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    timed.outcome = UdpFirmwareTransfer::run(&ctl, dev, 0xFF, package, waits, hooks);
    timed.seconds = double(wall.nsecsElapsed()) / 1e9;
    timed.cpu = cpuSeconds() - cpu0;
    ctl.socket->close();
    return timed;
}

// The sum of the bare round trips of every frame of one transfer: upgrade request, boot request,
// each block, end of transmission, sent the way the transfer sends them (to the broadcast
// address) on a plain socket that blocks in the kernel for each reply.
double bareRoundTrips(const quint8* mac, FirmwarePackage& package)
{
    QUdpSocket plain;
    plain.bind(QHostAddress(localIp()), quint16(1902), QUdpSocket::ShareAddress);
    QList<QByteArray> frames{Protocol::buildUpgradeCmd(mac, QByteArray(1, char(0xFF)), 0), Protocol::buildBootCmd(mac)};
    for (int n = 1; n <= package.packetCount(); ++n)
        frames << UdpFirmwareTransfer::blockFrame(mac, n, package.packet(n));
    frames << UdpFirmwareTransfer::endFrame(mac);
    QByteArray buffer(2048, '\0');
    qint64 total = 0;
    for (const QByteArray& frame : qAsConst(frames)) {
        // The same idle gap before each frame as in the transfer (not counted): a round trip after
        // a pause costs more than one right after another.
        QThread::msleep(10);
        QElapsedTimer clock;
        clock.start();
        plain.writeDatagram(frame, QHostAddress::Broadcast, 1901);
        if (plain.waitForReadyRead(2000))
            plain.readDatagram(buffer.data(), buffer.size());
        else
            std::printf("   bare round trip: a frame went unanswered\n");
        total += clock.nsecsElapsed();
    }
    return double(total) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString why;
    if (!insidePrivateNetwork(&why)) {
        std::fprintf(stderr, "bench_firmware: %s\n", qPrintable(why));
        return 1;
    }
    // Per-datagram debug lines would measure the terminal, not the transfer.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    SimProcess sim;
    if (!sim.start(QJsonObject{{"masters", QJsonArray{QJsonObject{{"mac", kMac}, {"address", 1}}}}})) {
        std::printf("simulator: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qbin"));
    {
        QByteArray image(kImageSize, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 31 + i / 1024) & 0xFF);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    FirmwarePackage package(path);
    package.setPacketSize(UdpFirmwareTransfer::kBlockSize);
    const int blocks = package.packetCount();

    AbsSocketDeviceInfo* dev = AbsSocketDeviceInfo::createDevice(21);
    const QByteArray mac = QByteArray::fromHex(QByteArray(kMac).replace(':', ""));
    dev->setMac(reinterpret_cast<const quint8*>(mac.constData()));
    dev->setDevType(21);
    UDPDevCtrUnited ctl;
    QProgressBar bar;
    const UdpFirmwareTransfer::Waits waits;

    std::vector<double> totals;
    std::vector<double> floors;
    std::vector<double> cpuShares;
    for (int run = 0; run < kRuns; ++run) {
        const Timed timed = transfer(ctl, dev, package, bar, waits);
        const QJsonObject stats = sim.stats();
        if (timed.outcome != UdpFirmwareTransfer::Outcome::Succeeded
            || stats.value("firmware_bytes").toInt() != kImageSize) {
            std::printf("run %d: transfer %s, simulator holds %d bytes\n", run + 1, outcomeText(timed.outcome),
                        stats.value("firmware_bytes").toInt());
            return 1;
        }
        const double rtt = bareRoundTrips(dev->mac, package);
        const double imposed = blocks * waits.ackPauseMs / 1000.0;
        totals.push_back(timed.seconds);
        floors.push_back(imposed + rtt);
        cpuShares.push_back(100.0 * timed.cpu / timed.seconds);
        std::printf("run %d: %d blocks in %.3f s; floor %.3f s (pauses %.3f s + bare round trips %.3f s); "
                    "ratio %.3f; processor %.2f %% of one core\n",
                    run + 1, blocks, timed.seconds, imposed + rtt, imposed, rtt, timed.seconds / (imposed + rtt),
                    100.0 * timed.cpu / timed.seconds);
    }
    const double total = median(totals);
    const double floor = median(floors);
    std::printf("1. 256 KiB image over loopback (median of %d): total %.3f s, floor %.3f s: %.3f times the floor "
                "(target at most 1.1)\n",
                kRuns, total, floor, total / floor);
    std::printf("2. processor during the transfer (median): %.2f %% of one core (target < 5 %%)\n", median(cpuShares));

    // A block that is never answered: the transfer waits its full 5000 steps.
    sim.setFaults({{"block_once", QJsonObject{{"1", "silent"}}}});
    const Timed silent = transfer(ctl, dev, package, bar, waits);
    std::printf("   while block 1 waits unanswered: %.3f s wall, %.4f s processor: %.2f %% of one core "
                "(target < 5 %%; outcome %s)\n",
                silent.seconds, silent.cpu, 100.0 * silent.cpu / silent.seconds,
                silent.outcome == UdpFirmwareTransfer::Outcome::BlockNoReply ? "no reply, as meant" : "unexpected");
    delete dev;
    return 0;
}
