// The serial upgrade window against the module simulator's serial boot loader on a pty: whole
// runs byte for byte, late and missing replies, every reply code, stops, stale bytes and files
// that cannot be sent.
#include "updatetool_sp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

#include "deviceconfigmain.h"
#include "windowfixture.h"
#include "serialportnames.h"
#include "serialwindows.h"
#include "settingsstore.h"
#include "simulator.h"
#include "toolmainwindow.h"

namespace {

QByteArray imageOf(int size)
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i)
        data.append(char((i * 31 + i / 1024) & 0xFF));
    return data;
}

QStringList sentBlocks(UpdateTool_SP* window)
{
    return child<QTextEdit>(window, "Edit_info")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Records each text the progress bar paints: every text the user could see, however briefly.
// noted runs after each new one.
class PaintedTexts : public QObject
{
public:
    PaintedTexts(QProgressBar* bar, QStringList& texts, std::function<void()> noted = {})
        : bar(bar)
        , texts(texts)
        , noted(std::move(noted))
    {
        bar->installEventFilter(this);
    }
    void note()
    {
        if (!texts.isEmpty() && texts.last() == bar->format())
            return;
        texts << bar->format();
        if (noted)
            noted();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            note();
        return false;
    }

private:
    QProgressBar* bar;
    QStringList& texts;
    std::function<void()> noted;
};

} // namespace

class tst_UpdateToolSP : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fullRun_data();
    void fullRun();
    void replyCodes_data();
    void replyCodes();
    void endOfTransmissionNeedsAck_data();
    void endOfTransmissionNeedsAck();
    void endlessNakCanBeStopped();
    void stopInTheHandshakeDoesNotCarryOver();
    void staleBytesAnswerNothing_data();
    void staleBytesAnswerNothing();
    void repeatedReplyAnswersNoLaterFrame_data();
    void repeatedReplyAnswersNoLaterFrame();
    void refusedBeforeTheHandshake_data();
    void refusedBeforeTheHandshake();
    void noCloseDuringARun();
    void portFailureAndPortList();
    void portListIsFreshWhenShown_data();
    void portListIsFreshWhenShown();
    void fileChooser();
    void menuEntryOpensTheWindow();

private:
    // Starts the simulator with one boot-mode device on a pty of its own, with these faults.
    bool startSim(const QJsonObject& faults = {});
    bool openPort();
    void setFirmware(const QByteArray& data);
    // Clicks "开始升级" and, inside the run, clicks it again once stopWhen holds (without one, the
    // run must end by itself); returns when the run is back to idle. Meanwhile every progress
    // text painted is recorded in texts, and the one left at the end.
    void run(const std::function<bool()>& stopWhen = {}, int failsafeMs = 60000);
    QByteArray receivedImage() const;
    int statsOf(const char* counter);

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    UpdateTool_SP* window = nullptr;
    QStringList texts;
    bool failsafe = false;
};

void tst_UpdateToolSP::initTestCase()
{
    QVERIFY(dir.isValid());
    fixture::resetStores();
}

void tst_UpdateToolSP::init()
{
    QFile::remove(dir.filePath("received.bin"));
    window = new UpdateTool_SP(nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    texts.clear();
    failsafe = false;
}

void tst_UpdateToolSP::cleanup()
{
    delete window;
    window = nullptr;
    sim.reset();
}

bool tst_UpdateToolSP::startSim(const QJsonObject& faults)
{
    sim = std::make_unique<SimProcess>();
    const QJsonObject device{{"mac", "02:51:4C:00:02:01"}, {"boot", true}, {"faults", faults}};
    const QJsonObject line{{"path", dir.filePath("ttyBOOT")}, {"create", true}, {"mode", "boot"},
                           {"masters", QJsonArray{0}}, {"image", dir.filePath("received.bin")}};
    const bool started =
        sim->start(QJsonObject{{"masters", QJsonArray{device}}, {"serial_ports", QJsonArray{line}}}, {"--no-udp"});
    if (!started)
        qWarning() << sim->errorText();
    return started;
}

bool tst_UpdateToolSP::openPort()
{
    child<QComboBox>(window, "comboBox_SP")->setEditText(dir.filePath("ttyBOOT"));
    child<QPushButton>(window, "Button_OpenSP")->click();
    return window->isPortOpen;
}

void tst_UpdateToolSP::setFirmware(const QByteArray& data)
{
    QFile file(dir.filePath("firmware.qbin"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    child<QLineEdit>(window, "Edit_path")->setText(file.fileName());
}

void tst_UpdateToolSP::run(const std::function<bool()>& stopWhen, int failsafeMs)
{
    auto* button = child<QPushButton>(window, "Button_update");
    bool stopped = false;
    const auto stopIfDue = [&] {
        if (!stopped && stopWhen && stopWhen()) {
            stopped = true;
            button->click();
        }
    };
    // Asked at each new text, and now and then for conditions on anything else.
    PaintedTexts painted(child<QProgressBar>(window, "progressBar"), texts, stopIfDue);
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, stopIfDue);
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
        failsafe = true;
        button->click();
    });
    poll.start();
    guard.start(failsafeMs);
    button->click();
    painted.note();
    QVERIFY(!failsafe);
}

