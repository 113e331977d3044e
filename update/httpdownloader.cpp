/*
 * Downloads one update file per object and reports it in the log pane. startDownload resolves the
 * kind, file name and target path, then issues a GET whose finished signal leads to
 * finishTransfer; a fault found before the request is reported from the event loop through fail.
 * Two timers share the transfer: the progress timer polls how much has arrived, and the
 * single-shot stall timer, restarted by every sign of life, aborts the reply when it runs out.
 * finishTransfer checks and saves the body, writes the result row, may ask about installing and
 * then schedules the object's deletion.
 */
#include "httpdownloader.h"

#include <QDir>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include "common.h"
#include "httpspost.h"
#include "installerlauncher.h"
#include "logcategories.h"
#include "logooutput.h"
#include "settingsstore.h"
#include "updatesettings.h"

using UpdateSettings::chineseMessages;

namespace {

constexpr int kProgressIntervalMs = 1500;
// The default stall limit; setStallLimit replaces it, and the stall debug line prints the interval
// in force.
constexpr int kStallLimitMs = 30000;

} // namespace

// Both timers are children of this object, so they go with it when it deletes itself.
HttpDownloader::HttpDownloader()
    : progressTimer(new QTimer(this))
    , stallTimer(new QTimer(this))
{
    connect(progressTimer, &QTimer::timeout, this, &HttpDownloader::pollProgress);
    stallTimer->setSingleShot(true);
    stallTimer->setInterval(kStallLimitMs);
    connect(stallTimer, &QTimer::timeout, this, [this] {
        // The reply is cleared when the transfer ends, so a late timeout does nothing.
        if (!reply)
            return;
        qCDebug(lcUpdate) << "[HttpDownloader]" << "no data for" << stallTimer->interval() << "ms";
        // The reply finishes at once, with an error: the download ends as failed.
        reply->abort();
    });
}

void HttpDownloader::setStallLimit(int ms)
{
    stallTimer->setInterval(ms);
}

HttpDownloader::~HttpDownloader() = default;

QString HttpDownloader::savedFilePath(const QString& folder, const QString& name)
{
    // Example: folder "/tmp/dl" and name "a.zip" give "/tmp/dl/a.zip". An empty folder gives an
    // empty path, which startDownload treats as a failure.
    if (folder.isEmpty() || !httpsPost::isPlainFileName(name))
        return QString();
    return QDir(folder).filePath(name);
}

QString HttpDownloader::skipVersionText(const QString& installerName)
{
    // Format 'g' with six significant digits drops trailing zeros: 1.3 gives "1.3" and 2.0 gives
    // "2".
    return QString::number(httpsPost::installerVersion(installerName), 'g', 6);
}

