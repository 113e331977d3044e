#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QWidget>

class FirmwarePackage;
class SerialPortWatcher;

namespace Ui {
class UpdateTool_SP;
}

// The serial firmware upgrade window: loads a firmware file into a device over a serial line. A
// run sends the boot word until the device answers NAK (ready), then the file in numbered
// 1028-byte blocks (0x01, block number, its complement, 1024 data bytes, 8-bit sum), each answered
// by one byte, then the end-of-transmission byte. A failure goes back to the handshake; a success
// ends the run, so the module is flashed once, and the next module needs a new run.
class UpdateTool_SP : public QWidget
{
    Q_OBJECT

public:
    // Reply bytes of the device's boot loader, and what replyCode holds for them.
    static constexpr int kReplyNak = 0x15; // handshake: ready; after a block: send it again
    static constexpr int kReplyAck = 0x06; // block taken; end of transmission confirmed
    static constexpr int kReplyCan = 0x18; // the device gives up
    static constexpr int kReplyNone = -1;  // no reply (yet), or a byte that means nothing

    static constexpr int kBlockDataSize = 1024;
    static constexpr int kBlockSize = 3 + kBlockDataSize + 1;
    // The data bytes of a short last block are filled with this (erased flash); the sum covers
    // them, since they are sent.
    static constexpr char kBlockFill = char(0xFF);
    static constexpr char kBlockHeader = 0x01;
    static constexpr char kEndOfTransmission = 0x04;

    // Waits of a run, in milliseconds. A reply ends its wait at once; these bound the silence.
    static constexpr int kHandshakePeriodMs = 200;
    // A boot loader may answer a block or the end late while it writes its flash, and a loaded
    // machine stalls: only a silence this long is a timeout.
    static constexpr int kReplyLimitMs = 1000;
    // Before a block the device asked for again (NAK) goes out again.
    static constexpr int kResendPauseMs = 200;
    // After an accepted block, and after the handshake's go-ahead, before the next frame: the
    // boot loader may still be writing the block to its flash, and an answer it sends twice has
    // its repeat on the line by then, to be dropped with everything else before the next frame.
    static constexpr int kAcceptPauseMs = 10;
    // Longest time the block lines and the percentage lag the line during a transfer.
    static constexpr int kDisplayPeriodMs = 50;
    // The first stretch of a reply wait, spent in the kernel without event processing.
    static constexpr int kDirectWaitMs = 2;

    explicit UpdateTool_SP(QWidget* parent = nullptr);
    ~UpdateTool_SP() override;

    // Block n (from 1) of the package on the wire; a short packet is filled up to 1024 bytes.
    static QByteArray buildBlock(int n, const QByteArray& packet);

    bool isUpdating = false;
    bool isPortOpen = false;
    int replyCode = kReplyNone;

public slots:
    void SerialPort_Data_Received();
    void ReTranslateLanguage();
    void refreshPorts();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_Button_openfile_clicked();
    void on_Button_OpenSP_clicked();
    void on_Button_update_clicked();

private:
    enum class Outcome { Done, Failed, Stopped, Gone };

    // Drops whatever the device sent before, read or still in the driver, and forgets the last
    // reply, so that the reply to this write cannot be an old byte; then writes.
    void writeFresh(const QByteArray& data);
    // Wait ms while events run, less when a stop is requested or (waitForReply) as soon as a
    // reply byte came; false when the window went away meanwhile.
    bool pause(int ms);
    bool waitForReply(int ms);
    Outcome transfer(FirmwarePackage& package);
    void setProgressText(const QString& text);
    void backToIdle();

    Ui::UpdateTool_SP* ui;
    QSerialPort serialPort;
    SerialPortWatcher* portWatcher;

    // One run at a time in the whole program, and the stop request for it.
    static bool transferRunning;
    static bool stopRequested;
};
