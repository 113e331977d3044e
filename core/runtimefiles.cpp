/*
 * Looks for the file beside the executable, then in the working directory, and returns the first
 * path that exists.
 */
#include "runtimefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString runtimeFilePath(const QString& relativePath)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relativePath);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString inWorkingDir = QDir::current().absoluteFilePath(relativePath);
    if (QFileInfo::exists(inWorkingDir))
        return inWorkingDir;
    // In neither place: the executable's path, so a later open fails there.
    return besideProgram;
}
