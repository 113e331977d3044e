// The device panel's network search end to end against the module simulator, inside the test's
// private network namespace: broadcast and unicast, faults, cancel and refusals.
#include <QComboBox>
#include <QJsonArray>
#include <QProgressBar>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "cudpsocket.h"
#include "deviceserchprocessview.h"
#include "macresolver.h"
#include "netguard.h"
#include "searchflood.h"
#include "simulator.h"
#include "udpdevctrunited.h"

using namespace panelfixture;

namespace {

const QStringList kMacs {"02-51-4C-00-01-01", "02-51-4C-00-01-02", "02-51-4C-00-01-03"};
const char kBootMac[] = "02:51:4C:00:0B:01";

// Stands in for the system's ARP lookup of a unicast target.
class FixedResolver : public MacResolver
{
public:
    QByteArray mac;
    QStringList asked;

    bool ping(const QString&, const QString&) override { return true; }
    bool resolve(quint8* out, const QString& target, const QString&) override
    {
        asked << target;
        if (mac.size() != 6)
            return false;
        memcpy(out, mac.constData(), 6);
        return true;
    }
};

} // namespace

class tst_NetworkSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void broadcastLoadsEveryMaster();
    void failedMasterIsLeftOut_data();
    void failedMasterIsLeftOut();
    void refusedBeforeSearching_data();
    void refusedBeforeSearching();
    void bootDeviceAloneListsNothing();
    void cancelKeepsWhatWasLoaded();
    void searchDuringSearchIsRefused();
    void floodIsCappedAndCancelStillWorks();
    void unicast_data();
    void unicast();

private:
    void search();
    QStringList rows() const;

    SimProcess m_sim;
    VUdpDeviceManager* m_panel = nullptr;
    int m_firstLog = 0;
};

void tst_NetworkSearch::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QJsonObject fixture = SimProcess::fixture("several-masters");
    QJsonArray masters = fixture.value("masters").toArray();
    masters.append(QJsonObject {{"mac", kBootMac}, {"boot", true}, {"address", 9}});
    fixture.insert("masters", masters);
    QVERIFY2(m_sim.start(fixture), qPrintable(m_sim.errorText()));

    writeConfig({{"LanguageChaged", "YES"}}, true);
    m_panel = VUdpDeviceManager::instance();
    m_panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));
    m_panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
}

void tst_NetworkSearch::init()
{
    for (int master = 0; master < 4; ++master)
        QVERIFY2(m_sim.setFaults({}, master), qPrintable(m_sim.errorText()));
    writeConfig({{"ConfigNetSerchMod", "BROADCAST"}});
    MacResolver::setActive(nullptr);
}

void tst_NetworkSearch::cleanupTestCase()
{
    delete m_panel;
    m_sim.stop();
}

void tst_NetworkSearch::search()
{
    m_firstLog = logCount();
    m_panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QVERIFY(!m_panel->busy);
    QVERIFY(!m_panel->searchProgress->isVisible());
    QCOMPARE(m_panel->interfaceInUse, 1);
    // The socket is bound only while the search runs.
    QVERIFY(m_panel->udpLink->socket->udpSocket == nullptr);
}

// "model|column 1|boards" per master row.
QStringList tst_NetworkSearch::rows() const
{
    QStringList out;
    QTreeWidget* list = tree(m_panel);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        out << QStringLiteral("%1|%2|%3").arg(row->text(0), row->text(1)).arg(row->childCount());
    }
    return out;
}

