// The device panel as the main window relies on it, and the update checker it starts.
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "deviceconfigmain.h"
#include "searchnewedition.h"
#include "settingsstore.h"
#include "socketpellaxiomaster.h"
#include "vudpdevicemanager.h"

// Records the panel's two deviceChanged signals in the order they come.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Each entry is "module set|null" or "master set|null <index>", appended in arrival order, so
    // a test can compare both the pair of signals and their order with one list.
    QStringList calls;
public slots:
    // Only whether the pointer is null is kept, because the tests check the clearing signals,
    // which carry null.
    void onModule(AbsModbusDeviceInfo* dev) { calls << QString("module %1").arg(dev ? "set" : "null"); }
    void onMaster(SocketPellaxioMaster* master, int index)
    {
        calls << QString("master %1 %2").arg(master ? "set" : "null").arg(index);
    }
};

// Tests for the panel singleton, the settings it reads on construction, the monitor stop request,
// the config page's reaction to selections, and the update checker's timers.
class tst_VUdpDeviceManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function: m_config.json becomes an empty object, so no test sees a
    // LanguageChaged or other key left by the previous one.
    void init()
    {
        QFile config("m_config.json");
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("{}");
    }

    // instance() hands back the living object and ignores a parent given on a later call. Deleting
    // it emits the module clearing, then the master clearing with index 0. The next instance()
    // builds a fresh panel.
    void oneInstanceUntilDeleted()
    {
        QPointer<VUdpDeviceManager> first = VUdpDeviceManager::instance();
        QWidget parent;
        QCOMPARE(VUdpDeviceManager::instance(&parent), first.data());
        // The parent passed on the second call was not applied.
        QVERIFY(!first->parentWidget());
        Recorder recorder;
        connect(first, SIGNAL(deviceChanged(AbsModbusDeviceInfo*)), &recorder, SLOT(onModule(AbsModbusDeviceInfo*)));
        connect(first, SIGNAL(deviceChanged(SocketPellaxioMaster*, int)), &recorder,
                SLOT(onMaster(SocketPellaxioMaster*, int)));
        // The QPointer goes null here. Both deviceChanged overloads fire during deletion, before
        // the recorder is checked.
        delete first;
        QCOMPARE(recorder.calls, (QStringList {"module null", "master null 0"}));
        VUdpDeviceManager* second = VUdpDeviceManager::instance();
        QVERIFY(second);
        QVERIFY(first.isNull());
        delete second;
    }

    // The checker is skipped only for the exact, case-sensitive value "YES". An absent key, "NO"
    // or "yes" all start it. In every row the panel leaves LanguageChaged as "NO" afterwards.
    void updateCheckerOnlyWithoutLanguageChange_data()
    {
        QTest::addColumn<QString>("languageChanged");
        QTest::addColumn<bool>("checker");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("NO") << "NO" << true;
        QTest::newRow("yes is not YES") << "yes" << true;
        QTest::newRow("YES") << "YES" << false;
    }
    void updateCheckerOnlyWithoutLanguageChange()
    {
        QFETCH(QString, languageChanged);
        QFETCH(bool, checker);
        // A null QString marks the "absent" row, so the key is not written at all.
        if (!languageChanged.isNull())
            writeJsonValue("LanguageChaged", languageChanged);
        VUdpDeviceManager panel;
        QCOMPARE(panel.updateChecker != nullptr, checker);
        QCOMPARE(readJsonValue("LanguageChaged").toString(), QString("NO"));
        // In the "YES" row this deletes a null pointer, which does nothing.
        delete panel.updateChecker;
    }

    // With an empty store the interface combo starts at index 0. After DevCtrInterface is set to
    // 1, a newly built panel starts at index 1. The inner scope destroys the first panel before
    // the store is written.
    void interfaceChoiceFromLegacyStore()
    {
        {
            VUdpDeviceManager panel;
            QCOMPARE(panel.findChild<QComboBox*>("comboBox")->currentIndex(), 0);
            delete panel.updateChecker;
        }
        writeSettingsValue("DevCtrInterface", 1);
        VUdpDeviceManager panel;
        QCOMPARE(panel.findChild<QComboBox*>("comboBox")->currentIndex(), 1);
        delete panel.updateChecker;
    }

    // stopMonitor only raises stopRequested while monitoring is true. The first call, made while
    // not monitoring, must leave it false.
    void stopMonitorOnlyAsksWhileMonitoring()
    {
        VUdpDeviceManager* panel = VUdpDeviceManager::instance();
        panel->stopMonitor();
        QVERIFY(!panel->stopRequested);
        panel->monitoring = true;
        panel->stopMonitor();
        QVERIFY(panel->stopRequested);
        delete panel->updateChecker;
        delete panel;
    }

    // Checks deviceConfigMain against the panel singleton. A null device unticks checkBox_iofresh
    // and hides the page. stopAutoRefresh unticks the box and, while the panel is monitoring,
    // raises its stop request. A board index past the end is tolerated.
    void configPageFollowsNullSelection()
    {
        VUdpDeviceManager* panel = VUdpDeviceManager::instance();
        QWidget stack;
        auto* page = new deviceConfigMain(&stack);
        // The page and its parent are shown so that isHidden and isVisible reflect what setDevice
        // does.
        stack.show();
        page->show();
        auto* box = page->findChild<QCheckBox*>("checkBox_iofresh");
        box->setChecked(true);
        QVERIFY(page->setDevice(nullptr, 0));
        QVERIFY(!box->isChecked());
        QVERIFY(page->isHidden());

        box->setChecked(true);
        panel->monitoring = true;
        page->stopAutoRefresh();
        QVERIFY(!box->isChecked());
        QVERIFY(panel->stopRequested);

        // A master without boards: the page shows it and stops auto refresh.
        SocketPellaxioMaster bare;
        box->setChecked(true);
        // Reset so the next check proves that selecting the bare master raised the request again.
        panel->stopRequested = false;
        QVERIFY(page->setDevice(&bare, -1));
        QVERIFY(!box->isChecked());
        QVERIFY(panel->stopRequested);
        QVERIFY(page->isVisible());

        // With boards, -1 means the first one; choosing it ticks auto refresh.
        SocketPellaxioMaster master;
        // 34 zero bytes, with only the group count and group 1's type and channel count set.
        QByteArray descriptor(34, '\0');
        descriptor[3] = 2;  // two groups, group 1 at bytes 7..9
        descriptor[7] = 1;  // DI
        descriptor[9] = 8;  // eight channels
        // The same descriptor is added as board 0 and board 1, giving the master two boards.
        QVERIFY(master.addSlave(descriptor, 0));
        QVERIFY(master.addSlave(descriptor, 1));
        QVERIFY(page->setDevice(&master, -1));
        QVERIFY(box->isChecked());
        page->hide();
        QVERIFY(page->setDevice(&master, 0)); // the board already shown: nothing happens
        QVERIFY(page->isHidden());
        QVERIFY(page->setDevice(&master, 1));
        QVERIFY(page->isVisible());
        QVERIFY(page->setDevice(&master, 7)); // no such board: no crash
        QVERIFY(page->setDevice(nullptr, 0));

        // A value of 1 enables parameter storing and 0 disables it, reported through the return
        // value.
        QCOMPARE(page->setSlaveParaStoreEnable(1), true);
        QCOMPARE(page->setSlaveParaStoreEnable(0), false);
        delete panel->updateChecker;
        delete panel;
    }

    // The checker owns exactly two QTimer children, of 2000 ms and 1800000 ms. Both start running.
    // The short one stops after firing once, while the long one stays active.
    void checkerStartsItsTwoTimers()
    {
        searchnewedition checker;
        QList<QTimer*> timers = checker.findChildren<QTimer*>();
        QCOMPARE(timers.size(), 2);
        // Sorted by interval so the check does not depend on the order findChildren returns.
        std::sort(timers.begin(), timers.end(), [](QTimer* a, QTimer* b) { return a->interval() < b->interval(); });
        QCOMPARE(timers[0]->interval(), 2000);
        QCOMPARE(timers[1]->interval(), 1800000);
        QVERIFY(timers[0]->isActive() && timers[1]->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!timers[0]->isActive(), 5000); // the first check runs once
        QVERIFY(timers[1]->isActive());
    }
};

QTEST_MAIN(tst_VUdpDeviceManager)
#include "tst_vudpdevicemanager.moc"
