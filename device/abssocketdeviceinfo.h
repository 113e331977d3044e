#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// Base of every device reached over the network with the UDP configuration protocol: what the
// search learned about it and where its transactions go. QObject is a virtual base (the master
// reaches it through two bases); use dynamic_cast, not qobject_cast, to reach this class.
class AbsSocketDeviceInfo : public virtual QObject
{
    Q_OBJECT
public:
    AbsSocketDeviceInfo();
    // Keeps the first six bytes of mac; a shorter array leaves the missing bytes 0.
    AbsSocketDeviceInfo(const QString& ip, quint32 auxValue, const QByteArray& mac);
    ~AbsSocketDeviceInfo() override;

    virtual QString ipAddress() const = 0;
    virtual QString firmwareVersion() const = 0;
    virtual QString gateway() const = 0;
    virtual QString moduleModel() const = 0;
    virtual QString seriesName() const = 0;
    virtual int auxQuery(int first, int second) const = 0;
    virtual QList<QByteArray> cmd01Payloads() const = 0;

    // 21 gives a new master, 255 a new boot-mode device, any other code nullptr.
    // The object has no parent; the caller owns it and sets its type code.
    static AbsSocketDeviceInfo* createDevice(int typeCode);

    void setDevType(const int& type);
    int devType() const;
    void setDevAddr(int address);
    int devAddr() const;
    void setMac(const quint8* newMac);  // copies 6 bytes
    QString macString() const;          // "00-1A-2B-3C-4D-5E"

    // The fields are public: the links and the device panel read and write them directly.
    // The type code and the search-reply address carry an m_ prefix because devType() and
    // devAddr() name their accessors.
    qint32 m_devType = 0;       // 21 network master, 255 module in its boot loader
    qint32 m_devAddr = 0;       // Modbus address from the search reply
    qint32 macLength = 6;       // length of mac, always 6
    QString ip;                 // the address the device answered the search from
    quint32 auxValue = 0;       // kept from the second constructor; nothing reads it
    quint8 mac[6] = {0, 0, 0, 0, 0, 0};
    QString destination;        // every UDP transaction to the device goes here (port 1901)
};

// True when the six bytes at a equal the six bytes at b (false for a null pointer).
bool isMacEqual(const quint8* a, const quint8* b);
// Each byte as two upper-case hex digits, joined with separator; "" for len <= 0.
QString bytesToHexString(const quint8* data, int len, const QString& separator);
// Four bytes as dotted decimal text.
QString ipBytesToString(const quint8* bytes);
// Each byte as one Latin-1 character, up to a NUL or len bytes; "" for len < 1.
QString bufferToString(const char* buf, int len);
