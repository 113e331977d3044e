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

    // Stale bytes: what Qt has buffered and what still sits in the driver.
    serialPort->readAll();
    serialPort->clear(QSerialPort::Input);

    qCDebug(lcDevice).noquote() << "[serialSocket:]BytesSend:" << hexText(request);
    serialPort->write(request);

    // The request's own sending time; events carry out the write meanwhile.
    Common::delayMs(int(qint64(request.size()) * 10000 / usableBaud(serialPort->baudRate())));

    // First byte: the port is looked at once, then after each 1 ms poll, pollCount + 2 times in all
    // (once for a negative count), so the wait for it lasts that many milliseconds.
    const auto hasBytes = [this] { return serialPort->isOpen() && serialPort->bytesAvailable() > 0; };
    if (!hasBytes()) {
        const int pollMs = pollCount < 0 ? 1 : pollCount + 2;
        if (!Common::processEventsFor(pollMs, hasBytes) && !hasBytes()) {
            result.status = 1;
            busy = false;
            return result;
        }
    }
    result.data = serialPort->readAll();

    if (mode != 1) {
        // The rest: a whole silence time without a new byte ends the reply, and so does a frame that
        // the read check accepts. A line that never falls silent is cut off past the largest frame.
        while (result.data.size() < kMaxReplyBytes) {
            Common::delayMs(frameTimeout(serialPort->baudRate()));
            if (!serialPort->isOpen() || serialPort->bytesAvailable() <= 0)
                break;
            result.data.append(serialPort->readAll());
            if (ModbusCmd::checkReadReply(result.data))
                break;
        }
    }

    result.status = 2;
    qCDebug(lcDevice).noquote() << "[serialSocket:]BytesRecv:" << hexText(result.data);
    busy = false;
    return result;
}
