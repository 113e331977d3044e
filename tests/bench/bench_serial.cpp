// Benchmark of the serial tools, run by scripts/bench (never by ctest), offscreen:
//  1. the Modbus assistant's cyclic send at a 10 ms period for 10 s over a pty: the period
//     achieved at the far end (median and spread) and the processor time of the program;
//  2. a 64 KiB serial firmware upgrade through the upgrade window against the simulator's boot
//     loader on a pty, beside its floor: the round trips of the same exchange (handshake, blocks,
//     end) on a bare serial port, plus the pauses the window keeps by design (a pause after each
//     accepted block and after the handshake's go-ahead; more with NAKs or missed handshakes).
#include "benchsupport.h"
#include "modbusassistant.h"
#include "simulator.h"
#include "updatetool_sp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::cpuSeconds;
using bench::quantile;

template <typename T>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

void cyclicSend()
{
    constexpr int kPeriodMs = 10;
    constexpr int kRunMs = 10000;
    PtyPair line;
    if (!line.start()) {
        std::printf("cyclic send: %s\n", qPrintable(line.errorText()));
        return;
    }
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Beside the simulator's folder in the source tree.
    const QString script = QFileInfo(SimProcess::scriptPath()).dir().filePath(QStringLiteral("../bench/pty_arrivals.py"));
    reader.start("/usr/bin/python3", {script, line.simPort(),
                                      QString::number((kRunMs + 1500) / 1000.0)});
    if (!reader.waitForReadyRead(10000)) {
        std::printf("cyclic send: the far end did not start\n");
        return;
    }
    reader.readAllStandardOutput();

    modbusAssistant window;
    window.show();
    child<QComboBox>(&window, "cb_portnum")->setEditText(line.toolPort());
    child<QPushButton>(&window, "btn_portopen")->click();
    child<QTextEdit>(&window, "textEdit_send")->setPlainText(QStringLiteral("01 03 00 00 00 01 84 0A"));
    child<QCheckBox>(&window, "checkBox_4")->setChecked(true);
    child<QSpinBox>(&window, "spinBox_period")->setValue(kPeriodMs);
    QTimer::singleShot(kRunMs, Qt::PreciseTimer, &window, [&window] { child<QPushButton>(&window, "pushButton_2")->click(); });

    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    child<QPushButton>(&window, "pushButton_2")->click(); // returns when the timer stops the send
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const int sent = child<QLabel>(&window, "label_16")->text().toInt();

    reader.waitForFinished(kRunMs + 10000);
    const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonArray arrivals = result.value("arrivals").toArray();
    std::vector<double> periods;
    for (int i = 1; i < arrivals.size(); ++i)
        periods.push_back((arrivals[i].toDouble() - arrivals[i - 1].toDouble()) * 1000.0);
    const double median = quantile(periods, 0.5);
    std::printf("cyclic send, %d ms period for %.1f s over a pty: %d reads at the far end (%d bytes sent, %d arrived)\n", kPeriodMs,
                seconds, int(periods.size()) + 1, sent, result.value("bytes").toInt());
    std::printf("  period at the far end: median %.3f ms (%+.3f ms off), 5%% %.3f ms, 95%% %.3f ms\n", median,
                median - kPeriodMs, quantile(periods, 0.05), quantile(periods, 0.95));
    std::printf("  processor: %.2f %% of one core (%.3f s in %.1f s)\n", 100.0 * cpu / seconds, cpu, seconds);
    std::printf("  goals: median within 1 ms of %d ms: %s; under 5 %% of a core: %s\n", kPeriodMs,
                std::abs(median - kPeriodMs) <= 1.0 ? "yes" : "NO", 100.0 * cpu / seconds < 5.0 ? "yes" : "NO");
}

QJsonObject bootFixture(const QString& path)
{
    const QJsonObject device{{"mac", "02:51:4C:00:02:01"}, {"boot", true}};
    const QJsonObject port{{"path", path}, {"create", true}, {"mode", "boot"}, {"masters", QJsonArray{0}}};
    return QJsonObject{{"masters", QJsonArray{device}}, {"serial_ports", QJsonArray{port}}};
}

// The bare exchange of an upgrade on a plain port: the handshake, each block of the image and
// the end of transmission, each written and its reply byte awaited at once. Empty on a failure.
struct BareExchange {
    double handshakeMs = 0;
    std::vector<double> blockMs;
    double endMs = 0;
};

BareExchange bareExchange(const QString& path, const QByteArray& image)
{
    BareExchange bare;
    QSerialPort port(path);
    port.setBaudRate(115200);
    if (!port.open(QIODevice::ReadWrite))
        return bare;
    auto exchange = [&port](const QByteArray& data, double* ms) {
        port.readAll();
        QElapsedTimer clock;
        clock.start();
        port.write(data);
        port.waitForBytesWritten(1000);
        QByteArray reply;
        while (reply.isEmpty() && port.waitForReadyRead(1000))
            reply = port.readAll();
        *ms = double(clock.nsecsElapsed()) / 1e6;
        return reply;
    };
    if (exchange(QByteArray("jmzpv"), &bare.handshakeMs) != QByteArray(1, 0x15))
        return {};
    const int blocks = (image.size() + 1023) / 1024;
    for (int n = 1; n <= blocks; ++n) {
        double ms = 0;
        if (exchange(UpdateTool_SP::buildBlock(n, image.mid((n - 1) * 1024, 1024)), &ms) != QByteArray(1, 0x06))
            return {};
        bare.blockMs.push_back(ms);
    }
    if (exchange(QByteArray(1, 0x04), &bare.endMs) != QByteArray(1, 0x06))
        return {};
    return bare;
}

