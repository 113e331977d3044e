/*
 * Sends a firmware package to a device module over UDP in numbered blocks. run() asks the link for
 * the upgrade, puts the module into its boot loader, and then sends the blocks in turn. It uses
 * the reply code to decide: an acknowledgement moves on, a negative acknowledgement resends, and
 * anything else ends the transfer. After the last block, an end frame is sent, and its
 * acknowledgement alone means success. Hooks let callers show progress, stop the transfer or judge
 * replies themselves; barHooks() builds progress-bar hooks, and panelIdle() refuses while the
 * device panel is monitoring or busy.
 */
#include "udpfirmwaretransfer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMessageBox>
#include <QProgressBar>

#include "abssocketdeviceinfo.h"
#include "common.h"
#include "cudpsocket.h"
#include "deviceconstants.h"
#include "firmwarepackage.h"
#include "modbuscmd.h"
#include "protocol.h"
#include "logcategories.h"
#include "udpdevctrunited.h"
#include "vudpdevicemanager.h"

namespace {

constexpr char kStartOfBlock = 0x01;
constexpr char kEndOfTransmission = 0x04;
constexpr int kNak = 0x15;
constexpr int kAck = 0x06;
constexpr int kMismatch = 0x07;
constexpr int kCancel = 0x18;
constexpr int kReplySize = 9;
constexpr int kHeaderSize = 8;

// The first 8 bytes of the boot request, 0xFE 0x07 and the MAC, head every frame of the transfer.
QByteArray header(const quint8* mac)
{
    return Protocol::buildBootCmd(mac).left(kHeaderSize);
}

} // namespace

