// The text parsers of the MAC lookup: Windows "arp -a" output and the Linux neighbour table.
#include "enetworkhelper.h"
#include "macresolver.h"

#include <QtTest>

namespace {

// What "arp -a" prints on Windows: one block per card, blocks apart by an empty line.
const char kArp[] =
    "\r\n"
    "Interface: 192.168.1.10 --- 0xb\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  192.168.1.1           00-1a-2b-3c-4d-5e     dynamic   \r\n"
    "  192.168.1.50          0a-0b-0c-0d-0e-0f     dynamic   \r\n"
    "  192.168.1.255         ff-ff-ff-ff-ff-ff     static    \r\n"
    "\r\n"
    "Interface: 192.168.1.1 --- 0xc\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  192.168.1.5           11-22-33-44-55-66     dynamic   \r\n"
    "  192.168.1.10          77-88-99-aa-bb-cc     dynamic   \r\n"
    "\r\n"
    "Interface: 10.0.0.2 --- 0xd\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  10.0.0.7              1-2-3-a-b-c           dynamic   \r\n"
    "  10.0.0.8              00-11-22-33-44        dynamic   \r\n"
    "  10.0.0.9              zz-11-22-33-44-55     dynamic   \r\n"
    "  10.0.0.11             00-11-22-33-44-55-66  dynamic   \r\n"
    "  10.0.0.12             001-11-22-33-44-55    dynamic   \r\n"
    "  10.0.0.13\r\n";

// /proc/net/arp as the kernel prints it.
const char kNeighbours[] =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "10.77.0.2        0x1         0x2         02:00:0a:4d:00:02     *        veth0\n"
    "10.77.0.20       0x1         0x2         02:00:0a:4d:00:20     *        veth0\n"
    "10.77.0.3        0x1         0x0         00:00:00:00:00:00     *        veth0\n"
    "10.77.0.4        0x1         0x2         02:00:0a:4d:00:44     *        veth1\n"
    "10.77.0.4        0x1         0x2         02:00:0a:4d:00:04     *        veth0\n"
    "10.77.0.5        0x1         0x2         02:00:0a:4d:00        *        veth0\n";

// Wraps the six bytes of a MAC buffer in a QByteArray so rows can compare them as hex text; it
// reads exactly six bytes from the pointer.
QByteArray macOf(const quint8* mac)
{
    return QByteArray(reinterpret_cast<const char*>(mac), 6);
}

// Filled into each buffer before a lookup: a failed parse must leave all six bytes as they were,
// and the tests compare against this pattern to show it.
const quint8 kUntouched[6] = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee};

} // namespace

// Table-driven checks of MacResolver's static text parsers on fixed text, plus the helper's use of
// an installed resolver.
class tst_MacResolver : public QObject
{
    Q_OBJECT

private slots:
    void windowsArp_data();
    void windowsArp();
    void neighbourTable_data();
    void neighbourTable();
    void macText_data();
    void macText();
    void injectedResolverServesTheHelper();
    void lookupRefusesTextThatIsNoAddress_data();
    void lookupRefusesTextThatIsNoAddress();
};

