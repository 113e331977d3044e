#pragma once

#include <QWidget>

class AbsModbusDeviceInfo;
class QLabel;
class QTableWidget;

// The module information table under the device panel.
class deviceDescription : public QWidget
{
    Q_OBJECT

public:
    explicit deviceDescription(QWidget* parent = nullptr);

public slots:
    void showDescription(AbsModbusDeviceInfo* dev);

signals:
    void signal_en_slave_para_store_clicked(int sta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label;
    QTableWidget* tableWidget;
};
