// The network-card list and the Linux MAC lookup on real links: a veth pair made by the test
// inside its private namespace, the far end moved into a second namespace of its own (a "device"
// with a known MAC), and a second pair left down.
#include "enetworkhelper.h"
#include "macresolver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "netguard.h"

namespace {

const char kFarMac[] = "02:00:0a:4d:01:02";

bool run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// "net:[4026532179]". (QFileInfo reads the link's text as a path relative to its folder, so
// only its last part names the namespace.)
QString netNamespaceOf(const QString& pid)
{
    return QFileInfo("/proc/" + pid + "/ns/net").symLinkTarget().section('/', -1);
}

QByteArray macOf(const quint8* mac)
{
    return QByteArray(reinterpret_cast<const char*>(mac), 6);
}

} // namespace

class tst_ENetworkHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cardListHoldsEveryIpv4AddressOfEthernetCards();
    void findsTheMacOfTheFarEnd();
    void answersOnlyForTheCardOfTheLocalAddress();
    void silentAddressGivesNoMac();

private:
    QProcess farSide;
};

void tst_ENetworkHelper::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
#ifndef Q_OS_LINUX
    QSKIP("the Linux neighbour table");
#endif
    for (const char* tool : {"ip", "unshare", "nsenter"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    QVERIFY(run("ip", {"link", "add", "veth0", "type", "veth", "peer", "name", "veth1", "address", kFarMac}));
    // A process in a namespace of its own holds the far end.
    farSide.start("unshare", {"-n", "sleep", "300"});
    QVERIFY(farSide.waitForStarted(5000));
    const QString pid = QString::number(farSide.processId());
    // unshare runs a moment before its namespace exists.
    QTRY_VERIFY(!netNamespaceOf(pid).isEmpty() && netNamespaceOf(pid) != netNamespaceOf("self"));
    QVERIFY(run("ip", {"link", "set", "veth1", "netns", pid}));
    QVERIFY(run("nsenter", {"-t", pid, "-n", "ip", "link", "set", "lo", "up"}));
    QVERIFY(run("nsenter", {"-t", pid, "-n", "ip", "addr", "add", "10.77.1.2/24", "dev", "veth1"}));
    QVERIFY(run("nsenter", {"-t", pid, "-n", "ip", "link", "set", "veth1", "up"}));
    QVERIFY(run("ip", {"addr", "add", "10.77.1.1/24", "dev", "veth0"}));
    QVERIFY(run("ip", {"addr", "add", "10.77.1.3/24", "dev", "veth0"}));
    QVERIFY(run("ip", {"addr", "add", "fd00:77::1/64", "dev", "veth0"}));
    QVERIFY(run("ip", {"link", "set", "veth0", "up"}));
    // A card that stays down, with an address, and its peer without any IPv4 address.
    QVERIFY(run("ip", {"link", "add", "vethdown0", "type", "veth", "peer", "name", "vethdown1"}));
    QVERIFY(run("ip", {"addr", "add", "10.77.2.1/24", "dev", "vethdown0"}));
    QVERIFY(run("ip", {"addr", "add", "fd00:78::1/64", "dev", "vethdown1"}));
}

void tst_ENetworkHelper::cleanupTestCase()
{
    run("ip", {"link", "del", "veth0"});
    run("ip", {"link", "del", "vethdown0"});
    if (farSide.state() != QProcess::NotRunning) {
        farSide.kill();
        farSide.waitForFinished(5000);
    }
}

void tst_ENetworkHelper::cardListHoldsEveryIpv4AddressOfEthernetCards()
{
    QStringList cards = ENetworkHelper::getNetworkCardList();
    cards.sort();
    // lo (10.77.0.1, 10.77.0.2) is no Ethernet card; IPv6 addresses make no entry.
    QCOMPARE(cards, (QStringList{"veth0->ip.addr:10.77.1.1", "veth0->ip.addr:10.77.1.3",
                                 "vethdown0->ip.addr:10.77.2.1"}));
}

void tst_ENetworkHelper::findsTheMacOfTheFarEnd()
{
    quint8 mac[6] = {0, 0, 0, 0, 0, 0};
    // The link may take a moment to carry frames; the lookup itself waits for one ARP retry.
    bool found = false;
    for (int tries = 0; tries < 5 && !found; ++tries)
        found = ENetworkHelper::getMacByArp(mac, "10.77.1.2", "10.77.1.1");
    QVERIFY(found);
    QCOMPARE(macOf(mac).toHex(':'), QByteArray(kFarMac));
    quint8 again[6] = {0, 0, 0, 0, 0, 0};
    QVERIFY(ENetworkHelper::getMacByArp(again, "10.77.1.2", ""));
    QCOMPARE(macOf(again).toHex(':'), QByteArray(kFarMac));
    QVERIFY(ENetworkHelper::ping("10.77.1.2", "10.77.1.1"));
}

void tst_ENetworkHelper::answersOnlyForTheCardOfTheLocalAddress()
{
    // The target is known on veth0, not on the card (lo) that holds 10.77.0.1.
    quint8 mac[6] = {1, 1, 1, 1, 1, 1};
    QVERIFY(!ENetworkHelper::getMacByArp(mac, "10.77.1.2", "10.77.0.1"));
    QCOMPARE(macOf(mac).toHex(), QByteArray("010101010101"));
    // An address on no card at all.
    QVERIFY(!ENetworkHelper::getMacByArp(mac, "10.77.1.2", "10.99.0.1"));
}

void tst_ENetworkHelper::silentAddressGivesNoMac()
{
    quint8 mac[6] = {1, 1, 1, 1, 1, 1};
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!ENetworkHelper::getMacByArp(mac, "10.77.1.9", "10.77.1.1"));
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(macOf(mac).toHex(), QByteArray("010101010101"));
}

QTEST_GUILESS_MAIN(tst_ENetworkHelper)
#include "tst_enetworkhelper.moc"
