/*
 * Drives the simulator helper end to end: each test starts a SimProcess from a named or edited
 * JSON fixture. It then reaches the simulator by UDP broadcast, by its JSON control commands or
 * through a socat pty opened with QSerialPort, and compares the answers byte for byte. Faults and
 * stats go through the same SimProcess between exchanges, so order matters: a fault applies only
 * to exchanges after setFaults, and the stats count every request since start. The last test kills
 * or stops the process by the pid a wrapping shell writes, then checks that the next unanswered
 * command reports why.
 */
#include "simulator.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

// The test support itself: the simulator answers a broadcast sent the way the tool sends it
// (from the test card address, local port 1902), obeys its control commands, serves a socat
// pty that QSerialPort opens by path, and a command that gets no answer says why.
class tst_SimProcess : public QObject
{
    Q_OBJECT

private slots:
    void broadcastSearchAndFaults();
    void registersThroughControl();
    void serialLineThroughSocat();
    void refusesBadFixture();
    void unansweredCommandSaysWhy_data();
    void unansweredCommandSaysWhy();

private:
    static QByteArray exchange(QUdpSocket &socket, const QByteArray &request, int timeoutMs);
};

// The 15-byte text sent twice back to back, 30 bytes in all; the controller test compares the
// datagram it sees with the same doubled text.
static const QByteArray kSearch = QByteArray("QLT-NETCFG-SRCH").repeated(2);

QByteArray tst_SimProcess::exchange(QUdpSocket &socket, const QByteArray &request, int timeoutMs)
{
    // Drops any datagram left over from an earlier exchange, so the reply returned below belongs
    // to this request and a late answer to a faulted one is not mistaken for it.
    while (socket.hasPendingDatagrams())
        socket.receiveDatagram();
    socket.writeDatagram(request, QHostAddress::Broadcast, 1901);
    // A reply already queued is taken without waiting; otherwise it waits up to timeoutMs and
    // returns an empty array on timeout, which the no_reply check compares against.
    if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(timeoutMs))
        return {};
    return socket.receiveDatagram().data();
}

