#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// Tells when serial ports appear or vanish (a USB adapter plugged in or pulled out), so that a
// port list can be refilled. On Windows the system announces it with a device-change message,
// which the watcher takes from the application's native events; elsewhere it compares the
// system's port names every pollInterval while it runs. Quiet until start().
class SerialPortWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    static constexpr int kDefaultPollMs = 1000;

    // portNames lists the ports to compare; by default the system's listed ports.
    explicit SerialPortWatcher(QObject* parent = nullptr, std::function<QStringList()> portNames = {});
    ~SerialPortWatcher() override;

    void start();
    void stop();
    bool isRunning() const;
    void setPollInterval(int ms);

    // Windows: a WM_DEVICECHANGE message announcing an arrival or a completed removal. Never
    // consumes the message.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    void portsChanged();

private:
    void poll();

    std::function<QStringList()> names;
    QStringList known;
    QTimer pollTimer;
    bool running = false;
};
