#include "devicebar.h"

#include <QPainter>

#include "appresources.h"
#include "ui_devicebar.h"

deviceBar::deviceBar(QWidget* parent) : QWidget(parent), ui(new Ui::deviceBar)
{
    initAppResources();
    ui->setupUi(this);
    ui->toolButton_3->setToolTip(tr("同时重启主机与从机"));
    ui->toolButton_4->setToolTip(tr("主机与从机都将恢复默认参数"));
}

deviceBar::~deviceBar()
{
    delete ui;
}

void deviceBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
}

void deviceBar::on_toolButton_3_clicked()
{
    emit signal_deviceRebootReq();
}

void deviceBar::on_toolButton_4_clicked()
{
    emit signal_deviceRestoreReq();
}

void deviceBar::on_toolButton_negotiate_clicked()
{
    emit signal_devicenegotiateReq();
}

void deviceBar::on_toolButton_export_clicked()
{
    emit signal_devicenexportReq();
}
