// The device panel's serial search end to end: the module simulator serves two masters as Modbus
// RTU slaves on one end of a socat pty pair, the panel scans the other end.
#include <QComboBox>
#include <QJsonArray>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "deviceserchprocessview.h"
#include "serialsocket.h"
#include "simulator.h"

using namespace panelfixture;

namespace {

// Counts the masters handed to deleteLater, as they are released.
class ReleaseCounter : public QObject
{
public:
    int masters = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && dynamic_cast<SocketPellaxioMaster*>(watched))
            ++masters;
        return false;
    }
};

} // namespace

class tst_SerialSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scan_data();
    void scan();
    void portThatWillNotOpen();
    void cancelStopsTheScan();

private:
    void configure(const QString& port, const QString& range);

    PtyPair m_pty;
    SimProcess m_sim;
    VUdpDeviceManager* m_panel = nullptr;
};

void tst_SerialSearch::initTestCase()
{
    QVERIFY2(m_pty.start(), qPrintable(m_pty.errorText()));
    const QJsonObject aoBoard {{"groups", QJsonArray {QJsonArray {4, 100}}}};
    const QJsonObject fixture {
        {"masters",
         QJsonArray {QJsonObject {{"mac", "02:51:4C:00:05:02"},
                                  {"address", 2},
                                  {"model", "QLT-QM9100-RTU"},
                                  {"firmware", "QM9100-V2.3.1"},
                                  {"network", QJsonObject {{"ip", "192.168.5.2"}}},
                                  {"boards", QJsonArray {QJsonObject {{"groups", QJsonArray {QJsonArray {1, 8}}}},
                                                         QJsonObject {{"groups", QJsonArray {QJsonArray {9, 4}}}}}}},
                     QJsonObject {{"mac", "02:51:4C:00:05:FF"},
                                  {"address", 255},
                                  {"model", "QLT-QM9200-RTU"},
                                  {"firmware", "QM9200-V1.0.0"},
                                  {"network", QJsonObject {{"ip", "192.168.5.255"}}}},
                     // Five boards of 100 AO channels put the sixth board's AO parameters 500
                     // registers after its DI ones: its AO output range starts where its DI
                     // filter does, with another count, so one of the two replies cannot be taken.
                     QJsonObject {{"mac", "02:51:4C:00:05:07"},
                                  {"address", 7},
                                  {"model", "QLT-QM9100-RTU"},
                                  {"firmware", "QM9100-V2.3.1"},
                                  {"overlapping_registers", true},
                                  {"boards", QJsonArray {aoBoard, aoBoard, aoBoard, aoBoard, aoBoard,
                                                         QJsonObject {{"groups", QJsonArray {QJsonArray {1, 8},
                                                                                             QJsonArray {4, 4}}}}}}}}},
        {"serial_ports", QJsonArray {QJsonObject {{"path", m_pty.simPort()}, {"create", false}, {"masters", QJsonArray {0, 1, 2}}}}}};
    QVERIFY2(m_sim.start(fixture, {"--no-udp"}), qPrintable(m_sim.errorText()));

    writeConfig({{"LanguageChaged", "YES"}}, true);
    m_panel = VUdpDeviceManager::instance();
    m_panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(0);
}

void tst_SerialSearch::cleanupTestCase()
{
    delete m_panel;
    m_sim.stop();
    m_pty.stop();
}

void tst_SerialSearch::scan_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QJsonObject>("faults"); // of the master at address 2
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QStringList>("expectedLog"); // after the line of the opened port
    QTest::addColumn<int>("released");

    const QString two = "参数加载成功>>Modbus地址:2,型号:QLT-QM9100-RTU";
    QTest::newRow("one master at 2") << "1-3" << QJsonObject() << QStringList {"QLT-QM9100-RTU|192.168.5.2|2"}
                                     << QStringList {two, "搜索结束>>共搜索到1个设备"} << 0;
    QTest::newRow("reversed range") << "3-1" << QJsonObject() << QStringList()
                                    << QStringList {"搜索结束>>共搜索到0个设备"} << 0;
    // 999 is clamped to 255, the last address: the scan must reach it and end.
    QTest::newRow("clamped range") << "253-999" << QJsonObject() << QStringList {"QLT-QM9200-RTU|192.168.5.255|0"}
                                   << QStringList {"参数加载成功>>Modbus地址:255,型号:QLT-QM9200-RTU",
                                                   "搜索结束>>共搜索到1个设备"}
                                   << 0;
    QTest::newRow("master map times out") << "2-2" << QJsonObject {{"skip_nth", 4}} << QStringList()
                                          << QStringList {"设备回复超时>>Modbus地址:2", "搜索结束>>共搜索到0个设备"}
                                          << 1;
    // The second board's model text is refused with a Modbus exception.
    QTest::newRow("board fails") << "2-2"
                                 << QJsonObject {{"exception", QJsonObject {{"code", 2}, {"function", 3}, {"start", 3208}}}}
                                 << QStringList() << QStringList {"报文解析错误>>Modbus地址:2", "搜索结束>>共搜索到0个设备"}
                                 << 1;
    QTest::newRow("board reply not taken") << "7-7" << QJsonObject() << QStringList()
                                           << QStringList {"参数加载失败1>>Modbus地址:7", "搜索结束>>共搜索到0个设备"}
                                           << 1;
}

