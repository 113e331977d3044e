#include "updatebarshow.h"

#include <QMessageBox>

#include "ui_updatebarshow.h"
#include "vudpdevicemanager.h"

updateBarShow::updateBarShow(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::updateBarShow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    ui->progressBar->setAlignment(Qt::AlignCenter);
    ui->progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar::chunk {background-color: green;width: 20px;}QProgressBar {border: 2px solid "
        "grey;border-radius: 5px;text-align: center;color:red;}"));
}

updateBarShow::~updateBarShow()
{
    delete ui;
}

void updateBarShow::firmAutoUpdate(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button)
{
    Q_UNUSED(div)
    Q_UNUSED(ifSlave)
    Q_UNUSED(SlaveID)
    Q_UNUSED(button)
    if (VUdpDeviceManager::instance()->monitoring) {
        QMessageBox::information(this, tr("提示"), tr("请先退出自动刷新"), QMessageBox::Ok);
        return;
    }
}

void updateBarShow::on_extButton_clicked()
{
    close();
}
