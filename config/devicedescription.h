#pragma once

#include <QMetaObject>
#include <QStringList>
#include <QWidget>

class AbsModbusDeviceInfo;
class QLabel;
class QTableWidget;

// The module information table under the device panel: address, interface, MAC, firmware,
// the parameter-storage switch of an extension board and one line per IO kind.
class deviceDescription : public QWidget
{
    Q_OBJECT

public:
    explicit deviceDescription(QWidget* parent = nullptr);

    // The channel texts of the module in the order DI, AI, DO, AO (always four, empty when the
    // descriptor does not describe that kind). A master is described by its first board.
    static QStringList ioDescription(AbsModbusDeviceInfo* dev);
    // The maker's product series code that moves the DO model letter from position 3 to 6.
    static constexpr const char* kSeriesCode = "QLT";

public slots:
    // Fills the table for dev; null empties the values and removes the storage switch.
    void showDescription(AbsModbusDeviceInfo* dev);

signals:
    void signal_en_slave_para_store_clicked(int sta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void removeStorageSwitch();

    QLabel* label;
    QTableWidget* tableWidget;
    // Watches the shown module: a new search deletes it, and its switch goes with it.
    QMetaObject::Connection deviceGone;
};
