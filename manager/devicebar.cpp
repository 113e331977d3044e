#include "devicebar.h"

#include <QPainter>

#include "ui_devicebar.h"

// The button icons live in the panel's own resource file inside the static library; without an
// explicit reference the linker would drop it.
static void initPanelResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(panel);
        return true;
    }();
    Q_UNUSED(done);
}

deviceBar::deviceBar(QWidget* parent) : QWidget(parent), ui(new Ui::deviceBar)
{
    initPanelResources();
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
