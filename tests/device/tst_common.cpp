// The event-processing wait that every blocking step of the program uses.
#include "common.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

class tst_Common : public QObject
{
    Q_OBJECT

private slots:
    void delayOfNothingReturnsAtOnce_data();
    void delayOfNothingReturnsAtOnce();
    void delayLastsItsTimeAndKeepsEventsFlowing();
    void waitEndsWhenDoneHolds();
    void waitRunsOutWhenDoneNeverHolds();
    void nestedWaitsEachLastTheirOwnTime();
    void eventsAreProcessedWhenDue();
};

void tst_Common::delayOfNothingReturnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
}

void tst_Common::delayOfNothingReturnsAtOnce()
{
    QFETCH(int, ms);
    bool fired = false;
    // A timer object of this function, so that it cannot fire after the function has returned.
    QTimer pending;
    pending.setSingleShot(true);
    connect(&pending, &QTimer::timeout, this, [&] { fired = true; });
    pending.start(0);
    QElapsedTimer clock;
    clock.start();
    Common::delayMs(ms);
    QVERIFY(clock.elapsed() < 20);
    // No event was processed.
    QVERIFY(!fired);
    QVERIFY(!Common::processEventsFor(ms, [] { return true; }));
    QVERIFY(!fired);
}

void tst_Common::delayLastsItsTimeAndKeepsEventsFlowing()
{
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    Common::delayMs(50);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 50, qPrintable(QString::number(took)));
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

void tst_Common::waitEndsWhenDoneHolds()
{
    bool arrived = false;
    QTimer::singleShot(30, this, [&] { arrived = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Common::processEventsFor(5000, [&] { return arrived; }));
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 25 && took < 2000, qPrintable(QString::number(took)));
}

void tst_Common::waitRunsOutWhenDoneNeverHolds()
{
    int asked = 0;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Common::processEventsFor(100, [&] { ++asked; return false; }));
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 100 && took < 2000, qPrintable(QString::number(took)));
    // Asked after each round of events, and not in a busy loop. (Rounds come at least every
    // 20 ms, but a loaded machine may stall the process for most of the wait, so only "asked at
    // all" is certain.)
    QVERIFY2(asked >= 1 && asked < 1000, qPrintable(QString::number(asked)));
}

void tst_Common::nestedWaitsEachLastTheirOwnTime()
{
    qint64 inner = -1;
    QTimer::singleShot(10, this, [&] {
        QElapsedTimer clock;
        clock.start();
        Common::delayMs(40);
        inner = clock.elapsed();
    });
    QElapsedTimer clock;
    clock.start();
    Common::delayMs(30);
    const qint64 outer = clock.elapsed();
    QVERIFY2(inner >= 40, qPrintable(QString::number(inner)));
    // The outer wait cannot end while the inner one runs inside it.
    QVERIFY2(outer >= 50, qPrintable(QString::number(outer)));
}

void tst_Common::eventsAreProcessedWhenDue()
{
    bool fired = false;
    QTimer pending;
    pending.setSingleShot(true);
    connect(&pending, &QTimer::timeout, this, [&] { fired = true; });
    pending.start(0);
    // No event was processed for longer than the gap: one pass, without waiting.
    QThread::msleep(Common::kEventGapMs + 5);
    QElapsedTimer clock;
    clock.start();
    Common::processEventsIfDue();
    QVERIFY(fired);
    QVERIFY(clock.elapsed() < 1000);
}

QTEST_GUILESS_MAIN(tst_Common)
#include "tst_common.moc"
