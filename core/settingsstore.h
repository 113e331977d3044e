#pragma once

#include <QString>
#include <QVariant>

// The settings file "m_config.json" in the working directory, mirrored into the legacy
// QSettings store (organisation "KDL-QT", application "queltPellaxioConfigtool").
// No state is kept between calls: every read parses the whole file, every write rewrites it.

QVariant readJsonValue(const QString& key, const QVariant& def = QVariant());
void writeJsonValue(const QString& key, const QVariant& value);
void createJsonFromSettings();
void loadJsonToSettings();
void copyJsonKeyToSettings(const QString& key);
void copySettingsKeyToJson(const QString& key);
QVariant readSettingsValue(const QString& key, const QVariant& def = QVariant());
void writeSettingsValue(const QString& key, const QVariant& value);
