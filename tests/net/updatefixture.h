#pragma once
// Helpers for the update tests: the stand-in update server on 127.0.0.1 (tests/net/updateserver.py)
// with its routes and request log, replies of its file search, and answering a series of modal
// boxes one by one.

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "childprocess.h"
#include "installerlauncher.h"
#include "netguard.h"

namespace updatefixture {

inline QJsonObject file(const QString& name, const QString& url, const QString& note = QString())
{
    return {{"name", name}, {"url", url}, {"note", note}};
}

// A file-search reply listing the files; download addresses may use "{base}" for the server.
inline QJsonObject filesReply(const QJsonArray& files)
{
    return {{"status", 200}, {"body", QJsonObject {{"bizContent", QJsonObject {{"files", files}}}}}};
}

// The address of a port on 127.0.0.1 that nothing listens on: a connection there is refused.
inline QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

class UpdateServer
{
public:
    // Starts the server; false (with the reason in *why) outside a private network namespace or
    // when it does not come up.
    bool start(QString* why)
    {
        if (!insidePrivateNetwork(why))
            return false;
        if (!m_dir.isValid()) {
            *why = "no temporary folder";
            return false;
        }
        setRoutes({});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(NETCFG_SOURCE_DIR "/tests/net/updateserver.py"), m_dir.filePath("routes.json"),
                         m_dir.filePath("requests.log")});
        const QByteArray ready = m_process.waitForStarted(5000) ? m_process.readWholeLine(10000) : QByteArray();
        if (!ready.startsWith("READY ")) {
            *why = "update server did not start: " + QString::fromLatin1(ready);
            return false;
        }
        m_url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(ready.mid(6));
        return true;
    }

    void stop()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }

    QString url() const { return m_url; }

    void setRoutes(const QJsonObject& routes)
    {
        QFile out(m_dir.filePath("routes.json"));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(routes).toJson());
    }

    void clearRequests() { QFile::remove(m_dir.filePath("requests.log")); }

    // Every request since the last clearRequests(): method, path, type, body.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile in(m_dir.filePath("requests.log"));
        if (in.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : in.readAll().split('\n')) {
                if (!line.isEmpty())
                    list << QJsonDocument::fromJson(line).object();
            }
        }
        return list;
    }

    // The posted name prefixes and the paths fetched, in order: "POST FW-9100-", "GET /f.qbin".
    QStringList requestSummary() const
    {
        QStringList summary;
        for (const QJsonObject& request : requests()) {
            const QString method = request.value("method").toString();
            if (method == QLatin1String("POST"))
                summary << "POST "
                               + QJsonDocument::fromJson(request.value("body").toString().toUtf8())
                                     .object()
                                     .value("bizContent")
                                     .toObject()
                                     .value("name")
                                     .toString();
            else
                summary << method + ' ' + request.value("path").toString();
        }
        return summary;
    }

private:
    ChildProcess m_process;
    QTemporaryDir m_dir;
    QString m_url;
};

// Removes the files of a folder that the tests fill.
inline void emptyFolder(const QString& path)
{
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

// Takes the place of the installer start while it lives: records the files it is asked to start
// and succeeds or fails as told.
class FakeLauncher
{
public:
    QStringList started;
    bool succeeds = true;

    FakeLauncher()
    {
        InstallerLauncher::setStarter([this](const QString& path, QString* error) {
            started << path;
            if (!succeeds)
                *error = QStringLiteral("no opener");
            return succeeds;
        });
    }
    ~FakeLauncher() { InstallerLauncher::setStarter({}); }
    FakeLauncher(const FakeLauncher&) = delete;
    FakeLauncher& operator=(const FakeLauncher&) = delete;

    void reset()
    {
        started.clear();
        succeeds = true;
    }
};

// Answers the modal message boxes that show up, one answer per box in the given order, and
// records each box's title and text. A box beyond the list is closed with Escape-like rejection.
class BoxSequence : public QObject
{
public:
    QStringList titles;
    QStringList texts;

    explicit BoxSequence(const QList<QMessageBox::StandardButton>& answers)
        : m_answers(answers)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->property("answered").isNull())
                return;
            box->setProperty("answered", true);
            titles << box->windowTitle();
            texts << box->text();
            const int index = titles.size() - 1;
            QAbstractButton* button = index < m_answers.size() ? box->button(m_answers.at(index)) : nullptr;
            if (button)
                button->click();
            else
                box->reject();
        });
        m_poll.start(20);
    }

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_poll;
};

} // namespace updatefixture

// Answers for BoxSequence as a column of a test's data table.
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)
