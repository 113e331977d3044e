#include "updatetool.h"

#include "ui_updatetool.h"

UpdateTool::UpdateTool(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::UpdateTool)
{
    ui->setupUi(this);
    setWindowTitle(tr("设备网络升级助手"));
    ui->updateProgressBarCnt->hide();
    ui->updateProgressBar->hide();
}

UpdateTool::~UpdateTool()
{
    delete ui;
}
