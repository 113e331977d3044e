#include "updatetool_sp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "common.h"
#include "deviceconstants.h"
#include "firmwarepackage.h"
#include "logcategories.h"
#include "serialportnames.h"
#include "serialportwatcher.h"
#include "settingsstore.h"
#include "ui_updatetool_sp.h"

namespace {

const char kProgressStyle[] = "QProgressBar::chunk {background-color: green;width: 20px;}QProgressBar {border: 2px "
                              "solid grey;border-radius: 5px;text-align: center;color:red;}";
constexpr int kBaudRate = 115200;

} // namespace

bool UpdateTool_SP::transferRunning = false;
bool UpdateTool_SP::stopRequested = false;

UpdateTool_SP::UpdateTool_SP(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::UpdateTool_SP)
    , portWatcher(new SerialPortWatcher(this))
{
    ui->setupUi(this);
    connect(&serialPort, &QSerialPort::readyRead, this, &UpdateTool_SP::SerialPort_Data_Received);

    ui->progressBar->hide();
    ui->progressBar->setTextVisible(true);
    ui->progressBar->setAlignment(Qt::AlignCenter);
    ui->progressBar->setStyleSheet(QLatin1String(kProgressStyle));

    SerialPortNames::preparePortField(ui->comboBox_SP);
    // A typed device path needs more room than a system port name.
    if (ui->comboBox_SP->isEditable()) {
        ui->comboBox_SP->setMaximumWidth(QWIDGETSIZE_MAX);
        ui->comboBox_SP->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui->horizontalLayout->setStretchFactor(ui->comboBox_SP, 1);
    }
    refreshPorts();
    connect(portWatcher, &SerialPortWatcher::portsChanged, this, &UpdateTool_SP::refreshPorts);
}

UpdateTool_SP::~UpdateTool_SP()
{
    stopRequested = transferRunning && isUpdating; // a run of this window ends at its next check
    delete ui;
}

QByteArray UpdateTool_SP::buildBlock(int n, const QByteArray& packet)
{
    QByteArray data = packet.left(kBlockDataSize);
    data.append(kBlockDataSize - data.size(), kBlockFill);
    QByteArray block;
    block.reserve(kBlockSize);
    block.append(kBlockHeader);
    block.append(char(n & 0xFF));
    block.append(char(~n & 0xFF));
    block.append(data);
    block.append(char(checkSum8(data)));
    return block;
}

// ---------------------------------------------------------------------------------------------
// Port

void UpdateTool_SP::refreshPorts()
{
    // The entries change, the user's port does not, open or not: a refill that fell back to the
    // first port would send the next upgrade down another line. A chosen port that is gone stays
    // as text where a typed path is accepted, or leaves nothing chosen: it fails to open rather
    // than another opens.
    const QString chosen = SerialPortNames::chosenPort(ui->comboBox_SP);
    ui->comboBox_SP->clear();
    for (const QString& name : SerialPortNames::listedNames())
        ui->comboBox_SP->addItem(name);
    if (!chosen.isEmpty()) {
        const int index = ui->comboBox_SP->findText(chosen);
        if (index >= 0)
            ui->comboBox_SP->setCurrentIndex(index);
        else if (ui->comboBox_SP->isEditable())
            ui->comboBox_SP->setEditText(chosen);
        else
            ui->comboBox_SP->setCurrentIndex(-1);
    }
}

void UpdateTool_SP::on_Button_OpenSP_clicked()
{
    if (!isPortOpen) {
        serialPort.setPortName(SerialPortNames::chosenPort(ui->comboBox_SP));
        serialPort.setParity(QSerialPort::NoParity);
        serialPort.setBaudRate(kBaudRate, QSerialPort::AllDirections);
        serialPort.setStopBits(QSerialPort::OneStop);
        serialPort.setDataBits(QSerialPort::Data8);
        if (!serialPort.open(QIODevice::ReadWrite)) {
            qCDebug(lcUpdate) << "[UpdateTool]" << serialPort.portName() << serialPort.errorString();
            ui->Edit_info->setPlainText(tr("串口打开失败！"));
            return;
        }
        ui->comboBox_SP->setEnabled(false);
        ui->Button_OpenSP->setText(tr("关闭串口"));
        isPortOpen = true;
        return;
    }
    serialPort.close();
    ui->comboBox_SP->setEnabled(true);
    ui->Button_OpenSP->setText(tr("打开串口"));
    isPortOpen = false;
}

void UpdateTool_SP::SerialPort_Data_Received()
{
    // Everything that came is read at once; the first byte that means something is the reply to
    // the last write (writeFresh forgot everything before it).
    const QByteArray bytes = serialPort.readAll();
    for (const char byte : bytes) {
        if (replyCode != kReplyNone)
            break;
        const int value = quint8(byte);
        if (value == kReplyNak || value == kReplyAck || value == kReplyCan)
            replyCode = value;
    }
}

