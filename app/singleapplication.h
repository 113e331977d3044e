#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;
class QLockFile;

// An application of which only one instance runs per user and id. The first instance holds a
// lock file and listens on a local socket; a later one finds the lock taken (isRunning) and can
// hand the first a message (sendMessage), which answers with an acknowledgement.
// A lock or socket left behind by a crashed instance does not block the next start, and neither
// does a lock that cannot be made or read: then only an instance that answers on the socket counts.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(const QString& id, int& argc, char** argv);
    ~SingleApplication() override;

    bool isRunning() const;
    // Delivers message to the running instance; true once it acknowledged within timeout ms.
    bool sendMessage(const QString& message, int timeout = 5000);
    // With activateOnMessage, every message restores, raises and activates window.
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

signals:
    void messageReceived(const QString& message);

private:
    // A running instance takes a connection on the local socket.
    bool serverAnswers() const;
    void onNewConnection();
    void activateWindow();

    QString m_serverName;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
    QPointer<QWidget> m_window;
    bool m_activateOnMessage = false;
};
