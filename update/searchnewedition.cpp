/*
 * Runs the automatic update checks. A 2 s start-up timer and a 30-minute periodic timer both drive
 * searchSoftEdition(). When "SoftAutoCheck" is "OPEN", it queries the installer family and
 * compares the listed version with the running and the skipped ones. It then logs, starts an
 * installer that is already downloaded, or starts a download. The static firmware functions query
 * the master and board families, and firmDownlod() turns an answer and the caller's module count
 * into a log row or a download.
 */
#include "searchnewedition.h"

#include <QDir>
#include <QTimer>

#include "httpdownloader.h"
#include "httpspost.h"
#include "installerlauncher.h"
#include "logooutput.h"
#include "updatesettings.h"

using UpdateSettings::chineseMessages;
using UpdateSettings::text;

namespace {

const QString kOpen = QStringLiteral("OPEN");
constexpr int kPeriodMs = 1800000;
constexpr int kFirstCheckMs = 2000;
// Installer checks that may find the server unreachable before the periodic checks end.
constexpr int kUnreachableTries = 3;

void logRow(const QString& row)
{
    logoOutput::instance()->append(row, 2);
}

} // namespace

// Static, so every checker object in the process adds to the same count.
quint8 searchnewedition::unreachableCount = 0;

searchnewedition::searchnewedition(QObject* parent)
    : QObject(parent)
    , periodicTimer(new QTimer(this))
    , startupTimer(new QTimer(this))
{
    periodicTimer->setObjectName(QStringLiteral("periodicTimer"));
    startupTimer->setObjectName(QStringLiteral("startupTimer"));
    periodicTimer->start(kPeriodMs);
    startupTimer->start(kFirstCheckMs);
    connect(periodicTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
    connect(startupTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
}

void searchnewedition::searchSoftEdition()
{
    // The start-up timer repeats until the first check stops it, so it fires once.
    startupTimer->stop();
    // When the check is off, only the start-up timer stops; the periodic timer keeps firing, so a
    // later switch to "OPEN" is noticed.
    if (text(QStringLiteral("SoftAutoCheck")) != kOpen)
        return;
    httpsPost::Families listed;
    const bool reached = httpsPost::postAndWait({{httpsPost::softwarePrefix(), 1000}}, &listed);
    const bool chinese = chineseMessages();
    if (!reached) {
        logRow(chinese ? tr("无法连接服务器，请检测网络!") : tr("Unable to connect to the server. Check the network!"));
        // The start-up check counts as the first try, so the checks at 30 and 60 minutes make the
        // third. The reset lets a new checker count from 0 again.
        if (++unreachableCount >= kUnreachableTries) {
            periodicTimer->stop();
            unreachableCount = 0;
        }
        return;
    }

    // When the answer listed no installer, newest is empty, installerVersion() gives 0, and the
    // check normally ends as "latest version".
    const QString newest = httpsPost::listedNewest(httpsPost::Installer, listed);
    const QString saveFolder = text(QStringLiteral("SavePath"));
    const double newVersion = httpsPost::installerVersion(newest);
    const double running = text(QStringLiteral("softEdition")).toDouble();
    // One answer from the server ends the automatic checks, whatever it says.
    periodicTimer->stop();
    const QString skipped = text(QStringLiteral("skipVersion"));
    const double skippedVersion = skipped.toDouble();

    // Example: running 1.2, "skipVersion" "1.3" and newest 1.3 takes this branch. With newest 1.4,
    // the file check below decides. With newest and skipped both 1.1, the next branch reports the
    // current version as latest.
    if (newVersion == skippedVersion && skippedVersion > running) {
        logRow(chinese ? tr("已跳过%1版本上位机自动更新").arg(skipped)
                       : tr("The automatic update of the upper computer of version %1 has been skipped").arg(skipped));
    } else if (newVersion == skippedVersion || !(newVersion > running)) {
        logRow(chinese ? tr("当前上位机已是最新版本") : tr("The current PC is the latest version"));
    } else if (fileExistsInDirectory(saveFolder, newest)) {
        logRow(chinese ? tr("最新版本上位机安装包已下载，可直接安装")
                       : tr("The latest version of the host installation package has been downloaded, you can "
                            "install it directly"));
        InstallerLauncher::start(HttpDownloader::savedFilePath(saveFolder, newest));
    } else {
        (new HttpDownloader)->startDownload(QUrl(text(QStringLiteral("softURL")), QUrl::TolerantMode),
                                            QStringLiteral("soft"));
        logRow(chinese ? tr("正在自动下载新版本上位机安装包")
                       : tr("The new version of the host installation package is being downloaded automatically"));
    }
}

QString searchnewedition::FirmwareAnswer::newestFile(const QString& upType) const
{
    // Only "主机" selects the master family; every other upType reads the board family.
    const httpsPost::Family family = upType == QStringLiteral("主机") ? httpsPost::MasterFirmware : httpsPost::SlaveFirmware;
    // Without a full answer, the stored name is returned whether or not it is new.
    return reached ? httpsPost::listedNewest(family, listed) : httpsPost::storedNewest(family);
}

searchnewedition::FirmwareAnswer searchnewedition::queryFirmware()
{
    FirmwareAnswer answer;
    // After the master query the wait lasts 100 ms, after the board query up to 1000 ms. A master
    // reply arriving during the second wait still counts.
    answer.reached = httpsPost::postAndWait(
        {{httpsPost::masterFirmwarePrefix(), 100}, {httpsPost::slaveFirmwarePrefix(), 1000}}, &answer.listed);
    return answer;
}

searchnewedition::FirmwareAnswer searchnewedition::searchFirmEdition()
{
    if (text(QStringLiteral("HardAutoCheck")) != kOpen)
        return FirmwareAnswer();
    return queryFirmware();
}

// needUpCnt becomes 0 when the server is unreachable, when the file is already saved, and when a
// download starts. It is left as it was when nothing is found.
void searchnewedition::firmDownlod(int& needUpCnt, QString upType, const FirmwareAnswer& answer)
{
    if (text(QStringLiteral("HardAutoCheck")) != kOpen)
        return;
    const bool chinese = chineseMessages();
    if (!answer.reached) {
        logRow(chinese ? tr("无法连接服务器，请检测网络!") : tr("Unable to connect to the server. Check the network!"));
        needUpCnt = 0;
        return;
    }
    const bool master = upType == QStringLiteral("主机");
    const QString kind = chinese ? (master ? QStringLiteral("主机") : QStringLiteral("从机"))
                                 : (master ? QStringLiteral("host") : QStringLiteral("slave"));
    const QString fileName = answer.newestFile(upType);

    // An empty fileName makes the check false, so a kind with no new version falls to the next
    // branch instead of counting as downloaded.
    if (fileExistsInDirectory(text(QStringLiteral("SavePath")), fileName) && needUpCnt > 0) {
        logRow(chinese ? tr("最新版本%1固件已下载,可直接升级").arg(kind)
                       : tr("The latest version of the %1 firmware has been downloaded. You can directly upgrade the "
                            "firmware")
                             .arg(kind));
        needUpCnt = 0;
    } else if (needUpCnt <= 0 || fileName.isEmpty()) {
        // No module to upgrade, or no new version of this kind.
        logRow(chinese ? tr("未发现可以升级的%1").arg(kind) : tr("No upgradable %1 is found").arg(kind));
    } else {
        (new HttpDownloader)
            ->startDownload(QUrl(text(master ? QStringLiteral("masterURL") : QStringLiteral("slaveURL")),
                                 QUrl::TolerantMode),
                            upType);
        needUpCnt = 0;
        logRow(chinese ? tr("正在自动下载新版本%1固件").arg(kind) : tr("New %1 is being automatically downloaded").arg(kind));
    }
}

bool searchnewedition::fileExistsInDirectory(QString directoryPath, QString fileName)
{
    if (directoryPath.isEmpty() || fileName.isEmpty())
        return false;
    // Only files are listed, compared by exact name; a folder that does not exist lists nothing,
    // so the answer is false.
    return QDir(directoryPath).entryList(QDir::Files, QDir::Unsorted).contains(fileName);
}