QByteArray tst_UpdateToolSP::receivedImage() const
{
    QFile file(dir.filePath("received.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int tst_UpdateToolSP::statsOf(const char* counter)
{
    return sim->stats().value(QLatin1String(counter)).toInt();
}

void tst_UpdateToolSP::fullRun_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QStringList>("percentages");
    // The short last block is filled up to 1024 bytes; a whole number of blocks is sent as it is.
    QTest::newRow("2.5 blocks") << 2560 << QJsonObject() << QStringList{"33%", "66%", "100%"};
    QTest::newRow("2 whole blocks") << 2048 << QJsonObject() << QStringList{"50%", "100%"};
    QTest::newRow("1 byte") << 1 << QJsonObject() << QStringList{"100%"};
    // A device that is slow to answer (busy writing its flash, or a loaded machine) is waited
    // for: every block and the end go out once, and the module is flashed once. Replies slower
    // than the window's display period show every percentage in turn.
    QTest::newRow("every reply 170 ms late")
        << 2560 << QJsonObject{{"delay_ms", 170}} << QStringList{"33%", "66%", "100%"};
    QTest::newRow("blocks answered 500 ms late")
        << 2048 << QJsonObject{{"block_delay_ms", 500}} << QStringList{"50%", "100%"};
    QTest::newRow("end answered 500 ms late")
        << 2048 << QJsonObject{{"eot_delay_ms", 500}} << QStringList{"50%", "100%"};
}

void tst_UpdateToolSP::fullRun()
{
    QFETCH(int, size);
    QFETCH(QJsonObject, faults);
    QFETCH(QStringList, percentages);
    QVERIFY(startSim(faults));
    QVERIFY(openPort());
    const QByteArray image = imageOf(size);
    setFirmware(image);

    // A success ends the run: the module is not flashed again.
    run();

    const int blocks = (size + 1023) / 1024;
    QByteArray expected = image;
    expected.append(blocks * 1024 - size, char(0xFF));
    QCOMPARE(receivedImage(), expected);
    QStringList lines;
    for (int n = 1; n <= blocks; ++n)
        lines << QStringLiteral("usart->TX:%1").arg(n);
    QCOMPARE(sentBlocks(window), lines);

    // On a fast line the percentages before the last may pass too quickly to be drawn; a device
    // answering slower than the display period shows each of them.
    QStringList shown{"等待设备建立连接...", "设备建立连接成功"};
    shown << percentages << "下载固件成功";
    texts.removeAll(QString());
    if (faults.contains(QLatin1String("delay_ms")))
        QCOMPARE(texts.join(QLatin1Char('|')), shown.join(QLatin1Char('|')));
    QStringList withoutSteps = texts;
    for (const QString& step : percentages.mid(0, percentages.size() - 1))
        withoutSteps.removeAll(step);
    QCOMPARE(withoutSteps, (QStringList{"等待设备建立连接...", "设备建立连接成功", "100%", "下载固件成功"}));
    auto* progress = child<QProgressBar>(window, "progressBar");
    QCOMPARE(progress->maximum(), blocks);
    QCOMPARE(progress->value(), blocks);
    QVERIFY(progress->isVisible());
    QCOMPARE(statsOf("boot"), 1);
    QCOMPARE(statsOf("eot"), 1);
    QCOMPARE(statsOf("upgrades_completed"), 1);
    // The device is given its pause after each accepted block (and the go-ahead) before the next
    // frame, however fast it answers.
    const double pauseMs = sim->stats().value("frame_after_answer_min_ms").toDouble();
    QVERIFY2(pauseMs >= UpdateTool_SP::kAcceptPauseMs, qPrintable(QString::number(pauseMs)));

    // Back to idle with the port still open.
    QVERIFY(!window->isUpdating);
    QVERIFY(window->isPortOpen);
    QCOMPARE(child<QPushButton>(window, "Button_update")->text(), QStringLiteral("开始升级"));
    QVERIFY(child<QPushButton>(window, "Button_update")->isEnabled());
    QVERIFY(child<QPushButton>(window, "Button_OpenSP")->isEnabled());
    QCOMPARE(child<QPushButton>(window, "Button_OpenSP")->text(), QStringLiteral("关闭串口"));

    // Only a new run sends the file again.
    texts.clear();
    run();
    QCOMPARE(texts.last(), QStringLiteral("下载固件成功"));
    QCOMPARE(statsOf("boot"), 2);
    QCOMPARE(statsOf("upgrades_completed"), 2);
}

void tst_UpdateToolSP::replyCodes_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("blocksSent");

    // A NAK asks for the same block again.
    QTest::newRow("NAK once") << QJsonObject{{"block_once", QJsonObject{{"1", 0x15}}}} << QString()
                              << QStringList{"usart->TX:1", "usart->TX:1", "usart->TX:2"};
    // A silence after a block is a timeout; the next handshake starts again at block 1.
    QTest::newRow("no reply to block 2") << QJsonObject{{"block_once", QJsonObject{{"2", "silent"}}}} << "下载通信超时"
                                         << QStringList{"usart->TX:1", "usart->TX:2", "usart->TX:1", "usart->TX:2"};
    QTest::newRow("CAN on block 2") << QJsonObject{{"block_once", QJsonObject{{"2", 0x18}}}} << "下载固件失败"
                                    << QStringList{"usart->TX:1", "usart->TX:2", "usart->TX:1", "usart->TX:2"};
}

void tst_UpdateToolSP::replyCodes()
{
    QFETCH(QJsonObject, faults);
    QFETCH(QString, failure);
    QFETCH(QStringList, blocksSent);
    QVERIFY(startSim(faults));
    QVERIFY(openPort());
    const QByteArray image = imageOf(2048);
    setFirmware(image);

    run();

    QCOMPARE(sentBlocks(window), blocksSent);
    if (!failure.isEmpty()) {
        const int failed = texts.indexOf(failure);
        QVERIFY2(failed > 0, qPrintable(texts.join('|')));
        QVERIFY(failed < texts.indexOf(QStringLiteral("下载固件成功")));
    }
    // A failure is followed by one new handshake; the success ends the run.
    QCOMPARE(statsOf("boot"), failure.isEmpty() ? 1 : 2);
    QCOMPARE(statsOf("upgrades_completed"), 1);
    QCOMPARE(receivedImage(), image);
}

void tst_UpdateToolSP::endOfTransmissionNeedsAck_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused with NAK") << QJsonObject{{"eot_reply", 0x15}} << "下载固件失败";
    QTest::newRow("refused with CAN") << QJsonObject{{"eot_reply", 0x18}} << "下载固件失败";
    QTest::newRow("unanswered") << QJsonObject{{"eot_silent", true}} << "下载通信超时";
}

