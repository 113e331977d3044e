#pragma once

#include "cudpsocket.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSerialPort;

// Carries Modbus RTU requests over one serial port: one blocking exchange at a time during which
// events are processed. A reply ends as soon as the bytes gathered form a complete read reply,
// or a write's whole echo or exception reply, otherwise by silence on the line. Before each
// request the line stays quiet for Modbus's inter-frame gap after the last byte seen.
class serialSocket : public QObject
{
    Q_OBJECT
public:
    explicit serialSocket(QObject* parent = nullptr);
    ~serialSocket() override;

    // Line settings as QSerialPort values: data bits 5..8, stop bits 1/2/3 (3 = one and a half),
    // parity 0 none, 2 even, 3 odd. A baud rate of 0 or less is refused.
    bool open(const QString& portName, int baudRate, int dataBits, int stopBits, int parity);
    void close();
    // status 0 busy, 1 no reply within pollCount polls of 1 ms, 2 reply in data, 4 port not open.
    // Mode 1 returns after the first read of reply bytes; any other mode waits for the whole reply.
    UdpRspPacket sendAndRecv(QByteArray request, int pollCount, int mode);
    // Silence that ends a reply: 40 ten-bit characters at the baud rate plus 40 ms.
    static int frameTimeout(int baudRate);
    // Quiet time kept between frames: 3.5 characters, at least 1.75 ms.
    static qint64 interFrameGapNs(int baudRate);
    // Whether data is a whole reply to request: for a write (05, 06, 0F, 10) its 8-byte echo or a
    // 5-byte exception reply with a right CRC, for anything else a read reply passing the read check.
    static bool isCompleteReply(const QByteArray& request, const QByteArray& data);

    // The largest Modbus RTU frame; a line that keeps sending is cut off past it.
    static constexpr int kMaxReplyBytes = 256;
    // The first-byte wait never passes a minute, whatever the settings file says.
    static constexpr int kMaxPollCount = 60000;
    // The first part of the first-byte wait that is waited for without processing events.
    static constexpr int kDirectWaitMs = 2;

    QSerialPort* serialPort = nullptr;
    bool busy = false;

private:
    void keepInterFrameGap();
    // Reads and drops what has arrived, in Qt's buffer or still in the driver; true if anything had.
    bool takeArrivedBytes();

    // When the last byte was received; invalid until the first one after open.
    QElapsedTimer lastTraffic;
};
