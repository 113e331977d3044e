/*
 * Stands for a module that answers only from its boot loader. Every address, version, gateway and
 * model text reads "boot", the series reads "BOOT ONLY" and auxQuery gives 0. It has no cmd01
 * blocks, so UDPDevCtrUnited::cmd01Transfer refuses it.
 */
#include "socketbootonlydeviceinfo.h"

SocketBootOnlyDeviceInfo::SocketBootOnlyDeviceInfo() = default;

SocketBootOnlyDeviceInfo::SocketBootOnlyDeviceInfo(const QString& ip, quint32 auxValue, const QByteArray& mac)
    : AbsSocketDeviceInfo(ip, auxValue, mac)
{
}

QString SocketBootOnlyDeviceInfo::ipAddress() const
{
    return QStringLiteral("boot");
}

QString SocketBootOnlyDeviceInfo::firmwareVersion() const
{
    return QStringLiteral("boot");
}

QString SocketBootOnlyDeviceInfo::gateway() const
{
    return QStringLiteral("boot");
}

QString SocketBootOnlyDeviceInfo::moduleModel() const
{
    return QStringLiteral("boot");
}

QString SocketBootOnlyDeviceInfo::seriesName() const
{
    return QStringLiteral("BOOT ONLY");
}

int SocketBootOnlyDeviceInfo::auxQuery(int, int) const
{
    return 0;
}

QList<QByteArray> SocketBootOnlyDeviceInfo::cmd01Payloads() const
{
    return {};
}
