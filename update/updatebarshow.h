#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>

#include "udpfirmwaretransfer.h"

class AbsSocketDeviceInfo;
class CUdpSocket;
class QPushButton;
class updateNote;

namespace Ui {
class updateBarShow;
}

// The per-device firmware upgrade started by an upgrade button of the device tree: the release
// note asks for confirmation, then the newest downloaded firmware for the module's kind goes to
// it over UDP through the device panel's link, and the bar tells connection, progress and outcome.
// It cannot be closed while a transfer runs.
class updateBarShow : public QDialog
{
    Q_OBJECT

public:
    explicit updateBarShow(QWidget* parent = nullptr);
    ~updateBarShow() override;

    // The code of a boot or block reply: 21, 6, 7 or 24 from targetMac, else -1.
    int checkReply(const QByteArray& reply) const;
    bool isRunning() const;

    CUdpSocket* udpSocket = nullptr;
    // Local network card address for the UDP upgrade, written by the main window.
    QString LocaIp;
    updateNote* noteDialog = nullptr;
    // Send-and-wait steps of the transfer; tests shorten them.
    UdpFirmwareTransfer::Waits waits;

public slots:
    // ifSlave 0 upgrades the master div itself; otherwise SlaveID is the board's position in the
    // master's board list (as the tree shows it), which names the board's slot.
    void firmAutoUpdate(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button);
    void reject() override;

private slots:
    void on_extButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runTransfer(AbsSocketDeviceInfo* div, bool master, quint8 target);
    void setText(const QString& text);

    Ui::updateBarShow* ui;
    quint8 targetMac[6] = {0, 0, 0, 0, 0, 0};
    bool m_running = false;
};
