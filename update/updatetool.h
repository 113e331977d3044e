#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class UpdateTool;
}

// The network firmware upgrade window "设备网络升级助手".
class UpdateTool : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateTool(QWidget* parent = nullptr);
    ~UpdateTool() override;

    // Local network card address for the window's UDP work; the main window refuses to show
    // the window while it is empty.
    QString LocaIp;

private:
    Ui::UpdateTool* ui;
};