void tst_UpdateToolSP::endOfTransmissionNeedsAck()
{
    QFETCH(QJsonObject, faults);
    QFETCH(QString, shown);
    QVERIFY(startSim(faults));
    QVERIFY(openPort());
    setFirmware(imageOf(1500));
    run([this, shown] { return texts.contains(shown); });
    QVERIFY2(!texts.contains(QStringLiteral("下载固件成功")), qPrintable(texts.join('|')));
    QCOMPARE(sentBlocks(window), (QStringList{"usart->TX:1", "usart->TX:2"}));
    QCOMPARE(statsOf("eot"), 1);
}

void tst_UpdateToolSP::endlessNakCanBeStopped()
{
    QVERIFY(startSim({{"block_reply", 0x15}}));
    QVERIFY(openPort());
    setFirmware(imageOf(3000));
    run([this] {
        // The stop stays available while blocks go out.
        return sentBlocks(window).size() >= 3 && child<QPushButton>(window, "Button_update")->isEnabled();
    });
    QCOMPARE(texts.last(), QStringLiteral("用户终止下载"));
    QVERIFY(sentBlocks(window).size() <= 4);
    for (const QString& line : sentBlocks(window))
        QCOMPARE(line, QStringLiteral("usart->TX:1"));
    QVERIFY(!window->isUpdating);
    QCOMPARE(statsOf("eot"), 0);
}