void tst_NetworkSearch::broadcastLoadsEveryMaster()
{
    SignalLog signals_(m_panel);
    QList<int> progress;
    auto* deviceBar = m_panel->searchProgress->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QVERIFY(deviceBar);
    const QMetaObject::Connection recorder =
        connect(deviceBar, &QProgressBar::valueChanged, this, [&progress](int value) { progress << value; });
    search();
    disconnect(recorder);

    const QString ip = qEnvironmentVariable("NETCFG_TEST_LOCAL_IP");
    QCOMPARE(rows(), (QStringList {"QLT-QM9100-ETH|" + ip + "|2", "QLT-QM9200-ETH|" + ip + "|3",
                                   "QLT-QM9100-ETH|" + ip + "|0"}));
    // The clearing at the start is the only signal of a search.
    QCOMPARE(signals_.events, (QStringList {"module:null", "master:null:0"}));

    // Only masters are loaded; the boot-mode device answered but gets no line of its own.
    const QList<LogRow> log = logSince(m_firstLog);
    QStringList texts;
    for (const LogRow& row : log) {
        texts << row.text;
        QVERIFY2(!row.red, qPrintable(row.text));
    }
    QCOMPARE(texts, (QStringList {"开始搜索设备", "正在查找网络中的所有设备......",
                                  "正在加载设备参数>>MAC地址：" + kMacs[0],
                                  "参数加载成功>>Modbus地址:1,型号:QLT-QM9100-ETH",
                                  "正在加载设备参数>>MAC地址：" + kMacs[1],
                                  "参数加载成功>>Modbus地址:2,型号:QLT-QM9200-ETH",
                                  "正在加载设备参数>>MAC地址：" + kMacs[2],
                                  "参数加载成功>>Modbus地址:247,型号:QLT-QM9100-ETH",
                                  "搜索结束>>共搜索到3个设备"}));

    // Whole register maps, the boards' included, came over the tunnel.
    QCOMPARE(m_panel->loadedMasters.size(), 3);
    SocketPellaxioMaster* second = m_panel->loadedMasters.at(1);
    QCOMPARE(second->ipAddress(), QStringLiteral("192.168.1.102"));
    QCOMPARE(second->regMap.value("REG_MAP_KEY_LINK_WORK_MODE").values, QList<quint16> {2});
    QCOMPARE(second->slaveList.size(), 3);
    QCOMPARE(second->slaveList.at(2)->moduleModel(),
             ModbusCmd::regsToString(m_sim.registers("holding", 3200 + 8 * 3, 8, 1)));
    QCOMPARE(second->slaveList.at(2)->regMap.value("REG_MAP_KEY_AO_OUTPUT_RANGE").values.size(), 4);
    // The share of the first master's requests sent, truncated: request i of M shows i * 100 / M.
    const int requests = m_panel->loadedMasters.at(0)->readCmdList().size();
    QList<int> expected;
    for (int i = 1; i <= requests; ++i) {
        if (expected.isEmpty() || expected.last() != i * 100 / requests)
            expected << i * 100 / requests;
    }
    const int start = progress.indexOf(expected.first());
    QVERIFY(start >= 0);
    QCOMPARE(progress.mid(start, expected.size()), expected);

    // The udp link owns the found devices, the boot-mode one included.
    QCOMPARE(m_panel->udpLink->deviceList().size(), 4);
}

void tst_NetworkSearch::failedMasterIsLeftOut_data()
{
    QTest::addColumn<QJsonObject>("faults"); // of the second master
    QTest::addColumn<QString>("text");
    QTest::newRow("third request times out") << QJsonObject {{"skip_nth", 3}} << "设备回复超时>>MAC地址：";
    // The firmware text answered with a Modbus exception: the reply fails the read check.
    QTest::newRow("exception reply") << QJsonObject {{"exception", QJsonObject {{"code", 2}, {"start", 3116}}}}
                                     << "报文解析错误>>MAC地址：";
}

void tst_NetworkSearch::failedMasterIsLeftOut()
{
    QFETCH(QJsonObject, faults);
    QFETCH(QString, text);
    QVERIFY2(m_sim.setFaults(faults, 1), qPrintable(m_sim.errorText()));
    search();

    QCOMPARE(rows(), (QStringList {"QLT-QM9100-ETH|10.77.0.1|2", "QLT-QM9100-ETH|10.77.0.1|0"}));
    // The network search tells its failures in red.
    const LogRow failure = findLog(m_firstLog, text.left(6));
    QCOMPARE(failure.text, text + kMacs[1]);
    QVERIFY(failure.red);
    QVERIFY(findLog(m_firstLog, "参数加载成功>>Modbus地址:2,").text.isEmpty());
    QCOMPARE(textsSince(m_firstLog).last(), QStringLiteral("搜索结束>>共搜索到2个设备"));
}

