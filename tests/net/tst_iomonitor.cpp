// The device panel's IO monitor loop against the module simulator, on the UDP tunnel and on a
// serial pty: polls and stored values, queued tasks between polls, stops, deferred actions.
#include <QtTest>

#include "panelsim.h"
#include "pellaxioslavedeviceinfo.h"

using namespace panelfixture;
using namespace panelsim;

namespace {

// The five polls of board 0, in pass order: DI, AI, DO, AO, temperature.
const QStringList kPass {"02:0000", "04:0000", "01:0000", "03:0000", "04:0dac"};
const QString kReboot = "06:0c1d";
const QString kRestore = "06:0c1e";

PellaxioSlaveDeviceInfo* board(SocketPellaxioMaster* master, int i)
{
    return master->slaveList.value(i);
}

} // namespace

class tst_IoMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pollsAndStores_data();
    void pollsAndStores();
    void queuedTasksBetweenPolls_data();
    void queuedTasksBetweenPolls();
    void queuedWritesAreJudged_data();
    void queuedWritesAreJudged();
    void stopServesWhatIsLeft_data();
    void stopServesWhatIsLeft();
    void stopDuringThirdPoll();
    void passKeepsItsBoard();
    void taskStaysWithItsMaster();
    void boardWithoutChannelsServesItsQueue();
    void endsWithNothingSelected();
    void startRefusals();
    void startWhileStopping();
    void askedWhileEnding_data();
    void askedWhileEnding();
    void searchWhileMonitoring();

private:
    void links();
    void start(Link link);
    // Waits until the monitor has ended.
    bool ended();

    PanelSim m_sim;
};

void tst_IoMonitor::initTestCase()
{
    const QJsonArray masters {masterFixture(),
                              QJsonObject {{"mac", "02:51:4C:00:09:02"},
                                           {"address", 2},
                                           {"boards", QJsonArray {QJsonObject {{"groups", QJsonArray {QJsonArray {1, 2}}}}}}}};
    QVERIFY(m_sim.start(masters));
}

void tst_IoMonitor::init()
{
    QVERIFY2(m_sim.sim.setFaults({}, 0), qPrintable(m_sim.sim.errorText()));
    QVERIFY2(m_sim.sim.setFaults({}, 1), qPrintable(m_sim.sim.errorText()));
    m_sim.select(0, 0);
}

void tst_IoMonitor::cleanup()
{
    m_sim.panel->stopMonitor();
    QVERIFY(ended());
    QVERIFY(m_sim.idle());
}

void tst_IoMonitor::cleanupTestCase()
{
    m_sim.stop();
}

void tst_IoMonitor::links()
{
    QTest::addColumn<int>("link");
    QTest::newRow("serial") << int(Serial);
    QTest::newRow("network") << int(Network);
}

void tst_IoMonitor::start(Link link)
{
    m_sim.setLink(link);
    const int firstLog = logCount();
    m_sim.panel->startMonitor();
    QVERIFY(m_sim.panel->monitoring);
    QVERIFY(m_sim.panel->busy);
    QVERIFY(textsSince(firstLog).contains("正在监视设备"));
}

bool tst_IoMonitor::ended()
{
    QElapsedTimer clock;
    clock.start();
    while (m_sim.panel->monitoring && clock.elapsed() < 10000)
        QTest::qWait(10);
    return !m_sim.panel->monitoring;
}

void tst_IoMonitor::pollsAndStores_data()
{
    links();
}

