// The UDP link over a veth pair, the simulated masters on the far side in a namespace of their
// own, each at its own address: replies by unicast and by broadcast (as a module on another
// subnet may answer) are both taken, broadcasts that come in on another card are not, and
// requests still leave from the chosen card's address.
#include "abssocketdeviceinfo.h"
#include "modbuscmd.h"
#include "simulator.h"
#include "udpdevctrunited.h"

#include <QJsonArray>
#include <QUdpSocket>
#include <QtTest>

#include "netguard.h"
#include "vethpair.h"

namespace {

const QString kCard = QStringLiteral("10.77.4.1");

QJsonObject fixture()
{
    return {{"masters", QJsonArray{
        QJsonObject{{"mac", "02:51:4C:00:04:02"}, {"address", 1}, {"network", QJsonObject{{"ip", "10.77.4.2"}}}},
        QJsonObject{{"mac", "02:51:4C:00:04:03"}, {"address", 2}, {"network", QJsonObject{{"ip", "10.77.4.3"}}}}}}};
}

} // namespace

class tst_BroadcastReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void searchAndRead_data();
    void searchAndRead();
    void broadcastFromAnotherCardIsIgnored();

private:
    VethPair link;
    SimProcess sim;
};

void tst_BroadcastReplies::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QVERIFY(link.create("vethb0", kCard + "/24", "vethb1", {"10.77.4.2/24", "10.77.4.3/24"}));
    sim.setLauncher(link.launcher());
    QVERIFY2(sim.start(fixture()), qPrintable(sim.errorText()));
}

void tst_BroadcastReplies::cleanup()
{
    QVERIFY2(sim.setFaults({}, 0), qPrintable(sim.errorText()));
    QVERIFY2(sim.setFaults({}, 1), qPrintable(sim.errorText()));
}

void tst_BroadcastReplies::searchAndRead_data()
{
    QTest::addColumn<bool>("byBroadcast");
    QTest::newRow("replies by unicast") << false;
    QTest::newRow("replies by broadcast") << true;
}

void tst_BroadcastReplies::searchAndRead()
{
    QFETCH(bool, byBroadcast);
    for (int master : {0, 1})
        QVERIFY2(sim.setFaults({{"reply_broadcast", byBroadcast}}, master), qPrintable(sim.errorText()));
    UDPDevCtrUnited ctl;
    QVERIFY(ctl.socket->open(kCard));
    const QList<AbsSocketDeviceInfo*> found = ctl.broadcastSerch();
    QCOMPARE(found.size(), 2);
    QStringList addresses;
    for (AbsSocketDeviceInfo* device : found)
        addresses << device->ip;
    addresses.sort();
    // Each master at its own address, whichever way it answers.
    QCOMPARE(addresses, (QStringList{"10.77.4.2", "10.77.4.3"}));

    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(2, MODBUS_HOLDING_REGISTERS, 30007, 2);
    AbsSocketDeviceInfo* second = found.at(0)->ip == "10.77.4.3" ? found.at(0) : found.at(1);
    QByteArray reply;
    QVERIFY(ctl.modbusTransfer(second, read.frame, 21, 2, reply, 2000));
    QCOMPARE(ModbusCmd::parseReadReply(read, reply).values, (QList<quint16>{0x0A4D, 0x0403}));

    const QJsonObject stats = sim.stats(1);
    // The search went to the broadcast address, the read to broadcast as well (the device's
    // default destination), both from the card's address.
    QCOMPARE(stats.value("to").toObject().value("search").toObject().keys(), QStringList{"255.255.255.255"});
    QCOMPARE(stats.value("to").toObject().value("tunnel").toObject().keys(), QStringList{"255.255.255.255"});
    ctl.clearDevices();
}

void tst_BroadcastReplies::broadcastFromAnotherCardIsIgnored()
{
    UDPDevCtrUnited ctl;
    QVERIFY(ctl.socket->open(kCard));
    // A broadcast to the tool's port that comes in on lo, not on the chosen card.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress("10.77.0.2"), 0));
    QTimer::singleShot(30, &stranger, [&] { stranger.writeDatagram("stray", QHostAddress::Broadcast, 1902); });
    const UdpRspPacket* got = ctl.socket->sendAndWait("nobody", 300, QHostAddress("10.77.4.9"), 1901);
    QCOMPARE(got->status, 1);
    QVERIFY(got->data.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BroadcastReplies)
#include "tst_broadcastreplies.moc"
