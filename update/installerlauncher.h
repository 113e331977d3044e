#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

// Starts a downloaded installer as the platform does: on Windows the file itself as a detached
// process (its path is never split into program and arguments), elsewhere the desktop's opener
// for the file. Every start of an installer goes through here, and a start that fails is one
// row in the log pane.
class InstallerLauncher
{
    Q_DECLARE_TR_FUNCTIONS(InstallerLauncher)

public:
    // How a file is started: true when it was; otherwise the reason may go into *error.
    using Starter = std::function<bool(const QString& path, QString* error)>;

    // Starts the file at path; false, with the failure logged, when it is missing or the start
    // fails.
    static bool start(const QString& path);

    // Replaces how files are started (tests put a fake in place) and answers the one that was
    // in place; an empty starter restores the platform's.
    static Starter setStarter(Starter starter);
};
