/*
 * Starts a downloaded installer through a replaceable starter held in a function-local static,
 * which platformStart fills by default. start() first checks that the path is an existing file,
 * then calls the current starter and logs the result. On failure it appends a message to the log
 * pane, in Chinese or English as the settings choose.
 */
#include "installerlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "logcategories.h"
#include "logooutput.h"
#include "updatesettings.h"

namespace {

// Elsewhere than Windows, the path is the sole argument of xdg-open. startDetached() lets the
// started process outlive this QProcess, and errorString() fills *error only on failure.
bool platformStart(const QString& path, QString* error)
{
    QProcess process;
#ifdef Q_OS_WIN
    process.setProgram(QDir::toNativeSeparators(path));
#else
    process.setProgram(QStringLiteral("xdg-open"));
    process.setArguments({path});
#endif
    if (process.startDetached())
        return true;
    *error = process.errorString();
    return false;
}

InstallerLauncher::Starter& currentStarter()
{
    // A function-local static is made on first use, so start() and setStarter() share the same
    // starter.
    static InstallerLauncher::Starter starter = platformStart;
    return starter;
}

} // namespace

bool InstallerLauncher::start(const QString& path)
{
    QString error;
    bool started = false;
    if (!QFileInfo(path).isFile())
        error = QStringLiteral("no such file");
    else
        started = currentStarter()(path, &error);
    qCDebug(lcUpdate) << "[InstallerLauncher]" << path << (started ? "started" : "not started:") << error;
    if (!started) {
        const bool chinese = UpdateSettings::chineseMessages();
        logoOutput::instance()->append(chinese ? tr("安装包启动失败：%1").arg(QDir::toNativeSeparators(path))
                                               : tr("Failed to start the installation package: %1")
                                                     .arg(QDir::toNativeSeparators(path)),
                                       2);
    }
    return started;
}

InstallerLauncher::Starter InstallerLauncher::setStarter(Starter starter)
{
    Starter before = currentStarter();
    // An empty std::function is false, so passing one restores platformStart.
    currentStarter() = starter ? std::move(starter) : Starter(platformStart);
    return before;
}
