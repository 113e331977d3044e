// The UDP socket on real sockets inside the test's private network namespace: the socket under
// test binds to the test card 10.77.0.1, peers in this process answer from 10.77.0.2.
#include "cudpsocket.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include "netguard.h"

namespace {

// Every peer socket binds to this address, and requests in the tests go to it on port 1901, so
// replies carry it as their sender.
const QHostAddress kPeer(QStringLiteral("10.77.0.2"));

QString localIp()
{
    return qEnvironmentVariable("NETCFG_TEST_LOCAL_IP", "10.77.0.1");
}

// A device stand-in: every datagram that reaches port 1901 (unicast to 10.77.0.2 or broadcast)
// is recorded; answer() replies from 10.77.0.2 port 1901 or from another port.
class Peer : public QObject
{
public:
    // Binds all three sockets at construction, and init checks ready() before any test runs, so a
    // failed bind fails there rather than showing up later as a missing reply.
    Peer()
    {
        unicast.bind(kPeer, 1901, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        broadcast.bind(QHostAddress::AnyIPv4, 1901, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        // Port 0 lets the system pick a free port, so tests compare reply ports against
        // other.localPort() instead of a fixed number.
        other.bind(kPeer, 0);
        // Only the two port-1901 sockets are read, so datagrams reaching the other socket never
        // appear in seen.
        for (QUdpSocket* s : {&unicast, &broadcast})
            connect(s, &QUdpSocket::readyRead, this, [this, s] { take(s); });
    }
    // All three sockets must be bound, including the one that only sends.
    bool ready() const
    {
        return unicast.state() == QAbstractSocket::BoundState && broadcast.state() == QAbstractSocket::BoundState
               && other.state() == QAbstractSocket::BoundState;
    }
    // The target port is 1902, the fixed port the socket under test is expected to bind, as
    // openBindsAndClosesAgain checks.
    void answer(const QByteArray& data, bool fromOtherPort = false)
    {
        (fromOtherPort ? other : unicast).writeDatagram(data, QHostAddress(localIp()), 1902);
    }
    // To every host of the segment, as a device on another subnet may answer.
    void answerByBroadcast(const QByteArray& data)
    {
        unicast.writeDatagram(data, QHostAddress::Broadcast, 1902);
    }

    // Holds the received datagrams in arrival order. Tests count them to prove how many requests
    // actually went out.
    QList<QNetworkDatagram> seen;
    // Called after each datagram has been appended to seen. Tests use it to answer at once or to
    // schedule later answers with timers.
    std::function<void(const QNetworkDatagram&)> onRequest;
    QUdpSocket other;

private:
    void take(QUdpSocket* s)
    {
        // One readyRead can stand for several datagrams, so the loop drains the socket completely.
        while (s->hasPendingDatagrams()) {
            const QNetworkDatagram d = s->receiveDatagram();
            seen.append(d);
            if (onRequest)
                onRequest(d);
        }
    }
    QUdpSocket unicast;
    QUdpSocket broadcast;
};

} // namespace

// Each test function gets a fresh socket and peer from init, so replies and the seen list never
// carry over between tests.
class tst_CUdpSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openBindsAndClosesAgain();
    void replyEndsTheWaitPromptly();
    void anyDatagramEndsTheWait();
    void noReplyTimesOut();
    void zeroStepsSendsAndReturnsAtOnce();
    void zeroLengthDatagramDoesNotEndTheWait();
    void closedSocketSendsNothingAndTimesOut();
    void broadcastCollectGathersEveryReply();
    void broadcastCollectWithoutReplies_data();
    void broadcastCollectWithoutReplies();
    void nestedWaitsAreRefusedWithoutHarm();
    void nestedCollectionKeepsTheRunningOnesReplies();
    void broadcastRepliesAreReceived();
    void datagramsPendingBeforeARequestAreDropped_data();
    void datagramsPendingBeforeARequestAreDropped();

private:
    // Created in init and deleted in cleanup, so each test starts with the socket open on the
    // local address.
    CUdpSocket* socket = nullptr;
    Peer* peer = nullptr;
};

void tst_CUdpSocket::initTestCase()
{
    QString why;
    // Every test needs the private namespace. insidePrivateNetwork explains in why what is
    // missing, and that text becomes the failure message.
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
}

void tst_CUdpSocket::init()
{
    // The peer is checked before the socket is opened, so a bind problem in the peer is reported
    // on its own.
    socket = new CUdpSocket;
    peer = new Peer;
    QVERIFY(peer->ready());
    QVERIFY(socket->open(localIp()));
}

void tst_CUdpSocket::cleanup()
{
    // The socket goes first, then the peer, and both pointers are cleared so a stale pointer is
    // never reused.
    delete socket;
    delete peer;
    socket = nullptr;
    peer = nullptr;
}

void tst_CUdpSocket::openBindsAndClosesAgain()
{
    QCOMPARE(socket->localIp, localIp());
    QVERIFY(socket->udpSocket);
    // The socket binds the fixed port 1902, which is where every peer answer is addressed.
    QCOMPARE(socket->udpSocket->localPort(), quint16(1902));
    // A second open binds anew on the same port.
    QVERIFY(socket->open(localIp()));
    // Reopening while already open must land on the same port again.
    QCOMPARE(socket->udpSocket->localPort(), quint16(1902));
    // An address that is on no card of this namespace is refused and leaves the socket closed.
    QVERIFY(!socket->open("10.99.0.1"));
    QVERIFY(!socket->udpSocket);
    QVERIFY(socket->localIp.isEmpty());
    QVERIFY(socket->open(localIp()));
    // An empty address is refused the same way, starting from an open socket.
    QVERIFY(!socket->open(""));
    QVERIFY(!socket->udpSocket);
    QVERIFY(socket->localIp.isEmpty());
    // The socket is already closed at this point, so close runs twice on a closed socket, and the
    // test only needs it to return.
    socket->close();
    socket->close();
}

void tst_CUdpSocket::replyEndsTheWaitPromptly()
{
    // The peer echoes each request at once, prefixed with "re:", so the reply data can be traced
    // back to this request.
    peer->onRequest = [this](const QNetworkDatagram& d) { peer->answer("re:" + d.data()); };
    QElapsedTimer clock;
    clock.start();
    // The arguments are the data, the wait in milliseconds, and the target address and port. The
    // result points into the socket's own lastReply, as the next line checks.
    UdpRspPacket* got = socket->sendAndWait(QByteArray::fromHex("fe0b001a2b3c4d5e"), 2000, kPeer, 1901);
    const qint64 took = clock.elapsed();
    QCOMPARE(got, &socket->lastReply);
    // In these tests status 2 means a reply arrived, 1 means the wait ran out, and 0 means the
    // call was refused because another wait was running.
    QCOMPARE(got->status, 2);
    QCOMPARE(got->data, QByteArray("re:") + QByteArray::fromHex("fe0b001a2b3c4d5e"));
    QCOMPARE(got->sender, kPeer);
    QCOMPARE(got->port, quint16(1901));
    QVERIFY(!socket->busy);
    // Against a 2000 ms wait, finishing under 1000 ms shows that the reply ended the wait rather
    // than the timeout.
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(peer->seen.size(), 1);
    // The request left from the card's address and the bound port 1902, not from an ephemeral
    // port.
    QCOMPARE(peer->seen.first().senderAddress(), QHostAddress(localIp()));
    QCOMPARE(peer->seen.first().senderPort(), 1902);
}

void tst_CUdpSocket::anyDatagramEndsTheWait()
{
    // The socket judges nothing: a datagram from another port of another sender is the reply.
    QTimer::singleShot(20, this, [this] { peer->answer("stranger", true); });
    // The answer comes from a timer and not from onRequest, so it arrives whatever happens to the
    // request itself.
    UdpRspPacket* got = socket->sendAndWait("ask", 2000, QHostAddress(localIp()), 1901);
    QCOMPARE(got->status, 2);
    QCOMPARE(got->data, QByteArray("stranger"));
    // The reply port is the other socket's system-chosen port, not 1901.
    QCOMPARE(got->port, peer->other.localPort());
}

void tst_CUdpSocket::noReplyTimesOut()
{
    QElapsedTimer clock;
    clock.start();
    // With nobody answering, the call must block for the full 150 ms and then return status 1 with
    // empty data.
    UdpRspPacket* got = socket->sendAndWait("ask", 150, kPeer, 1901);
    const qint64 took = clock.elapsed();
    QCOMPARE(got->status, 1);
    QVERIFY(got->data.isEmpty());
    QVERIFY(!socket->busy);
    // The upper bound of 3000 ms only leaves slack for a loaded machine; the real check is that
    // the wait is not shorter than asked.
    QVERIFY2(took >= 150 && took < 3000, qPrintable(QString::number(took)));
    // QTRY keeps the event loop running until the peer has read the request, which proves it was
    // sent even though no answer came.
    QTRY_COMPARE(peer->seen.size(), 1);
}

void tst_CUdpSocket::zeroStepsSendsAndReturnsAtOnce()
{
    // A 0 ms timer is pending when the call starts. If sendAndWait processed events, it would
    // fire; fired staying false shows that a zero wait returns without running the event loop.
    bool fired = false;
    QTimer pending;
    pending.setSingleShot(true);
    connect(&pending, &QTimer::timeout, this, [&] { fired = true; });
    pending.start(0);
    UdpRspPacket* got = socket->sendAndWait("ask", 0, kPeer, 1901);
    QCOMPARE(got->status, 1);
    QVERIFY(!fired);
    QVERIFY(!socket->busy);
    QTRY_COMPARE(peer->seen.size(), 1);
    QCOMPARE(peer->seen.first().data(), QByteArray("ask"));
    // A negative wait such as -3 is handled like zero and also returns status 1.
    QCOMPARE(socket->sendAndWait("ask", -3, kPeer, 1901)->status, 1);
}

void tst_CUdpSocket::zeroLengthDatagramDoesNotEndTheWait()
{
    // The peer sends an empty datagram at once and "late" 60 ms later. Only the second one may end
    // the wait.
    peer->onRequest = [this](const QNetworkDatagram&) {
        peer->answer(QByteArray());
        QTimer::singleShot(60, peer, [this] { peer->answer("late"); });
    };
    QElapsedTimer clock;
    clock.start();
    UdpRspPacket* got = socket->sendAndWait("ask", 2000, kPeer, 1901);
    QCOMPARE(got->status, 2);
    QCOMPARE(got->data, QByteArray("late"));
    // At least 50 ms passed, so the empty datagram that arrived first did not end the wait.
    QVERIFY(clock.elapsed() >= 50);

    // Nothing but an empty datagram: the wait runs out.
    peer->onRequest = [this](const QNetworkDatagram&) { peer->answer(QByteArray()); };
    // Only empty answers come now, so the wait runs out and the empty data is not reported as a
    // reply.
    got = socket->sendAndWait("ask", 150, kPeer, 1901);
    QCOMPARE(got->status, 1);
    QVERIFY(got->data.isEmpty());
}

void tst_CUdpSocket::closedSocketSendsNothingAndTimesOut()
{
    // After close the socket has nothing to send on, yet both calls must still take their full
    // time.
    socket->close();
    QElapsedTimer clock;
    clock.start();
    // The wait still lasts the whole 100 ms before it reports status 1.
    QCOMPARE(socket->sendAndWait("ask", 100, kPeer, 1901)->status, 1);
    QVERIFY(clock.elapsed() >= 100);
    clock.restart();
    // broadcastCollect takes the data, a total time and a step time. With nothing sent it still
    // takes at least 500 ms, the same floor as the 5000/200 row of broadcastCollectWithoutReplies.
    QVERIFY(socket->broadcastCollect("who", 5000, 200).isEmpty());
    QVERIFY(clock.elapsed() >= 500);
    // The short wait lets any stray datagram reach the peer before seen is checked for emptiness.
    QTest::qWait(20);
    QVERIFY(peer->seen.isEmpty());
}

void tst_CUdpSocket::broadcastCollectGathersEveryReply()
{
    // Three answers 100 ms apart, then silence: 300 ms, a step with the last one, a quiet step.
    peer->onRequest = [this](const QNetworkDatagram&) {
        // The replies arrive at 0 ms ("one"), at 100 ms (empty, from the other port) and at 350 ms
        // ("three").
        peer->answer("one");
        QTimer::singleShot(100, peer, [this] { peer->answer(QByteArray(), true); });
        QTimer::singleShot(350, peer, [this] { peer->answer("three"); });
    };
    QElapsedTimer clock;
    clock.start();
    const QList<UdpRspPacket> got = socket->broadcastCollect("who", 5000, 200);
    const qint64 took = clock.elapsed();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got.at(0).data, QByteArray("one"));
    QCOMPARE(got.at(0).sender, kPeer);
    QCOMPARE(got.at(0).port, quint16(1901));
    // Unlike in sendAndWait, an empty datagram counts as a reply in a collection, and it keeps its
    // sender port.
    QVERIFY(got.at(1).data.isEmpty());
    QCOMPARE(got.at(1).port, peer->other.localPort());
    QCOMPARE(got.at(2).data, QByteArray("three"));
    // The collecting flag is cleared again once the collection returns.
    QVERIFY(!socket->collecting);
    // The 700 ms floor is what this spacing of replies with 200 ms steps is expected to take; the
    // 5000 ms total must not be reached.
    QVERIFY2(took >= 700 && took < 5000, qPrintable(QString::number(took)));
    QCOMPARE(peer->seen.size(), 1);
    QCOMPARE(peer->seen.first().data(), QByteArray("who"));
    // The single request was addressed to port 1901, so the broadcast reached the peer's broadcast
    // listener.
    QCOMPARE(peer->seen.first().destinationPort(), 1901);
}