void tst_SerialSearch::scan()
{
    QFETCH(QString, range);
    QFETCH(QJsonObject, faults);
    QFETCH(QStringList, expectedRows);
    QFETCH(QStringList, expectedLog);
    QFETCH(int, released);

    QVERIFY2(m_sim.setFaults(faults, 0), qPrintable(m_sim.errorText()));
    configure(m_pty.toolPort(), range);

    // The masters of the previous row go first, so that only this search's releases are counted.
    m_panel->clearDeviceList();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseCounter counter;
    qApp->installEventFilter(&counter);
    const int firstLog = logCount();
    m_panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->removeEventFilter(&counter);

    QVERIFY(!m_panel->busy);
    QCOMPARE(m_panel->interfaceInUse, 0);
    QVERIFY(!m_panel->searchProgress->isVisible());
    QStringList rows;
    QTreeWidget* list = tree(m_panel);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        rows << QStringLiteral("%1|%2|%3").arg(row->text(0), row->text(1)).arg(row->childCount());
    }
    QCOMPARE(rows, expectedRows);
    for (SocketPellaxioMaster* master : qAsConst(m_panel->loadedMasters))
        QCOMPARE(master->devType(), 21);

    // The serial search reports its failures in black.
    const QString opened = "串口打开成功>>" + m_pty.toolPort() + "-115200-8-1";
    QCOMPARE(textsSince(firstLog), (QStringList {"开始搜索设备", opened} + expectedLog));
    for (const LogRow& row : logSince(firstLog))
        QVERIFY2(!row.red, qPrintable(row.text));
    // A master that did not load is released, not lost.
    QCOMPARE(counter.masters, released);
}

void tst_SerialSearch::configure(const QString& port, const QString& range)
{
    writeConfig({{"ConfigPortName", port},
                 {"ConfigBaudrate", 115200},
                 {"ConfigDatabits", 8},
                 {"ConfigStopbits", 1},
                 {"ConfigParity", 0},
                 // Long enough for the simulator on a loaded machine; absent addresses cost it.
                 {"ConfigPortTimeout", 1000},
                 {"ConfigSerialSerchMod", "RANGE"},
                 {"ConfigSerialSerchAddr_Range", range}});
}

void tst_SerialSearch::portThatWillNotOpen()
{
    QVERIFY2(m_sim.setFaults({}, 0), qPrintable(m_sim.errorText()));
    configure("/nonexistent/ttyQLT", "1-3");
    m_panel->clearDeviceList();
    const int firstLog = logCount();
    m_panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();

    QVERIFY(!m_panel->busy);
    QVERIFY(!m_panel->searchProgress->isVisible());
    QCOMPARE(tree(m_panel)->topLevelItemCount(), 0);
    QCOMPARE(textsSince(firstLog), (QStringList {"开始搜索设备", "操作停止，串口打开失败>>/nonexistent/ttyQLT"}));
    QVERIFY(logSince(firstLog).last().red);
}

// Closing the progress window once the master at 2 is listed stops the scan there: the master
// stays, the one at 255 is never asked.
void tst_SerialSearch::cancelStopsTheScan()
{
    QVERIFY2(m_sim.setFaults({}, 0), qPrintable(m_sim.errorText()));
    QVERIFY2(m_sim.setFaults({}, 1), qPrintable(m_sim.errorText()));
    configure(m_pty.toolPort(), "1-255");
    m_panel->clearDeviceList();
    const int serialBefore = m_sim.stats(1).value("serial").toInt();
    const QMetaObject::Connection closer =
        connect(tree(m_panel)->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                QTimer::singleShot(0, m_panel->searchProgress, &QWidget::close);
        });
    const int firstLog = logCount();
    m_panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    disconnect(closer);

    QVERIFY(!m_panel->busy);
    QCOMPARE(tree(m_panel)->topLevelItemCount(), 1);
    QCOMPARE(m_panel->loadedMasters.size(), 1);
    const QStringList texts = textsSince(firstLog);
    QVERIFY(texts.contains(QStringLiteral("用户取消操作")));
    QCOMPARE(texts.last(), QStringLiteral("搜索结束>>共搜索到1个设备"));
    QCOMPARE(m_sim.stats(1).value("serial").toInt(), serialBefore);
}

QTEST_MAIN(tst_SerialSearch)
#include "tst_serialsearch.moc"
