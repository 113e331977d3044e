#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class AbsSocketDeviceInfo;
class QPushButton;

namespace Ui {
class updateBarShow;
}

// The per-device firmware upgrade dialog, started from an upgrade button of the device tree.
class updateBarShow : public QDialog
{
    Q_OBJECT

public:
    explicit updateBarShow(QWidget* parent = nullptr);
    ~updateBarShow() override;

    // Local network card address for the UDP upgrade, written by the main window.
    QString LocaIp;

public slots:
    void firmAutoUpdate(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button);

private slots:
    void on_extButton_clicked();

private:
    Ui::updateBarShow* ui;
};