void UpdateTool_SP::writeFresh(const QByteArray& data)
{
    serialPort.readAll();
    serialPort.clear(QSerialPort::Input);
    replyCode = kReplyNone;
    serialPort.write(data);
    serialPort.flush(); // out now, not at the next pass of the event loop
}

// ---------------------------------------------------------------------------------------------
// File

void UpdateTool_SP::on_Button_openfile_clicked()
{
    QString start = readJsonValue(QStringLiteral("DirPath"), QString()).toString();
    if (start.isEmpty())
        start = QCoreApplication::applicationDirPath();
    const QString file =
        QFileDialog::getOpenFileName(nullptr, tr("选择固件"), start, QStringLiteral("qbin.(*.qbin)"));
    ui->Edit_path->setText(file);
    if (!file.isEmpty())
        writeJsonValue(QStringLiteral("DirPath"), file);
}

// ---------------------------------------------------------------------------------------------
// Transfer

void UpdateTool_SP::setProgressText(const QString& text)
{
    ui->progressBar->setFormat(text);
}

bool UpdateTool_SP::pause(int ms)
{
    QPointer<UpdateTool_SP> self(this);
    Common::processEventsFor(ms, [&self] { return !self || stopRequested; });
    return !self.isNull();
}

bool UpdateTool_SP::waitForReply(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A prompt device answers within a couple of milliseconds: that stretch is waited for in the
    // kernel (readyRead comes inside), so that its reply costs no pass of event processing.
    if (!stopRequested)
        serialPort.waitForReadyRead(qMin(ms, kDirectWaitMs));
    QPointer<UpdateTool_SP> self(this);
    if (replyCode == kReplyNone && !stopRequested) {
        Common::processEventsFor(ms - int(clock.elapsed()),
                                 [&self, this] { return !self || stopRequested || replyCode != kReplyNone; });
    }
    // A series of prompt replies keeps the window painting and its Cancel button working.
    if (self)
        Common::processEventsIfDue();
    return !self.isNull();
}

void UpdateTool_SP::on_Button_update_clicked()
{
    // A click during a run is the user's stop; the run ends at its next check.
    if (transferRunning) {
        stopRequested = true;
        return;
    }
    const QString path = ui->Edit_path->text();
    if (path.isEmpty()) {
        QMessageBox::information(this, tr("错误"), tr("请先选择固件!"), QMessageBox::Ok);
        return;
    }
    // Read whole now: a file that is empty, vanished or unreadable stops here, before any device
    // is put into its boot loader.
    FirmwarePackage package(path);
    package.setPacketSize(kBlockDataSize);
    if (package.size() == 0) {
        QMessageBox::information(this, tr("错误"), tr("固件打开失败!"), QMessageBox::Ok);
        return;
    }
    if (!isPortOpen) {
        QMessageBox::information(this, tr("错误"), tr("请打开串口!"), QMessageBox::Ok);
        return;
    }

    transferRunning = true;
    stopRequested = false;
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    setProgressText(QString());
    ui->Button_OpenSP->setEnabled(false);
    isUpdating = true;
    ui->Button_update->setText(tr("取消"));
    setProgressText(tr("等待设备建立连接..."));
    QCoreApplication::processEvents();

    QPointer<UpdateTool_SP> self(this);
    const QByteArray handshake(DeviceConstants::kBootWord);
    Outcome outcome = Outcome::Stopped;
    // Handshake after handshake until a device takes the file or the user stops; a failed
    // transfer starts over from the handshake.
    while (!stopRequested) {
        ui->Button_update->setEnabled(true);
        writeFresh(handshake);
        QElapsedTimer period;
        period.start();
        if (!waitForReply(kHandshakePeriodMs)) {
            outcome = Outcome::Gone;
            break;
        }
        if (replyCode == kReplyNak && !stopRequested) {
            outcome = transfer(package);
            if (outcome == Outcome::Gone || outcome == Outcome::Done)
                break;
            // The failure is drawn before a prompt device's next answer replaces it.
            QCoreApplication::processEvents();
            if (!self) {
                outcome = Outcome::Gone;
                break;
            }
            continue;
        }
        // Any other answer is no go-ahead: the handshake keeps its period.
        if (!pause(kHandshakePeriodMs - int(period.elapsed()))) {
            outcome = Outcome::Gone;
            break;
        }
    }
    if (outcome == Outcome::Gone || !self) {
        // The window was destroyed inside a wait; only the process-wide flags are left to reset.
        transferRunning = false;
        stopRequested = false;
        return;
    }
    if (outcome != Outcome::Done) {
        qCDebug(lcUpdate) << "[UpdateTool]" << "用户终止下载";
        setProgressText(tr("用户终止下载"));
        QCoreApplication::processEvents();
    }
    backToIdle();
}

