#pragma once

#include <QWidget>

namespace Ui {
class deviceBar;
}

// The strip of device action buttons under the device tree. It performs nothing itself: each
// button only emits its request signal, and the device panel decides what to do with it. Reboot
// and factory restore ask the user first.
class deviceBar : public QWidget
{
    Q_OBJECT
public:
    explicit deviceBar(QWidget* parent = nullptr);
    ~deviceBar() override;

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
    // Asks before a request that disturbs the device; true when the user answers Yes.
    bool confirm(const QString& question);

    Ui::deviceBar* ui;
};