void tst_SimProcess::broadcastSearchAndFaults()
{
    SimProcess sim;
    QVERIFY2(sim.start(SimProcess::fixture("one-master")), qPrintable(sim.errorText()));

    QUdpSocket socket;
    const QHostAddress local(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP", "10.77.0.1"));
    // The bind fixes the source to the card address and port 1902, the way the tool sends;
    // NETCFG_TEST_LOCAL_IP replaces the default address.
    QVERIFY(socket.bind(local, 1902));

    const QByteArray reply = QByteArray::fromHex("fd0602514c0000011501");
    QCOMPARE(exchange(socket, kSearch, 3000), reply);

    // The 400 ms wait must end empty while no_reply is set; the empty object below then clears
    // every fault so the third search is answered again.
    QVERIFY2(sim.setFaults({{"no_reply", true}}), qPrintable(sim.errorText()));
    QCOMPARE(exchange(socket, kSearch, 400), QByteArray());
    QVERIFY2(sim.setFaults({}), qPrintable(sim.errorText()));
    QCOMPARE(exchange(socket, kSearch, 3000), reply);
    // Three: the first, the unanswered and the last search, so a request dropped by the no_reply
    // fault is still counted.
    QCOMPARE(sim.stats().value("search").toInt(), 3);

    sim.stop();
    QVERIFY(!sim.isRunning());
}

void tst_SimProcess::registersThroughControl()
{
    SimProcess sim;
    // Started with --no-udp; every check in this test goes through the control channel instead of
    // datagrams.
    QVERIFY2(sim.start(SimProcess::fixture("several-masters"), {"--no-udp"}),
             qPrintable(sim.errorText()));
    QCOMPARE(sim.command({{"cmd", "ping"}}), QString("ok"));
    // 192.168.1.102 of the second master, chosen by MAC
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_NET_IPADDR", -1, "02:51:4C:00:01:02"),
             (QList<quint16>{0xC0A8, 0x0166}));
    // The two values written from register 0 read back unchanged, 0xFFFF included, so the whole
    // 16-bit range survives the round trip.
    QVERIFY2(sim.setRegisters("input", 0, {1234, 0xFFFF}, 1), qPrintable(sim.errorText()));
    QCOMPARE(sim.registers("input", 0, 2, 1), (QList<quint16>{1234, 0xFFFF}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_DI_FLITER", 0).size(), 16);
    // A read at 20000 gives an empty list, and an unknown fault name makes the command's answer
    // start with error.
    QVERIFY(sim.registers("holding", 20000, 1).isEmpty());
    QVERIFY(sim.command({{"cmd", "fault"}, {"set", QJsonObject{{"nonsense", 1}}}})
                .startsWith("error"));
}

void tst_SimProcess::serialLineThroughSocat()
{
    // One pty path goes into the fixture for the simulator and the other is opened by QSerialPort,
    // so bytes written here reach the simulator.
    PtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    QJsonObject fixture = SimProcess::fixture("one-master");
    // The fixture's serial_ports entry names the simulator's end of the pty, with create set to
    // false.
    fixture.insert("serial_ports",
                   QJsonArray{QJsonObject{{"path", pty.simPort()}, {"create", false}}});
    SimProcess sim;
    QVERIFY2(sim.start(fixture, {"--no-udp"}), qPrintable(sim.errorText()));

    QSerialPort port;
    port.setPortName(pty.toolPort());
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    // read of the firmware text, 8 registers from 3116, of unit 1
    port.write(QByteArray::fromHex("01030c2c00088695"));
    QByteArray reply;
    // Bytes may arrive in pieces, so reads accumulate until 21 bytes or 3 s. The count is address,
    // function and byte count (3), the 16 data bytes of 8 registers, and 2 CRC bytes: 3 + 16 + 2 =
    // 21.
    QTRY_VERIFY_WITH_TIMEOUT((reply += port.readAll()).size() >= 21, 3000);
    QCOMPARE(reply, QByteArray::fromHex("010310514d393130302d56322e332e31000000b90d"));
}

void tst_SimProcess::refusesBadFixture()
{
    SimProcess sim;
    // The unparsable MAC makes the simulator exit with status 2, so start returns false and
    // errorText carries that status.
    QJsonObject fixture{{"masters", QJsonArray{QJsonObject{{"mac", "not a mac"}}}}};
    QVERIFY(!sim.start(fixture, {"--no-udp"}));
    QVERIFY2(sim.errorText().contains("exited with status 2"), qPrintable(sim.errorText()));
    QVERIFY(!sim.isRunning());
}

void tst_SimProcess::unansweredCommandSaysWhy_data()
{
    QTest::addColumn<int>("signal"); // sent to the simulator; 0: it is asked to quit
    QTest::addColumn<QString>("why");

    QTest::newRow("quit") << 0 << "exited with status 0";
    // The signal numbers and names in these texts are the Linux ones.
    QTest::newRow("SIGKILL") << int(SIGKILL) << "killed by signal 9 (Killed)";
    QTest::newRow("SIGUSR1") << int(SIGUSR1) << "killed by signal 10 (User defined signal 1)";
    // SIGSTOP leaves the process alive but unable to answer, so the reason names the timeout and
    // says it still runs.
    QTest::newRow("SIGSTOP") << int(SIGSTOP) << "no answer to {\"cmd\":\"ping\"} within 500 ms, "
                                               "the simulator is running";
}

void tst_SimProcess::unansweredCommandSaysWhy()
{
    QFETCH(int, signal);
    QFETCH(QString, why);

    // The simulator's process id, as the shell that execs it leaves it in a file.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    SimProcess sim;
    // The shell writes its own pid ($$) to the file passed as $0, then execs the remaining
    // arguments in its place, so that pid is the simulator's.
    sim.setLauncher({"sh", "-c", "echo $$ > \"$0\"; exec \"$@\"", pidFile});
    QVERIFY2(sim.start(SimProcess::fixture("one-master"), {"--no-udp"}), qPrintable(sim.errorText()));
    // The echo runs before the exec, so once the simulator itself is up the file has been written.
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toLong());
    QVERIFY(pid > 0);

    // Row 0 asks the simulator to quit with its own command, which answers ok first; the other
    // rows signal the process directly.
    if (signal == 0)
        QCOMPARE(sim.command({{"cmd", "quit"}}), QString("ok"));
    else
        QCOMPARE(::kill(pid, signal), 0);
    // Said at once, also where a test only compares what a command returned.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SimProcess: .*" + QRegularExpression::escape(why)));
    // The ping gets 500 ms; besides the empty answer, the warning registered above must be printed
    // and errorText must name the cause.
    QCOMPARE(sim.command({{"cmd", "ping"}}, 500), QString());
    QVERIFY2(sim.errorText().contains(why), qPrintable(sim.errorText()));
    // Only the stopped process still counts as running.
    QCOMPARE(sim.isRunning(), signal == SIGSTOP);
    if (signal == SIGSTOP)
        ::kill(pid, SIGCONT); // let it end as usual
}

QTEST_GUILESS_MAIN(tst_SimProcess)
#include "tst_simprocess.moc"