void tst_NetworkSearch::refusedBeforeSearching_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("text");
    QTest::newRow("no card chosen") << "" << "操作停止，请先指定本地网卡";
    // An address on no card of this namespace: the socket cannot bind it.
    QTest::newRow("bind failure") << "10.99.0.1" << "操作停止，绑定网卡失败>>Local:10.99.0.1";
}

void tst_NetworkSearch::refusedBeforeSearching()
{
    QFETCH(QString, card);
    QFETCH(QString, text);
    m_panel->setLocalIp(card);
    const int searches = m_sim.stats(0).value("search").toInt();
    bool shown = false;
    const QMetaObject::Connection watch =
        connect(logTable()->model(), &QAbstractItemModel::rowsInserted, this,
                [&] { shown = shown || m_panel->searchProgress->isVisible(); });
    search();
    disconnect(watch);
    m_panel->setLocalIp(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP"));

    QVERIFY(!shown);
    QCOMPARE(rows(), QStringList());
    QCOMPARE(textsSince(m_firstLog), (QStringList {"开始搜索设备", text}));
    QVERIFY(logSince(m_firstLog).last().red);
    QCOMPARE(m_sim.stats(0).value("search").toInt(), searches); // nothing was sent
}

void tst_NetworkSearch::bootDeviceAloneListsNothing()
{
    for (int master = 0; master < 3; ++master)
        QVERIFY2(m_sim.setFaults({{"no_reply", true}, {"on", QJsonArray {"search"}}}, master), qPrintable(m_sim.errorText()));
    search();

    QCOMPARE(m_panel->udpLink->deviceList().size(), 1);
    QCOMPARE(rows(), QStringList());
    QCOMPARE(textsSince(m_firstLog),
             (QStringList {"开始搜索设备", "正在查找网络中的所有设备......", "搜索结束>>共搜索到0个设备"}));
}

void tst_NetworkSearch::cancelKeepsWhatWasLoaded()
{
    // The user closes the progress window as soon as the first master is listed.
    QTreeWidget* list = tree(m_panel);
    const QMetaObject::Connection closer =
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                QTimer::singleShot(0, m_panel->searchProgress, &QWidget::close);
        });
    search();
    disconnect(closer);

    QCOMPARE(rows(), QStringList {"QLT-QM9100-ETH|10.77.0.1|2"});
    QCOMPARE(m_panel->loadedMasters.size(), 1);
    const QStringList texts = textsSince(m_firstLog);
    QVERIFY(texts.contains(QStringLiteral("用户取消操作")));
    QCOMPARE(texts.last(), QStringLiteral("搜索结束>>共搜索到1个设备"));
    QVERIFY(findLog(m_firstLog, "参数加载成功>>Modbus地址:2,").text.isEmpty());
}

void tst_NetworkSearch::searchDuringSearchIsRefused()
{
    // Pressed again while the first search collects replies.
    QTimer::singleShot(200, m_panel, &VUdpDeviceManager::onSearchClicked);
    search();

    QCOMPARE(rows().size(), 3);
    const QList<LogRow> log = logSince(m_firstLog);
    QCOMPARE(textsSince(m_firstLog).count(QStringLiteral("开始搜索设备")), 1);
    const LogRow busy = findLog(m_firstLog, "忙");
    QCOMPARE(busy.text, QStringLiteral("忙"));
    QVERIFY(busy.red);
    QCOMPARE(log.last().text, QStringLiteral("搜索结束>>共搜索到3个设备"));
}

