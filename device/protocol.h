#pragma once

#include <QByteArray>
#include <QObject>

// A decoded reply of the UDP configuration protocol. The decoder writes only the fields it
// reaches; the others keep what the caller put there.
struct ProtocolReply {
    quint32 method = 0;                // reply method, 0xFD00 to 0xFD0B
    quint8 mac[6] = {0, 0, 0, 0, 0, 0}; // MAC of the replying device
    QByteArray payload;                // body; for 0xFD00 and 0xFD09 only the data after the CRC
    quint8 status = 0;                 // status byte of 0xFD00 and 0xFD09 replies
};

// Builds the request payloads of the UDP configuration protocol and decodes its replies.
// Static operations only; MAC arguments point to 6 bytes.
class Protocol : public QObject
{
    Q_OBJECT
public:
    explicit Protocol(QObject* parent = nullptr) : QObject(parent) {}

    // Command 1 is the 30-byte search datagram (no header). Any other command is its header;
    // the body follows only for 0xFE01, 0xFE02 and 0xFE0B.
    static QByteArray buildPayload(int command, const quint8* mac, const QByteArray& body);
    static QByteArray buildCmd00(const quint8* mac, quint8 a, quint8 b);
    static QByteArray buildCmd01(const quint8* mac, quint8 a, quint8 b, const QByteArray& data);
    static QByteArray buildBootCmd(const quint8* mac);
    static QByteArray buildUpgradeCmd(const quint8* mac, const QByteArray& data, quint8 c);
    static QByteArray buildModbusCmd(const quint8* mac, quint8 a, quint8 b, const QByteArray& frame);

    // Mode 1 checks the data CRC of 0xFD00 and 0xFD09 replies; mode 0 takes every body whole.
    static bool decodePayload(const QByteArray& datagram, ProtocolReply& reply, int mode);
    static bool isSearchReply(const QByteArray& datagram);
    static bool isValidReplyMethod(quint16 method, int mode);
};
