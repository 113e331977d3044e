#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One query of the update server's file search. post() sends a name prefix and returns at once;
// the reply, handled while the caller waits with events processed, leaves the newest file of the
// family (name, download address, release note) in m_config.json, where the caller reads it.
// Nothing is handed back otherwise. Callers make one object per query and keep no pointer: it
// deletes itself once its reply has been handled.
class httpsPost : public QObject
{
    Q_OBJECT

public:
    httpsPost();
    ~httpsPost() override;

    void post(const QUrl& url, const QString& name);
    void onReplyFinished();

    // The server's base address: NETCFG_UPDATE_URL when set, else the built-in placeholder.
    static QUrl serverUrl();
    // "FW-<model number>-" of the master firmware and of the extension-board firmware.
    static QString masterFirmwarePrefix();
    static QString slaveFirmwarePrefix();
    // "FW-<number>-" of this program's installer.
    static QString softwarePrefix();
    // The two characters in front of ".qbin" (or of the dot of a name ending in "zip") as a
    // number; 0 when there are none or they are not a decimal number.
    static int fileVersion(const QString& name);

    QUrl url;
    QNetworkRequest request;
    QNetworkReply* reply = nullptr;
    QNetworkAccessManager* manager = nullptr;
};