// Each row gives a target, the card address whose block is searched, whether a MAC is expected and
// its six bytes; an empty local lets a row from any block match.
void tst_MacResolver::windowsArp_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("row of the card's block") << "192.168.1.1" << "192.168.1.10" << true << QByteArray::fromHex("001a2b3c4d5e");
    // 192.168.1.1 is a prefix of 192.168.1.10: only the card whose header names it exactly counts.
    QTest::newRow("prefix card address") << "192.168.1.5" << "192.168.1.1" << true << QByteArray::fromHex("112233445566");
    QTest::newRow("prefix card, target only in the other block") << "192.168.1.50" << "192.168.1.1" << false << QByteArray();
    QTest::newRow("local only as a row elsewhere") << "192.168.1.5" << "192.168.1.10" << false << QByteArray();
    QTest::newRow("target must be a whole token") << "192.168.1.5" << "192.168.1.10" << false << QByteArray();
    QTest::newRow("longer target") << "192.168.1.50" << "192.168.1.10" << true << QByteArray::fromHex("0a0b0c0d0e0f");
    QTest::newRow("empty local takes any block") << "192.168.1.10" << "" << true << QByteArray::fromHex("778899aabbcc");
    // Parts of a single hex digit are accepted and widened: 1-2-3-a-b-c becomes bytes 01 02 03 0a
    // 0b 0c.
    QTest::newRow("one-digit parts") << "10.0.0.7" << "10.0.0.2" << true << QByteArray::fromHex("0102030a0b0c");
    // This row and the next three reject a MAC with too few parts, a non-hex digit, too many parts
    // or a three-digit part.
    QTest::newRow("five parts") << "10.0.0.8" << "10.0.0.2" << false << QByteArray();
    QTest::newRow("not hexadecimal") << "10.0.0.9" << "10.0.0.2" << false << QByteArray();
    QTest::newRow("seven parts") << "10.0.0.11" << "10.0.0.2" << false << QByteArray();
    QTest::newRow("three-digit part") << "10.0.0.12" << "10.0.0.2" << false << QByteArray();
    // The line holds the address but no physical address after it, so there is nothing to parse.
    QTest::newRow("last token of its block") << "10.0.0.13" << "10.0.0.2" << false << QByteArray();
    QTest::newRow("unknown card") << "192.168.1.1" << "172.16.0.1" << false << QByteArray();
    QTest::newRow("empty target") << "" << "" << false << QByteArray();
}

// On success the buffer must hold the expected bytes; on failure it must still hold kUntouched.
void tst_MacResolver::windowsArp()
{
    QFETCH(QString, target);
    QFETCH(QString, local);
    QFETCH(bool, found);
    QFETCH(QByteArray, mac);
    quint8 buffer[6];
    memcpy(buffer, kUntouched, 6);
    QCOMPARE(MacResolver::parseWindowsArp(QString::fromLatin1(kArp), target, local, buffer), found);
    QCOMPARE(macOf(buffer).toHex(), found ? mac.toHex() : macOf(kUntouched).toHex());
}

// Same columns as windowsArp, with the Device column of /proc/net/arp in place of the card
// address; an empty device matches every line.
void tst_MacResolver::neighbourTable_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("complete entry") << "10.77.0.2" << "veth0" << true << QByteArray::fromHex("02000a4d0002");
    QTest::newRow("exact address, not a prefix") << "10.77.0.20" << "veth0" << true << QByteArray::fromHex("02000a4d0020");
    // This line has flags 0x0 and an all-zero address, and the parser returns false for it.
    QTest::newRow("incomplete entry") << "10.77.0.3" << "veth0" << false << QByteArray();
    QTest::newRow("entry of the chosen card") << "10.77.0.4" << "veth0" << true << QByteArray::fromHex("02000a4d0004");
    QTest::newRow("other card's entry first") << "10.77.0.4" << "veth1" << true << QByteArray::fromHex("02000a4d0044");
    // With no device filter, the first matching line wins, which is the veth1 one.
    QTest::newRow("any card") << "10.77.0.4" << "" << true << QByteArray::fromHex("02000a4d0044");
    QTest::newRow("not on that card") << "10.77.0.2" << "veth1" << false << QByteArray();
    // This hardware address has only five parts, so the line yields nothing.
    QTest::newRow("short hardware address") << "10.77.0.5" << "veth0" << false << QByteArray();
    QTest::newRow("absent") << "10.77.0.9" << "" << false << QByteArray();
    // "IP" is the first token of the header line, which must not be read as an entry.
    QTest::newRow("header is no entry") << "IP" << "" << false << QByteArray();
}

void tst_MacResolver::neighbourTable()
{
    QFETCH(QString, target);
    QFETCH(QString, device);
    QFETCH(bool, found);
    QFETCH(QByteArray, mac);
    quint8 buffer[6];
    memcpy(buffer, kUntouched, 6);
    QCOMPARE(MacResolver::parseNeighbourTable(QString::fromLatin1(kNeighbours), target, device, buffer), found);
    QCOMPARE(macOf(buffer).toHex(), found ? mac.toHex() : macOf(kUntouched).toHex());
}

