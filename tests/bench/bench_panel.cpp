// Benchmark of the device panel's IO monitor, run by scripts/bench inside a private network
// namespace against the module simulator (UDP and a socat pty; never by ctest):
//  1. processor time per second of wall time while the panel monitors one board of each IO kind
//     in turn, on the network and on the serial link;
//  2. the time of one monitor pass over a board with all five IO kinds against its floor (75 ms
//     per poll gap plus the bare round trips of the five polls), and the wait of a queued task;
//  3. resident memory after 30 minutes of monitoring against after 1 minute, fast-forwarded: the
//     poll gap is set to 0 and the passes are counted instead of the minutes.
#include "../net/netguard.h"
#include "benchsupport.h"
#include "common.h"
#include "logooutput.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "protocol.h"
#include "serialsocket.h"
#include "simulator.h"
#include "socketpellaxiomaster.h"
#include "udpdevctrunited.h"
#include "vudpdevicemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::localIp;
using bench::cpuSeconds;
using bench::median;

constexpr int kGapMs = 75;
const char kMac[] = "02:51:4C:00:0C:01";

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's own sleeping wait, so that the benchmark's waiting costs no processor time.
void wait(int ms)
{
    Common::processEventsFor(ms);
}

void writeConfig(const QJsonObject& object)
{
    QFile file(QStringLiteral("m_config.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

// Five boards of one IO kind each, then one board with all five.
QJsonObject fixture(const QString& ptyPath)
{
    const QJsonArray kinds {QJsonArray {QJsonArray {1, 16}}, QJsonArray {QJsonArray {6, 8}}, QJsonArray {QJsonArray {2, 16}},
                            QJsonArray {QJsonArray {9, 4}}, QJsonArray {QJsonArray {12, 6}}};
    QJsonArray boards;
    for (const QJsonValue& groups : kinds)
        boards.append(QJsonObject {{"groups", groups}});
    boards.append(QJsonObject {{"groups", QJsonArray {QJsonArray {1, 8}, QJsonArray {6, 4}, QJsonArray {2, 8},
                                                      QJsonArray {9, 2}, QJsonArray {12, 4}}}});
    return QJsonObject {
        {"masters", QJsonArray {QJsonObject {{"mac", kMac}, {"address", 1}, {"animate", true}, {"boards", boards}}}},
        {"serial_ports", QJsonArray {QJsonObject {{"path", ptyPath}, {"create", false}, {"masters", QJsonArray {0}}}}}};
}

class Bench
{
public:
    VUdpDeviceManager* panel = nullptr;
    PtyPair pty;
    SimProcess sim;
    int passes = 0;           // monitor timer timeouts
    QList<qint64> passStarts; // ns, at each timeout while recordStarts is set
    bool recordStarts = true;
    QElapsedTimer clock;

    bool start()
    {
        if (!pty.start()) {
            std::printf("pty: %s\n", qPrintable(pty.errorText()));
            return false;
        }
        if (!sim.start(fixture(pty.simPort()))) {
            std::printf("simulator: %s\n", qPrintable(sim.errorText()));
            return false;
        }
        writeConfig({{"LanguageChaged", "YES"},
                     {"ConfigPortName", pty.toolPort()},
                     {"ConfigBaudrate", 115200},
                     {"ConfigPortTimeout", 200}});
        panel = VUdpDeviceManager::instance();
        panel->setLocalIp(localIp());
        setLink(1);
        panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
        if (panel->loadedMasters.size() != 1) {
            std::printf("search found %d masters\n", int(panel->loadedMasters.size()));
            return false;
        }
        clock.start();
        QObject::connect(panel->monitorTimer, &QTimer::timeout, [this] {
            ++passes;
            if (recordStarts)
                passStarts.append(clock.nsecsElapsed());
        });
        return true;
    }

    void setLink(int link) { panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(link); }

    void select(int board)
    {
        QTreeWidgetItem* row = panel->findChild<QTreeWidget*>(QStringLiteral("udpDeviceList"))->topLevelItem(0);
        panel->onItemPressed(row->child(board), 0);
    }

    void stopMonitor()
    {
        panel->stopMonitor();
        while (panel->monitoring)
            wait(5);
    }

    PellaxioSlaveDeviceInfo* board(int i) { return panel->loadedMasters.first()->slaveList.value(i); }
};

void processorWhileMonitoring(Bench& b, int link, const char* name)
{
    b.setLink(link);
    double cpu = 0;
    double wall = 0;
    for (int i = 0; i < 5; ++i) {
        b.select(i);
        b.panel->startMonitor();
        wait(300); // the link is open and the first pass runs
        QElapsedTimer clock;
        const double cpu0 = cpuSeconds();
        clock.start();
        wait(3000);
        cpu += cpuSeconds() - cpu0;
        wall += double(clock.nsecsElapsed()) / 1e9;
        b.stopMonitor();
    }
    std::printf("1. processor while monitoring each one-kind board for 3 s (%s): %.2f %% of one core "
                "(target at most 5 %%)\n",
                name, 100.0 * cpu / wall);
}

// The bare round trip of each poll of a board: the reply taken as soon as it is complete.
double bareRoundTrips(Bench& b, int link, PellaxioSlaveDeviceInfo* board)
{
    const QList<ModbusCmdPacket> polls = board->ioReadCmdList();
    double total = 0;
    if (link == 1) {
        QUdpSocket plain;
        plain.bind(QHostAddress(localIp()), 1902, QUdpSocket::ShareAddress);
        const QByteArray mac = QByteArray::fromHex(QByteArray(kMac).replace(':', ""));
        QByteArray buffer(2048, '\0');
        for (const ModbusCmdPacket& poll : polls) {
            const QByteArray request =
                Protocol::buildModbusCmd(reinterpret_cast<const quint8*>(mac.constData()), 21, 1, poll.frame);
            std::vector<double> samples;
            for (int i = 0; i < 60; ++i) {
                QElapsedTimer clock;
                clock.start();
                plain.writeDatagram(request, QHostAddress::Broadcast, 1901);
                if (plain.waitForReadyRead(2000))
                    plain.readDatagram(buffer.data(), buffer.size());
                samples.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            total += median(samples);
        }
        return total;
    }
    QSerialPort port(b.pty.toolPort());
    port.setBaudRate(115200);
    if (!port.open(QIODevice::ReadWrite))
        return 0;
    for (const ModbusCmdPacket& poll : polls) {
        std::vector<double> samples;
        for (int i = 0; i < 30; ++i) {
            port.readAll();
            QElapsedTimer clock;
            clock.start();
            port.write(poll.frame);
            port.waitForBytesWritten(200);
            QByteArray reply;
            while (!ModbusCmd::checkReadReply(reply) && clock.elapsed() < 500) {
                if (port.waitForReadyRead(50))
                    reply += port.readAll();
            }
            samples.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        total += median(samples);
    }
    return total;
}

void passAgainstFloor(Bench& b, int link, const char* name)
{
    b.setLink(link);
    PellaxioSlaveDeviceInfo* board = b.board(5);
    const int polls = board->ioReadCmdList().size();
    const double bare = bareRoundTrips(b, link, board);
    const double floor = polls * kGapMs + bare;

    b.select(5);
    b.passStarts.clear();
    b.panel->startMonitor();
    while (b.passStarts.size() < 12)
        wait(20);
    std::vector<double> passes;
    for (int i = 2; i < b.passStarts.size(); ++i)
        passes.push_back(double(b.passStarts.at(i) - b.passStarts.at(i - 1)) / 1e6);
    const double pass = median(passes);

    // A task queued at some moment of a pass (a timer that fires inside the pass's waits, as a
    // click would) is served before the next poll.
    std::vector<double> served;
    for (int i = 0; i < 12; ++i) {
        qint64 queuedAt = -1;
        qint64 servedAt = -1;
        QTimer::singleShot(53 * i % 400, [&] {
            ModbusCmdTask task;
            task.reset();
            task.frames = {ModbusCmd::buildReadCmd(1, MODBUS_HOLDING_REGISTERS, 3100, 1).frame};
            task.setTarget(b.panel->loadedMasters.first(), board);
            task.completion = [&](AbsModbusDeviceInfo*, const QByteArray&) { servedAt = b.clock.nsecsElapsed(); };
            queuedAt = b.clock.nsecsElapsed();
            b.panel->requestQueue.append(task);
        });
        while (servedAt < 0)
            wait(1);
        served.push_back(double(servedAt - queuedAt) / 1e6);
    }
    b.stopMonitor();
    std::printf("2. one pass over %d polls (%s): median %.1f ms; floor %d x %d ms + bare round trips %.1f ms = "
                "%.1f ms; ratio %.3f (target at most 1.1)\n",
                polls, name, pass, polls, kGapMs, bare, floor, pass / floor);
    std::printf("   a task queued during a pass is served after at most %.1f ms, median %.1f ms (%.2f of a pass)\n",
                *std::max_element(served.begin(), served.end()), median(served),
                *std::max_element(served.begin(), served.end()) / pass);
}

void memoryOverTime(Bench& b)
{
    b.setLink(1);
    b.select(5);
    const int polls = b.board(5)->ioReadCmdList().size();
    // Passes in a minute and in 30 minutes at the real pace (no round trip counted: at most).
    const int perMinute = 60000 / (polls * kGapMs);
    QTableWidget* log = logoOutput::instance()->findChild<QTableWidget*>();
    b.panel->pollGapMs = 0;
    // Only counted here: a growing list of times would be the benchmark's own growth.
    b.recordStarts = false;
    b.passes = 0;
    b.panel->startMonitor();
    const int logRows = log->rowCount();
    double afterOne = 0;
    QList<double> trend; // every 5 minutes
    int queued = 0;
    QElapsedTimer wall;
    wall.start();
    // NETCFG_BENCH_MINUTES runs longer, to tell a plateau from a steady growth.
    const int minutes = qMax(30, qEnvironmentVariableIntValue("NETCFG_BENCH_MINUTES"));
    while (b.passes < minutes * perMinute) {
        wait(1);
        // A request from the page now and then, as a user would make.
        if (b.passes / 10 > queued) {
            ++queued;
            b.panel->sendModbusRequest(ModbusCmd::buildReadCmd(1, MODBUS_HOLDING_REGISTERS, 3100, 1).frame, nullptr);
        }
        if (afterOne == 0 && b.passes >= perMinute)
            afterOne = residentMiB();
        if (b.passes >= (trend.size() + 1) * 5 * perMinute)
            trend.append(residentMiB());
    }
    const double afterThirty = trend.value(5, residentMiB()); // the sixth 5-minute mark
    const int passes = b.passes;
    const int added = log->rowCount() - logRows;
    b.stopMonitor();
    b.panel->pollGapMs = kGapMs;
    b.recordStarts = true;
    std::printf("3. resident memory after 1 minute of monitoring (%d passes): %.2f MiB; after 30 minutes: %.2f MiB; "
                "ratio %.3f (target at most 1.0); log rows added %d (%d passes in all, %d queued requests, %.1f s "
                "fast-forwarded)\n",
                perMinute, afterOne, afterThirty, afterThirty / afterOne, added, passes, queued,
                double(wall.elapsed()) / 1000.0);
    QStringList steps;
    for (double mib : trend)
        steps << QString::number(mib, 'f', 2);
    std::printf("   every 5 minutes: %s MiB\n", qPrintable(steps.join(", ")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString why;
    if (!insidePrivateNetwork(&why)) {
        std::printf("refusing to run: %s\n", qPrintable(why));
        return 1;
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    Bench b;
    if (!b.start())
        return 1;
    processorWhileMonitoring(b, 1, "network");
    processorWhileMonitoring(b, 0, "serial");
    passAgainstFloor(b, 1, "network");
    passAgainstFloor(b, 0, "serial");
    memoryOverTime(b);
    delete b.panel;
    return 0;
}
