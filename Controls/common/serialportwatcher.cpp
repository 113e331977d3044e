/*
 * Announces changes in the set of serial ports through portsChanged. On Windows it listens to the
 * system's device-change messages through a native event filter. Elsewhere it polls the port-name
 * function on a timer and compares the result with the last list. start and stop are idempotent,
 * and the destructor stops a running watcher.
 */
#include "serialportwatcher.h"

#include <QCoreApplication>

#include "logcategories.h"
#include "serialportnames.h"

#ifdef Q_OS_WIN
#include <windows.h>

namespace {
// Device-change message and its two events of interest (the values the system documents).
constexpr unsigned kDeviceChange = 0x0219;
constexpr unsigned kDeviceArrival = 0x8000;
constexpr unsigned kDeviceRemoveComplete = 0x8004;
} // namespace
#endif

// A null function falls back to SerialPortNames::listedNames, so names is always callable.
SerialPortWatcher::SerialPortWatcher(QObject* parent, std::function<QStringList()> portNames)
    : QObject(parent)
    , names(portNames ? std::move(portNames) : std::function<QStringList()>(&SerialPortNames::listedNames))
{
    pollTimer.setInterval(kDefaultPollMs);
    connect(&pollTimer, &QTimer::timeout, this, &SerialPortWatcher::poll);
}

SerialPortWatcher::~SerialPortWatcher()
{
    stop();
}

void SerialPortWatcher::start()
{
    if (running)
        return;
    running = true;
#ifdef Q_OS_WIN
    // On Windows the timer is never started, and messages alone drive the signal.
    QCoreApplication::instance()->installNativeEventFilter(this);
#else
    // The baseline is taken at start, so ports already present raise no signal.
    known = names();
    pollTimer.start();
#endif
}

void SerialPortWatcher::stop()
{
    if (!running)
        return;
    running = false;
#ifdef Q_OS_WIN
    // The application object may already be gone when the watcher is destroyed late.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
#endif
    pollTimer.stop();
}

bool SerialPortWatcher::isRunning() const
{
    return running;
}

void SerialPortWatcher::setPollInterval(int ms)
{
    // Zero or a negative interval becomes 1 ms.
    pollTimer.setInterval(qMax(1, ms));
}

bool SerialPortWatcher::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(result)
#ifdef Q_OS_WIN
    const MSG* msg = static_cast<const MSG*>(message);
    // Only the event kind is checked, not which device arrived or left. Receivers must re-read the
    // list themselves.
    if (msg && msg->message == kDeviceChange
        && (msg->wParam == kDeviceArrival || msg->wParam == kDeviceRemoveComplete))
        emit portsChanged();
#else
    Q_UNUSED(message)
#endif
    return false;
}

void SerialPortWatcher::poll()
{
    QStringList now = names();
    // The comparison is order-sensitive, so the same ports reported in a new order also count as a
    // change.
    if (now == known)
        return;
    qCDebug(lcApp) << "[SerialPortWatcher] ports now" << now;
    // known is updated before the emit, so a receiver that triggers another poll sees no change.
    known = std::move(now);
    emit portsChanged();
}