// One upgrade through the window, from the click on "开始升级" until the run ends by itself;
// negative when it did not succeed within two minutes.
double windowUpgrade(const QString& path, const QString& file)
{
    UpdateTool_SP window;
    window.show();
    child<QComboBox>(&window, "comboBox_SP")->setEditText(path);
    child<QPushButton>(&window, "Button_OpenSP")->click();
    child<QLineEdit>(&window, "Edit_path")->setText(file);
    auto* button = child<QPushButton>(&window, "Button_update");
    QTimer::singleShot(120000, &window, [button] { button->click(); });
    QElapsedTimer wall;
    wall.start();
    button->click(); // the run lives inside the click and ends with the success
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    return child<QProgressBar>(&window, "progressBar")->format() == QStringLiteral("下载固件成功") ? ms : -1;
}

void serialUpgrade()
{
    constexpr int kImageSize = 64 * 1024;
    constexpr int kRounds = 15;
    QTemporaryDir dir;
    SimProcess sim;
    const QString path = dir.filePath("ttyBOOT");
    if (!sim.start(bootFixture(path), {"--no-udp"})) {
        std::printf("serial upgrade: %s\n", qPrintable(sim.errorText()));
        return;
    }
    QByteArray image;
    for (int i = 0; i < kImageSize; ++i)
        image.append(char((i * 13) & 0xFF));
    QFile file(dir.filePath("firmware.qbin"));
    file.open(QIODevice::WriteOnly);
    file.write(image);
    file.close();

    // Rounds of window upgrades, each between two bare exchanges on the same line: its floor is
    // the mean of their round trips (scheduling on a shared machine drifts between fast and slow
    // spells), plus the pauses the window keeps by design in that upgrade (a handshake period per
    // unanswered handshake, a resend pause per NAK, the accept pause after each accepted block
    // and after the go-ahead).
    std::printf("serial upgrade of %d KiB (%d blocks) over a pty against the simulator's boot loader, %d rounds:\n",
                kImageSize / 1024, kImageSize / 1024, kRounds);
    const auto tripsOf = [](const BareExchange& bare) {
        double ms = bare.handshakeMs + bare.endMs;
        for (double t : bare.blockMs)
            ms += t;
        return ms;
    };
    std::vector<double> ratios, upgrades, floors, blockTrips;
    bool whole = true;
    BareExchange bareBefore = bareExchange(path, image);
    for (int round = 0; round < kRounds; ++round) {
        const QJsonObject before = sim.stats();
        const double ms = windowUpgrade(path, file.fileName());
        if (ms < 0) {
            std::printf("serial upgrade: no success within 120 s\n");
            return;
        }
        const QJsonObject after = sim.stats();
        const BareExchange bareAfter = bareExchange(path, image);
        if (bareBefore.blockMs.empty() || bareAfter.blockMs.empty()) {
            std::printf("serial upgrade: the bare exchange failed\n");
            return;
        }
        const int handshakes = after.value("boot").toInt() - before.value("boot").toInt();
        int naks = 0;
        int accepted = 0;
        for (const QJsonValue entry : after.value("block_log").toArray()) {
            const int code = entry.toArray().at(2).toInt();
            naks += code == UpdateTool_SP::kReplyNak ? 1 : 0;
            accepted += code == UpdateTool_SP::kReplyAck ? 1 : 0;
        }
        const double tripsMs = (tripsOf(bareBefore) + tripsOf(bareAfter)) / 2;
        const double floorMs = tripsMs + (handshakes - 1) * UpdateTool_SP::kHandshakePeriodMs
                               + naks * UpdateTool_SP::kResendPauseMs
                               + (accepted + 1) * UpdateTool_SP::kAcceptPauseMs;
        whole = whole && after.value("firmware_bytes").toInt() == kImageSize
                && after.value("upgrades_completed").toInt() == before.value("upgrades_completed").toInt() + 1;
        ratios.push_back(ms / floorMs);
        upgrades.push_back(ms);
        floors.push_back(floorMs);
        blockTrips.insert(blockTrips.end(), bareBefore.blockMs.begin(), bareBefore.blockMs.end());
        std::printf("  round %2d: upgrade %5.1f ms, floor %5.1f ms (bare exchanges %.1f and %.1f ms; %d handshake(s), "
                    "%d NAK(s)), ratio %.3f\n",
                    round + 1, ms, floorMs, tripsOf(bareBefore), tripsOf(bareAfter), handshakes, naks, ms / floorMs);
        bareBefore = bareAfter;
    }
    const double ratio = bench::median(ratios);
    std::printf("  upgrade median %.1f ms, floor median %.1f ms (block round trip median %.3f ms); fastest upgrade "
                "%.1f ms against fastest floor %.1f ms: %.3f\n",
                bench::median(upgrades), bench::median(floors), bench::median(blockTrips),
                *std::min_element(upgrades.begin(), upgrades.end()), *std::min_element(floors.begin(), floors.end()),
                *std::min_element(upgrades.begin(), upgrades.end()) / *std::min_element(floors.begin(), floors.end()));
    std::printf("  ratio median %.3f (min %.3f, max %.3f; goal at most 1.2): %s; image received: %s\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratio <= 1.2 ? "yes" : "NO", whole ? "whole, once per upgrade" : "NOT WHOLE");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "cyclic" or "upgrade" runs one of the two.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("cyclic"))
        cyclicSend();
    if (only.isEmpty() || only == QLatin1String("upgrade"))
        serialUpgrade();
    return 0;
}
