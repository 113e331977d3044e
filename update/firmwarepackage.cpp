/*
 * Holds a firmware file in memory and hands it out as numbered packets, with checkSum8 summing
 * bytes for the upgrade blocks. The constructor loads at once and ignores the result. load first
 * runs checkFile, then reads the file again for the data. packetCount is derived from the current
 * packet size on each call, so a setPacketSize takes effect at the next packet.
 */
#include "firmwarepackage.h"

#include <QFile>
#include <QFileInfo>

#include "logcategories.h"

FirmwarePackage::FirmwarePackage(const QString& path, QObject* parent)
    : QObject(parent)
{
    load(path);
}

FirmwarePackage::~FirmwarePackage() = default;

bool FirmwarePackage::load(const QString& path)
{
    // Stored before any check, so filePath names the file of the last attempt even when it failed.
    m_filePath = path;
    if (!checkFile())
        return false;
    // Read once more for the data itself: the file may have changed or vanished since the check,
    // and an empty read must not replace what was loaded before.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return false;
    m_data = bytes;
    return true;
}

bool FirmwarePackage::checkFile()
{
    if (!QFileInfo::exists(m_filePath)) {
        qCDebug(lcUpdate) << m_filePath << "文件不存在";
        return false;
    }
    // A file that cannot be opened reads as empty.
    QFile file(m_filePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    if (bytes.isEmpty()) {
        qCDebug(lcUpdate) << m_filePath << "空文件";
        return false;
    }
    return true;
}

int FirmwarePackage::packetSize() const
{
    return m_packetSize;
}

void FirmwarePackage::setPacketSize(int size)
{
    m_packetSize = size;
}

int FirmwarePackage::size() const
{
    return m_data.size();
}

int FirmwarePackage::packetCount()
{
    if (m_packetSize < 1 || m_data.isEmpty())
        m_packetCount = 0;
    else
        m_packetCount = int((qint64(m_data.size()) + m_packetSize - 1) / m_packetSize);
    return m_packetCount;
}

QByteArray FirmwarePackage::packet(int n)
{
    const int count = packetCount();
    if (n < 1 || n > count)
        return QByteArray();
    // Packet 3 of that example is mid(1024, 512), which holds the single last byte.
    return m_data.mid(int(qint64(n - 1) * m_packetSize), m_packetSize);
}

QString FirmwarePackage::filePath() const
{
    return m_filePath;
}

int checkSum8(const QByteArray& data)
{
    unsigned sum = 0;
    for (const char byte : data)
        sum += quint8(byte);
    return int(sum & 0xFFu);
}