void tst_CUdpSocket::broadcastCollectWithoutReplies_data()
{
    // atLeast is the shortest run each row accepts. In the 200/50 row (350 ms) and the 0/200 row
    // (300 ms) it exceeds totalMs, so a silent collection does not stop at the total time.
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("5000/200") << 5000 << 200 << 500;
    QTest::newRow("200/50") << 200 << 50 << 350;
    QTest::newRow("0/200") << 0 << 200 << 300;
}

void tst_CUdpSocket::broadcastCollectWithoutReplies()
{
    QFETCH(int, totalMs);
    QFETCH(int, stepMs);
    QFETCH(int, atLeast);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(socket->broadcastCollect("who", totalMs, stepMs).isEmpty());
    const qint64 took = clock.elapsed();
    // Each row allows up to 2000 ms above its floor.
    QVERIFY2(took >= atLeast && took < atLeast + 2000, qPrintable(QString::number(took)));
}

void tst_CUdpSocket::nestedWaitsAreRefusedWithoutHarm()
{
    peer->onRequest = [this](const QNetworkDatagram& d) {
        // Each answer comes 60 ms after its request, so the nested calls made at 20 ms run while
        // the outer wait is still active.
        QTimer::singleShot(60, peer, [this, d] { peer->answer("re:" + d.data()); });
    };
    // Inside the running wait a timer asks for a second wait and a collection.
    int nestedStatus = -1;
    int nestedCollected = -1;
    QTimer::singleShot(20, this, [&] {
        // Runs inside the outer sendAndWait's event processing. Status 0 is expected, meaning
        // refused.
        nestedStatus = socket->sendAndWait("second", 2000, kPeer, 1901)->status;
        nestedCollected = socket->broadcastCollect("who", 200, 50).size();
    });
    UdpRspPacket* got = socket->sendAndWait("first", 2000, kPeer, 1901);
    QCOMPARE(nestedStatus, 0);
    QCOMPARE(nestedCollected, 0);
    QCOMPARE(got->status, 2);
    QCOMPARE(got->data, QByteArray("re:first"));
    // The 100 ms pause gives any request from the refused calls time to arrive. Only "first" may
    // be seen, so refused calls send nothing.
    QTest::qWait(100);
    QCOMPARE(peer->seen.size(), 1);
    QCOMPARE(peer->seen.first().data(), QByteArray("first"));
}