void tst_IoMonitor::pollsAndStores()
{
    QFETCH(int, link);
    SentFrames sent;
    PellaxioSlaveDeviceInfo* b = board(m_sim.master(), 0);
    start(Link(link));

    QTRY_VERIFY_WITH_TIMEOUT(sent.frames.size() >= 2 * kPass.size(), 10000);
    QCOMPARE(sent.all().mid(0, 2 * kPass.size()), kPass + kPass);
    QCOMPARE(b->diData.values, (QList<quint16> {1, 0, 1, 1}));
    QCOMPARE(b->aiData.values, (QList<quint16> {4000, 12000}));
    QCOMPARE(b->doData.values, (QList<quint16> {0, 1, 0, 0}));
    QCOMPARE(b->aoData.values, (QList<quint16> {5000, 0}));
    QCOMPARE(b->tempData.values, (QList<quint16> {215, quint16(-52)}));

    // New values on the device reach the board at the next pass.
    QVERIFY2(m_sim.sim.setRegisters("input", 0, {7000}), qPrintable(m_sim.sim.errorText()));
    QTRY_COMPARE_WITH_TIMEOUT(b->aiData.values.value(0), quint16(7000), 10000);

    // A poll without a reply keeps what the board holds and the loop goes on.
    int firstLog = logCount();
    QVERIFY2(m_sim.sim.setFaults({{"no_reply", true}}), qPrintable(m_sim.sim.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(firstLog).count("访问超时") >= 6, 20000);
    QVERIFY(findLog(firstLog, "访问超时").red);
    QCOMPARE(b->aiData.values, (QList<quint16> {7000, 12000}));
    QCOMPARE(b->diData.values, (QList<quint16> {1, 0, 1, 1}));
    QVERIFY(m_sim.panel->monitoring);
    QVERIFY2(m_sim.sim.setFaults({}), qPrintable(m_sim.sim.errorText()));
    QVERIFY2(m_sim.sim.setRegisters("input", 0, {4000}), qPrintable(m_sim.sim.errorText()));
    QTRY_COMPARE_WITH_TIMEOUT(b->aiData.values.value(0), quint16(4000), 10000);

    firstLog = logCount();
    m_sim.panel->stopMonitor();
    QVERIFY(ended());
    QCOMPARE(textsSince(firstLog), QStringList {"已退出监视"});
    QVERIFY(m_sim.idle());
}

void tst_IoMonitor::queuedTasksBetweenPolls_data()
{
    links();
}

void tst_IoMonitor::queuedTasksBetweenPolls()
{
    QFETCH(int, link);
    start(Link(link));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Link(link)) > 0, 10000);

    SentFrames sent;
    const int firstLog = logCount();
    const int reboots = m_sim.sim.stats().value("reboot").toInt();
    m_sim.panel->rebootDevice();
    m_sim.panel->restoreDevice();
    const ModbusCmdPacket read = ModbusCmd::buildReadCmd(1, MODBUS_HOLDING_REGISTERS, 3100, 1);
    QByteArray reply("untouched");
    QVERIFY(m_sim.panel->sendModbusRequest(read.frame, &reply));
    QCOMPARE(reply, QByteArray("untouched"));
    // Queued, nothing said yet: the loop logs the tasks' texts when it serves them.
    QCOMPARE(m_sim.panel->requestQueue.size(), 3);
    const ModbusCmdTask& last = m_sim.panel->requestQueue.last();
    QCOMPARE(last.frames, QList<QByteArray> {read.frame});
    QVERIFY(last.startText.isEmpty() && last.successText.isEmpty() && last.failureText.isEmpty());
    QCOMPARE(logCount(), firstLog);

    QTRY_VERIFY_WITH_TIMEOUT(m_sim.panel->requestQueue.isEmpty() && sent.frames.size() >= 5, 10000);
    QCOMPARE(textsSince(firstLog),
             (QStringList {"正在重启设备", "重启设备成功", "正在恢复出厂设置", "恢复出厂设置成功"}));
    QCOMPARE(m_sim.sim.stats().value("reboot").toInt(), reboots + 1);
    // Served oldest first, together, before the next poll.
    const QStringList order = sent.all();
    const int at = order.indexOf(kReboot);
    QVERIFY2(at >= 0, qPrintable(order.join(' ')));
    QCOMPARE(order.mid(at, 3), (QStringList {kReboot, kRestore, "03:0c1c"}));
    QVERIFY(kPass.contains(order.value(at + 3)));
}

void tst_IoMonitor::queuedWritesAreJudged_data()
{
    links();
}

void tst_IoMonitor::queuedWritesAreJudged()
{
    QFETCH(int, link);
    start(Link(link));
    SentFrames sent;
    // Every request is refused with an exception reply: an answer, but no accepted write.
    QVERIFY2(m_sim.sim.setFaults({{"exception", 4}}), qPrintable(m_sim.sim.errorText()));
    const int firstLog = logCount();
    m_sim.panel->saveParams(m_sim.master());
    QCOMPARE(m_sim.panel->requestQueue.size(), 1);
    QVERIFY(m_sim.panel->requestQueue.first().frames.size() > 3);
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(firstLog).size() >= 2, 10000);
    QCOMPARE(textsSince(firstLog), (QStringList {"开始保存参数", "参数保存失败"}));
    QVERIFY(findLog(firstLog, "参数保存失败").red);
    // The save stopped at its first write.
    int writes = 0;
    for (const QByteArray& frame : qAsConst(sent.frames))
        writes += quint8(frame.at(1)) == 0x06 || quint8(frame.at(1)) == 0x10 ? 1 : 0;
    QCOMPARE(writes, 1);
}

void tst_IoMonitor::stopServesWhatIsLeft_data()
{
    links();
}

void tst_IoMonitor::stopServesWhatIsLeft()
{
    QFETCH(int, link);
    start(Link(link));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Link(link)) > 0, 10000);
    const int firstLog = logCount();
    // Between two passes: the next pass stops before its first poll, yet the task goes out.
    m_sim.panel->rebootDevice();
    m_sim.panel->stopMonitor();
    QVERIFY(ended());
    QCOMPARE(textsSince(firstLog), (QStringList {"正在重启设备", "重启设备成功", "已退出监视"}));
    QVERIFY(m_sim.panel->requestQueue.isEmpty());
}