void tst_UpdateToolSP::stopInTheHandshakeDoesNotCarryOver()
{
    QVERIFY(startSim({{"boot_reply", -1}}));
    QVERIFY(openPort());
    setFirmware(imageOf(100));
    QElapsedTimer clock;
    clock.start();
    run([&clock] { return clock.elapsed() > 700; });
    QCOMPARE(texts.last(), QStringLiteral("用户终止下载"));
    QVERIFY(sentBlocks(window).isEmpty());
    const int handshakes = statsOf("boot");
    QVERIFY2(handshakes >= 2 && handshakes <= 8, qPrintable(QString::number(handshakes)));

    // A stop clicked while no run takes it up is not left over for the next run.
    QVERIFY2(sim->setFaults({}), qPrintable(sim->errorText()));
    texts.clear();
    run();
    QVERIFY(texts.contains(QStringLiteral("设备建立连接成功")));
    QCOMPARE(receivedImage().left(100), imageOf(100));
}

void tst_UpdateToolSP::staleBytesAnswerNothing_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("strayHex");
    // A silent device with old NAKs waiting on the line: no connection is made of them.
    QTest::newRow("old NAKs before a silent device") << QJsonObject{{"no_reply", true}} << "151515";
    // Every reply comes twice: the second NAK of the handshake must not ask for block 1 again,
    // nor an extra ACK count for the next block.
    QTest::newRow("every reply twice") << QJsonObject{{"duplicate", true}} << QString();
}

void tst_UpdateToolSP::staleBytesAnswerNothing()
{
    QFETCH(QJsonObject, faults);
    QFETCH(QString, strayHex);
    QVERIFY(startSim(faults));
    QVERIFY(openPort());
    const QByteArray image = imageOf(3072);
    setFirmware(image);
    if (!strayHex.isEmpty()) {
        QCOMPARE(sim->command({{"cmd", "write"}, {"port", 0}, {"hex", strayHex}}), QStringLiteral("ok"));
        QTest::qWait(100); // the bytes are in the window's port before the run starts
        QElapsedTimer clock;
        clock.start();
        run([&clock] { return clock.elapsed() > 700; });
        QVERIFY(sentBlocks(window).isEmpty());
        QVERIFY(!texts.contains(QStringLiteral("设备建立连接成功")));
        return;
    }
    run();
    QCOMPARE(sentBlocks(window), (QStringList{"usart->TX:1", "usart->TX:2", "usart->TX:3"}));
    QCOMPARE(receivedImage(), image);
}

void tst_UpdateToolSP::repeatedReplyAnswersNoLaterFrame_data()
{
    QTest::addColumn<bool>("endAnswered");
    QTest::newRow("every reply twice, 3 ms apart") << true;
    // The last block's repeated ACK must not pass for the answer to the end of transmission.
    QTest::newRow("every reply twice, 3 ms apart, end never answered") << false;
}