void tst_CUdpSocket::nestedCollectionKeepsTheRunningOnesReplies()
{
    peer->onRequest = [this](const QNetworkDatagram&) {
        peer->answer("one");
        // "one" arrives at once and "two" 150 ms later, so the nested calls at 100 ms fall between
        // the two replies.
        QTimer::singleShot(150, peer, [this] { peer->answer("two"); });
    };
    int nestedCollected = -1;
    int nestedStatus = -1;
    QTimer::singleShot(100, this, [&] {
        // By now the running collection holds "one"; neither nested call may touch it.
        nestedCollected = socket->broadcastCollect("again", 200, 50).size();
        nestedStatus = socket->sendAndWait("ask", 100, kPeer, 1901)->status;
    });
    const QList<UdpRspPacket> got = socket->broadcastCollect("who", 5000, 200);
    QCOMPARE(nestedCollected, 0);
    QCOMPARE(nestedStatus, 0);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.at(0).data, QByteArray("one"));
    QCOMPARE(got.at(1).data, QByteArray("two"));
    // deviceSerchRspList still holds both replies of the running collection, so the refused nested
    // calls did not reset it.
    QCOMPARE(socket->deviceSerchRspList.size(), 2);
    // Only "who" went out; neither nested call sent anything.
    QCOMPARE(peer->seen.size(), 1);
}

