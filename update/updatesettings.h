#pragma once

#include <QString>

#include "settingsstore.h"

// Reading the update keys of the settings file the way every update class does.
namespace UpdateSettings {

// The key's value as text, empty when it is missing.
inline QString text(const QString& key)
{
    return readJsonValue(key, QString()).toString();
}

// The update checker, the downloader and the installer start write Chinese rows only when
// "Language" is exactly "CN"; English otherwise, also when the key is missing.
inline bool chineseMessages()
{
    return readJsonValue(QStringLiteral("Language"), QStringLiteral("EN")).toString() == QLatin1String("CN");
}

} // namespace UpdateSettings
