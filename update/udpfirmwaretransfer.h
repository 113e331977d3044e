#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <functional>

class AbsSocketDeviceInfo;
class FirmwarePackage;
class QProgressBar;
class QString;
class QWidget;
class UDPDevCtrUnited;

// The firmware upgrade of a master or one of its boards over UDP, shared by the network upgrade
// window and the per-device upgrade dialog: upgrade request (0xFE04) naming the target, boot
// request (0xFE07), the package's 1024-byte blocks one at a time, each answered by one code
// (0x15 send again, 0x06 taken, 0x07 wrong firmware, 0x18 cancelled), then the end of
// transmission. Every wait processes events; the caller shows what the hooks report.
class UdpFirmwareTransfer
{
    Q_DECLARE_TR_FUNCTIONS(UdpFirmwareTransfer)

public:
    enum class Outcome {
        Succeeded,       // the end of transmission was answered with 0x06
        NoFirmware,      // the package holds no block: nothing was sent
        NoLinkReply,     // the upgrade or the boot request got no valid reply (or the link was busy)
        BlockNoReply,    // a block got no reply, or one that is not a tabled code of this device
        Mismatch,        // 0x07: the firmware does not fit the device
        Cancelled,       // 0x18: the device gave up
        Stopped,         // the caller asked to stop before a block
        TooManyResends,  // one block was asked for again kMaxResends times in a row
        EndNoReply,      // the end of transmission got no reply
        EndRefused,      // the end of transmission got another answer than 0x06
    };

    // Send-and-wait steps (of at least 1 ms) and the pause after a taken block. The devices need
    // the full values; tests shorten them.
    struct Waits {
        int blockSteps = 5000;
        int endSteps = 10000;
        int ackPauseMs = 10;
    };

    // What the transfer asks of its caller and tells it on the way. Unset hooks are skipped.
    struct Hooks {
        // The reply code of a boot or block reply datagram (21, 6, 7, 24), -1 when it is none.
        std::function<int(const QByteArray& datagram)> checkReply;
        // The upgrade request was answered: the target's MAC is now the one replies must carry.
        std::function<void()> upgradeAccepted;
        // The boot loader answered the boot request with 0x15.
        std::function<void()> bootReady;
        // Block n of count was taken.
        std::function<void(int n, int count)> blockAccepted;
        // Every block is taken; the end of transmission goes out next.
        std::function<void()> allBlocksSent;
        // Asked before each block is sent; true ends the transfer with Stopped.
        std::function<bool()> stopRequested;
    };

    // Whether the device panel leaves its shared socket to an upgrade: a transfer binds and closes
    // it, which must never happen under the panel's monitoring or running work. Otherwise tells
    // the user why in a box over parent and answers false.
    static bool panelIdle(QWidget* parent);

    static constexpr int kBlockSize = 1024;
    // A device that asks for one block again and again would hold the transfer (and the dialog,
    // which cannot be closed while it runs) for ever; after this many resends in a row it fails.
    static constexpr int kMaxResends = 10;

    // Hooks that show the transfer in bar: connectedText once the boot loader is ready, then
    // percentText ("%1%") with the share of blocks taken and the bar's value at each block.
    static Hooks barHooks(QProgressBar* bar, const QString& connectedText, const QString& percentText);

    // Runs the whole exchange with dev (the master, whose MAC and destination every frame uses)
    // for the given target byte (0xFF the master itself, else a board's slot). The link's socket
    // must be bound already; the package must be loaded with a packet size of kBlockSize.
    static Outcome run(UDPDevCtrUnited* link, AbsSocketDeviceInfo* dev, quint8 target, FirmwarePackage& package,
                       const Waits& waits, const Hooks& hooks);

    // Frame of block n: 0xFE 0x07, MAC, then 0x01, n (4 bytes, least significant first), the data
    // and their CRC-16/MODBUS written most significant byte first.
    static QByteArray blockFrame(const quint8* mac, int n, const QByteArray& data);
    // End of transmission: 0xFE 0x07, MAC, 0x04.
    static QByteArray endFrame(const quint8* mac);
    // The code of a 9-byte reply [method][MAC][code] from mac: 21, 6, 7 or 24; -1 for any other
    // length, MAC or code. The method bytes are not looked at.
    static int replyCode(const QByteArray& datagram, const quint8* mac);
};