void tst_CUdpSocket::broadcastRepliesAreReceived()
{
    // The peer answers to the whole segment rather than to the card's address.
    peer->onRequest = [this](const QNetworkDatagram& d) { peer->answerByBroadcast("re:" + d.data()); };
    UdpRspPacket* got = socket->sendAndWait("ask", 2000, kPeer, 1901);
    QCOMPARE(got->status, 2);
    QCOMPARE(got->data, QByteArray("re:ask"));
    QCOMPARE(got->sender, kPeer);
    QCOMPARE(got->port, quint16(1901));
    const QList<UdpRspPacket> found = socket->broadcastCollect("who", 5000, 200);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().data, QByteArray("re:who"));
    // Still sent from the card's address, and the reply is taken once, not once per socket.
    QCOMPARE(peer->seen.size(), 2);
    QCOMPARE(peer->seen.last().senderAddress(), QHostAddress(localIp()));
    QCOMPARE(peer->seen.last().senderPort(), 1902);
}

void tst_CUdpSocket::datagramsPendingBeforeARequestAreDropped_data()
{
    QTest::addColumn<bool>("collect");
    // The same stale-datagram scenario runs once for each kind of request.
    QTest::newRow("sendAndWait") << false;
    QTest::newRow("broadcastCollect") << true;
}

