// The device panel's auto-negotiation against the module simulator: the two trigger writes and the
// status reads on both links, retries, failure, an unanswered trigger, and the negotiation deferred
// by a running monitor (with a search pressed meanwhile).
#include <QElapsedTimer>
#include <QToolButton>
#include <QtTest>

#include "loadingview.h"
#include "panelsim.h"

using namespace panelfixture;
using namespace panelsim;

namespace {

// Frames are written as SentFrames::at formats them, function code and start register in hex: two
// single-register writes (Modbus function 06) at 0x7584 and 0x7585, then holding-register reads
// (function 03) from 0x7586.
const QString kTrigger1 = "06:7584";
const QString kTrigger2 = "06:7585";
const QString kStatus = "03:7586";

// Goes from the end backwards so that removeAt shifts no entry still to be checked, and drops
// every text starting with that prefix, so one expected list serves both links.
QStringList withoutPortLines(QStringList texts)
{
    for (int i = texts.size() - 1; i >= 0; --i) {
        if (texts.at(i).startsWith("串口打开成功"))
            texts.removeAt(i);
    }
    return texts;
}

// Builds simulated master n: a MAC ending in n, Modbus address n + 1 (so the three masters of
// initTestCase get 1 to 3), one board with a single group, and the delay before its negotiation
// status turns done.
QJsonObject master(int n, int delayMs)
{
    return QJsonObject {{"mac", QString("02:51:4C:00:0A:0%1").arg(n)},
                        {"address", n + 1},
                        {"negotiation", QJsonObject {{"delay_ms", delayMs}}},
                        {"boards", QJsonArray {QJsonObject {{"groups", QJsonArray {QJsonArray {1, 2}}}}}}};
}

// Pending deferred deletes are flushed first, so a LoadingView already closed with deleteLater no
// longer counts as a top-level widget.
bool indicatorGone()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<LoadingView*>(widget))
            return false;
    }
    return true;
}

} // namespace

class tst_AutoNegotiate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void negotiate_data();
    void negotiate();
    void noMasterSelected();
    void deferredByMonitor();

private:
    // Started once for all tests, so the simulator and its three masters carry state from one test
    // to the next; negotiate undoes it per row with a factory restore and by clearing the faults.
    PanelSim m_sim;
};

void tst_AutoNegotiate::initTestCase()
{
    // Status 1 at once, 1.2 s after the triggers, never.
    QVERIFY(m_sim.start({master(0, 0), master(1, 1200), master(2, -1)}));
}

void tst_AutoNegotiate::cleanupTestCase()
{
    m_sim.stop();
}

void tst_AutoNegotiate::negotiate_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("master");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<int>("minReads");
    QTest::addColumn<int>("maxReads");
    QTest::addColumn<QStringList>("expected");

    const QString start = "正在自动协商......";
    const QString done = "自动协商成功,请重新给设备上电";
    for (int link : {Serial, Network}) {
        const char* name = link == Serial ? "serial" : "network";
        // Each row gives the link, the master row, the simulator faults, the allowed range of
        // status reads and the log texts; a skipped or refused first write leaves no status read
        // at all.
        QTest::addRow("%s: done at once", name) << link << 0 << QJsonObject() << 1 << 1 << QStringList {start, done};
        QTest::addRow("%s: first write unanswered", name)
            << link << 0 << QJsonObject {{"skip_nth", 1}} << 0 << 0 << QStringList {start, "自动协商失败,回复超时"};
        QTest::addRow("%s: trigger refused", name)
            << link << 0 << QJsonObject {{"exception", 4}} << 0 << 0 << QStringList {start, "自动协商失败,回复超时"};
    }
    // Master 1 turns done 1.2 s after the triggers; with reads about 500 ms apart it shows on
    // roughly the third or fourth read, and the range 3 to 5 leaves room for timing.
    QTest::addRow("network: done after retries") << int(Network) << 1 << QJsonObject() << 3 << 5 << QStringList {start, done};
    // Master 2 never turns done, so the panel gives up after exactly six reads.
    QTest::addRow("network: never done") << int(Network) << 2 << QJsonObject() << 6 << 6
                                         << QStringList {start, "自动协商失败"};
}

