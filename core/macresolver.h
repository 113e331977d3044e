#pragma once

#include <QString>

// How the MAC address of a device is learnt from the system, behind one interface so that the
// platform's way can be swapped (Windows: ping and arp; Linux: a prompted ARP and the kernel's
// neighbour table) and tests can put their own resolver in its place.
class MacResolver
{
public:
    virtual ~MacResolver() = default;

    // Asks the target once from the local address (empty: any card); true when it answered.
    virtual bool ping(const QString& target, const QString& local) = 0;
    // Fills mac[0..5] with the target's MAC as seen from the card that holds the local address.
    // On false the buffer is untouched.
    virtual bool resolve(quint8* mac, const QString& target, const QString& local) = 0;

    // The resolver in use: the one set by setActive, else the platform's.
    static MacResolver* active();
    // Not owned; nullptr goes back to the platform's resolver.
    static void setActive(MacResolver* resolver);

    // Pure text parsers, usable on every host.
    // "arp -a" output of Windows: the block whose header line holds the local address as a whole
    // token (every block when local is empty), the row whose address is exactly the target.
    static bool parseWindowsArp(const QString& arpOutput, const QString& target, const QString& local, quint8* mac);
    // The kernel's /proc/net/arp: the complete entry of exactly the target on the given interface
    // (any interface when device is empty).
    static bool parseNeighbourTable(const QString& table, const QString& target, const QString& device, quint8* mac);
    // Six hexadecimal parts of one or two digits joined by separator; nothing else is a MAC.
    static bool parseMacText(const QString& text, QChar separator, quint8* mac);
};