void HttpDownloader::startDownload(QUrl url, QString type)
{
    // The manager is created only below, so its presence marks a download already begun, and a
    // second call is ignored.
    if (manager) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << "already started";
        return;
    }
    this->url = url;
    manager = new QNetworkAccessManager(this);

    QString nameKey;
    // Any other type text leaves kind at Other, which saves nothing and writes no row.
    if (type == QStringLiteral("主机")) {
        kind = Kind::Master;
        nameKey = QStringLiteral("newMasterEdition");
    } else if (type == QStringLiteral("从机")) {
        kind = Kind::Slave;
        nameKey = QStringLiteral("newSlaveEdition");
    } else if (type == QStringLiteral("soft")) {
        kind = Kind::Soft;
        nameKey = QStringLiteral("newsoftEdition");
    }
    if (kind != Kind::Other) {
        // Taken now: a query answering while the file travels must not rename or move it.
        fileName = UpdateSettings::text(nameKey);
        targetPath = savedFilePath(UpdateSettings::text(QStringLiteral("SavePath")), fileName);
        QString why;
        if (targetPath.isEmpty())
            why = QStringLiteral("no save folder or no plain file name: \"%1\"").arg(fileName);
        else if (httpsPost::isReservedHost(this->url))
            why = httpsPost::hostNotFoundText(this->url.host());
        if (!why.isEmpty()) {
            // Reported from the event loop, so that the caller's own row comes first.
            QTimer::singleShot(0, this, [this, why] { fail(why); });
            return;
        }
    } else if (httpsPost::isReservedHost(this->url)) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << httpsPost::hostNotFoundText(this->url.host());
        deleteLater();
        return;
    }

    request.setUrl(this->url);
    // A redirect is an answer of its own, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    // A server that stops sending would hold the download open for ever: every sign of life
    // (the headers, each piece of the body) gives it the stall limit again.
    const auto alive = [this] { stallTimer->start(); };
    // The stall timer is the context object, so these connections end with it.
    connect(reply, &QNetworkReply::metaDataChanged, stallTimer, alive);
    connect(reply, &QNetworkReply::readyRead, stallTimer, alive);
    connect(reply, &QNetworkReply::downloadProgress, stallTimer, alive);
    stallTimer->start();
    // The three named kinds all reach finishTransfer; only Other gets its own end.
    switch (kind) {
    case Kind::Master:
        connect(reply, &QNetworkReply::finished, this, &HttpDownloader::masterReplyFinished);
        break;
    case Kind::Slave:
        connect(reply, &QNetworkReply::finished, this, &HttpDownloader::slaveReplyFinished);
        break;
    case Kind::Soft:
        connect(reply, &QNetworkReply::finished, this, &HttpDownloader::softReplyFinished);
        break;
    case Kind::Other:
        // Fetched and dropped: nothing to save, no row.
        connect(reply, &QNetworkReply::finished, this, [this] {
            progressTimer->stop();
            stallTimer->stop();
            deleteLater();
        });
        break;
    }
    // Polling starts for every kind that reached the request, Other included.
    progressTimer->start(kProgressIntervalMs);
}

void HttpDownloader::pollProgress()
{
    // A missing, finished or failed reply stops the polling, so no progress row follows the end.
    if (!reply || reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        progressTimer->stop();
        return;
    }
    // Nothing reads the reply before it ends, so what it holds is what has come so far.
    const qint64 received = reply->bytesAvailable();
    const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Without a positive Content-Length no percentage can be given, so no row is written.
    if (total <= 0)
        return;
    logProgress(received, total, true);
}

void HttpDownloader::logProgress(qint64 received, qint64 total, bool fullWidthColon)
{
    // Integer division in 64 bits: 300000 of 1200000 bytes gives 25. Both callers pass only a
    // positive total.
    const int percent = int(received * 100 / total);
    const QString text = chineseMessages() ? tr("已下载:%1%").arg(percent)
                         : fullWidthColon  ? tr("downloaded：%1%").arg(percent)
                                           : tr("downloaded:%1%").arg(percent);
    logoOutput::instance()->append(text, 2);
    qCDebug(lcUpdate) << "[HttpDownloader]" << "Downloaded" << received << "bytes out of" << total << "bytes ("
                      << percent << "%)";
}

void HttpDownloader::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // A total of 0 or less means an unknown size, so only the error check below runs.
    if (bytesTotal > 0)
        logProgress(bytesReceived, bytesTotal, false);
    if (reply && reply->error() != QNetworkReply::NoError)
        logoOutput::instance()->append(chineseMessages() ? tr("下载发生错误，请重试！")
                                                         : tr("Download error occurred, please try again!"),
                                       2);
}

void HttpDownloader::masterReplyFinished()
{
    finishTransfer();
}

void HttpDownloader::slaveReplyFinished()
{
    finishTransfer();
}

void HttpDownloader::softReplyFinished()
{
    finishTransfer();
}

void HttpDownloader::finishTransfer()
{
    // The timers stop first so neither can fire while the body is saved or while the dialogs below
    // wait with events processed.
    progressTimer->stop();
    stallTimer->stop();
    // Returns when the reply has already been handled and cleared.
    if (!reply)
        return;
    const bool saved = saveReply();
    reply->deleteLater();
    // Cleared before the result row and the install questions, so the stall and progress handlers
    // see no reply from here on.
    reply = nullptr;
    logResult(saved);
    // Only a saved installer leads to the install question; a firmware download ends with its row.
    if (saved && kind == Kind::Soft)
        askToInstall();
    deleteLater();
}

