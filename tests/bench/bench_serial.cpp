// Benchmark of the serial tools, run by scripts/bench (never by ctest), offscreen:
//  1. the Modbus assistant's cyclic send at a 10 ms period for 10 s over a pty: the period
//     achieved at the far end (median and spread) and the processor time of the program;
//  2. a 64 KiB serial firmware upgrade against the simulator's boot loader on a pty, beside its
//     floor: the waits the transfer imposes plus the round trips of the same blocks sent by a
//     bare serial port.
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
#include <QThread>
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

// Round trip of each block of the image on a bare port: write the block, wait for the reply byte.
std::vector<double> blockRoundTrips(const QString& path, const QByteArray& image)
{
    std::vector<double> trips;
    QSerialPort port(path);
    port.setBaudRate(115200);
    if (!port.open(QIODevice::ReadWrite))
        return trips;
    auto exchange = [&port](const QByteArray& data) {
        port.readAll();
        port.write(data);
        port.waitForBytesWritten(1000);
        QByteArray reply;
        while (reply.isEmpty() && port.waitForReadyRead(1000))
            reply = port.readAll();
        return reply;
    };
    if (exchange(QByteArray("jmzpv")) != QByteArray(1, 0x15))
        return trips;
    const int blocks = (image.size() + 1023) / 1024;
    for (int n = 1; n <= blocks; ++n) {
        const QByteArray block = UpdateTool_SP::buildBlock(n, image.mid((n - 1) * 1024, 1024));
        QElapsedTimer clock;
        clock.start();
        const QByteArray reply = exchange(block);
        trips.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (reply != QByteArray(1, 0x06))
            return {};
    }
    exchange(QByteArray(1, 0x04));
    return trips;
}

void serialUpgrade()
{
    constexpr int kImageSize = 64 * 1024;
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

    const std::vector<double> trips = blockRoundTrips(path, image);
    if (trips.empty()) {
        std::printf("serial upgrade: the bare round trips failed\n");
        return;
    }
    double tripsMs = 0;
    for (double t : trips)
        tripsMs += t;

    UpdateTool_SP window;
    window.show();
    child<QComboBox>(&window, "comboBox_SP")->setEditText(path);
    child<QPushButton>(&window, "Button_OpenSP")->click();
    child<QLineEdit>(&window, "Edit_path")->setText(file.fileName());
    auto* progress = child<QProgressBar>(&window, "progressBar");
    auto* button = child<QPushButton>(&window, "Button_update");
    QElapsedTimer wall;
    double doneMs = -1;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (doneMs < 0 && progress->format() == QStringLiteral("下载固件成功")) {
            doneMs = double(wall.nsecsElapsed()) / 1e6;
            button->click();
        }
    });
    QTimer::singleShot(120000, &window, [button] { button->click(); });
    poll.start(1);
    const int handshakesBefore = sim.stats().value("boot").toInt();
    wall.start();
    button->click();
    // The run writes one more handshake after the success before the stop is taken; let the
    // simulator see it before counting.
    QThread::msleep(300);
    const int handshakes = sim.stats().value("boot").toInt() - handshakesBefore - 1;
    if (doneMs < 0) {
        std::printf("serial upgrade: no success within 120 s\n");
        return;
    }
    const int blocks = int(trips.size());
    const double waitsMs = handshakes * UpdateTool_SP::kHandshakePeriodMs
                           + blocks * (UpdateTool_SP::kBlockReplyMs + UpdateTool_SP::kPauseAfterBlockMs)
                           + UpdateTool_SP::kEndReplyMs;
    const double floorMs = waitsMs + tripsMs;
    std::printf("serial upgrade of %d KiB (%d blocks) over a pty against the simulator's boot loader:\n",
                kImageSize / 1024, blocks);
    std::printf("  %.0f ms; floor %.0f ms = waits %.0f ms (%d handshake, %d x (%d + %d), %d) + block round trips "
                "%.1f ms (median %.3f ms)\n",
                doneMs, floorMs, waitsMs, handshakes, blocks, UpdateTool_SP::kBlockReplyMs,
                UpdateTool_SP::kPauseAfterBlockMs, UpdateTool_SP::kEndReplyMs, tripsMs, quantile(trips, 0.5));
    std::printf("  ratio %.3f (goal at most 1.1): %s; image received: %s\n", doneMs / floorMs,
                doneMs / floorMs <= 1.1 ? "yes" : "NO",
                sim.stats().value("firmware_bytes").toInt() == kImageSize ? "whole" : "NOT WHOLE");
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
