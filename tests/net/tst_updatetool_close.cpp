// The network upgrade window closed in the middle of a search round, against the module simulator
// in the test's private namespace. The window searches through the device panel's socket, so what
// the user does in the main window right after the close (switch the language, start the IO
// monitor, search with the panel) must find the panel whole and its socket as the panel left it.
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "../gui/windowfixture.h"
#include "cudpsocket.h"
#include "panelsim.h"
#include "toolmainwindow.h"
#include "updatetool.h"

class tst_UpdateToolClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeMidRound_data();
    void closeMidRound();

private:
    SimProcess m_sim;
    ToolMainWindow* m_window = nullptr;
    UpdateTool* m_tool = nullptr;
};

void tst_UpdateToolClose::initTestCase()
{
    QString why;
    QVERIFY2(insidePrivateNetwork(&why), qPrintable(why));
    QVERIFY(fixture::provideTranslations());
    QVERIFY2(m_sim.start(QJsonObject {{"masters", QJsonArray {panelsim::masterFixture()}}}), qPrintable(m_sim.errorText()));
    fixture::resetStores(
        {{"PACTREAD", "YES"}, {"Language", "CN"}, {"LanguageChaged", "YES"}, {"ConfigNetSerchMod", "BROADCAST"}});
    fixture::legacy().setValue("Language", "CN");
    fixture::legacy().sync();

    m_window = new ToolMainWindow;
    m_window->show(); // a closed message box must not end anything as the last window
    const QString ip = qEnvironmentVariable("NETCFG_TEST_LOCAL_IP");
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    panel->setLocalIp(ip);
    panel->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    m_tool = fixture::topLevel<UpdateTool>().value(0);
    QVERIFY(m_tool);
    m_tool->LocaIp = ip;
}

void tst_UpdateToolClose::cleanupTestCase()
{
    delete m_window;
    delete VUdpDeviceManager::instance();
    m_sim.stop();
}

void tst_UpdateToolClose::closeMidRound_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("language switch") << "language switch";
    QTest::newRow("monitor start") << "monitor start";
    QTest::newRow("panel search") << "panel search";
}

void tst_UpdateToolClose::closeMidRound()
{
    QFETCH(QString, action);
    QPointer<VUdpDeviceManager> panel = VUdpDeviceManager::instance();
    // The panel has loaded the master and works on its first board, without monitoring.
    QVERIFY2(m_sim.setFaults({}), qPrintable(m_sim.errorText()));
    panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    QCOMPARE(panel->loadedMasters.size(), 1);
    panel->selectedMaster = panel->loadedMasters.first();
    panel->selectedModule = panel->selectedMaster->slaveList.value(0);

    // Slow information reads: the window is closed while it reads the master it found.
    QVERIFY2(m_sim.setFaults({{"delay_ms", 100}, {"on", QJsonArray {"tunnel"}}}), qPrintable(m_sim.errorText()));
    m_tool->show();
    panelsim::SentFrames sent;
    int sentAtClose = -1;
    const int firstLog = panelfixture::logCount();
    fixture::BoxCatcher box;
    sent.onFrame = [&](const QByteArray&) {
        if (sentAtClose >= 0)
            return;
        sentAtClose = sent.frames.size();
        QTimer::singleShot(0, m_window, [&] {
            m_tool->close();
            if (action == "language switch")
                m_window->findChild<QAction*>(QStringLiteral("actionEnglish"))->trigger();
            else if (action == "monitor start")
                panel->startMonitor();
            else
                panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
        });
    };
    // Returns when the window's search has ended.
    m_tool->findChild<QPushButton*>(QStringLiteral("updateDeviceList"))->click();
    sent.onFrame = nullptr;

    QVERIFY(sentAtClose > 0);
    QVERIFY(!m_tool->isVisible());
    QVERIFY(!panel.isNull());
    // The round ended with the read under way at the close.
    QCOMPARE(sent.frames.size(), sentAtClose);
    // The socket is closed again, as the idle panel had it, and the panel is free.
    QVERIFY(panel->udpLink->socket->udpSocket == nullptr);
    QVERIFY(!panel->busy);
    QVERIFY(!panel->monitoring);
    QCOMPARE(fixture::readConfig().value("Language").toString(), QStringLiteral("CN"));
    if (action == "language switch") {
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.text, QStringLiteral("请先退出自动刷新"));
        return;
    }
    QCOMPARE(box.seen, 0);
    QCOMPARE(panelfixture::textsSince(firstLog), QStringList {"忙"});

    // Asked again, it works on the panel's own socket.
    QVERIFY2(m_sim.setFaults({}), qPrintable(m_sim.errorText()));
    const int again = panelfixture::logCount();
    if (action == "monitor start") {
        const int polls = m_sim.stats().value("tunnel").toInt();
        panel->startMonitor();
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.stats().value("tunnel").toInt() >= polls + 5, 10000);
        panel->stopMonitor();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->monitoring, 10000);
        QCOMPARE(panelfixture::textsSince(again), (QStringList {"正在监视设备", "已退出监视"}));
    } else {
        panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
        QVERIFY(panelfixture::textsSince(again).contains("搜索结束>>共搜索到1个设备"));
    }
}

QTEST_MAIN(tst_UpdateToolClose)
#include "tst_updatetool_close.moc"
