#pragma once
// The device panel working on one simulated master, reached both ways: the simulator answers the
// tunnel on UDP (inside the test's private namespace) and serves the same master on a socat pty.
// The master is found once by a network search; a test then picks the link with the panel's
// interface box and counts the frames the master received on it.

#include <QComboBox>
#include <QJsonArray>
#include <QLoggingCategory>
#include <functional>
#include <QSerialPort>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "netguard.h"
#include "serialsocket.h"
#include "udpdevctrunited.h"
#include "simulator.h"

namespace panelsim {

// The Modbus frames the panel sends, in order, on either link, taken from the links' debug lines.
// onFrame, when set, runs as each frame goes out (inside the exchange).
class SentFrames
{
public:
    QList<QByteArray> frames;
    std::function<void(const QByteArray& frame)> onFrame;

    SentFrames()
    {
        s_active = this;
        QLoggingCategory::setFilterRules(QStringLiteral("netcfg.device.debug=true"));
        m_previous = qInstallMessageHandler(&SentFrames::handle);
    }
    ~SentFrames()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_active = nullptr;
    }

    // Function code and start register of frame i ("02:0000"); empty past the end.
    QString at(int i) const
    {
        const QByteArray f = frames.value(i);
        if (f.size() < 4)
            return {};
        return QStringLiteral("%1:%2").arg(quint8(f.at(1)), 2, 16, QChar('0')).arg((quint8(f.at(2)) << 8) | quint8(f.at(3)), 4, 16, QChar('0'));
    }
    QStringList all() const
    {
        QStringList out;
        for (int i = 0; i < frames.size(); ++i)
            out << at(i);
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        SentFrames* self = s_active;
        if (!self || qstrcmp(context.category, "netcfg.device") != 0 || type != QtDebugMsg)
            return;
        QByteArray frame;
        const int serial = message.indexOf(QLatin1String("[serialSocket:]BytesSend:"));
        const int udp = message.indexOf(QLatin1String("[CUdpSocket] Send:"));
        if (serial >= 0) {
            frame = QByteArray::fromHex(message.mid(serial + 25).toLatin1());
        } else if (udp >= 0) {
            const QByteArray datagram = QByteArray::fromHex(message.mid(udp + 18).toLatin1());
            // FE 09, MAC, type, address, CRC, then the RTU frame.
            if (datagram.size() > 12 && quint8(datagram.at(0)) == 0xFE && quint8(datagram.at(1)) == 0x09)
                frame = datagram.mid(12);
        }
        if (frame.isEmpty())
            return;
        self->frames.append(frame);
        if (self->onFrame)
            self->onFrame(frame);
    }

    static inline SentFrames* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
};

enum Link { Serial = 0, Network = 1 };

// One board with every IO kind: DI 4, AI 2, DO 4, AO 2, TEMP 2 (five polls a pass), and one
// board without any channel of those kinds.
inline QJsonObject masterFixture()
{
    const QJsonArray allKinds {QJsonArray {1, 4}, QJsonArray {6, 2}, QJsonArray {2, 4}, QJsonArray {9, 2},
                               QJsonArray {12, 2}};
    return QJsonObject {
        {"mac", "02:51:4C:00:09:01"},
        {"address", 1},
        {"model", "QLT-QM9100-ETH"},
        {"firmware", "QM9100-V2.3.1"},
        {"boards", QJsonArray {QJsonObject {{"groups", allKinds},
                                            {"io", QJsonObject {{"di", QJsonArray {1, 0, 1, 1}},
                                                                {"ai", QJsonArray {4000, 12000}},
                                                                {"do", QJsonArray {0, 1, 0, 0}},
                                                                {"ao", QJsonArray {5000, 0}},
                                                                {"temp", QJsonArray {215, -52}}}}},
                               QJsonObject {{"groups", QJsonArray {QJsonArray {13, 1}}}}}}};
}

class PanelSim
{
public:
    PtyPair pty;
    SimProcess sim;
    VUdpDeviceManager* panel = nullptr;

    // Starts the simulator with the given masters (UDP and the pty) and loads them by a network
    // search with a fresh panel.
    bool start(const QJsonArray& masters = {masterFixture()})
    {
        QString why;
        if (!insidePrivateNetwork(&why)) {
            qWarning() << why;
            return false;
        }
        if (!pty.start()) {
            qWarning() << pty.errorText();
            return false;
        }
        QJsonArray served;
        for (int i = 0; i < masters.size(); ++i)
            served.append(i);
        const QJsonObject fixture {
            {"masters", masters},
            {"serial_ports", QJsonArray {QJsonObject {{"path", pty.simPort()}, {"create", false}, {"masters", served}}}}};
        if (!sim.start(fixture)) {
            qWarning() << sim.errorText();
            return false;
        }
        panelfixture::writeConfig({{"LanguageChaged", "YES"},
                                   {"ConfigNetSerchMod", "BROADCAST"},
                                   {"ConfigPortName", pty.toolPort()},
                                   {"ConfigBaudrate", 115200},
                                   {"ConfigDatabits", 8},
                                   {"ConfigStopbits", 1},
                                   {"ConfigParity", 0},
                                   {"ConfigPortTimeout", 200}},
                                  true);
        panel = VUdpDeviceManager::instance();
        panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));
        setLink(Network);
        panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
        return panel->loadedMasters.size() == masters.size();
    }

    void stop()
    {
        delete panel;
        panel = nullptr;
        sim.stop();
        pty.stop();
    }

    void setLink(Link link) { panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(link); }

    SocketPellaxioMaster* master(int i = 0) const { return panel->loadedMasters.value(i); }

    // Presses the tree row of a master (board -1) or of one of its boards.
    void select(int masterRow, int board = -1)
    {
        QTreeWidgetItem* row = panelfixture::tree(panel)->topLevelItem(masterRow);
        panel->onItemPressed(board < 0 ? row : row->child(board), 0);
    }

    // Modbus requests the master received on a link since the simulator started.
    int frames(Link link, int master = 0)
    {
        return sim.stats(master).value(link == Network ? "tunnel" : "serial").toInt();
    }

    // Links closed and the panel free again, as after every transaction.
    bool idle() const
    {
        return !panel->busy && !panel->monitoring && panel->udpLink->socket->udpSocket == nullptr
               && !panel->serialLink->serialPort->isOpen();
    }
};

} // namespace panelsim
