#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// One firmware file held whole in memory and cut into packets numbered from 1. The file has no
// header or checksum of its own: packet n is bytes (n - 1) * packetSize .. n * packetSize - 1,
// the last one shorter, nothing padded. A failed load shows as a size and a packet count of 0.
class FirmwarePackage : public QObject
{
    Q_OBJECT
public:
    explicit FirmwarePackage(const QString& path, QObject* parent = nullptr);
    ~FirmwarePackage() override;

    // Stores the path and reads the file whole; false (the data kept as it was) when the file is
    // missing, cannot be read or holds no bytes.
    bool load(const QString& path);
    // False with a diagnostic when no file is at the path or it reads as empty.
    bool checkFile();

    int packetSize() const;
    void setPacketSize(int size);
    int size() const;
    // Recomputed on every call: 0 for a packet size below 1 or no data.
    int packetCount();
    // Empty for n < 1 and n above the packet count.
    QByteArray packet(int n);
    QString filePath() const;

private:
    QString m_filePath;
    int m_packetSize = 512;
    int m_packetCount = 0;
    QByteArray m_data;
};

// The sum of all bytes modulo 256 (0 for no bytes): the block checksum of the serial upgrade.
int checkSum8(const QByteArray& data);
