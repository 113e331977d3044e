#pragma once
// Helpers of the firmware upgrade tests: firmware files, what the simulator received, and the
// texts a progress bar showed.

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QStringList>
#include <QTemporaryDir>

namespace firmwarefixture {

// Bytes that differ from block to block, so that a block sent twice or out of order shows.
inline QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1024) % 251);
    return bytes;
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

// CRC-16/MODBUS bit by bit, as the simulator reports the image it holds ("%04X").
inline QString crcText(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

// The simulator's log of the last transfer's blocks: "number:length:answer" each.
inline QStringList blockLog(const QJsonObject& stats)
{
    QStringList rows;
    for (const QJsonValue& entry : stats.value(QStringLiteral("block_log")).toArray()) {
        const QJsonArray fields = entry.toArray();
        const QJsonValue answer = fields.at(2);
        rows << QStringLiteral("%1:%2:%3")
                    .arg(fields.at(0).toInt())
                    .arg(fields.at(1).toInt())
                    .arg(answer.isString() ? answer.toString() : QString::number(answer.toInt()));
    }
    return rows;
}

// The bar's text each time its value changes (the text is set just before the value).
class BarTexts : public QObject
{
public:
    QStringList texts;

    explicit BarTexts(QProgressBar* bar)
    {
        connect(bar, &QProgressBar::valueChanged, this,
                [this, bar](int value) { texts << QStringLiteral("%1=%2").arg(value).arg(bar->format()); });
    }
};

} // namespace firmwarefixture
