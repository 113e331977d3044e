#pragma once

#include <QWidget>

class QSerialPort;

namespace Ui {
class modbusAssistant;
}

// The Modbus debugging assistant: a serial terminal with its own port.
class modbusAssistant : public QWidget
{
    Q_OBJECT

public:
    explicit modbusAssistant(QWidget* parent = nullptr);
    ~modbusAssistant() override;

private:
    Ui::modbusAssistant* ui;
    QSerialPort* serialPort;
};
