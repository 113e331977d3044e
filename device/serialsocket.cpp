#include "serialsocket.h"

#include "common.h"
#include "modbuscmd.h"

#include <QSerialPort>
#include "logcategories.h"

namespace {
// A baud rate of 0 or less (a hand-edited settings file, a port that cannot tell its rate) would
// divide by zero; such a line is timed as the slowest rate the tool offers.
constexpr int kSlowestBaud = 1200;

int usableBaud(int baud)
{
    return baud > 0 ? baud : kSlowestBaud;
}

QString hexText(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex(' ').toUpper());
}

} // namespace

serialSocket::serialSocket(QObject* parent)
    : QObject(parent)
    , serialPort(new QSerialPort(this))
{
}

serialSocket::~serialSocket() = default;

bool serialSocket::open(const QString& portName, int baudRate, int dataBits, int stopBits, int parity)
{
    close();
    lastTraffic.invalidate();
    if (baudRate <= 0)
        return false;
    serialPort->setPortName(portName);
    serialPort->setBaudRate(baudRate, QSerialPort::AllDirections);
    serialPort->setDataBits(QSerialPort::DataBits(dataBits));
    serialPort->setStopBits(QSerialPort::StopBits(stopBits));
    serialPort->setParity(QSerialPort::Parity(parity));
    return serialPort->open(QIODevice::ReadWrite);
}

void serialSocket::close()
{
    if (serialPort->isOpen())
        serialPort->close();
}

int serialSocket::frameTimeout(int baudRate)
{
    return int(40.0 / usableBaud(baudRate) * 1000 * 10) + 40;
}

// Modbus asks for 3.5 character times of silence between frames (11-bit characters), and at
// least 1.75 ms at any rate.
qint64 serialSocket::interFrameGapNs(int baudRate)
{
    const qint64 characters = qint64(3.5 * 11 * 1e9) / usableBaud(baudRate);
    return qMax<qint64>(characters, 1750000);
}

// A frame that needs no silence to be known complete. A write (05, 06, 0F, 10) is answered by its
// 8-byte echo or a 5-byte exception reply; a shorter prefix of an echo can pass the read check
// (byte count 0 and a CRC that happens to fit), so a write's reply is never read as a read reply.
// For a read, a reply that passes the read check; an exception reply still ends by silence.
bool serialSocket::isCompleteReply(const QByteArray& request, const QByteArray& data)
{
    if (request.size() < 2 || !ModbusCmd::isWriteFunction(quint8(request.at(1))))
        return ModbusCmd::checkReadReply(data);
    const quint8 function = quint8(request.at(1));
    if (data.size() == 8)
        return data.at(0) == request.at(0) && quint8(data.at(1)) == function && ModbusCmd::hasRightCrc(data);
    if (data.size() == 5)
        return data.at(0) == request.at(0) && quint8(data.at(1)) == (function | 0x80) && ModbusCmd::hasRightCrc(data);
    return false;
}

bool serialSocket::takeArrivedBytes()
{
    bool any = !serialPort->readAll().isEmpty();
    // Qt reads from the driver only while events are processed; what the driver still holds
    // has arrived all the same. One read takes all of it.
    if (serialPort->waitForReadyRead(0))
        any = !serialPort->readAll().isEmpty() || any;
    return any;
}

void serialSocket::keepInterFrameGap()
{
    // Bytes that came unasked (a late reply, noise) are dropped, and count as traffic on the line
    // just now: the gap runs from the last byte seen. A line that never falls quiet for a whole
    // gap holds the request back for at most a silence time.
    const int baud = serialPort->baudRate();
    QElapsedTimer waited;
    waited.start();
    while (serialPort->isOpen()) {
        if (takeArrivedBytes())
            lastTraffic.restart();
        if (!lastTraffic.isValid())
            return;
        const qint64 leftNs = interFrameGapNs(baud) - lastTraffic.nsecsElapsed();
        if (leftNs <= 0 || waited.elapsed() >= frameTimeout(baud))
            return;
        Common::delayMs(int((leftNs + 999999) / 1000000));
    }
}

UdpRspPacket serialSocket::sendAndRecv(QByteArray request, int pollCount, int mode)
{
    UdpRspPacket result;
    if (!serialPort->isOpen()) {
        result.status = 4;
        return result;
    }
    if (busy) {
        result.status = 0;
        return result;
    }
    busy = true;
    result.status = 3;

    // Stale bytes are dropped, and the line stays quiet for the gap after the last byte seen, so
    // that a device never sees two frames run together.
    keepInterFrameGap();

    qCDebug(lcDevice).noquote() << "[serialSocket:]BytesSend:" << hexText(request);
    serialPort->write(request);
    serialPort->flush(); // on the line now, not at the next pass of event processing

    // The request's own sending time; events carry out the write meanwhile.
    Common::delayMs(int(qint64(request.size()) * 10000 / usableBaud(serialPort->baudRate())));

    // First byte: the port is looked at once, then after each 1 ms poll, pollCount + 2 times in all
    // (once for a negative count), so the wait for it lasts that many milliseconds. The count comes
    // from the settings file and is bounded here. A prompt device answers within the first
    // couple of milliseconds: that stretch is waited for in the kernel, so that its reply costs no
    // pass of event processing; the rest of the wait processes events.
    const auto hasBytes = [this] { return serialPort->isOpen() && serialPort->bytesAvailable() > 0; };
    if (!hasBytes()) {
        const int polls = qMin(pollCount, kMaxPollCount);
        const int pollMs = polls < 0 ? 1 : polls + 2;
        QElapsedTimer clock;
        clock.start();
        serialPort->waitForReadyRead(qMin(pollMs, kDirectWaitMs));
        if (!hasBytes() && !Common::processEventsFor(pollMs - int(clock.elapsed()), hasBytes) && !hasBytes()) {
            result.status = 1;
            busy = false;
            return result;
        }
    }
    result.data = serialPort->readAll();
    lastTraffic.restart();

    if (mode != 1) {
        // The rest, in silence times T: a T that brings no new byte ends the reply, and so does a
        // complete frame, as soon as it is there. A line that never falls silent is cut off past
        // the largest frame.
        const auto completeNow = [this, &request, &result] {
            return serialPort->isOpen() && serialPort->bytesAvailable() > 0
                   && isCompleteReply(request, result.data + serialPort->peek(serialPort->bytesAvailable()));
        };
        while (!isCompleteReply(request, result.data) && result.data.size() < kMaxReplyBytes) {
            Common::processEventsFor(frameTimeout(serialPort->baudRate()), completeNow);
            if (!hasBytes())
                break;
            result.data.append(serialPort->readAll());
            lastTraffic.restart();
        }
    }

    // A series of prompt replies may have processed no event at all: the window gets its pass
    // when one is due, as during any wait (what arrives meanwhile is stale for the next request).
    Common::processEventsIfDue();
    result.status = 2;
    qCDebug(lcDevice).noquote() << "[serialSocket:]BytesRecv:" << hexText(result.data);
    busy = false;
    return result;
}
