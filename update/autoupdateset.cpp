/*
 * Shows and edits the update settings, reading them through UpdateSettings::text and writing them
 * through writeJsonValue, and runs a manual check for a newer installer. The constructor fills the
 * widgets from the settings, and the slots connected by name write each change straight back. The
 * manual check asks the server for the newest installer name and compares its version with
 * "softEdition". It then starts the installer already in the save folder, reports that nothing is
 * newer, or hands the download to a self-deleting HttpDownloader.
 */
#include "autoupdateset.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include "httpdownloader.h"
#include "httpspost.h"
#include "installerlauncher.h"
#include "logooutput.h"
#include "searchnewedition.h"
#include "settingsstore.h"
#include "ui_autoupdateset.h"
#include "updatesettings.h"

using UpdateSettings::text;

namespace {

const QString kOpen = QStringLiteral("OPEN");

} // namespace

autoupdateset::autoupdateset(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::autoupdateset)
{
    ui->setupUi(this);
    setWindowTitle(tr("设置"));
    ui->lineEdit->setText(text(QStringLiteral("SavePath")));
    // The slots are connected already: a box ticked here writes its "OPEN" once more.
    ui->SoftAutoCheck->setChecked(text(QStringLiteral("SoftAutoCheck")) == kOpen);
    // Only the exact text "OPEN" ticks a box; "CLOSE", an empty value or any other value leaves it
    // unticked.
    ui->HardAutoCheck->setChecked(text(QStringLiteral("HardAutoCheck")) == kOpen);
    const QFont font(QStringLiteral("SimSun"), 9);
    ui->SoftAutoCheck->setFont(font);
    ui->HardAutoCheck->setFont(font);
}

autoupdateset::~autoupdateset()
{
    delete ui;
}

void autoupdateset::on_savepathbutton_clicked()
{
    const QString current = text(QStringLiteral("SavePath"));
    // With no folder stored, the dialog opens at the home folder and is parented to this window;
    // otherwise it opens at the stored folder.
    const QString chosen =
        current.isEmpty()
            ? QFileDialog::getExistingDirectory(this, tr("选择存储路径"), QDir::homePath(), QFileDialog::ShowDirsOnly)
            : QFileDialog::getExistingDirectory(nullptr, tr("选择存储路径"), current, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) {
        // Cancelled: the field shows the folder still in force.
        ui->lineEdit->setText(current);
        return;
    }
    ui->lineEdit->setText(chosen);
    writeJsonValue(QStringLiteral("SavePath"), chosen);
}

void autoupdateset::on_SoftAutoCheck_stateChanged(int arg1)
{
    // The box's current state decides the value rather than arg1, so the text is "OPEN" only while
    // the box is checked and "CLOSE" otherwise.
    Q_UNUSED(arg1)
    writeJsonValue(QStringLiteral("SoftAutoCheck"),
                   ui->SoftAutoCheck->isChecked() ? kOpen : QStringLiteral("CLOSE"));
}

void autoupdateset::on_HardAutoCheck_stateChanged(int arg1)
{
    Q_UNUSED(arg1)
    writeJsonValue(QStringLiteral("HardAutoCheck"),
                   ui->HardAutoCheck->isChecked() ? kOpen : QStringLiteral("CLOSE"));
}

bool autoupdateset::fileExistsInDirectory(QString directoryPath, QString fileName)
{
    return searchnewedition::fileExistsInDirectory(directoryPath, fileName);
}

void autoupdateset::on_checknewedition_clicked()
{
    // The check waits for the answer and asks its question with events processed: a click
    // meanwhile would run a second check inside this one.
    if (checking)
        return;
    // The rollback clears the flag and the guard re-enables the button on every return below, the
    // failed connection included.
    const QScopedValueRollback<bool> busy(checking, true);
    ui->checknewedition->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { ui->checknewedition->setEnabled(true); });

    httpsPost::Families listed;
    if (!httpsPost::postAndWait({{httpsPost::softwarePrefix(), 1000}}, &listed)) {
        QMessageBox::information(this, tr("提示"), tr("无法连接服务器，请检测网络！"), QMessageBox::Ok);
        return;
    }
    // Both versions are numbers: one is taken from the installer name and the other from the
    // stored "softEdition" text, which reads as 0 when it is no number.
    const QString newest = httpsPost::listedNewest(httpsPost::Installer, listed);
    const QString saveFolder = text(QStringLiteral("SavePath"));
    const double newVersion = httpsPost::installerVersion(newest);
    const double running = text(QStringLiteral("softEdition")).toDouble();

    // Example: with 1.2 running and the 1.3 installer already in the folder, that file is started.
    // Without the file, the user is asked whether to download it. With 1.3 or more running, the
    // user is told nothing is newer, whether or not the file is there.
    if (fileExistsInDirectory(saveFolder, newest) && running < newVersion) {
        logoOutput::instance()->append(tr("最新版本上位机安装包已下载，可直接安装"), 2);
        InstallerLauncher::start(HttpDownloader::savedFilePath(saveFolder, newest));
    } else if (newVersion <= running) {
        QMessageBox::information(this, tr("提示"), tr("当前已是最新版本！"), QMessageBox::Ok);
    } else {
        QMessageBox question(QMessageBox::Question, tr("检查到新版本"), tr("是否立即开始下载"),
                             QMessageBox::Yes | QMessageBox::No, this,
                             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        question.exec();
        // Only the Yes role starts a download; any other answer, no button at all included,
        // downloads nothing.
        if (question.buttonRole(question.clickedButton()) == QMessageBox::YesRole) {
            (new HttpDownloader)->startDownload(QUrl(text(QStringLiteral("softURL")), QUrl::TolerantMode),
                                                QStringLiteral("soft"));
            logoOutput::instance()->append(tr("正在下载新版本上位机安装包"), 2);
        }
    }
}
