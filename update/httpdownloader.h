#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Fetches one file of the update server by HTTP GET into the save folder ("SavePath"), under the
// name the last query stored for its type: "主机" master firmware ("newMasterEdition"), "从机"
// extension-board firmware ("newSlaveEdition"), "soft" this program's installer ("newsoftEdition").
// Folder and name are taken when the download starts. Progress rows go to the log pane every
// 1500 ms; the end is one row, saved or failed. The file is replaced only by a complete body
// that holds something: a failed download leaves an older file of the same name as it was.
// After an installer is saved the user is asked whether to install it now and, if not, whether
// to skip this version.
// Callers make one downloader per download, call startDownload() once and keep no pointer: it
// deletes itself when done. Any other type text fetches the file and saves nothing.
class HttpDownloader : public QObject
{
    Q_OBJECT

public:
    HttpDownloader();
    ~HttpDownloader() override;

    void startDownload(QUrl url, QString type);
    // How long a transfer may bring no byte before it ends as failed (30 s; tests shorten it).
    void setStallLimit(int ms);

    // Where a file of that name in that folder is saved (and looked for, and started from);
    // empty when the folder is not set or the name is no plain file name.
    static QString savedFilePath(const QString& folder, const QString& name);
    // The version an installer file name carries, as "skipVersion" stores it: the two characters
    // in front of the dot before "zip" divided by 10 ("...13.zip" gives "1.3", "...20.zip" "2").
    static QString skipVersionText(const QString& installerName);

public slots:
    void masterReplyFinished();
    void slaveReplyFinished();
    void softReplyFinished();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    enum class Kind { Master, Slave, Soft, Other };

    void pollProgress();
    void logProgress(qint64 received, qint64 total, bool fullWidthColon);
    // Saves a complete 2xx body to the target path; false when the transfer or the write failed.
    bool saveReply();
    // The saved or the failed row of the type (none for other types).
    void logResult(bool saved);
    void finishTransfer();
    void askToInstall();
    void fail(const QString& why);

    QTimer* progressTimer;
    QTimer* stallTimer;
    QUrl url;
    QNetworkRequest request;
    QNetworkReply* reply = nullptr;
    QNetworkAccessManager* manager = nullptr;
    Kind kind = Kind::Other;
    QString fileName;   // taken at start
    QString targetPath; // taken at start
};
