#include "devicebar.h"

#include <QMessageBox>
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

void deviceBar::setSelectionCheck(std::function<bool()> check)
{
    hasDevice = std::move(check);
}

bool deviceBar::confirm(const QString& question)
{
    // Nothing selected: the panel refuses the request, so there is nothing to ask about.
    if (hasDevice && !hasDevice())
        return true;
    // No is the default: a stray Enter must not reboot a running plant or wipe its settings.
    return QMessageBox::question(this, tr("提示"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void deviceBar::on_toolButton_3_clicked()
{
    if (confirm(tr("确定重启设备？主机与从机将同时重启。")))
        emit signal_deviceRebootReq();
}

void deviceBar::on_toolButton_4_clicked()
{
    if (confirm(tr("确定恢复出厂设置？主机与从机都将恢复默认参数。")))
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
