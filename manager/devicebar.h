#pragma once

#include <QWidget>

#include <functional>

namespace Ui {
class deviceBar;
}

// The strip of device action buttons under the device tree. It performs nothing itself: each
// button only emits its request signal, and the device panel decides what to do with it. Reboot
// and factory restore ask the user first, but only when there is a device to act on: without one
// the request goes out at once and the panel refuses it.
class deviceBar : public QWidget
{
    Q_OBJECT
public:
    explicit deviceBar(QWidget* parent = nullptr);
    ~deviceBar() override;

    // Tells whether a device is selected; unset, the bar always asks.
    void setSelectionCheck(std::function<bool()> hasDevice);

signals:
    void signal_deviceRebootReq();
    void signal_deviceRestoreReq();
    void signal_devicenegotiateReq();
    void signal_devicenexportReq();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_toolButton_3_clicked();
    void on_toolButton_4_clicked();
    void on_toolButton_negotiate_clicked();
    void on_toolButton_export_clicked();

private:
    // Asks before a request that disturbs the device; true when the user answers Yes, and without
    // asking when no device is selected.
    bool confirm(const QString& question);

    Ui::deviceBar* ui;
    std::function<bool()> hasDevice;
};