// parseMacText with '-' as separator wants six parts of one or two hex digits; the failing rows
// are forms a general number parser might take: an empty part, a 0x prefix, a leading blank or a
// sign.
void tst_MacResolver::macText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("00-1A-2b-3C-4d-5E") << "00-1A-2b-3C-4d-5E" << true;
    QTest::newRow("0-1-2-3-4-5") << "0-1-2-3-4-5" << true;
    QTest::newRow("empty part") << "00--2b-3c-4d-5e" << false;
    QTest::newRow("0x prefix") << "0x1-1a-2b-3c-4d-5e" << false;
    QTest::newRow("blank inside") << " 1-1a-2b-3c-4d-5e" << false;
    QTest::newRow("plus sign") << "+1-1a-2b-3c-4d-5e" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_MacResolver::macText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    quint8 buffer[6];
    // Only the return value is checked here; the tables above cover the buffer's content.
    QCOMPARE(MacResolver::parseMacText(text, '-', buffer), ok);
}

namespace {
class FixedResolver : public MacResolver
{
public:
    bool ping(const QString& target, const QString&) override { return target == "10.77.0.2"; }
    bool resolve(quint8* mac, const QString& target, const QString& local) override
    {
        asked = target + "|" + local;
        if (target != "10.77.0.2")
            return false;
        const quint8 known[6] = {2, 0, 0x0a, 0x4d, 0, 2};
        memcpy(mac, known, 6);
        return true;
    }
    QString asked;
};
} // namespace

// Shows that ENetworkHelper's static ping and getMacByArp go through whatever
// MacResolver::setActive installed, passing both addresses on unchanged.
void tst_MacResolver::injectedResolverServesTheHelper()
{
    FixedResolver fixed;
    MacResolver::setActive(&fixed);
    quint8 buffer[6];
    memcpy(buffer, kUntouched, 6);
    QVERIFY(ENetworkHelper::getMacByArp(buffer, "10.77.0.2", "10.77.0.1"));
    QCOMPARE(fixed.asked, QString("10.77.0.2|10.77.0.1"));
    QCOMPARE(macOf(buffer).toHex(), QByteArray("02000a4d0002"));
    QVERIFY(ENetworkHelper::ping("10.77.0.2", ""));
    QVERIFY(!ENetworkHelper::getMacByArp(buffer, "10.77.0.3", "10.77.0.1"));
    // fixed lives on this function's stack, so it is uninstalled before it is destroyed; after
    // that, active() must no longer return it.
    MacResolver::setActive(nullptr);
    QVERIFY(MacResolver::active() != &fixed);
}

// Each row puts text in target or local that is not a plain dotted IPv4 address: "127.1" is a
// short form some address parsers accept, and "lo" is a device name.
void tst_MacResolver::lookupRefusesTextThatIsNoAddress_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("local");
    QTest::newRow("option as target") << "-c1" << "";
    QTest::newRow("shell text") << "1.2.3.4; true" << "";
    QTest::newRow("short form") << "127.1" << "";
    QTest::newRow("bad local") << "127.0.0.1" << "lo";
    QTest::newRow("empty target") << "" << "";
}

// The platform resolver hands only a plain dotted address to the system.
void tst_MacResolver::lookupRefusesTextThatIsNoAddress()
{
    QFETCH(QString, target);
    QFETCH(QString, local);
    quint8 buffer[6];
    memcpy(buffer, kUntouched, 6);
    QElapsedTimer clock;
    clock.start();
    // The refusal must come within a second and leave the buffer as it was filled.
    QVERIFY(!ENetworkHelper::getMacByArp(buffer, target, local));
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(macOf(buffer).toHex(), macOf(kUntouched).toHex());
}

QTEST_GUILESS_MAIN(tst_MacResolver)
#include "tst_macresolver.moc"