void tst_UpdateToolSP::repeatedReplyAnswersNoLaterFrame()
{
    QFETCH(bool, endAnswered);
    // A boot loader that sends each answer twice, the repeat a write of its own a little later:
    // by the time the next frame goes out the repeat is on the line and must be dropped, or every
    // answer from then on is taken for the frame after the one it answers.
    QJsonObject faults{{"duplicate", true}, {"duplicate_gap_ms", 3}};
    if (!endAnswered)
        faults.insert("eot_silent", true);
    const QByteArray image = imageOf(3072);
    // A simulator stalled between an answer and its repeat did not put on the line what this case
    // is about (the repeat would come as late as an answer); such a run is done again.
    constexpr double kMostLateRepeatMs = 6;
    double repeatGapMs = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (window->isPortOpen)
            child<QPushButton>(window, "Button_OpenSP")->click();
        child<QTextEdit>(window, "Edit_info")->clear();
        texts.clear();
        QVERIFY(startSim(faults));
        QVERIFY(openPort());
        setFirmware(image);
        run([this] { return texts.contains(QStringLiteral("下载通信超时")); });
        repeatGapMs = sim->stats().value("repeat_gap_max_ms").toDouble();
        if (repeatGapMs <= kMostLateRepeatMs)
            break;
        qWarning("the simulator sent a repeat %.1f ms after its answer; once more", repeatGapMs);
    }
    QVERIFY2(repeatGapMs > 0 && repeatGapMs <= kMostLateRepeatMs, qPrintable(QString::number(repeatGapMs)));

    // Success only for an end the device confirmed.
    QVERIFY2(texts.contains(QStringLiteral("下载固件成功")) == endAnswered, qPrintable(texts.join('|')));
    QCOMPARE(texts.contains(QStringLiteral("下载通信超时")), !endAnswered);
    // Each block once, in order, each taken by the device; one end of transmission.
    QCOMPARE(sentBlocks(window), (QStringList{"usart->TX:1", "usart->TX:2", "usart->TX:3"}));
    const QJsonArray log = sim->stats().value("block_log").toArray();
    QCOMPARE(log.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(log.at(n - 1).toArray().at(0).toInt(), n);
        QCOMPARE(log.at(n - 1).toArray().at(2).toInt(), int(UpdateTool_SP::kReplyAck));
    }
    QCOMPARE(statsOf("eot"), 1);
    QCOMPARE(receivedImage(), image);
}

void tst_UpdateToolSP::refusedBeforeTheHandshake_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file chosen") << "" << true << "请先选择固件!";
    QTest::newRow("empty file") << "empty.qbin" << true << "固件打开失败!";
    QTest::newRow("vanished file") << "gone.qbin" << true << "固件打开失败!";
    QTest::newRow("port closed") << "firmware.qbin" << false << "请打开串口!";
}

void tst_UpdateToolSP::refusedBeforeTheHandshake()
{
    QFETCH(QString, file);
    QFETCH(bool, portOpen);
    QFETCH(QString, message);
    QVERIFY(startSim());
    if (portOpen)
        QVERIFY(openPort());
    setFirmware(imageOf(10));
    QFile(dir.filePath("empty.qbin")).open(QIODevice::WriteOnly | QIODevice::Truncate);
    child<QLineEdit>(window, "Edit_path")->setText(file.isEmpty() ? QString() : dir.filePath(file));

    fixture::BoxCatcher boxes;
    child<QPushButton>(window, "Button_update")->click();
    QCOMPARE(boxes.seen, 1);
    QCOMPARE(boxes.title, QStringLiteral("错误"));
    QCOMPARE(boxes.text, message);
    QVERIFY(!window->isUpdating);
    QCOMPARE(child<QPushButton>(window, "Button_update")->text(), QStringLiteral("开始升级"));
    QTest::qWait(300);
    QCOMPARE(statsOf("boot"), 0);
}

void tst_UpdateToolSP::noCloseDuringARun()
{
    QVERIFY(startSim({{"boot_reply", -1}}));
    QVERIFY(openPort());
    setFirmware(imageOf(10));
    fixture::BoxCatcher boxes;
    QElapsedTimer clock;
    clock.start();
    bool closed = true;
    run([&] {
        if (clock.elapsed() < 300)
            return false;
        if (boxes.seen == 0) {
            closed = window->close();
            return false;
        }
        return true;
    });
    QVERIFY(!closed);
    QCOMPARE(boxes.title, QStringLiteral("提示"));
    QCOMPARE(boxes.text, QStringLiteral("设备升级中，不可退出，否者可能造成设备变砖!"));
    QVERIFY(window->isVisible());
    // Idle again: closing closes the port too.
    QVERIFY(window->close());
    QVERIFY(!window->isPortOpen);
    QCOMPARE(child<QPushButton>(window, "Button_OpenSP")->text(), QStringLiteral("打开串口"));
}

