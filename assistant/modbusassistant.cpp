#include "modbusassistant.h"

#include <QSerialPort>

#include "ui_modbusassistant.h"

modbusAssistant::modbusAssistant(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::modbusAssistant)
    , serialPort(new QSerialPort())
{
    ui->setupUi(this);
}

modbusAssistant::~modbusAssistant()
{
    delete serialPort;
    delete ui;
}