// Layout: 8 header bytes, 0x01, the block number in four bytes low first, the data, and a 2-byte
// CRC. Example: block 258 gives 02 01 00 00, and 128 data bytes make a 143-byte frame. The CRC
// covers everything after the header.
QByteArray UdpFirmwareTransfer::blockFrame(const quint8* mac, int n, const QByteArray& data)
{
    QByteArray covered;
    covered.reserve(5 + data.size());
    covered.append(kStartOfBlock);
    const quint32 number = quint32(n);
    for (int shift = 0; shift < 32; shift += 8)
        covered.append(char((number >> shift) & 0xFF));
    covered.append(data);
    // ModbusCmd::crc16 gives the RTU order when written high byte first; a block carries the
    // conventional value most significant byte first, the reverse, so its low byte goes first.
    const quint16 crc = quint16(ModbusCmd::crc16(covered) & 0xFFFF);
    QByteArray frame = header(mac);
    frame.append(covered);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray UdpFirmwareTransfer::endFrame(const quint8* mac)
{
    // Nine bytes in all: the shared header followed by 0x04.
    return header(mac) + kEndOfTransmission;
}

// A reply must be exactly 9 bytes, the header layout with the MAC from byte 2 and the code in byte
// 8. A wrong size, a null mac, another MAC, or an unknown code all give -1.
int UdpFirmwareTransfer::replyCode(const QByteArray& datagram, const quint8* mac)
{
    if (datagram.size() != kReplySize || !mac)
        return -1;
    if (!isMacEqual(reinterpret_cast<const quint8*>(datagram.constData()) + 2, mac))
        return -1;
    const int code = quint8(datagram.at(8));
    switch (code) {
    case kNak:
    case kAck:
    case kMismatch:
    case kCancel:
        return code;
    default:
        return -1;
    }
}

bool UdpFirmwareTransfer::panelIdle(QWidget* parent)
{
    const VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    // Monitoring is tested first, so a panel that is both monitoring and busy shows the
    // auto-refresh message.
    if (panel->monitoring) {
        QMessageBox::information(parent, tr("提示"), tr("请先退出自动刷新"), QMessageBox::Ok);
        return false;
    }
    if (panel->busy) {
        QMessageBox::information(parent, tr("提示"), tr("忙"), QMessageBox::Ok);
        return false;
    }
    return true;
}

UdpFirmwareTransfer::Hooks UdpFirmwareTransfer::barHooks(QProgressBar* bar, const QString& connectedText,
                                                        const QString& percentText)
{
    Hooks hooks;
    // Both lambdas keep the raw bar pointer, so the bar must outlive any transfer using these
    // hooks.
    hooks.bootReady = [bar, connectedText] {
        qCDebug(lcUpdate) << "[UpdateTool]" << "设备Boot已启动";
        bar->setFormat(connectedText);
        // Lets the new text paint before the blocking transfer goes on.
        QCoreApplication::processEvents();
    };
    hooks.blockAccepted = [bar, percentText](int n, int count) {
        // Integer percentage: block 3 of 8 shows 37.
        bar->setFormat(percentText.arg(n * 100 / count));
        bar->setValue(n);
    };
    return hooks;
}

UdpFirmwareTransfer::Outcome UdpFirmwareTransfer::run(UDPDevCtrUnited* link, AbsSocketDeviceInfo* dev, quint8 target,
                                                      FirmwarePackage& package, const Waits& waits,
                                                      const Hooks& hooks)
{
    const int count = package.packetCount();
    // Nothing to send must not put the module into its boot loader.
    if (!link || !dev || count < 1)
        return Outcome::NoFirmware;
    // A checkReply hook replaces replyCode() entirely, the MAC test included.
    const auto check = [&hooks, dev](const QByteArray& datagram) {
        return hooks.checkReply ? hooks.checkReply(datagram) : replyCode(datagram, dev->mac);
    };

    if (!link->upgradeRequest(dev, QByteArray(1, char(target)), 0, nullptr))
        return Outcome::NoLinkReply;
    if (hooks.upgradeAccepted)
        hooks.upgradeAccepted();
    QCoreApplication::processEvents();

    QByteArray bootReply;
    if (!link->enterBoot(dev, bootReply))
        return Outcome::NoLinkReply;
    // The boot reply's code is no gate: only 0x15 is worth telling.
    if (check(bootReply) == kNak && hooks.bootReady)
        hooks.bootReady();

    const QHostAddress to(dev->destination);
    const quint16 port = quint16(DeviceConstants::kDevicePort);
    // Blocks are numbered, and packet() is asked for them, from 1 to count.
    int n = 1;
    int resends = 0;
    while (n <= count) {
        // Checked before every send, resends included, so a stop takes effect between blocks.
        if (hooks.stopRequested && hooks.stopRequested())
            return Outcome::Stopped;
        const UdpRspPacket* got = link->socket->sendAndWait(blockFrame(dev->mac, n, package.packet(n)),
                                                            waits.blockSteps, to, port);
        // Only status 2 lets the transfer read the reply; any other status ends it.
        if (got->status != 2)
            return Outcome::BlockNoReply;
        switch (check(got->data)) {
        case kAck:
            Common::delayMs(waits.ackPauseMs);
            if (hooks.blockAccepted)
                hooks.blockAccepted(n, count);
            ++n;
            resends = 0;
            break;
        case kNak:
            // resends is cleared on every acknowledgement, so the limit counts consecutive
            // refusals of one block: resend number kMaxResends + 1 ends the transfer.
            if (++resends > kMaxResends)
                return Outcome::TooManyResends;
            break; // the same block again
        case kMismatch:
            return Outcome::Mismatch;
        case kCancel:
            return Outcome::Cancelled;
        // -1 from the check, whether a malformed reply, a foreign MAC or an unknown code, also
        // ends as no reply.
        default:
            return Outcome::BlockNoReply;
        }
    }

    if (hooks.allBlocksSent)
        hooks.allBlocksSent();
    const UdpRspPacket* got = link->socket->sendAndWait(endFrame(dev->mac), waits.endSteps, to, port);
    if (got->status != 2)
        return Outcome::EndNoReply;
    // Any code other than an acknowledgement to the end frame, -1 included, is a refusal.
    return check(got->data) == kAck ? Outcome::Succeeded : Outcome::EndRefused;
}