void tst_IoMonitor::stopDuringThirdPoll()
{
    SentFrames sent;
    sent.onFrame = [this, &sent](const QByteArray&) {
        if (sent.frames.size() == 3)
            m_sim.panel->stopMonitor();
    };
    PellaxioSlaveDeviceInfo* b = board(m_sim.master(), 0);
    b->doData.values = {9, 9, 9, 9};
    b->aoData.values = {9, 9};
    start(Network);
    QVERIFY(ended());
    // The third poll (DO) is answered and stored; the fourth is never sent.
    QCOMPARE(sent.all(), kPass.mid(0, 3));
    QCOMPARE(b->doData.values, (QList<quint16> {0, 1, 0, 0}));
    QCOMPARE(b->aoData.values, (QList<quint16> {9, 9}));
    QVERIFY(m_sim.idle());
}

void tst_IoMonitor::passKeepsItsBoard()
{
    // The selection moves to another master's board during the first poll; the pass goes on
    // with the board it started with and stores every reply there.
    SentFrames sent;
    sent.onFrame = [this, &sent](const QByteArray&) {
        if (sent.frames.size() == 1)
            m_sim.select(1, 0);
        if (sent.frames.size() == 5)
            m_sim.panel->stopMonitor();
    };
    PellaxioSlaveDeviceInfo* b = board(m_sim.master(), 0);
    b->aoData.values = {9, 9};
    b->tempData.values = {9, 9};
    const int other = m_sim.frames(Network, 1);
    start(Network);
    QVERIFY(ended());
    QCOMPARE(sent.all(), kPass);
    QCOMPARE(b->aoData.values, (QList<quint16> {5000, 0}));
    QCOMPARE(b->tempData.values, (QList<quint16> {215, quint16(-52)}));
    QCOMPARE(m_sim.frames(Network, 1), other);
}

void tst_IoMonitor::taskStaysWithItsMaster()
{
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network) > 0, 10000);
    const int firstLog = logCount();
    const int reboots0 = m_sim.sim.stats(0).value("reboot").toInt();
    const int reboots1 = m_sim.sim.stats(1).value("reboot").toInt();
    m_sim.panel->rebootDevice();
    // Another master is selected before the task is served: the reboot still goes to the first.
    m_sim.select(1, 0);
    QCOMPARE(m_sim.panel->selectedMaster, m_sim.master(1));

    // A task whose master has gone sends nothing and fails with its own text.
    SocketPellaxioMaster* gone = makeMaster("QLT-QM9100-ETH", "1.0", "10.77.0.99");
    ModbusCmdTask orphan;
    orphan.reset();
    orphan.frames = {gone->rebootCmd().frame};
    orphan.failureText = "orphan failed";
    orphan.successText = "orphan done";
    orphan.setTarget(gone, gone);
    m_sim.panel->requestQueue.append(orphan);
    delete gone;

    QTRY_VERIFY_WITH_TIMEOUT(m_sim.panel->requestQueue.isEmpty(), 10000);
    QCOMPARE(textsSince(firstLog), (QStringList {"正在重启设备", "重启设备成功", "orphan failed"}));
    QVERIFY(findLog(firstLog, "orphan failed").red);
    QCOMPARE(m_sim.sim.stats(0).value("reboot").toInt(), reboots0 + 1);
    QCOMPARE(m_sim.sim.stats(1).value("reboot").toInt(), reboots1);
    // The monitor now polls the newly selected board of the second master.
    const int polled = m_sim.frames(Network, 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network, 1) > polled, 10000);
}

void tst_IoMonitor::boardWithoutChannelsServesItsQueue()
{
    m_sim.select(0, 1);
    QVERIFY(board(m_sim.master(), 1)->ioReadCmdList().isEmpty());
    start(Serial);
    const int firstLog = logCount();
    m_sim.panel->rebootDevice();
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(firstLog).contains("重启设备成功"), 10000);
    QVERIFY(m_sim.panel->monitoring);
}

void tst_IoMonitor::endsWithNothingSelected()
{
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network) > 0, 10000);
    m_sim.panel->selectedModule = nullptr;
    const int firstLog = logCount();
    m_sim.panel->stopMonitor();
    QVERIFY(ended());
    QCOMPARE(textsSince(firstLog), QStringList {"已退出监视"});
    QVERIFY(m_sim.idle());
}

