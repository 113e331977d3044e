#include "common.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {
// Longest stretch handed to event processing in one call, so that a wait ends close to its time.
constexpr qint64 kMaxSliceMs = 20;

// When a wait of this thread last processed events (invalid: never).
QElapsedTimer& lastEventPass()
{
    static thread_local QElapsedTimer clock;
    return clock;
}
} // namespace

void Common::processEventsIfDue()
{
    QElapsedTimer& last = lastEventPass();
    if (last.isValid() && last.elapsed() < kEventGapMs)
        return;
    last.start();
    if (QAbstractEventDispatcher::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Common::delayMs(int ms)
{
    processEventsFor(ms);
}

bool Common::processEventsFor(int ms, const std::function<bool()>& done)
{
    if (ms <= 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    const qint64 deadlineNs = qint64(ms) * 1000000;

    // processEvents with a time limit returns at once when nothing is pending, so a loop of it
    // burns a core. Instead a precise one-shot timer bounds each sleep and WaitForMoreEvents sleeps
    // until that timer or any other event (a datagram, serial bytes, a repaint) arrives.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    const bool canSleep = QAbstractEventDispatcher::instance() != nullptr;

    for (;;) {
        const qint64 leftNs = deadlineNs - clock.nsecsElapsed();
        if (leftNs <= 0)
            return false;
        // Rounded up so that the timer never fires before the deadline and no zero-time rounds spin.
        const qint64 sliceMs = qMin(kMaxSliceMs, (leftNs + 999999) / 1000000);
        if (canSleep) {
            wake.start(int(sliceMs));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            lastEventPass().start();
        } else {
            // No event loop in this thread: nothing could arrive, so just sleep.
            QThread::msleep(quint64(sliceMs));
        }
        if (done && done())
            return true;
    }
}
