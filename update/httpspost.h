#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QJsonArray;
class QNetworkAccessManager;
class QNetworkReply;

// One query of the update server's file search. post() sends a name prefix and returns at once;
// the reply, handled while the caller waits with events processed, leaves the newest file of the
// family (name, download address, release note) in m_config.json, where the caller reads it.
// The query also reports what it came to (outcomeKnown), so that a caller never mistakes a
// failed query for an answer: the stored names may then be those of an older query.
// Callers make one object per query and keep no pointer: it deletes itself once its reply has
// been handled.
class httpsPost : public QObject
{
    Q_OBJECT

public:
    // The families of files on the server; an answer stores the newest file of one of them.
    enum Family { NoFamily = 0x0, MasterFirmware = 0x1, SlaveFirmware = 0x2, Installer = 0x4 };
    Q_DECLARE_FLAGS(Families, Family)

    httpsPost();
    ~httpsPost() override;

    void post(const QUrl& url, const QString& name);
    void onReplyFinished();

    // Posts one query per prefix to the server, waiting up to the given milliseconds after each
    // with events processed, and answers whether every query succeeded within those waits. A wait
    // ends early once every query sent so far has its outcome. A reply that comes after its wait
    // counts as a failure here, though it still stores its results when it arrives.
    // listed, when given, receives the families whose newest file the answers within the waits
    // stored. A family missing there was in none of them: what is stored for it is an older
    // answer's, and it offers no new version.
    static bool postAndWait(const QList<QPair<QString, int>>& prefixesAndWaits, Families* listed = nullptr);
    // The newest file name of family as the last answer that listed it stored it.
    static QString storedNewest(Family family);
    // The same, but only when one of the answers behind listed named that family; empty when none
    // did, as the stored name is then an older answer's: no new version.
    static QString listedNewest(Family family, Families listed);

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
    // The version an installer name offers: the two characters 6 and 5 places before its end
    // (in front of the dot of "...13.zip") as a decimal number divided by 10; 0 when they are
    // not a number.
    static double installerVersion(const QString& name);
    // A name that can only mean a file inside the save folder: not empty, no folder separator or
    // drive colon, no control character, not "." or "..". File names come from the server and
    // end up in paths that are written and started, so nothing else is accepted.
    static bool isPlainFileName(const QString& name);
    // The error text of a host name that cannot be resolved, as the network layer writes it.
    static QString hostNotFoundText(const QString& host);
    // Names in the reserved domain "invalid" never resolve: nothing is sent for them, not even a
    // name lookup, and a request fails at once as for an unknown host.
    static bool isReservedHost(const QUrl& url);

    // The family whose newest file the answer stored; none before the answer, or when the
    // answer listed no file this program knows.
    Family storedFamily() const { return m_stored; }

    QUrl url;
    QNetworkRequest request;
    QNetworkReply* reply = nullptr;
    QNetworkAccessManager* manager = nullptr;

signals:
    // Once per query: true for a 2xx reply carrying a file list, false for anything else (no
    // connection, unknown host, error status, unreadable body).
    void outcomeKnown(bool succeeded);

private:
    // Stores the newest plain-named file of the list under its family's keys.
    void storeNewest(const QJsonArray& files);
    void finish(bool succeeded);

    Family m_stored = NoFamily;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(httpsPost::Families)