void tst_IoMonitor::startRefusals()
{
    // Stopping when nothing runs changes nothing; a later start runs normally.
    m_sim.panel->stopMonitor();
    QVERIFY(!m_sim.panel->stopRequested);

    int firstLog = logCount();
    m_sim.panel->busy = true;
    m_sim.panel->startMonitor();
    QCOMPARE(textsSince(firstLog), QStringList {"忙"});
    QVERIFY(!m_sim.panel->monitoring);
    m_sim.panel->busy = false;

    m_sim.panel->selectedModule = nullptr;
    firstLog = logCount();
    m_sim.panel->startMonitor();
    QCOMPARE(textsSince(firstLog), QStringList {"请先选择从机"});
    m_sim.select(0, 0);

    // A link that does not open: no monitoring, links closed, not busy.
    m_sim.setLink(Network);
    m_sim.panel->setLocalIp(QString());
    firstLog = logCount();
    m_sim.panel->startMonitor();
    QCOMPARE(textsSince(firstLog), QStringList {"操作停止，请先指定本地网卡"});
    QVERIFY(m_sim.idle());
    m_sim.panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));

    // While it runs, a second start is refused.
    start(Network);
    firstLog = logCount();
    m_sim.panel->startMonitor();
    QCOMPARE(textsSince(firstLog), QStringList {"忙"});
}

void tst_IoMonitor::startWhileStopping()
{
    // Ticked off and on again during a pass: the stop is taken back and polling goes on.
    SentFrames sent;
    sent.onFrame = [this, &sent](const QByteArray&) {
        if (sent.frames.size() == 2) {
            m_sim.panel->stopMonitor();
            m_sim.panel->startMonitor();
        }
    };
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(sent.frames.size() > kPass.size() + 2, 10000);
    QVERIFY(m_sim.panel->monitoring);
    QVERIFY(!m_sim.panel->stopRequested);
    QCOMPARE(sent.all().mid(0, kPass.size()), kPass);
}

void tst_IoMonitor::askedWhileEnding_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("keepsMonitoring");

    const QStringList ended {"正在重启设备", "重启设备成功", "已退出监视"};
    const QStringList goesOn {"正在重启设备", "正在监视设备", "重启设备成功"};
    QTest::newRow("stop") << QStringList {"stop"} << ended << false;
    QTest::newRow("start") << QStringList {"start"} << goesOn << true;
    QTest::newRow("stop, start") << QStringList {"stop", "start"} << goesOn << true;
    QTest::newRow("start, stop") << QStringList {"start", "stop"} << (QStringList {goesOn} << "已退出监视") << false;
}

void tst_IoMonitor::askedWhileEnding()
{
    // Stops and starts asked for while monitoring ends and sends the reboot queued before the
    // stop (the box ticked off or on, another board or a tool window): the last of them decides.
    QFETCH(QStringList, asked);
    QFETCH(QStringList, expected);
    QFETCH(bool, keepsMonitoring);
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network) > 0, 10000);
    SentFrames sent;
    sent.onFrame = [&](const QByteArray&) {
        if (sent.at(sent.frames.size() - 1) != kReboot)
            return;
        for (const QString& what : asked) {
            if (what == "stop")
                m_sim.panel->stopMonitor();
            else
                m_sim.panel->startMonitor();
        }
    };
    int firstLog = logCount();
    m_sim.panel->rebootDevice();
    m_sim.panel->stopMonitor();

    if (keepsMonitoring) {
        QTRY_VERIFY_WITH_TIMEOUT(sent.frames.size() > kPass.size(), 10000);
        QCOMPARE(sent.all().mid(0, kPass.size() + 1), QStringList {kReboot} + kPass);
        QVERIFY(m_sim.panel->monitoring);
        QCOMPARE(textsSince(firstLog), expected);
        return;
    }
    QVERIFY(ended());
    QCOMPARE(textsSince(firstLog), expected);
    // No stop is left over for the next start.
    QVERIFY(!m_sim.panel->stopRequested);
    sent.onFrame = nullptr;
    const int sentBefore = sent.frames.size();
    firstLog = logCount();
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(sent.frames.size() >= sentBefore + kPass.size(), 10000);
    QCOMPARE(sent.all().mid(sentBefore, kPass.size()), kPass);
    QVERIFY(m_sim.panel->monitoring);
    QCOMPARE(textsSince(firstLog), QStringList {"正在监视设备"});
}

void tst_IoMonitor::searchWhileMonitoring()
{
    start(Network);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network) > 0, 10000);
    const int firstLog = logCount();
    m_sim.panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QVERIFY(m_sim.panel->pendingSearch);
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(firstLog).contains("搜索结束>>共搜索到2个设备"), 20000);
    const QStringList log = textsSince(firstLog);
    QCOMPARE(log.mid(0, 2), (QStringList {"已退出监视", "开始搜索设备"}));
    QVERIFY(!m_sim.panel->monitoring);
    QVERIFY(!m_sim.panel->pendingSearch);
    QCOMPARE(m_sim.panel->loadedMasters.size(), 2);
}

QTEST_MAIN(tst_IoMonitor)
#include "tst_iomonitor.moc"
