/*
 * Queries the update server's file search for one name prefix per object. post() sends a JSON
 * "fs.search" request. For a host in the reserved "invalid" domain it sends nothing and reports
 * failure from the event loop instead. onReplyFinished() judges the reply, and storeNewest()
 * writes the highest-versioned plain-named file's name, URL and note through writeJsonValue under
 * its family's keys. finish() emits outcomeKnown and then schedules the object's deletion.
 * postAndWait() runs several such queries in turn and counts their outcomes while events are
 * processed; storedNewest() and listedNewest() read back what the answers wrote.
 */
#include "httpspost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "common.h"
#include "logcategories.h"
#include "settingsstore.h"
#include "updateserver.h"

namespace {

// Builds "FW-<number>-"; for a number "A1" this gives "FW-A1-", which storeNewest() looks for
// anywhere in a file name.
QString prefixOf(const char* number)
{
    return QStringLiteral("FW-") + QLatin1String(number) + QLatin1Char('-');
}

} // namespace

httpsPost::httpsPost() = default;

httpsPost::~httpsPost() = default;

QUrl httpsPost::serverUrl()
{
    // An unset or empty variable falls back to the built-in address; TolerantMode accepts loosely
    // written addresses.
    const QString configured = qEnvironmentVariable(UpdateServer::kBaseUrlVariable);
    return QUrl(configured.isEmpty() ? QString::fromLatin1(UpdateServer::kDefaultBaseUrl) : configured,
                QUrl::TolerantMode);
}

QString httpsPost::masterFirmwarePrefix()
{
    return prefixOf(UpdateServer::kMasterModelNumber);
}

QString httpsPost::slaveFirmwarePrefix()
{
    return prefixOf(UpdateServer::kBoardModelNumber);
}

QString httpsPost::softwarePrefix()
{
    return prefixOf(UpdateServer::kSoftwareModelNumber);
}

// Example: "FW-A1-12.qbin" has 13 characters, so mid(6, 2) gives "12" and the result is 12.
// "FW-A1-07.zip" has 12, so mid(6, 2) gives "07" and the result is 7. A name with neither ending
// leaves digits empty.
int httpsPost::fileVersion(const QString& name)
{
    const int n = name.size();
    QString digits;
    // mid() clamps a start before the beginning, so a short name gives what is left of the two.
    if (name.endsWith(QLatin1String("qbin")))
        digits = name.mid(n - 7, 2);
    else if (name.endsWith(QLatin1String("zip")))
        digits = name.mid(n - 6, 2);
    // An empty or non-decimal pair such as "ab" fails toInt, so the version is 0 rather than an
    // error.
    bool ok = false;
    const int version = digits.toInt(&ok, 10);
    return ok ? version : 0;
}

double httpsPost::installerVersion(const QString& name)
{
    // mid() clamps a start before the beginning, as above.
    return name.mid(name.size() - 6, 2).toDouble() / 10.0;
}

bool httpsPost::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Any character below 0x20 is refused, so a name such as "a\tb" fails just as "dir/a" or
        // "C:a" does.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString httpsPost::hostNotFoundText(const QString& host)
{
    return QStringLiteral("Host ") + host + QStringLiteral(" not found");
}