bool HttpDownloader::saveReply()
{
    // The checks run in order: transport error, HTTP status, empty body, length, write. The first
    // failure returns false.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << reply->errorString();
        return false;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcUpdate) << "[HttpDownloader]" << "statusCode:" << status;
    // A missing status attribute reads as 0 and fails here. Since redirects are not followed, a
    // 3xx answer fails too.
    if (status < 200 || status > 299)
        return false;
    const QByteArray body = reply->readAll();
    // Nothing is no firmware and no installer: kept, it would count as downloaded for good.
    if (body.isEmpty()) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << "empty body";
        return false;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing Content-Length skips this check. Example: a header of 1000 with 800 bytes received
    // fails.
    if (length.isValid() && length.toLongLong() != body.size()) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << "got" << body.size() << "of" << length.toLongLong() << "bytes";
        return false;
    }
    // Written beside the target and put in its place only when complete: a failed write keeps
    // the older file of that name.
    QSaveFile file(targetPath);
    // The checks short-circuit: a failed open skips the write, and a short write skips the commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        qCDebug(lcUpdate) << "[HttpDownloader]" << targetPath << file.errorString();
        return false;
    }
    return true;
}

// Used only before a request exists, so there is no reply to clean up, just the failed row and the
// deletion.
void HttpDownloader::fail(const QString& why)
{
    qCDebug(lcUpdate) << "[HttpDownloader]" << why;
    logResult(false);
    deleteLater();
}

void HttpDownloader::logResult(bool saved)
{
    const bool chinese = chineseMessages();
    QString text;
    // Other returns before the append, so it never adds a row.
    switch (kind) {
    case Kind::Master:
        text = saved ? (chinese ? tr("主机固件下载成功") : tr("The host firmware is downloaded successfully"))
                     : (chinese ? tr("主机固件下载失败,请检查网络和保存路径")
                                : tr("Failed to download the host firmware,Check the network and save path"));
        break;
    case Kind::Slave:
        text = saved ? (chinese ? tr("从机固件下载成功") : tr("The slave firmware is downloaded successfully"))
                     : (chinese ? tr("从机固件下载失败,请检查网络和保存路径")
                                : tr("Failed to download the slave firmware,Check the network and save path"));
        break;
    case Kind::Soft:
        text = saved ? (chinese ? tr("上位机新版本下载成功")
                                : tr("The new version of the upper computer is downloaded successfully"))
                     : (chinese ? tr("上位机新版本下载失败,请检查网络和保存路径")
                                : tr("New PC version download failed, please check the network and save path"));
        break;
    case Kind::Other:
        return;
    }
    logoOutput::instance()->append(text, 2);
}

void HttpDownloader::askToInstall()
{
    Common::delayMs(1000);
    const bool chinese = chineseMessages();
    const Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    QMessageBox install(QMessageBox::Question,
                        chinese ? tr("最新版本上位机下载成功") : tr("downloaded successfully"),
                        chinese ? tr("  是否立即开始安装?  ") : tr(" Do you want to start installation now? "),
                        QMessageBox::Yes | QMessageBox::No, nullptr, flags);
    install.exec();
    if (install.buttonRole(install.clickedButton()) == QMessageBox::YesRole) {
        // Choosing to install returns at once and leaves "skipVersion" as it was.
        InstallerLauncher::start(targetPath);
        return;
    }
    QMessageBox skip(QMessageBox::Question, chinese ? tr("提示") : tr("Tips"),
                     chinese ? tr("是否跳过此版本自动更新?") : tr("Do you want to skip automatic updates for this version?"),
                     QMessageBox::Yes | QMessageBox::No, nullptr, flags);
    skip.exec();
    // The version of the file saved here, whatever a later query stored meanwhile.
    const bool skipIt = skip.buttonRole(skip.clickedButton()) == QMessageBox::YesRole;
    // Answering no stores an empty text, which clears any earlier skip.
    writeJsonValue(QStringLiteral("skipVersion"), skipIt ? skipVersionText(fileName) : QString());
    copyJsonKeyToSettings(QStringLiteral("skipVersion"));
}
