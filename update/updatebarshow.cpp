#include "updatebarshow.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QPointer>

#include "abssocketdeviceinfo.h"
#include "cudpsocket.h"
#include "firmwarepackage.h"
#include "logcategories.h"
#include "pellaxioslavedeviceinfo.h"
#include "settingsstore.h"
#include "socketpellaxiomaster.h"
#include "ui_updatebarshow.h"
#include "udpdevctrunited.h"
#include "updatenote.h"
#include "vudpdevicemanager.h"

namespace {
constexpr quint8 kMasterTarget = 0xFF;
}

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
    UDPDevCtrUnited* link = VUdpDeviceManager::instance()->udpLink;
    udpSocket = link ? link->socket : nullptr;
}

updateBarShow::~updateBarShow()
{
    delete noteDialog;
    delete ui;
}

bool updateBarShow::isRunning() const
{
    return m_running;
}

int updateBarShow::checkReply(const QByteArray& reply) const
{
    return UdpFirmwareTransfer::replyCode(reply, targetMac);
}

void updateBarShow::firmAutoUpdate(AbsSocketDeviceInfo* div, int8_t ifSlave, int8_t SlaveID, QPushButton* button)
{
    Q_UNUSED(button)
    if (m_running || !div || !UdpFirmwareTransfer::panelIdle(this))
        return;
    const bool master = ifSlave == 0;
    // The tree gives a board's position among the master's boards; the device wants its slot,
    // which differs as soon as a slot before it is empty.
    quint8 target = kMasterTarget;
    if (!master) {
        const auto* owner = dynamic_cast<SocketPellaxioMaster*>(div);
        if (!owner || SlaveID < 0 || SlaveID >= owner->slaveList.size()) {
            QMessageBox::information(this, tr("提示"), tr("请选择设备!"), QMessageBox::Ok);
            return;
        }
        target = quint8(owner->slaveList.at(SlaveID)->slaveIndex());
    }

    delete noteDialog;
    noteDialog = new updateNote(nullptr);
    // The device objects may go while the question is open (the panel deletes them on a search).
    QPointer<QObject> alive(div);
    noteDialog->exec();
    if (!noteDialog->confirmed || !alive || !UdpFirmwareTransfer::panelIdle(this))
        return;
    runTransfer(div, master, target);
}

void updateBarShow::setText(const QString& text)
{
    ui->progressBar->setFormat(text);
}

void updateBarShow::runTransfer(AbsSocketDeviceInfo* div, bool master, quint8 target)
{
    m_running = true;
    ui->extButton->setEnabled(false);
    ui->progressBar->setValue(0);
    setText(QString());
    show();

    const QString savePath = readJsonValue(QStringLiteral("SavePath"), QString()).toString();
    const QString fileName =
        readJsonValue(master ? QStringLiteral("newMasterEdition") : QStringLiteral("newSlaveEdition"), QString())
            .toString();
    // Without a folder or a name there is nothing to look for (an empty folder path would list
    // the working directory).
    const QStringList found = savePath.isEmpty() || fileName.isEmpty()
                                  ? QStringList()
                                  : QDir(savePath).entryList({fileName}, QDir::Files, QDir::NoSort);
    if (found.isEmpty()) {
        setText(master ? tr("未找到文件!请检查保存路径或手动下载") : tr("未找到文件!请检查保存路径"));
        ui->extButton->setEnabled(true);
        m_running = false;
        return;
    }
    const QString path = savePath + QLatin1Char('/') + fileName;
    // Loaded whole before anything is sent: an empty or vanished file must not leave the module
    // in its boot loader.
    FirmwarePackage package(path);
    package.setPacketSize(UdpFirmwareTransfer::kBlockSize);
    if (package.packetCount() < 1) {
        setText(tr("文件无法打开"));
        ui->extButton->setEnabled(true);
        m_running = false;
        return;
    }

    qCDebug(lcUpdate) << "this->LocaIp" << LocaIp;
    UDPDevCtrUnited* link = VUdpDeviceManager::instance()->udpLink;
    udpSocket = link ? link->socket : nullptr;
    if (udpSocket)
        udpSocket->open(LocaIp);
    qCDebug(lcUpdate) << "filePath:" << path;
    qCDebug(lcUpdate) << "[updataTool:" << 193 << "]" << package.size() << package.packetCount();
    ui->progressBar->setRange(0, package.packetCount());

    UdpFirmwareTransfer::Hooks hooks = UdpFirmwareTransfer::barHooks(ui->progressBar, tr("设备建立连接成功"), tr("%1%"));
    hooks.checkReply = [this](const QByteArray& datagram) { return checkReply(datagram); };
    hooks.upgradeAccepted = [this, div] { memcpy(targetMac, div->mac, 6); };

    using Outcome = UdpFirmwareTransfer::Outcome;
    switch (UdpFirmwareTransfer::run(link, div, target, package, waits, hooks)) {
    case Outcome::Succeeded:
        setText(tr("下载固件成功"));
        break;
    case Outcome::NoFirmware:
        setText(tr("文件无法打开"));
        break;
    case Outcome::NoLinkReply:
        setText(tr("设备通讯超时！退出下载"));
        break;
    case Outcome::BlockNoReply:
    case Outcome::Stopped: // nothing here asks to stop
        setText(tr("下载通信超时"));
        break;
    case Outcome::Mismatch:
        setText(tr("固件与设备不匹配，请重新选择固件"));
        break;
    case Outcome::Cancelled:
    case Outcome::TooManyResends:
        setText(tr("下载固件失败"));
        break;
    case Outcome::EndNoReply:
        setText(tr("下载失败,超时"));
        break;
    case Outcome::EndRefused:
        setText(tr("下载失败,固件错误"));
        break;
    }
    ui->extButton->setEnabled(true);
    if (udpSocket)
        udpSocket->close();
    m_running = false;
}

void updateBarShow::on_extButton_clicked()
{
    close();
}

// Esc and the window manager's close would otherwise hide the dialog mid-transfer, and the panel
// could then rebind or close the socket under it, leaving the module in its boot loader.
void updateBarShow::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}

void updateBarShow::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
