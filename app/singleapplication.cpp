#include "singleapplication.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

#include "logcategories.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char kAck = '\x06';
// How long a start waits for a running instance to take its connection when the lock cannot tell.
constexpr int kProbeMs = 1000;

// The temporary folder is shared by all users on Unix; a per-user name keeps their instances apart.
QString instanceName(const QString& id)
{
#ifdef Q_OS_UNIX
    return id + QLatin1Char('-') + QString::number(::getuid());
#else
    return id;
#endif
}

} // namespace

SingleApplication::SingleApplication(const QString& id, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_serverName(instanceName(id))
    , m_lock(new QLockFile(QDir(QDir::tempPath()).filePath(m_serverName + QStringLiteral(".lock"))))
{
    // No age limit: a lock counts as stale only when its owner process is gone.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString app;
        // Only a lock that names a live owner means another instance. A lock that cannot be made
        // (no temporary folder, no permission) or read tells nothing: ask the local server.
        if ((m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &app))
            || serverAnswers()) {
            m_running = true;
            return;
        }
        qCWarning(lcApp, "[SingleApplication] no lock at %s (error %d) and no instance answers: starting",
                  qPrintable(QDir::tempPath()), int(m_lock->error()));
    }
    m_server = new QLocalServer(this);
    QLocalServer::removeServer(m_serverName); // a socket file left by a crashed instance
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName))
        qCWarning(lcApp, "[SingleApplication] cannot listen on %s: %s", qPrintable(m_serverName),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
    delete m_lock; // unlocks
}

bool SingleApplication::serverAnswers() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kProbeMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleApplication::isRunning() const
{
    return m_running;
}

bool SingleApplication::sendMessage(const QString& message, int timeout)
{
    if (!m_running)
        return false;
    QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    // The running instance may still be starting its server: retry until the deadline.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << message;
    socket.write(frame);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char ack = 0;
    socket.getChar(&ack);
    socket.disconnectFromServer();
    return ack == kAck;
}

void SingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    if (m_activateOnMessage == activateOnMessage)
        return;
    m_activateOnMessage = activateOnMessage;
    if (activateOnMessage)
        connect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
    else
        disconnect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
}

QWidget* SingleApplication::activationWindow() const
{
    return m_window;
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message arrives in pieces of any size: read once the whole QString is there.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QString message;
            in >> message;
            if (!in.commitTransaction()) {
                if (in.status() == QDataStream::ReadCorruptData)
                    socket->abort();
                return;
            }
            socket->putChar(kAck);
            socket->flush();
            emit messageReceived(message);
        });
    }
}

void SingleApplication::activateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