void tst_UpdateToolSP::portFailureAndPortList()
{
    child<QComboBox>(window, "comboBox_SP")->setEditText(dir.filePath("no-such-tty"));
    child<QPushButton>(window, "Button_OpenSP")->click();
    QVERIFY(!window->isPortOpen);
    QCOMPARE(child<QTextEdit>(window, "Edit_info")->toPlainText(), QStringLiteral("串口打开失败！"));

    QVERIFY(startSim());
    QVERIFY(openPort());
    QVERIFY(!child<QComboBox>(window, "comboBox_SP")->isEnabled());
    // A refill while the port is open keeps showing the port in use.
    window->refreshPorts();
    QCOMPARE(child<QComboBox>(window, "comboBox_SP")->currentText(), dir.filePath("ttyBOOT"));
    window->ReTranslateLanguage();
    QCOMPARE(child<QPushButton>(window, "Button_OpenSP")->text(), QStringLiteral("关闭串口"));
    child<QPushButton>(window, "Button_OpenSP")->click();
    QVERIFY(!window->isPortOpen);
    QVERIFY(child<QComboBox>(window, "comboBox_SP")->isEnabled());
}

void tst_UpdateToolSP::portListIsFreshWhenShown_data()
{
    QTest::addColumn<QString>("typed"); // a device path typed into the field, or
    QTest::addColumn<int>("chosen");    // the entry chosen from the list (of ttyA, ttyB, ttyC)
    QTest::newRow("typed path") << "ttyTyped" << -1;
    QTest::newRow("entry chosen") << QString() << 1;
}

void tst_UpdateToolSP::portListIsFreshWhenShown()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    // Ports that come or go while the window is hidden (it is built once and shown again from
    // the menu) show when it is shown again; the port the user chose stays chosen, open or not,
    // so that the next upgrade goes down the same line.
    auto* box = child<QComboBox>(window, "comboBox_SP");
    box->addItems({"ttyA", "ttyB", "ttyC"});
    QString choice;
    if (chosen >= 0) {
        box->setCurrentIndex(box->findText(QStringLiteral("ttyB")));
        choice = QStringLiteral("ttyB");
    } else {
        choice = dir.filePath(typed);
        box->setEditText(choice);
    }
    QCOMPARE(SerialPortNames::chosenPort(box), choice);
    window->hide();
    window->show();
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        listed << box->itemText(i);
    QCOMPARE(listed, SerialPortNames::listedNames());
    QCOMPARE(SerialPortNames::chosenPort(box), choice);
}

void tst_UpdateToolSP::fileChooser()
{
    const QString chosen = dir.filePath("chosen.qbin");
    QFile(chosen).open(QIODevice::WriteOnly);
    writeJsonValue("DirPath", dir.path()); // the chooser opens there
    // Types the name into the chooser and accepts it, or cancels it.
    auto answer = [](const QString& name) {
        QTimer::singleShot(300, [name] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    answer(QStringLiteral("chosen.qbin"));
    child<QPushButton>(window, "Button_openfile")->click();
    QCOMPARE(child<QLineEdit>(window, "Edit_path")->text(), chosen);
    QCOMPARE(readJsonValue("DirPath", QString()).toString(), chosen);

    // A cancel empties the path and leaves the setting alone.
    answer(QString());
    child<QPushButton>(window, "Button_openfile")->click();
    QVERIFY(child<QLineEdit>(window, "Edit_path")->text().isEmpty());
    QCOMPARE(readJsonValue("DirPath", QString()).toString(), chosen);
}

void tst_UpdateToolSP::menuEntryOpensTheWindow()
{
    QVERIFY(fixture::provideTranslations());
    ToolMainWindow main;
    QVERIFY(fixture::topLevel<UpdateTool_SP>().size() == 1); // the one of this test only
    auto* entry = main.findChild<QAction*>(QStringLiteral("actionSerialUpgrade"));
    QVERIFY(entry);
    auto* autoRefresh = main.findChild<deviceConfigMain*>()->findChild<QCheckBox*>(QStringLiteral("checkBox_iofresh"));
    autoRefresh->setChecked(true);
    entry->trigger();
    QVERIFY(!autoRefresh->isChecked());
    QList<UpdateTool_SP*> windows = fixture::topLevel<UpdateTool_SP>();
    windows.removeAll(window);
    QCOMPARE(windows.size(), 1);
    UpdateTool_SP* shown = windows.at(0);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
    QCOMPARE(shown->windowTitle(), entry->text());
    shown->close();
    entry->trigger(); // the same window again
    windows = fixture::topLevel<UpdateTool_SP>();
    QCOMPARE(windows.size(), 2);
    QVERIFY(shown->isVisible());
}

QTEST_MAIN(tst_UpdateToolSP)
#include "tst_updatetool_sp.moc"