UpdateTool_SP::Outcome UpdateTool_SP::transfer(FirmwarePackage& package)
{
    qCDebug(lcUpdate) << "[UpdateTool]" << "设备Boot已启动";
    setProgressText(tr("设备建立连接成功"));
    QCoreApplication::processEvents();

    const int count = package.packetCount();
    qCDebug(lcUpdate) << "[UpdateTool]" << "file size" << package.size() << "blocks" << count;
    ui->progressBar->setRange(0, count);
    if (!pause(kAcceptPauseMs))
        return Outcome::Gone;

    // A fast line takes a block in less time than drawing its progress would: the block lines
    // and the percentage are brought to the window at most every kDisplayPeriodMs, and whenever
    // the transfer pauses or ends.
    QStringList unshownLines;
    int accepted = 0;
    int shownAccepted = 0;
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&] {
        if (!unshownLines.isEmpty()) {
            ui->Edit_info->append(unshownLines.join(QLatin1Char('\n')));
            unshownLines.clear();
        }
        if (accepted != shownAccepted) {
            setProgressText(QStringLiteral("%1%").arg(accepted * 100 / count));
            ui->progressBar->setValue(accepted);
            shownAccepted = accepted;
        }
        sinceShown.restart();
    };

    while (accepted < count) {
        // Checked before every block, resends included: a device that answers NAK for ever
        // must not hold the run.
        if (stopRequested) {
            show();
            return Outcome::Stopped;
        }
        // The write is the last thing before the wait, but for a due update of the window,
        // which then happens while the device works.
        const int n = accepted + 1;
        const QByteArray block = buildBlock(n, package.packet(n));
        unshownLines << QStringLiteral("usart->TX:") + QString::number(n);
        writeFresh(block);
        if (sinceShown.elapsed() >= kDisplayPeriodMs)
            show();
        if (!waitForReply(kReplyLimitMs))
            return Outcome::Gone;
        if (stopRequested) {
            show();
            return Outcome::Stopped;
        }
        switch (replyCode) {
        case kReplyAck:
            accepted = n;
            if (!pause(kAcceptPauseMs))
                return Outcome::Gone;
            break;
        case kReplyNak:
            // The same block again, after a pause that lets the device settle.
            show();
            if (!pause(kResendPauseMs))
                return Outcome::Gone;
            break;
        case kReplyCan:
            show();
            setProgressText(tr("下载固件失败"));
            return Outcome::Failed;
        default:
            show();
            setProgressText(tr("下载通信超时"));
            return Outcome::Failed;
        }
    }

    writeFresh(QByteArray(1, kEndOfTransmission));
    show();
    if (!waitForReply(kReplyLimitMs))
        return Outcome::Gone;
    // Only a confirmed end is a success: the device may still reject the image as a whole.
    if (replyCode == kReplyAck) {
        setProgressText(tr("下载固件成功"));
        return Outcome::Done;
    }
    qCDebug(lcUpdate) << "[UpdateTool]" << "end of transmission answered" << replyCode;
    setProgressText(replyCode == kReplyNone ? tr("下载通信超时") : tr("下载固件失败"));
    return Outcome::Failed;
}

void UpdateTool_SP::backToIdle()
{
    ui->Button_update->setEnabled(true);
    ui->Button_update->setText(tr("开始升级"));
    ui->Button_OpenSP->setEnabled(true);
    transferRunning = false;
    stopRequested = false;
    replyCode = kReplyNone;
    isUpdating = false;
}

// ---------------------------------------------------------------------------------------------
// Window

void UpdateTool_SP::ReTranslateLanguage()
{
    ui->Button_openfile->setText(tr("选择固件"));
    ui->Button_update->setText(isUpdating ? tr("取消") : tr("开始升级"));
    ui->Button_OpenSP->setText(isPortOpen ? tr("关闭串口") : tr("打开串口"));
}

void UpdateTool_SP::closeEvent(QCloseEvent* event)
{
    if (isUpdating) {
        QMessageBox::information(this, tr("提示"), tr("设备升级中，不可退出，否者可能造成设备变砖!"), QMessageBox::Ok);
        event->ignore();
        return;
    }
    ui->progressBar->hide();
    if (isPortOpen)
        on_Button_OpenSP_clicked();
    event->accept();
}

void UpdateTool_SP::showEvent(QShowEvent* event)
{
    // Ports may have come or gone while the window was hidden and unwatched.
    refreshPorts();
    portWatcher->start();
    QWidget::showEvent(event);
}

void UpdateTool_SP::hideEvent(QHideEvent* event)
{
    portWatcher->stop();
    QWidget::hideEvent(event);
}
