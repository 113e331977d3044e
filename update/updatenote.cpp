/*
 * Builds the confirmation shown before a per-device upgrade, reading every field from the settings
 * file once, at construction. The checked model decides between the master and board firmware key
 * and release note. Each button closes the dialog and records the answer in confirmed, which the
 * caller reads after exec returns.
 */
#include "updatenote.h"

#include "deviceconstants.h"
#include "settingsstore.h"
#include "ui_updatenote.h"
#include "vudpdevicemanager.h"

namespace {

QString setting(const char* key)
{
    // A missing key gives empty text.
    return readJsonValue(QLatin1String(key), QString()).toString();
}

} // namespace

updateNote::updateNote(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::updateNote)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->equipTypeEdit->setReadOnly(true);

    ui->oldFirmEdit->setText(setting("checkedFirmEdition"));
    ui->equipTypeEdit->setText(setting("checkedType"));
    // Every board's model text carries the maker's series code too; only masters carry this one.
    if (setting("checkedType").contains(QLatin1String(DeviceConstants::kMasterSeriesCode), Qt::CaseSensitive)) {
        // Master versions keep up to six significant digits, so 2 shows as "2"; boards below
        // always show one decimal, so 2 shows as "2.0".
        ui->newFirmEdit->setText(QString::number(VUdpDeviceManager::offeredVersion(setting("newMasterEdition")), 'g', 6));
        ui->textBrowser->setText(setting("masterNote"));
    } else {
        ui->newFirmEdit->setText(QString::number(VUdpDeviceManager::offeredVersion(setting("newSlaveEdition")), 'f', 1));
        ui->textBrowser->setText(setting("slaveNote"));
    }
    ui->oldFirmEdit->setReadOnly(true);
    ui->newFirmEdit->setReadOnly(true);
    ui->warningEdit->setReadOnly(true);
    ui->textBrowser->setReadOnly(true);
    ui->warningEdit->setText(tr("   升级时请勿进行关闭程序、断开硬件连接、切断设备电源等操作，否则设备有损坏风险。"));
}

updateNote::~updateNote()
{
    delete ui;
}

void updateNote::on_pushButton_clicked()
{
    close();
    // The slot finishes before exec returns, so confirmed is already set when the caller reads it.
    confirmed = true;
}

void updateNote::on_backButton_clicked()
{
    close();
    confirmed = false;
}
