#pragma once

#include "abssocketdeviceinfo.h"

// A module answering from its boot loader: good only for a firmware upgrade.
class SocketBootOnlyDeviceInfo : public AbsSocketDeviceInfo
{
    Q_OBJECT
public:
    SocketBootOnlyDeviceInfo();
    SocketBootOnlyDeviceInfo(const QString& ip, quint32 auxValue, const QByteArray& mac);

    QString ipAddress() const override;
    QString firmwareVersion() const override;
    QString gateway() const override;
    QString moduleModel() const override;
    QString seriesName() const override;
    int auxQuery(int first, int second) const override;
    QList<QByteArray> cmd01Payloads() const override;
};