void tst_CUdpSocket::datagramsPendingBeforeARequestAreDropped()
{
    QFETCH(bool, collect);
    // A late answer to an earlier request lies unread in the socket when the next request goes out
    // (no event was processed since it came).
    peer->answer("late");
    peer->answer("later");
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps with msleep instead of qWait, so no event is processed and both datagrams
    // stay unread in the socket. It gives up after 5000 ms.
    while (!socket->udpSocket->hasPendingDatagrams() && clock.elapsed() < 5000)
        QThread::msleep(1);
    QVERIFY(socket->udpSocket->hasPendingDatagrams());

    peer->onRequest = [this](const QNetworkDatagram& d) {
        // The real answer comes 30 ms after the request, so it arrives after the stale datagrams
        // and must be the one reported.
        QTimer::singleShot(30, peer, [this, d] { peer->answer("re:" + d.data()); });
    };
    if (collect) {
        const QList<UdpRspPacket> got = socket->broadcastCollect("who", 5000, 200);
        // Exactly one reply, "re:who", means "late" and "later" were dropped rather than
        // collected.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().data, QByteArray("re:who"));
    } else {
        UdpRspPacket* got = socket->sendAndWait("ask", 2000, kPeer, 1901);
        QCOMPARE(got->status, 2);
        QCOMPARE(got->data, QByteArray("re:ask"));
    }
}

// A console application is enough here, because no widgets are used.
QTEST_GUILESS_MAIN(tst_CUdpSocket)
#include "tst_cudpsocket.moc"
