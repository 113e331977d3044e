/*
 * Implements the network device base: its two constructors, the type-code factory, plain
 * accessors, and free helpers that turn MAC, IP and raw byte buffers into text. The destination of
 * every instance starts as the limited broadcast address. The factory maps the type codes from
 * deviceconstants to the master and boot-only classes.
 */
#include "abssocketdeviceinfo.h"

#include <cstring>

#include "deviceconstants.h"
#include "socketbootonlydeviceinfo.h"
#include "socketpellaxiomaster.h"

AbsSocketDeviceInfo::AbsSocketDeviceInfo()
    : destination(QStringLiteral("255.255.255.255"))
{
}

// Delegates to the default constructor first, so this form also starts with the broadcast
// destination before its own fields are set.
AbsSocketDeviceInfo::AbsSocketDeviceInfo(const QString& ipText, quint32 aux, const QByteArray& macBytes)
    : AbsSocketDeviceInfo()
{
    ip = ipText;
    auxValue = aux;
    const int n = qMin(macBytes.size(), 6);
    for (int i = 0; i < n; ++i)
        mac[i] = quint8(macBytes.at(i));
}

AbsSocketDeviceInfo::~AbsSocketDeviceInfo() = default;

AbsSocketDeviceInfo* AbsSocketDeviceInfo::createDevice(int typeCode)
{
    switch (typeCode) {
    case DeviceConstants::kTypeMaster:
        return new SocketPellaxioMaster();
    case DeviceConstants::kTypeBoot:
        return new SocketBootOnlyDeviceInfo();
    default:
        return nullptr;
    }
}

void AbsSocketDeviceInfo::setDevType(const int& type)
{
    m_devType = type;
}

int AbsSocketDeviceInfo::devType() const
{
    return m_devType;
}

void AbsSocketDeviceInfo::setDevAddr(int address)
{
    m_devAddr = address;
}

int AbsSocketDeviceInfo::devAddr() const
{
    return m_devAddr;
}

void AbsSocketDeviceInfo::setMac(const quint8* newMac)
{
    // A null pointer leaves the current MAC as it is; otherwise exactly six bytes are read from
    // newMac.
    if (newMac)
        std::memcpy(mac, newMac, sizeof mac);
}

QString AbsSocketDeviceInfo::macString() const
{
    return bytesToHexString(mac, 6, QStringLiteral("-"));
}

bool isMacEqual(const quint8* a, const quint8* b)
{
    if (!a || !b)
        return false;
    return std::memcmp(a, b, 6) == 0;
}

QString bytesToHexString(const quint8* data, int len, const QString& separator)
{
    if (!data || len <= 0)
        return QString();
    QStringList parts;
    parts.reserve(len);
    // Each byte is padded to two hex digits with '0', then upper-cased: 0x0a gives "0a", then
    // "0A".
    for (int i = 0; i < len; ++i)
        parts.append(QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(separator);
}

QString ipBytesToString(const quint8* bytes)
{
    if (!bytes)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

QString bufferToString(const char* buf, int len)
{
    QString text;
    if (!buf || len < 1)
        return text;
    // Bytes go through uchar so values above 127 map to U+0080..U+00FF rather than a negative
    // code: 0xE9 becomes U+00E9.
    for (int i = 0; i < len && buf[i] != '\0'; ++i)
        text.append(QChar(uchar(buf[i])));
    return text;
}
