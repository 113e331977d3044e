#include "settingsstore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include "logcategories.h"

namespace {

const QString kJsonFile = QStringLiteral("m_config.json");

const QString kOrganisation = QStringLiteral("KDL-QT");
const QString kApplication = QStringLiteral("queltPellaxioConfigtool");

// Reads an open file from where it stands to its end; false when a read error stopped short of it.
bool readToEnd(QFile& file, QByteArray& data)
{
    data = file.readAll();
    return file.error() == QFileDevice::NoError && file.atEnd();
}

// Reads the whole file. False (and the file's error text) when it cannot be opened or read whole:
// settings rebuilt from part of the file would lose the rest at the next write.
bool readFile(QByteArray& data, QString* error = nullptr)
{
    QFile file(kJsonFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !readToEnd(file, data)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// A text that does not parse, or whose top level is not an object, counts as an empty object.
QJsonObject toObject(const QByteArray& data)
{
    return QJsonDocument::fromJson(data).object();
}

// JSON numbers come back as floating point and a null as an invalid value, whatever the JSON
// library keeps inside; callers convert to what they need.
QVariant toVariant(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isNull() || value.isUndefined())
        return QVariant();
    return value.toVariant();
}

QVariantMap toVariantMap(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), toVariant(it.value()));
    return map;
}

// The indented JSON text with the platform's line ends, as a text-mode write would leave it.
QByteArray render(const QJsonObject& object)
{
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// Rewrites the existing file where it lies. The old bytes are read first and written back when
// the new ones do not all land (a full disk, a size limit), so the file is never left cut. When
// they cannot be read whole, nothing is written: there would be nothing whole to put back.
bool writeInPlace(const QByteArray& text, QString* error)
{
    // Unbuffered: a failed write must not stay behind in a buffer that a later seek flushes.
    QFile file(kJsonFile);
    QByteArray old;
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)
        || !readToEnd(file, old)) {
        *error = file.errorString();
        return false;
    }
    if (file.seek(0) && file.write(text) == text.size() && file.resize(text.size()))
        return true;
    *error = file.errorString();
    if (!(file.seek(0) && file.write(old) == old.size() && file.resize(old.size())))
        qCWarning(lcApp) << "Failed to put back the previous JSON file:" << file.errorString();
    return false;
}

// Replaces the file as a whole: the new content goes to a temporary file that is renamed over
// the old one only when every byte was written. Where the folder refuses new files but the
// settings file itself is writable, it is rewritten in place, its old content restored when the
// write fails. Either way a failed write leaves the previous file whole, and is reported with
// what, the caller's message.
bool writeFile(const QJsonObject& object, const char* what)
{
    const QByteArray text = render(object);
    QString error;
    QSaveFile file(kJsonFile);
    if (file.open(QIODevice::WriteOnly)) {
        // flush() first: a failed flush does not stop commit() from renaming in Qt 5.
        if (file.write(text) == text.size() && file.flush() && file.commit())
            return true;
        error = file.errorString();
        file.cancelWriting();
    } else if (QFile::exists(kJsonFile)) {
        if (writeInPlace(text, &error))
            return true;
    } else {
        error = file.errorString();
    }
    qCWarning(lcApp) << what << error;
    return false;
}

} // namespace

QVariant readJsonValue(const QString& key, const QVariant& def)
{
    QByteArray data;
    QString error;
    if (!readFile(data, &error)) {
        qCDebug(lcApp) << "Failed to open JSON file for reading:" << error;
        return def;
    }
    const QJsonValue value = toObject(data).value(key);
    // A null left by a start-up copy of a key the legacy store did not hold means "not set".
    if (value.isUndefined() || value.isNull())
        return def;
    return toVariant(value);
}

void writeJsonValue(const QString& key, const QVariant& value)
{
    QByteArray data;
    QString error;
    if (!readFile(data, &error)) {
        qCDebug(lcApp) << "Failed to open JSON file for reading:" << error;
        return;
    }
    QVariantMap map = toVariantMap(toObject(data));
    map.insert(key, value);
    writeFile(QJsonObject::fromVariantMap(map), "Failed to open JSON file for writing:");
}

void createJsonFromSettings()
{
    if (QFile::exists(kJsonFile)) {
        qCDebug(lcApp) << "已有json文件:" << kJsonFile;
        return;
    }
    QSettings settings(kOrganisation, kApplication);
    QVariantMap map;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        map.insert(key, settings.value(key));
    if (writeFile(QJsonObject::fromVariantMap(map), "Failed to open settings file for writing:"))
        qCDebug(lcApp) << "已经创建json文件:" << kJsonFile;
}

void loadJsonToSettings()
{
    QByteArray data;
    QString error;
    if (!readFile(data, &error)) {
        qCDebug(lcApp) << "Failed to open JSON file for reading:" << error;
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCDebug(lcApp) << "Failed to parse JSON:" << parseError.errorString();
        return;
    }
    const QVariantMap map = toVariantMap(doc.object());
    QSettings settings(kOrganisation, kApplication);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    qCDebug(lcApp) << "Settings loaded from JSON file:" << kJsonFile;
}

void copyJsonKeyToSettings(const QString& key)
{
    QByteArray data;
    if (!readFile(data))
        return;
    const QVariantMap map = toVariantMap(toObject(data));
    QSettings(kOrganisation, kApplication).setValue(key, map.value(key));
}

void copySettingsKeyToJson(const QString& key)
{
    const QVariant value = QSettings(kOrganisation, kApplication).value(key, QVariant());
    QByteArray data;
    if (!readFile(data))
        return;
    QVariantMap map = toVariantMap(toObject(data));
    map.insert(key, value);
    writeFile(QJsonObject::fromVariantMap(map), "Failed to open JSON file for writing:");
}

QVariant readSettingsValue(const QString& key, const QVariant& def)
{
    const QVariant value = QSettings(kOrganisation, kApplication).value(key, def);
    // The legacy store holds an invalid value where a JSON null was copied in: not set either.
    return value.isValid() ? value : def;
}

void writeSettingsValue(const QString& key, const QVariant& value)
{
    QSettings(kOrganisation, kApplication).setValue(key, value);
}
