#include "searchnewedition.h"

#include <QDir>
#include <QTimer>

#include "common.h"
#include "httpspost.h"
#include "logooutput.h"
#include "settingsstore.h"

namespace {

const QString kOpen = QStringLiteral("OPEN");

QString jsonText(const QString& key)
{
    return readJsonValue(key, QString()).toString();
}

bool chineseMessages()
{
    return readJsonValue(QStringLiteral("Language"), QStringLiteral("EN")).toString() == QLatin1String("CN");
}

} // namespace

searchnewedition::searchnewedition(QObject* parent)
    : QObject(parent)
    , periodicTimer(new QTimer(this))
    , startupTimer(new QTimer(this))
{
    periodicTimer->start(1800000);
    startupTimer->start(2000);
    connect(periodicTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
    connect(startupTimer, &QTimer::timeout, this, &searchnewedition::searchSoftEdition);
}

void searchnewedition::searchSoftEdition()
{
    // The start-up timer repeats until the first check stops it, so it fires once.
    startupTimer->stop();
}

bool searchnewedition::queryFirmware()
{
    return httpsPost::postAndWait({{httpsPost::masterFirmwarePrefix(), 100}, {httpsPost::slaveFirmwarePrefix(), 1000}});
}

bool searchnewedition::searchFirmEdition()
{
    if (jsonText(QStringLiteral("HardAutoCheck")) != kOpen)
        return false;
    return queryFirmware();
}

void searchnewedition::firmDownlod(int& needUpCnt, QString upType, bool serverReached)
{
    if (jsonText(QStringLiteral("HardAutoCheck")) != kOpen)
        return;
    const bool chinese = chineseMessages();
    logoOutput* log = logoOutput::instance();
    if (!serverReached) {
        log->append(chinese ? tr("无法连接服务器，请检测网络!") : tr("Unable to connect to the server. Check the network!"), 2);
        needUpCnt = 0;
        return;
    }
    const bool master = upType == QStringLiteral("主机");
    const QString kind = chinese ? (master ? QStringLiteral("主机") : QStringLiteral("从机"))
                                 : (master ? QStringLiteral("host") : QStringLiteral("slave"));
    const QString fileName = jsonText(master ? QStringLiteral("newMasterEdition") : QStringLiteral("newSlaveEdition"));

    if (fileExistsInDirectory(jsonText(QStringLiteral("SavePath")), fileName) && needUpCnt > 0) {
        log->append(chinese ? tr("最新版本%1固件已下载,可直接升级").arg(kind)
                            : tr("The latest version of the %1 firmware has been downloaded. You can directly "
                                 "upgrade the firmware")
                                  .arg(kind),
                    2);
        needUpCnt = 0;
    } else if (needUpCnt <= 0) {
        log->append(chinese ? tr("未发现可以升级的%1").arg(kind) : tr("No upgradable %1 is found").arg(kind), 2);
    } else {
        // The newer firmware is to be fetched into the save folder here; until the downloader
        // exists nothing is fetched, and no download is announced.
        needUpCnt = 0;
    }
}

bool searchnewedition::fileExistsInDirectory(QString directoryPath, QString fileName)
{
    if (directoryPath.isEmpty() || fileName.isEmpty())
        return false;
    return QDir(directoryPath).entryList(QDir::Files, QDir::Unsorted).contains(fileName);
}
