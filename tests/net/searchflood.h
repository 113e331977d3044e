#pragma once

#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

// A host on the card's network that answers a search with the replies of `devices` made-up
// devices (MACs 02:FF:00:00:hi:lo, the given type code, address 1), each twice, sent to the
// tool's port in bursts from the event loop, so that none is lost in the receive buffer.
class SearchFlood : public QObject
{
public:
    SearchFlood(int devices, int type, const QHostAddress& tool) : m_devices(devices), m_type(type), m_tool(tool)
    {
        m_socket.bind(QHostAddress("10.77.0.2"), 0);
        connect(&m_timer, &QTimer::timeout, this, [this] { burst(); });
    }
    void start() { m_timer.start(1); }
    bool done() const { return m_next >= 2 * m_devices; }

private:
    void burst()
    {
        for (int i = 0; i < 40 && !done(); ++i, ++m_next) {
            const int device = m_next / 2;
            QByteArray reply = QByteArray::fromHex("fd0602ff0000");
            reply.append(char(device >> 8)).append(char(device & 0xFF)).append(char(m_type)).append(char(1));
            m_socket.writeDatagram(reply, m_tool, 1902);
        }
        if (done())
            m_timer.stop();
    }

    int m_devices;
    int m_type;
    QHostAddress m_tool;
    int m_next = 0;
    QUdpSocket m_socket;
    QTimer m_timer;
};
