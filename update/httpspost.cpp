#include "httpspost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "settingsstore.h"
#include "updateserver.h"
#include "logcategories.h"

namespace {

QString prefixOf(const char* number)
{
    return QStringLiteral("FW-") + QLatin1String(number) + QLatin1Char('-');
}

} // namespace

httpsPost::httpsPost() = default;

httpsPost::~httpsPost() = default;

QUrl httpsPost::serverUrl()
{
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

int httpsPost::fileVersion(const QString& name)
{
    const int n = name.size();
    QString digits;
    // mid() clamps a start before the beginning, so a short name gives what is left of the two.
    if (name.endsWith(QLatin1String("qbin")))
        digits = name.mid(n - 7, 2);
    else if (name.endsWith(QLatin1String("zip")))
        digits = name.mid(n - 6, 2);
    bool ok = false;
    const int version = digits.toInt(&ok, 10);
    return ok ? version : 0;
}

void httpsPost::post(const QUrl& url, const QString& name)
{
    this->url = url;
    QJsonObject search;
    search.insert(QStringLiteral("name"), name);
    search.insert(QStringLiteral("limit"), 10);
    search.insert(QStringLiteral("page"), 1);
    QJsonObject body;
    body.insert(QStringLiteral("method"), QStringLiteral("fs.search"));
    body.insert(QStringLiteral("ver"), QStringLiteral("v1.0"));
    body.insert(QStringLiteral("bizContent"), search);

    manager = new QNetworkAccessManager(this);
    request.setUrl(this->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are followed (what the deprecated follow-redirects switch set to true meant).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    connect(reply, &QNetworkReply::finished, this, &httpsPost::onReplyFinished);
}

void httpsPost::onReplyFinished()
{
    QNetworkReply* finished = reply;
    if (!finished)
        return;
    reply = nullptr;

    // Qt reports an HTTP error status as a reply error too; only a reply without any status
    // (no connection, unknown host...) is a network error here. A status is judged below.
    const QVariant statusCode = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (finished->error() != QNetworkReply::NoError && !statusCode.isValid()) {
        writeJsonValue(QStringLiteral("internetState"), finished->errorString());
        qCDebug(lcUpdate) << "[httpsPost]" << finished->errorString();
    } else {
        writeJsonValue(QStringLiteral("internetState"), QStringLiteral("connect"));
        const int status = statusCode.toInt();
        qCDebug(lcUpdate) << "[httpsPost]" << "statusCode:" << status;
        if (status >= 200 && status <= 299) {
            const QString text = QString::fromUtf8(finished->readAll());
            qCDebug(lcUpdate) << "[httpsPost]" << "接收到的数据" << text;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            const QJsonValue content = document.isObject() ? document.object().value(QStringLiteral("bizContent"))
                                                            : QJsonValue();
            const QJsonValue files = content.isObject() ? content.toObject().value(QStringLiteral("files"))
                                                        : QJsonValue();
            if (files.isArray()) {
                int best = -1;
                QString bestName;
                QString bestUrl;
                QString bestNote;
                const QJsonArray list = files.toArray();
                for (const QJsonValue& element : list) {
                    const QJsonObject file = element.toObject();
                    const QString name = file.value(QStringLiteral("name")).toString();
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
                    writeJsonValue(QStringLiteral("newMasterEdition"), bestName);
                    writeJsonValue(QStringLiteral("masterURL"), bestUrl);
                    writeJsonValue(QStringLiteral("masterNote"), bestNote);
                    qCDebug(lcUpdate) << "[httpsPost]" << "maxNote: " << bestNote;
                } else if (bestName.contains(slaveFirmwarePrefix())) {
                    writeJsonValue(QStringLiteral("newSlaveEdition"), bestName);
                    writeJsonValue(QStringLiteral("slaveURL"), bestUrl);
                    writeJsonValue(QStringLiteral("slaveNote"), bestNote);
                    qCDebug(lcUpdate) << "[httpsPost]" << "newSlaveEdition: " << bestName;
                } else if (bestName.contains(softwarePrefix())) {
                    writeJsonValue(QStringLiteral("newsoftEdition"), bestName);
                    writeJsonValue(QStringLiteral("softURL"), bestUrl);
                    writeJsonValue(QStringLiteral("softNote"), bestNote);
                    qCDebug(lcUpdate) << "[httpsPost]" << "newsoftEdition: " << bestName;
                }
                writeJsonValue(QStringLiteral("UPDATURL"), bestUrl);
                qCDebug(lcUpdate) << "[httpsPost]" << "Max File URL: " << bestUrl;
            }
        }
    }
    finished->deleteLater();
    // Nobody holds a pointer to a query whose reply is handled.
    deleteLater();
}