// 1000 made-up masters answer the search besides the real ones. The search keeps at most 256
// devices and tells the user so in the log pane; the window stays usable: closing the progress
// window when the first made-up master times out ends the search there.
void tst_NetworkSearch::floodIsCappedAndCancelStillWorks()
{
    SearchFlood flood(1000, 21, QHostAddress(qEnvironmentVariable("NETCFG_TEST_LOCAL_IP")));
    QTimer::singleShot(0, &flood, [&flood] { flood.start(); });
    const QMetaObject::Connection closer =
        connect(logTable()->model(), &QAbstractItemModel::rowsInserted, this, [this] {
            // Once the row is filled in.
            QTimer::singleShot(0, m_panel->searchProgress, [this] {
                if (textsSince(m_firstLog).last().startsWith(QStringLiteral("设备回复超时")))
                    m_panel->searchProgress->close();
            });
        });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("search: \\d+ replies of further devices dropped"));
    search();
    disconnect(closer);

    QCOMPARE(m_panel->udpLink->deviceList().size(), UDPDevCtrUnited::kMaxSearchDevices);
    const int dropped = m_panel->udpLink->droppedReplies;
    QVERIFY2(dropped > 0, qPrintable(QString::number(dropped)));
    const LogRow capped = findLog(m_firstLog, "搜索到的设备过多");
    QCOMPARE(capped.text, QStringLiteral("搜索到的设备过多>>一次搜索最多保留256个设备，已丢弃%1个回复").arg(dropped));
    QVERIFY(capped.red);
    // The real masters are listed when their replies came before the 256th device's (on a
    // loaded machine the flood may come first).
    const int listed = rows().size();
    QVERIFY(listed <= 3);
    const QStringList texts = textsSince(m_firstLog);
    QCOMPARE(texts.filter(QStringLiteral("设备回复超时")).size(), 1);
    QVERIFY(texts.contains(QStringLiteral("用户取消操作")));
    QCOMPARE(texts.last(), QStringLiteral("搜索结束>>共搜索到%1个设备").arg(listed));
}

void tst_NetworkSearch::unicast_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QStringList>("expectedLog");

    const QByteArray first = QByteArray::fromHex("02514C000101");
    const QString found = "正在查找指定设备>>目标IP：";
    QTest::newRow("target answers") << "10.77.0.2" << first << QStringList {"QLT-QM9100-ETH|10.77.0.2|2"}
                                    << QStringList {"开始搜索设备", found + "10.77.0.2",
                                                    "正在加载设备参数>>MAC地址：" + kMacs[0],
                                                    "参数加载成功>>Modbus地址:1,型号:QLT-QM9100-ETH",
                                                    "搜索结束>>共搜索到1个设备"};
    // A hand-edited target with leading zeros is read as decimal, never as octal.
    QTest::newRow("leading zeros") << "010.077.000.002" << first << QStringList {"QLT-QM9100-ETH|10.77.0.2|2"}
                                   << QStringList {"开始搜索设备", found + "10.77.0.2",
                                                   "正在加载设备参数>>MAC地址：" + kMacs[0],
                                                   "参数加载成功>>Modbus地址:1,型号:QLT-QM9100-ETH",
                                                   "搜索结束>>共搜索到1个设备"};
    QTest::newRow("nobody has that MAC") << "10.77.0.2" << QByteArray::fromHex("02514C00FFFF") << QStringList()
                                         << QStringList {"开始搜索设备", found + "10.77.0.2",
                                                         "搜索结束>>共搜索到0个设备"};
    const QString invalid = "操作停止，目标IP地址无效>>目标IP：";
    for (const char* text : {"10.77.0.2 ; reboot", "10.77.2", "10.77.0.256", " 10.77.0.2", "10.77.0.2.", "0x0a.77.0.2"})
        QTest::newRow(text) << text << first << QStringList() << QStringList {"开始搜索设备", invalid + text};
}

void tst_NetworkSearch::unicast()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, mac);
    QFETCH(QStringList, expectedRows);
    QFETCH(QStringList, expectedLog);

    writeConfig({{"ConfigNetSerchMod", "UNICAST"}, {"ConfigNetTarIP", target}});
    FixedResolver resolver;
    resolver.mac = mac;
    MacResolver::setActive(&resolver);
    search();
    MacResolver::setActive(nullptr);

    QCOMPARE(rows(), expectedRows);
    QCOMPARE(textsSince(m_firstLog), expectedLog);
    const bool refused = expectedLog.last().startsWith(QStringLiteral("操作停止"));
    QCOMPARE(logSince(m_firstLog).last().red, refused);
    // A refused text never reaches the MAC lookup.
    QCOMPARE(resolver.asked, refused ? QStringList() : QStringList {interConfig::normalizedIpv4(target)});
}

QTEST_MAIN(tst_NetworkSearch)
#include "tst_networksearch.moc"