bool httpsPost::isReservedHost(const QUrl& url)
{
    // Lower-cased first, so "X.INVALID" is refused like "x.invalid"; "invalid" itself and every
    // name under it match.
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

void httpsPost::post(const QUrl& url, const QString& name)
{
    // Kept in the member because the deferred failure report and the request both read it after
    // post() has returned.
    this->url = url;
    QJsonObject search;
    search.insert(QStringLiteral("name"), name);
    search.insert(QStringLiteral("limit"), 10);
    search.insert(QStringLiteral("page"), 1);
    QJsonObject body;
    body.insert(QStringLiteral("method"), QStringLiteral("fs.search"));
    body.insert(QStringLiteral("ver"), QStringLiteral("v1.0"));
    body.insert(QStringLiteral("bizContent"), search);

    // The JSON body built above is the same for every prefix apart from "name": a page 1 search
    // with limit 10.
    if (isReservedHost(this->url)) {
        // Reported from the event loop, as a reply would be: post() always returns first.
        QTimer::singleShot(0, this, [this] {
            writeJsonValue(QStringLiteral("internetState"), hostNotFoundText(this->url.host()));
            qCDebug(lcUpdate) << "[httpsPost]" << hostNotFoundText(this->url.host());
            finish(false);
        });
        return;
    }

    // Parented to this query, so the manager and its reply go with the object when finish()
    // deletes it.
    manager = new QNetworkAccessManager(this);
    request.setUrl(this->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are followed (what the deprecated follow-redirects switch set to true meant).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply is kept so that onReplyFinished() knows which reply ended; only its finished
    // signal drives the rest.
    reply = manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    connect(reply, &QNetworkReply::finished, this, &httpsPost::onReplyFinished);
}

void httpsPost::onReplyFinished()
{
    // reply is cleared before anything else, so a second call finds nullptr and returns.
    // deleteLater() keeps the reply readable until the end of this function.
    QNetworkReply* finished = reply;
    if (!finished)
        return;
    reply = nullptr;
    finished->deleteLater();

    // Qt reports an HTTP error status as a reply error too; only a reply without any status
    // (no connection, unknown host...) is a network error here. A status is judged below.
    const QVariant statusCode = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (finished->error() != QNetworkReply::NoError && !statusCode.isValid()) {
        writeJsonValue(QStringLiteral("internetState"), finished->errorString());
        qCDebug(lcUpdate) << "[httpsPost]" << finished->errorString();
        finish(false);
        return;
    }
    // From here the server answered, so "internetState" reads "connect" even when the status below
    // is an error.
    writeJsonValue(QStringLiteral("internetState"), QStringLiteral("connect"));
    const int status = statusCode.toInt();
    qCDebug(lcUpdate) << "[httpsPost]" << "statusCode:" << status;
    // Only 2xx passes: a 404 or 500 ends as a failure without reading the body.
    if (status < 200 || status > 299) {
        finish(false);
        return;
    }
    const QString text = QString::fromUtf8(finished->readAll());
    qCDebug(lcUpdate) << "[httpsPost]" << "接收到的数据" << text;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Each level must be of the expected type, or it yields an undefined value. So a non-object
    // body, a body without "bizContent", or {"bizContent":{}} all fail at the array check.
    const QJsonValue content =
        document.isObject() ? document.object().value(QStringLiteral("bizContent")) : QJsonValue();
    const QJsonValue files = content.isObject() ? content.toObject().value(QStringLiteral("files")) : QJsonValue();
    if (!files.isArray()) {
        finish(false);
        return;
    }
    // An empty array still counts as success; it then stores no family and writes an empty
    // "UPDATURL".
    storeNewest(files.toArray());
    finish(true);
}

void httpsPost::storeNewest(const QJsonArray& files)
{
    // best starts at -1, so the first accepted file wins even at version 0. The strict > keeps the
    // earlier of two files with equal versions.
    int best = -1;
    QString bestName;
    QString bestUrl;
    QString bestNote;
    for (const QJsonValue& element : files) {
        const QJsonObject file = element.toObject();
        const QString name = file.value(QStringLiteral("name")).toString();
        // A name that is no plain file name is no file this program could save: it is passed over.
        if (!isPlainFileName(name)) {
            qCDebug(lcUpdate) << "[httpsPost]" << "file name refused:" << name;
            continue;
        }
        const int version = fileVersion(name);
        if (version > best) {
            best = version;
            bestName = name;
            bestUrl = file.value(QStringLiteral("url")).toString();
            bestNote = file.value(QStringLiteral("note")).toString();
        }
    }
    // The winner's name decides the family, whatever prefix was asked for.
    if (bestName.contains(masterFirmwarePrefix())) {
        m_stored = MasterFirmware;
        writeJsonValue(QStringLiteral("newMasterEdition"), bestName);
        writeJsonValue(QStringLiteral("masterURL"), bestUrl);
        writeJsonValue(QStringLiteral("masterNote"), bestNote);
        qCDebug(lcUpdate) << "[httpsPost]" << "maxNote: " << bestNote;
    } else if (bestName.contains(slaveFirmwarePrefix())) {
        m_stored = SlaveFirmware;
        writeJsonValue(QStringLiteral("newSlaveEdition"), bestName);
        writeJsonValue(QStringLiteral("slaveURL"), bestUrl);
        writeJsonValue(QStringLiteral("slaveNote"), bestNote);
        qCDebug(lcUpdate) << "[httpsPost]" << "newSlaveEdition: " << bestName;
    } else if (bestName.contains(softwarePrefix())) {
        m_stored = Installer;
        writeJsonValue(QStringLiteral("newsoftEdition"), bestName);
        writeJsonValue(QStringLiteral("softURL"), bestUrl);
        writeJsonValue(QStringLiteral("softNote"), bestNote);
        qCDebug(lcUpdate) << "[httpsPost]" << "newsoftEdition: " << bestName;
    }
    // Written after every answer that reaches here, whatever family won, and empty when no file
    // was accepted.
    writeJsonValue(QStringLiteral("UPDATURL"), bestUrl);
    qCDebug(lcUpdate) << "[httpsPost]" << "Max File URL: " << bestUrl;
}

void httpsPost::finish(bool succeeded)
{
    // The signal comes first so that a receiver can still call storedFamily(). deleteLater() waits
    // for the event loop, so the object outlives the emit.
    emit outcomeKnown(succeeded);
    // Nobody holds a pointer to a query whose reply is handled.
    deleteLater();
}

bool httpsPost::postAndWait(const QList<QPair<QString, int>>& prefixesAndWaits, Families* listed)
{
    // The counts live only as long as this wait; a query answering later finds no receiver.
    QObject receiver;
    // sent and known only grow. A later wait also ends once an earlier slow query reports, because
    // the predicate compares totals.
    int sent = 0;
    int known = 0;
    bool allSucceeded = true;
    Families stored;
    for (const auto& step : prefixesAndWaits) {
        auto* query = new httpsPost;
        // The lambda reads storedFamily() from the captured pointer during the emit. finish() only
        // deletes the query after the emit, so the pointer still refers to a live object.
        connect(query, &httpsPost::outcomeKnown, &receiver, [&known, &allSucceeded, &stored, query](bool succeeded) {
            ++known;
            allSucceeded = allSucceeded && succeeded;
            stored |= query->storedFamily();
        });
        // The connection is made before post(), so even an immediate outcome would be counted.
        query->post(serverUrl(), step.first);
        ++sent;
        // Example: with waits 100 and 1000, a first reply at 300 ms is counted during the second
        // wait, and both can still succeed.
        Common::processEventsFor(step.second, [&known, &sent] { return known == sent; });
    }
    if (listed)
        *listed = stored;
    // A query still silent after the last wait leaves known below sent, so the call fails even if
    // every reported outcome was true.
    return known == sent && allSucceeded;
}

QString httpsPost::storedNewest(Family family)
{
    // Each family reads the key storeNewest() writes, with an empty default; NoFamily always gives
    // an empty string.
    switch (family) {
    case MasterFirmware:
        return readJsonValue(QStringLiteral("newMasterEdition"), QString()).toString();
    case SlaveFirmware:
        return readJsonValue(QStringLiteral("newSlaveEdition"), QString()).toString();
    case Installer:
        return readJsonValue(QStringLiteral("newsoftEdition"), QString()).toString();
    case NoFamily:
        break;
    }
    return QString();
}

QString httpsPost::listedNewest(Family family, Families listed)
{
    // A family absent from listed gives empty text even when an older answer stored a name for it.
    return listed.testFlag(family) ? storedNewest(family) : QString();
}
