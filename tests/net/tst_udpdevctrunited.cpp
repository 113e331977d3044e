// The UDP device controller against the module simulator (and, for the commands the simulator
// does not answer, a scripted peer in this process), on real sockets in the test's namespace.
#include "udpdevctrunited.h"

#include "abssocketdeviceinfo.h"
#include "macresolver.h"
#include "simulator.h"
#include "socketbootonlydeviceinfo.h"
#include "socketpellaxiomaster.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include "netguard.h"
#include "searchflood.h"

namespace {

QString localIp()
{
    // The card address the controller's socket opens on in init and where ScriptedPeer sends its
    // replies; NETCFG_TEST_LOCAL_IP replaces the default.
    return qEnvironmentVariable("NETCFG_TEST_LOCAL_IP", "10.77.0.1");
}

// Locally administered MACs that differ only in the last byte, so byMac tells the fixture's
// devices apart.
const char kMacA[] = "02:51:4C:00:00:01";
const char kMacBoot[] = "02:51:4C:00:00:02";
const char kMacOdd[] = "02:51:4C:00:00:03";

QByteArray macBytes(const char* text)
{
    // Colon text to the 6 raw bytes the datagrams carry, used to build scripted replies and
    // expected requests.
    return QByteArray::fromHex(QByteArray(text).replace(':', ""));
}

QString macOf(const AbsSocketDeviceInfo* dev)
{
    // The inverse of macBytes: the 6 bytes of dev->mac as upper-case colon text, so it compares
    // equal to the kMac constants.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(dev->mac), 6).toHex(':').toUpper());
}

// One master at address 1, one module in its boot loader at 9, one device of an unknown type at 3.
QJsonObject threeDevices()
{
    QJsonObject master{{"mac", kMacA}, {"address", 1}};
    QJsonObject boot{{"mac", kMacBoot}, {"address", 9}, {"boot", true}};
    QJsonObject odd{{"mac", kMacOdd}, {"address", 3}, {"type", 7}};
    return QJsonObject{{"masters", QJsonArray{master, boot, odd}}};
}

AbsSocketDeviceInfo* byMac(const QList<AbsSocketDeviceInfo*>& devices, const char* mac)
{
    // A linear scan that gives nullptr when no device has the MAC, which the tests use to show a
    // device was not made.
    for (AbsSocketDeviceInfo* dev : devices)
        if (macOf(dev) == QLatin1String(mac))
            return dev;
    return nullptr;
}

void flushDeferredDeletes()
{
    // Runs queued deleteLater deletions at once, without an event loop turn, so QPointer checks
    // see the objects gone and nothing queued carries into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Installed in init for the controller to use. ping answers from known; resolve records each
// target|local pair and, when known, writes kMacA whatever the target.
class FixedResolver : public MacResolver
{
public:
    bool ping(const QString&, const QString&) override { return known; }
    bool resolve(quint8* mac, const QString& target, const QString& local) override
    {
        asked << target + "|" + local;
        if (!known)
            return false;
        memcpy(mac, macBytes(kMacA).constData(), 6);
        return true;
    }
    // Set per row; false makes resolve fail, so a unicast search has no MAC to query with.
    bool known = true;
    // One entry per resolve call, in call order.
    QStringList asked;
};

// A scripted device on 10.77.0.2:1901 that answers what the simulator does not.
class ScriptedPeer : public QObject
{
public:
    ScriptedPeer()
    {
        // ShareAddress and ReuseAddressHint let both sockets hold port 1901 at once.
        unicast.bind(QHostAddress("10.77.0.2"), 1901, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        broadcast.bind(QHostAddress::AnyIPv4, 1901, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        other.bind(QHostAddress("10.77.0.2"), 0);
        for (QUdpSocket* s : {&unicast, &broadcast})
            connect(s, &QUdpSocket::readyRead, this, [this, s] {
                // Each received datagram, on either socket, is recorded and answered with every
                // scripted reply, all sent to the card address on port 1902, so the replies repeat
                // once per request.
                while (s->hasPendingDatagrams()) {
                    const QNetworkDatagram d = s->receiveDatagram();
                    seen << d.data();
                    for (const QByteArray& reply : qAsConst(replies))
                        unicast.writeDatagram(reply, QHostAddress(localIp()), 1902);
                    for (const QByteArray& reply : qAsConst(fromOtherPort))
                        other.writeDatagram(reply, QHostAddress(localIp()), 1902);
                }
            });
    }
    // Sent in list order for every request; tests replace the list between commands.
    QList<QByteArray> replies;
    QList<QByteArray> fromOtherPort;
    // Every request payload received, in arrival order; tests compare the last one with the
    // expected request.
    QList<QByteArray> seen;

private:
    QUdpSocket unicast;
    QUdpSocket broadcast;
    QUdpSocket other;
};

} // namespace

class tst_UDPDevCtrUnited : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void broadcastSearchMakesOneDevicePerMacByType();
    void broadcastSearchKeepsTheSenderAddress();
    void nextSearchDeletesTheLastOnesDevices();
    void searchFloodIsCapped();
    void unicastSearch_data();
    void unicastSearch();
    void modbusTransferCarriesTheRtuReply();
    void promptRepliesLeaveTheWindowAlive();
    void modbusTransferFailures_data();
    void modbusTransferFailures();
    void nestedCallsAreRefusedWithoutHarm();
    void nestedSearchDuringASearchIsRefused();
    void ipQueryNeedsBothBodyBytes_data();
    void ipQueryNeedsBothBodyBytes();
    void ipQueryWithoutABoundCardSendsNothing();
    void upgradeAndBootRequests();
    void commandsWithoutCallers();

private:
    // Starts a new SimProcess on the fixture and runs one broadcast search. If start fails it logs
    // and returns an empty list, so the caller's size check fails.
    QList<AbsSocketDeviceInfo*> searchSim(const QJsonObject& fixture);

    // Made in init and deleted in cleanup, so each test function and each data row starts with no
    // devices.
    UDPDevCtrUnited* ctl = nullptr;
    // Stays null in tests that use ScriptedPeer or no peer; cleanup deletes it either way.
    SimProcess* sim = nullptr;
    FixedResolver resolver;
};

void tst_UDPDevCtrUnited::initTestCase()
{
    QString why;
    // The whole case fails, with the reason in why, when insidePrivateNetwork returns false.
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
}

void tst_UDPDevCtrUnited::init()
{
    ctl = new UDPDevCtrUnited;
    QVERIFY(ctl->socket->open(localIp()));
    // The resolver is a member that outlives test functions, so its state is reset before each one
    // and it is made active again.
    resolver.known = true;
    resolver.asked.clear();
    MacResolver::setActive(&resolver);
}

void tst_UDPDevCtrUnited::cleanup()
{
    // The resolver is unhooked first and devices are cleared before the controller is deleted; the
    // queued deletions run last so no device outlives the test.
    MacResolver::setActive(nullptr);
    ctl->clearDevices();
    delete ctl;
    ctl = nullptr;
    delete sim;
    sim = nullptr;
    flushDeferredDeletes();
}

QList<AbsSocketDeviceInfo*> tst_UDPDevCtrUnited::searchSim(const QJsonObject& fixture)
{
    sim = new SimProcess;
    if (!sim->start(fixture)) {
        qWarning() << sim->errorText();
        return {};
    }
    return ctl->broadcastSerch();
}

void tst_UDPDevCtrUnited::broadcastSearchMakesOneDevicePerMacByType()
{
    // Every reply comes twice; the type 7 device makes nothing.
    QJsonObject fixture = threeDevices();
    // toArray and toObject return copies, so each master is edited, written back into the array,
    // and the array is stored in the fixture again.
    QJsonArray masters = fixture["masters"].toArray();
    for (int i = 0; i < masters.size(); ++i) {
        QJsonObject m = masters[i].toObject();
        m["faults"] = QJsonObject{{"duplicate", true}};
        masters[i] = m;
    }
    fixture["masters"] = masters;
    const QList<AbsSocketDeviceInfo*> found = searchSim(fixture);
    // Two, not three or six: both replies of one MAC make one device, and type 7 makes none.
    QCOMPARE(found.size(), 2);
    QCOMPARE(ctl->deviceList(), found);
    QVERIFY(!ctl->busy);

    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    // Type 21 becomes SocketPellaxioMaster and type 255 becomes SocketBootOnlyDeviceInfo.
    QVERIFY(dynamic_cast<SocketPellaxioMaster*>(master));
    QCOMPARE(master->devType(), 21);
    QCOMPARE(master->devAddr(), 1);
    // A device found by broadcast keeps the broadcast address as destination, so its later tunnels
    // go there too.
    QCOMPARE(master->destination, QString("255.255.255.255"));
    QCOMPARE(master->ip, localIp()); // the simulator answers from the address it was reached on

    AbsSocketDeviceInfo* boot = byMac(found, kMacBoot);
    QVERIFY(boot);
    QVERIFY(dynamic_cast<SocketBootOnlyDeviceInfo*>(boot));
    QCOMPARE(boot->devType(), 255);
    QCOMPARE(boot->devAddr(), 9);
    QCOMPARE(boot->destination, QString("255.255.255.255"));
    QVERIFY(!byMac(found, kMacOdd));
    // One search request reached the simulator, although every device answered it twice.
    QCOMPARE(sim->stats(0)["search"].toInt(), 1);
}

void tst_UDPDevCtrUnited::broadcastSearchKeepsTheSenderAddress()
{
    ScriptedPeer peer;
    const QByteArray a = macBytes(kMacA);
    const QByteArray b = macBytes(kMacBoot);
    peer.replies << QByteArray::fromHex("fd06") + a + QByteArray::fromHex("1501")   // master, address 1
                 << QByteArray::fromHex("fd06") + a + QByteArray::fromHex("ff02")   // same MAC again
                 << QByteArray::fromHex("fd06")                                    // too short to decode
                 << QByteArray::fromHex("fd06") + macBytes(kMacOdd)                // no type, no address
                 << QByteArray::fromHex("fd03") + macBytes(kMacOdd) + QByteArray::fromHex("1503"); // no search reply
    // The boot device answers from another source port; its last byte 0xfe is read as address 254.
    peer.fromOtherPort << QByteArray::fromHex("fd06") + b + QByteArray::fromHex("fffe");
    const QList<AbsSocketDeviceInfo*> found = ctl->broadcastSerch();
    // One request: the search is broadcast once, and the peer answers it with the five scripted
    // replies and the other-port one.
    QCOMPARE(peer.seen.size(), 1);
    QCOMPARE(peer.seen.first(), QByteArray("QLT-NETCFG-SRCHQLT-NETCFG-SRCH"));
    // Only two devices: the short, typeless and 0xFD03 replies make none. The second kMacA reply,
    // type 0xff, does not replace the first, which stays type 21.
    QCOMPARE(found.size(), 2);
    QCOMPARE(macOf(found.at(0)), QString(kMacA));
    QCOMPARE(found.at(0)->devType(), 21);
    QCOMPARE(found.at(0)->ip, QString("10.77.0.2"));
    QCOMPARE(macOf(found.at(1)), QString(kMacBoot));
    QCOMPARE(found.at(1)->devType(), 255);
    QCOMPARE(found.at(1)->devAddr(), 254);
    QCOMPARE(found.at(1)->ip, QString("10.77.0.2"));
}

void tst_UDPDevCtrUnited::nextSearchDeletesTheLastOnesDevices()
{
    const QList<AbsSocketDeviceInfo*> first = searchSim(threeDevices());
    QCOMPARE(first.size(), 2);
    // QPointer turns null only when the old device is really deleted, which needs the flush after
    // the second search.
    QPointer<QObject> old = first.at(0);
    const QList<AbsSocketDeviceInfo*> second = ctl->broadcastSerch();
    QCOMPARE(second.size(), 2);
    flushDeferredDeletes();
    QVERIFY(old.isNull());
    ctl->clearDevices();
    QVERIFY(ctl->deviceList().isEmpty());
}

// Any host on the card's network can answer a search: 1000 made-up devices, each twice, keep
// no more than the cap, and the drop is logged.
void tst_UDPDevCtrUnited::searchFloodIsCapped()
{
    SearchFlood flood(1000, 255, QHostAddress(localIp()));
    // A zero timer starts the flood inside broadcastSerch's wait, after the search has been sent.
    QTimer::singleShot(0, &flood, [&flood] { flood.start(); });
    // The warning must be printed or the test fails; the 256 in its text is kMaxSearchDevices.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("search: \\d+ replies of further devices dropped, one search keeps at most 256"));
    const QList<AbsSocketDeviceInfo*> found = ctl->broadcastSerch();
    QVERIFY(flood.done());
    QCOMPARE(found.size(), UDPDevCtrUnited::kMaxSearchDevices);
    QSet<QString> macs;
    for (AbsSocketDeviceInfo* device : found)
        macs.insert(macOf(device));
    // No MAC is kept twice, although every flooded device replies twice.
    QCOMPARE(macs.size(), found.size());
    // The duplicates of kept devices are no drops; every other device's replies are.
    QVERIFY2(ctl->droppedReplies > 0 && ctl->droppedReplies <= 2 * (1000 - 256), qPrintable(QString::number(ctl->droppedReplies)));
    ctl->clearDevices();
}

void tst_UDPDevCtrUnited::unicastSearch_data()
{
    QTest::addColumn<QJsonObject>("master");
    QTest::addColumn<bool>("macKnown");
    QTest::addColumn<bool>("found");
    // How many ipquery requests the simulator counts; 0 when resolve fails, because nothing is
    // sent then.
    QTest::addColumn<int>("ipQueries");
    const QJsonObject plain{{"mac", kMacA}, {"address", 5}};
    QJsonObject odd = plain;
    odd["type"] = 7;
    auto faulty = [&](const QJsonObject& faults) {
        QJsonObject m = plain;
        m["faults"] = faults;
        return m;
    };
    QTest::newRow("master") << plain << true << true << 1;
    QTest::newRow("no MAC for the address") << plain << false << false << 0;
    QTest::newRow("no reply") << faulty({{"no_reply", true}}) << true << false << 1;
    QTest::newRow("another MAC answers") << faulty({{"wrong_mac", true}}) << true << false << 1;
    QTest::newRow("wrong method") << faulty({{"wrong_method", true}}) << true << false << 1;
    // The truncation applies only to ipquery replies; 9 is the row ipQueryNeedsBothBodyBytes calls
    // type without address.
    QTest::newRow("reply without address byte") << faulty({{"truncate", 9}, {"on", QJsonArray{"ipquery"}}}) << true
                                                << false << 1;
    QTest::newRow("unknown type") << odd << true << false << 1;
}

void tst_UDPDevCtrUnited::unicastSearch()
{
    QFETCH(QJsonObject, master);
    QFETCH(bool, macKnown);
    QFETCH(bool, found);
    QFETCH(int, ipQueries);
    sim = new SimProcess;
    QVERIFY2(sim->start(QJsonObject{{"masters", QJsonArray{master}}}), qPrintable(sim->errorText()));
    // Set after the simulator starts and before the search, because unicastSerch resolves the MAC
    // before it sends the query.
    resolver.known = macKnown;
    AbsSocketDeviceInfo* dev = ctl->unicastSerch("10.77.0.2");
    // resolve is called exactly once in every row, with the typed target and the card address.
    QCOMPARE(resolver.asked, QStringList{"10.77.0.2|" + localIp()});
    QCOMPARE(dev != nullptr, found);
    QCOMPARE(sim->stats(0)["ipquery"].toInt(), ipQueries);
    QVERIFY(!ctl->busy);
    if (!found) {
        QVERIFY(ctl->deviceList().isEmpty());
        return;
    }
    QCOMPARE(ctl->deviceList(), QList<AbsSocketDeviceInfo*>{dev});
    QVERIFY(dynamic_cast<SocketPellaxioMaster*>(dev));
    QCOMPARE(dev->devType(), 21);
    QCOMPARE(dev->devAddr(), 5);
    QCOMPARE(macOf(dev), QString(kMacA));
    QCOMPARE(dev->ip, QString("10.77.0.2"));
    // Unlike a broadcast search, destination is the typed address.
    QCOMPARE(dev->destination, QString("10.77.0.2"));
    // The query names the asking card, and the acknowledgement follows it.
    QCOMPARE(sim->stats(0)["ipquery_from"].toString(), localIp());
    QCOMPARE(sim->stats(0)["ipquery_ack"].toInt(), 1);

    // Later transactions go to the typed address directly.
    QByteArray reply;
    // Unit 5 in the request, matching the address this row's fixture gives the master.
    QVERIFY(ctl->modbusTransfer(dev, QByteArray::fromHex("0503753700026e4d"), 21, 5, reply, 2000));
    QCOMPARE(reply.toHex(), QByteArray("050304c0a801640268"));
    // Where the simulator saw them addressed: the query, its acknowledgement and the tunnel to
    // the device itself, never to the broadcast address.
    const QJsonObject to = sim->stats(0)["to"].toObject();
    QCOMPARE(to["ipquery"].toObject(), (QJsonObject{{"10.77.0.2", 2}}));
    QCOMPARE(to["tunnel"].toObject(), (QJsonObject{{"10.77.0.2", 1}}));
    QVERIFY(!to.contains("search"));
}

void tst_UDPDevCtrUnited::modbusTransferCarriesTheRtuReply()
{
    const QList<AbsSocketDeviceInfo*> found = searchSim(threeDevices());
    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    QByteArray reply = "old";
    // Holding registers 30007-30008: the IP address 192.168.1.100 of the fixture's default.
    QVERIFY(ctl->modbusTransfer(master, QByteArray::fromHex("0103753700026fc9"), 21, 1, reply, 2000));
    // The RTU frame replaces the earlier "old" content rather than being appended to it.
    QCOMPARE(reply.toHex(), QByteArray("010304c0a8016447a8"));
    QCOMPARE(sim->stats(0)["tunnel"].toInt(), 1);
    QVERIFY(!ctl->busy);
    // The search and the tunnel after a broadcast search go to the broadcast address.
    const QJsonObject to = sim->stats(0)["to"].toObject();
    QCOMPARE(to["search"].toObject(), (QJsonObject{{"255.255.255.255", 1}}));
    QCOMPARE(to["tunnel"].toObject(), (QJsonObject{{"255.255.255.255", 1}}));
}

// Replies that come within the first milliseconds are taken without event processing; a long
// series of them must still let timers (the window, its Stop and Cancel) run in between.
void tst_UDPDevCtrUnited::promptRepliesLeaveTheWindowAlive()
{
    const QList<AbsSocketDeviceInfo*> found = searchSim(threeDevices());
    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    // A 5 ms timer counts event-loop turns while the transfers run.
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    int transfers = 0;
    QByteArray reply;
    // At least 2000 transfers and 100 ms, whichever takes longer.
    while (transfers < 2000 || clock.elapsed() < 100) {
        QVERIFY(ctl->modbusTransfer(master, QByteArray::fromHex("0103753700026fc9"), 21, 1, reply, 2000));
        ++transfers;
    }
    // At least two ticks over 100 ms or more of back-to-back transfers shows that events still ran
    // between prompt replies.
    QVERIFY2(ticks >= 2, qPrintable(QString("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
}

void tst_UDPDevCtrUnited::modbusTransferFailures_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::newRow("timeout") << QJsonObject{{"no_reply", true}};
    QTest::newRow("wrong MAC") << QJsonObject{{"wrong_mac", true}};
    QTest::newRow("wrong method") << QJsonObject{{"wrong_method", true}};
    QTest::newRow("bad CRC") << QJsonObject{{"bad_crc", true}};
    QTest::newRow("cut to the header") << QJsonObject{{"truncate", 8}};
    QTest::newRow("cut inside the CRC") << QJsonObject{{"truncate", 11}};
    QTest::newRow("cut inside the RTU reply") << QJsonObject{{"truncate", -2}};
    // 600 ms is past the 300 ms timeout this test passes to modbusTransfer, so the reply arrives
    // too late.
    QTest::newRow("late") << QJsonObject{{"delay_ms", 600}};
}

void tst_UDPDevCtrUnited::modbusTransferFailures()
{
    QFETCH(QJsonObject, faults);
    const QList<AbsSocketDeviceInfo*> found = searchSim(threeDevices());
    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    QVERIFY2(sim->setFaults(faults), qPrintable(sim->errorText()));
    QByteArray reply = "untouched";
    QVERIFY(!ctl->modbusTransfer(master, QByteArray::fromHex("0103753700026fc9"), 21, 1, reply, 300));
    // A failure leaves reply as it was and clears busy on both the controller and its socket, so
    // the next call is not refused.
    QCOMPARE(reply, QByteArray("untouched"));
    QVERIFY(!ctl->busy);
    QVERIFY(!ctl->socket->busy);
    // Exactly one tunnel request was sent, with no retry.
    QCOMPARE(sim->stats(0)["tunnel"].toInt(), 1);
}

void tst_UDPDevCtrUnited::nestedCallsAreRefusedWithoutHarm()
{
    const QList<AbsSocketDeviceInfo*> found = searchSim(threeDevices());
    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    QPointer<QObject> alive = master;
    // The 150 ms delay keeps the outer transfer waiting while the 30 ms timer fires inside it.
    QVERIFY2(sim->setFaults({{"delay_ms", 150}}), qPrintable(sim->errorText()));

    // Timers fire inside the running transaction and start further work on the same controller.
    bool nestedTransfer = true;
    QByteArray nestedReply = "untouched";
    // Each nested result starts with a value the refusal must overwrite: a one-element list,
    // master, true.
    QList<AbsSocketDeviceInfo*> nestedSearch{nullptr};
    AbsSocketDeviceInfo* nestedUnicast = master;
    bool nestedBoot = true;
    QTimer::singleShot(30, this, [&] {
        nestedTransfer = ctl->modbusTransfer(master, QByteArray::fromHex("0103753700026fc9"), 21, 1, nestedReply, 2000);
        nestedBoot = ctl->enterBoot(master, nestedReply);
        nestedSearch = ctl->broadcastSerch();
        nestedUnicast = ctl->unicastSerch("10.77.0.2");
    });
    QByteArray reply;
    QVERIFY(ctl->modbusTransfer(master, QByteArray::fromHex("0103753700026fc9"), 21, 1, reply, 3000));
    QCOMPARE(reply.toHex(), QByteArray("010304c0a8016447a8"));
    QVERIFY(!nestedTransfer);
    QVERIFY(!nestedBoot);
    QCOMPARE(nestedReply, QByteArray("untouched"));
    QVERIFY(nestedSearch.isEmpty());
    QVERIFY(!nestedUnicast);
    // The nested unicast search was refused before it asked the resolver for any MAC.
    QVERIFY(resolver.asked.isEmpty());
    // Nothing was sent for the refused calls, and the found devices live on.
    QCOMPARE(sim->stats(0)["tunnel"].toInt(), 1);
    QCOMPARE(sim->stats(0)["search"].toInt(), 1);
    QCOMPARE(sim->stats(0)["boot"].toInt(), 0);
    // If the refused nested search had replaced the devices, this flush would delete them; they
    // stay.
    flushDeferredDeletes();
    QVERIFY(!alive.isNull());
    QCOMPARE(ctl->deviceList(), found);
}

void tst_UDPDevCtrUnited::nestedSearchDuringASearchIsRefused()
{
    sim = new SimProcess;
    QVERIFY2(sim->start(threeDevices()), qPrintable(sim->errorText()));
    QList<AbsSocketDeviceInfo*> nested{nullptr};
    bool nestedTransfer = true;
    // Fires 100 ms into the outer search's wait, while the controller is busy.
    QTimer::singleShot(100, this, [&] {
        nested = ctl->broadcastSerch();
        QByteArray reply;
        nestedTransfer = ctl->modbusTransfer(nullptr, QByteArray::fromHex("0103753700026fc9"), 21, 1, reply, 100);
    });
    const QList<AbsSocketDeviceInfo*> found = ctl->broadcastSerch();
    QVERIFY(nested.isEmpty());
    QVERIFY(!nestedTransfer);
    QCOMPARE(found.size(), 2);
    // One search reached the simulator, so the nested search sent nothing.
    QCOMPARE(sim->stats(0)["search"].toInt(), 1);
}

void tst_UDPDevCtrUnited::ipQueryNeedsBothBodyBytes_data()
{
    QTest::addColumn<int>("truncate");
    QTest::addColumn<bool>("ok");
    QTest::newRow("header only") << 8 << false;
    QTest::newRow("type without address") << 9 << false;
    // truncate is how many bytes of the ipquery reply are kept; 0 leaves the fault unset.
    QTest::newRow("whole") << 0 << true;
}

void tst_UDPDevCtrUnited::ipQueryNeedsBothBodyBytes()
{
    QFETCH(int, truncate);
    QFETCH(bool, ok);
    QJsonObject master{{"mac", kMacA}, {"address", 0x2a}};
    if (truncate)
        master["faults"] = QJsonObject{{"truncate", truncate}, {"on", QJsonArray{"ipquery"}}};
    sim = new SimProcess;
    QVERIFY2(sim->start(QJsonObject{{"masters", QJsonArray{master}}}), qPrintable(sim->errorText()));
    QByteArray out = "x";
    const QByteArray mac = macBytes(kMacA);
    // ipQuery appends to out: on success the x is followed by type 0x15 (21) and address 0x2a; on
    // failure only the x is left.
    QCOMPARE(ctl->ipQuery("10.77.0.2", reinterpret_cast<const quint8*>(mac.constData()), &out), ok);
    QCOMPARE(out.toHex(), ok ? QByteArray("78152a") : QByteArray("78"));
    QVERIFY(!ctl->busy);
    // The acknowledgement is sent only after a whole reply.
    QCOMPARE(sim->stats(0)["ipquery_ack"].toInt(), ok ? 1 : 0);
}

void tst_UDPDevCtrUnited::ipQueryWithoutABoundCardSendsNothing()
{
    sim = new SimProcess;
    QVERIFY2(sim->start(threeDevices()), qPrintable(sim->errorText()));
    // With the socket closed, ipQuery fails before sending: the simulator counts no query and out
    // stays empty.
    ctl->socket->close();
    const QByteArray mac = macBytes(kMacA);
    QByteArray out;
    QVERIFY(!ctl->ipQuery("10.77.0.2", reinterpret_cast<const quint8*>(mac.constData()), &out));
    QVERIFY(out.isEmpty());
    QVERIFY(!ctl->busy);
    QCOMPARE(sim->stats(0)["ipquery"].toInt(), 0);
}

void tst_UDPDevCtrUnited::upgradeAndBootRequests()
{
    const QList<AbsSocketDeviceInfo*> found = searchSim(threeDevices());
    AbsSocketDeviceInfo* master = byMac(found, kMacA);
    QVERIFY(master);
    const QByteArray mac = macBytes(kMacA);
    // whole may be null when the caller does not need the reply bytes.
    QVERIFY(ctl->upgradeRequest(master, QByteArray(1, char(0xff)), 0, nullptr));
    QByteArray whole = "x";
    QVERIFY(ctl->upgradeRequest(master, QByteArray(1, char(0xff)), 0, &whole));
    // The reply is appended after the existing x.
    QCOMPARE(whole.toHex(), (QByteArray("x") + QByteArray::fromHex("fd04") + mac + QByteArray::fromHex("06")).toHex());
    QCOMPARE(sim->stats(0)["upgrade"].toInt(), 2);
    QCOMPARE(sim->stats(0)["upgrade_target"].toInt(), 0xff);
    // A board slot with no board gets no answer.
    QVERIFY(!ctl->upgradeRequest(master, QByteArray(1, char(15)), 0, &whole));

    QByteArray boot = "x";
    // Unlike upgradeRequest, enterBoot replaces the buffer: the x is gone from the result.
    QVERIFY(ctl->enterBoot(master, boot));
    QCOMPARE(boot.toHex(), (QByteArray::fromHex("fd07") + mac + QByteArray::fromHex("15")).toHex());
    QCOMPARE(sim->stats(0)["boot"].toInt(), 1);
}

void tst_UDPDevCtrUnited::commandsWithoutCallers()
{
    ScriptedPeer peer;
    const QByteArray mac = macBytes(kMacA);
    // Built directly, with no search, and addressed to the scripted peer.
    SocketPellaxioMaster dev;
    dev.setMac(reinterpret_cast<const quint8*>(mac.constData()));
    dev.destination = "10.77.0.2";

    // 0xFD00 carries a data CRC: CRC-16/MODBUS of 01 02 is 0xE181, sent low-order byte first.
    peer.replies = {QByteArray::fromHex("fd00") + mac + QByteArray::fromHex("0000") + QByteArray::fromHex("81e10102")};
    QByteArray out = "x";
    // Only the data bytes, 01 02, are appended after the x; the request sent carries 0xFE00, the
    // MAC and the 7 passed to the call.
    QVERIFY(ctl->cmd00Transfer(&dev, out, 7));
    QCOMPARE(out.toHex(), QByteArray("780102"));
    QCOMPARE(peer.seen.last().toHex(), (QByteArray::fromHex("fe00") + mac + QByteArray::fromHex("0007")).toHex());

    peer.replies = {QByteArray::fromHex("fd03") + mac};
    QVERIFY(ctl->cmd03Transfer(&dev));
    // The 0xFD03 reply is still scripted, so cmd08Transfer gets a reply of the wrong code and
    // fails.
    QVERIFY(!ctl->cmd08Transfer(&dev)); // answered with 0xFD03
    peer.replies = {QByteArray::fromHex("fd08") + mac};
    QVERIFY(ctl->cmd08Transfer(&dev));
    QCOMPARE(peer.seen.last().toHex(), (QByteArray::fromHex("fe08") + mac).toHex());

    // A master has no 0xFE01 blocks: refused without sending.
    const int sent = peer.seen.size();
    QVERIFY(!ctl->cmd01Transfer(&dev));
    // The 50 ms wait gives any datagram time to reach the peer before the count is compared.
    QTest::qWait(50);
    QCOMPARE(peer.seen.size(), sent);
    QVERIFY(!ctl->busy);
}

QTEST_GUILESS_MAIN(tst_UDPDevCtrUnited)
#include "tst_udpdevctrunited.moc"
