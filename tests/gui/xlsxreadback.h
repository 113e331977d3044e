#pragma once

// Reads a workbook back with an independent library (openpyxl under the system Python) so the
// tests check the file itself, not what our writer believes it wrote.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

inline QJsonObject readBackWorkbook(const QString& path, QString* error = nullptr)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(NETCFG_SOURCE_DIR "/tests/gui/xlsxdump.py"), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError());
        return QJsonObject();
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