void tst_AutoNegotiate::negotiate()
{
    QFETCH(int, link);
    QFETCH(int, master);
    QFETCH(QJsonObject, faults);
    QFETCH(int, minReads);
    QFETCH(int, maxReads);
    QFETCH(QStringList, expected);

    m_sim.setLink(Link(link));
    m_sim.select(master, 0);
    // A factory restore sets the simulated negotiation back to its start.
    m_sim.panel->restoreDevice();
    QVERIFY2(m_sim.sim.setFaults(faults, master), qPrintable(m_sim.sim.errorText()));
    // Made after the restore, so the restore's frames are not counted; firstLog likewise skips the
    // restore's log lines.
    SentFrames sent;
    const int firstLog = logCount();
    QElapsedTimer clock;
    clock.start();

    // The checks below run right after the click, so the whole negotiation must have finished
    // before click returns.
    m_sim.panel->findChild<QWidget*>("wgt_devbar")->findChild<QToolButton*>("toolButton_negotiate")->click();

    QCOMPARE(withoutPortLines(textsSince(firstLog)), expected);
    // A failure is shown in red, success is not.
    QCOMPARE(findLog(firstLog, expected.last()).red, !expected.last().startsWith("自动协商成功"));
    const QStringList frames = sent.all();
    const int reads = frames.count(kStatus);
    QVERIFY2(reads >= minReads && reads <= maxReads, qPrintable(frames.join(' ')));
    if (reads > 0) {
        QCOMPARE(frames.mid(0, 2), (QStringList {kTrigger1, kTrigger2}));
    } else {
        // No second trigger after an unanswered or refused first one.
        QCOMPARE(frames, QStringList {kTrigger1});
    }
    // Six waits of 500 ms make 3000 ms; 100 ms is allowed as slack for the timers.
    if (maxReads == 6) // every read but the first is preceded by a 500 ms wait, and the last followed
        QVERIFY(clock.elapsed() >= 6 * 500 - 100);
    QVERIFY(indicatorGone());
    // Faults are cleared before the idle check, so that row's faults are already gone for the next
    // row even if that check fails.
    QVERIFY2(m_sim.sim.setFaults({}, master), qPrintable(m_sim.sim.errorText()));
    QVERIFY(m_sim.idle());
}

void tst_AutoNegotiate::noMasterSelected()
{
    m_sim.setLink(Network);
    m_sim.select(0, 0);
    m_sim.panel->startMonitor();
    QVERIFY(m_sim.panel->monitoring);
    // Monitoring is running when the selection is cleared, which shows that without a master the
    // call neither asks the monitor to stop nor defers a negotiation; it only logs a prompt.
    m_sim.panel->selectedMaster = nullptr;
    const int firstLog = logCount();
    m_sim.panel->autoNegotiate();
    QCOMPARE(textsSince(firstLog), QStringList {"请先选择设备"});
    QVERIFY(!m_sim.panel->stopRequested);
    QVERIFY(!m_sim.panel->pendingNegotiation);
    // Stopped here so the next test begins with the panel idle; the stop is waited for up to 10 s.
    m_sim.panel->stopMonitor();
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim.panel->monitoring, 10000);
}

void tst_AutoNegotiate::deferredByMonitor()
{
    m_sim.setLink(Network);
    m_sim.select(0, 0);
    m_sim.panel->restoreDevice();
    m_sim.panel->startMonitor();
    // Waits until the master has received a tunnel frame, so the monitor is really polling when
    // the negotiation is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.frames(Network) > 0, 10000);

    // The first call only ends monitoring; a search pressed meanwhile does not replace it.
    const int firstLog = logCount();
    m_sim.panel->autoNegotiate();
    QVERIFY(m_sim.panel->stopRequested);
    QVERIFY(m_sim.panel->pendingNegotiation);
    m_sim.panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QVERIFY(m_sim.panel->pendingSearch);
    QVERIFY(m_sim.panel->pendingNegotiation);
    // Nothing is logged while both requests stay pending.
    QCOMPARE(textsSince(firstLog), QStringList());

    // Three devices, since the simulator serves the three masters of initTestCase; 20 s leave time
    // for the monitor to end and for the negotiation and the search to run in turn.
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(firstLog).contains("搜索结束>>共搜索到3个设备"), 20000);
    // The deferred negotiation runs first, once monitoring has ended, and the search starts only
    // after it has succeeded.
    QCOMPARE(textsSince(firstLog).mid(0, 4), (QStringList {"已退出监视", "正在自动协商......",
                                                           "自动协商成功,请重新给设备上电", "开始搜索设备"}));
    QVERIFY(!m_sim.panel->busy);
    QVERIFY(!m_sim.panel->pendingNegotiation && !m_sim.panel->pendingSearch);
}

QTEST_MAIN(tst_AutoNegotiate)
#include "tst_autonegotiate.moc"
