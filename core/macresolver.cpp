#include "macresolver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QUdpSocket>
#include "logcategories.h"

namespace {

MacResolver* injectedResolver = nullptr;

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Only a canonical dotted IPv4 address is handed to a system tool or compared with its tables.
bool isIpv4Text(const QString& text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol
           && address.toString() == text;
}

// Hands a found MAC to the caller's buffer, each byte also to the debug output.
void deliverMac(const quint8* found, quint8* mac)
{
    for (int i = 0; i < 6; ++i) {
        mac[i] = found[i];
        qCDebug(lcApp) << int(found[i]);
    }
}

#ifdef Q_OS_WIN

// Windows: one ping from the chosen card fills the system's ARP table, "arp -a <target>" prints it.
class WindowsMacResolver : public MacResolver
{
public:
    bool ping(const QString& target, const QString& local) override
    {
        if (!isIpv4Text(target) || (!local.isEmpty() && !isIpv4Text(local)))
            return false;
        QStringList args;
        if (!local.isEmpty())
            args << "-S" << local;
        args << target << "-n" << "1" << "-i" << "2";
        QString output;
        if (!run("ping", args, &output))
            return false;
        qCDebug(lcApp) << output;
        return output.contains("TTL");
    }

    bool resolve(quint8* mac, const QString& target, const QString& local) override
    {
        if (!ping(target, local))
            return false;
        qCDebug(lcApp) << "ping sucess";
        QString output;
        if (!run("arp", {"-a", target}, &output))
            return false;
        quint8 found[6];
        if (!parseWindowsArp(output, target, local, found))
            return false;
        deliverMac(found, mac);
        return true;
    }

private:
    static bool run(const QString& program, const QStringList& args, QString* output)
    {
        QProcess process;
        process.start(program, args, QIODevice::ReadWrite);
        if (!process.waitForFinished(30000))
            return false;
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }
};

using PlatformMacResolver = WindowsMacResolver;

#else

// Linux: one UDP datagram from the chosen card makes the kernel ask the target by ARP; the answer
// lands in the neighbour table (/proc/net/arp), read for the card that owns the local address.
class LinuxMacResolver : public MacResolver
{
public:
    bool ping(const QString& target, const QString& local) override
    {
        QString device;
        if (!prepare(target, local, &device))
            return false;
        prompt(target, local);
        // The kernel resolves in the background and asks again after a second; wait for one retry.
        // The lookup blocks without processing events, as the system tools' runs do on Windows.
        QElapsedTimer clock;
        clock.start();
        quint8 found[6];
        for (;;) {
            if (parseNeighbourTable(readTable(), target, device, found))
                return true;
            if (clock.elapsed() >= kAnswerWaitMs)
                return false;
            QThread::msleep(kPollMs);
        }
    }

    bool resolve(quint8* mac, const QString& target, const QString& local) override
    {
        if (!ping(target, local))
            return false;
        qCDebug(lcApp) << "ping sucess";
        QString device;
        quint8 found[6];
        if (!prepare(target, local, &device) || !parseNeighbourTable(readTable(), target, device, found))
            return false;
        deliverMac(found, mac);
        return true;
    }

private:
    static constexpr int kAnswerWaitMs = 1500;
    static constexpr int kPollMs = 10;
    // The discard service: a device that reads it ignores the byte-less datagram.
    static constexpr quint16 kPromptPort = 9;

    // Checks the texts and finds the interface that owns the local address (empty local: any).
    static bool prepare(const QString& target, const QString& local, QString* device)
    {
        if (!isIpv4Text(target))
            return false;
        device->clear();
        if (local.isEmpty())
            return true;
        if (!isIpv4Text(local))
            return false;
        const QHostAddress localAddress(local);
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& card : interfaces) {
            const QList<QNetworkAddressEntry> entries = card.addressEntries();
            for (const QNetworkAddressEntry& entry : entries) {
                if (entry.ip() == localAddress) {
                    *device = card.name();
                    return true;
                }
            }
        }
        return false;
    }

    static void prompt(const QString& target, const QString& local)
    {
        QUdpSocket socket;
        if (!local.isEmpty() && !socket.bind(QHostAddress(local), 0))
            return;
        socket.writeDatagram(QByteArray(), QHostAddress(target), kPromptPort);
    }

    static QString readTable()
    {
        QFile file(QStringLiteral("/proc/net/arp"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        return QString::fromLatin1(file.readAll());
    }
};

using PlatformMacResolver = LinuxMacResolver;

#endif

} // namespace

MacResolver* MacResolver::active()
{
    static PlatformMacResolver platform;
    return injectedResolver ? injectedResolver : &platform;
}

void MacResolver::setActive(MacResolver* resolver)
{
    injectedResolver = resolver;
}

bool MacResolver::parseMacText(const QString& text, QChar separator, quint8* mac)
{
    const QStringList parts = text.split(separator);
    if (parts.size() != 6)
        return false;
    quint8 bytes[6];
    for (int i = 0; i < 6; ++i) {
        const QString& part = parts.at(i);
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // toUInt alone would take "0x1f" or " 1f"; a MAC part is one or two hex digits, nothing more.
        if (part.isEmpty() || part.size() > 2 || !ok)
            return false;
        for (const QChar c : part) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return false;
        }
        bytes[i] = quint8(value);
    }
    for (int i = 0; i < 6; ++i)
        mac[i] = bytes[i];
    return true;
}

bool MacResolver::parseWindowsArp(const QString& arpOutput, const QString& target, const QString& local, quint8* mac)
{
    if (target.isEmpty())
        return false;
    QString text = arpOutput;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One block per interface: a header line naming the card's address, then one row per neighbour.
    const QStringList blocks = text.split(QStringLiteral("\n\n"));
    for (const QString& block : blocks) {
        QStringList lines = block.split('\n');
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
        if (lines.isEmpty())
            continue;
        const QStringList header = lines.takeFirst().split(whiteSpace(), Qt::SkipEmptyParts);
        if (!local.isEmpty() && !header.contains(local))
            continue;
        for (const QString& line : qAsConst(lines)) {
            const QStringList row = line.split(whiteSpace(), Qt::SkipEmptyParts);
            if (row.size() < 2 || row.at(0) != target)
                continue;
            return parseMacText(row.at(1), '-', mac);
        }
    }
    return false;
}

bool MacResolver::parseNeighbourTable(const QString& table, const QString& target, const QString& device, quint8* mac)
{
    if (target.isEmpty())
        return false;
    // IP address, HW type, Flags, HW address, Mask, Device
    const QStringList lines = table.split('\n');
    for (const QString& line : lines) {
        const QStringList row = line.split(whiteSpace(), Qt::SkipEmptyParts);
        if (row.size() < 6 || row.at(0) != target)
            continue;
        if (!device.isEmpty() && row.at(5) != device)
            continue;
        bool ok = false;
        const uint flags = row.at(2).toUInt(&ok, 16);
        const uint kComplete = 0x2;
        if (!ok || !(flags & kComplete))
            continue;
        quint8 found[6];
        if (!parseMacText(row.at(3), ':', found))
            continue;
        if (found[0] == 0 && found[1] == 0 && found[2] == 0 && found[3] == 0 && found[4] == 0 && found[5] == 0)
            continue;
        for (int i = 0; i < 6; ++i)
            mac[i] = found[i];
        return true;
    }
    return false;
}
