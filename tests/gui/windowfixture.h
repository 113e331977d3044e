#pragma once
// Helpers for tests that build windows as the program runs them (the main window or the tool
// windows it opens): settings on disk, the translation files in the working directory, and
// catching the message boxes that a window runs modally.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace fixture {

inline QSettings& legacy()
{
    static QSettings settings(QStringLiteral("KDL-QT"), QStringLiteral("queltPellaxioConfigtool"));
    return settings;
}

inline QJsonObject readConfig()
{
    QFile file(QStringLiteral("m_config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline void writeConfig(const QJsonObject& object)
{
    QFile file(QStringLiteral("m_config.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

// Fresh stores; the agreement is taken as read unless a test wants to see it.
inline void resetStores(const QJsonObject& config = {{"PACTREAD", "YES"}})
{
    QFile::remove(QStringLiteral("m_config.json"));
    legacy().clear();
    legacy().sync();
    if (!config.isEmpty())
        writeConfig(config);
}

// The program loads language/*.qm relative to its working directory.
inline bool provideTranslations()
{
    const QString from = qEnvironmentVariable("NETCFG_RUNTIME_DIR") + QStringLiteral("/language/");
    QDir().mkpath(QStringLiteral("language"));
    for (const char* name : {"Language_EN.qm", "Language_CN.qm"}) {
        QFile::remove(QStringLiteral("language/") + name);
        if (!QFile::copy(from + name, QStringLiteral("language/") + name))
            return false;
    }
    return true;
}

// Answers the next modal message box (shown inside a nested event loop) and keeps its texts.
class BoxCatcher : public QObject
{
public:
    QString title;
    QString text;
    int seen = 0;

    BoxCatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                ++seen;
                box->done(QMessageBox::Ok);
            }
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

template <typename T>
QList<T*> topLevel()
{
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            found << t;
    return found;
}

} // namespace fixture
