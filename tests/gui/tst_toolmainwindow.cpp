// The main window: start-up order of the stores, translation, version bookkeeping, sizes,
// menu actions, language switch and the restart loop.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>

#include "autoupdateset.h"
#include "deviceconfigmain.h"
#include "devicedescription.h"
#include "firstreadpage.h"
#include "logooutput.h"
#include "windowfixture.h"
#include "modbusassistant.h"
#include "queltinfomation.h"
#include "searchnewedition.h"
#include "settingsstore.h"
#include "singleapplication.h"
#include "socketpellaxiomaster.h"
#include "toolmainwindow.h"
#include "updatetool.h"
#include "vudpdevicemanager.h"

using namespace fixture;

namespace {

const QString kTitleCN = QStringLiteral("QueltT系列分布式IO配置工具 V1.3");
const QString kTitleEN = QStringLiteral("QueltT Series Distributed IO Configuration Tool V1.3");

// Returns the window's QAction whose object name is name, or null when no child carries that name.
QAction* action(ToolMainWindow* w, const char* name)
{
    return w->findChild<QAction*>(name);
}

// Runs the event loop around trigger; returns the loop's exit code, 1 when nothing ended it.
int runAround(const std::function<void()>& trigger)
{
    // The trigger is queued with zero delay, so it runs only once exec() below has started the
    // loop; a trigger that calls exit() itself therefore ends this very loop.
    QTimer::singleShot(0, trigger);
    QTimer guard; // dies with this call, so it cannot end a later loop
    guard.setSingleShot(true);
    // Without an exit from the trigger, the loop ends with 1 after 1.5 s, so the languageSwitch
    // rows that expect 1 are those where nothing asked for a restart.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(1500);
    // Returns whatever code was passed to exit(), from the trigger or from the guard.
    return QCoreApplication::exec();
}

} // namespace

// QtTest runs each private slot as a test in the order declared, calling init() before and
// cleanup() after every test and every data row.
class tst_ToolMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // A failure in initTestCase skips every test of this object; the title checks need both
    // languages available.
    void initTestCase() { QVERIFY(provideTranslations()); }

    // Called before each data row as well, so no row sees what an earlier window wrote.
    void init() { resetStores(); }

    void cleanup()
    {
        // Every test leaves a fresh panel behind, as after a language switch.
        delete VUdpDeviceManager::instance();
    }

    void startupCopiesAndLanguage_data()
    {
        QTest::addColumn<QVariant>("legacyLanguage"); // invalid: not in the legacy store
        QTest::addColumn<bool>("firstStart");         // no settings file at all
        QTest::addColumn<QString>("title");
        QTest::newRow("EN") << QVariant("EN") << false << kTitleEN;
        QTest::newRow("CN") << QVariant("CN") << false << kTitleCN;
        // The language match is exact: "EN" gives English, "CN" and "en" give Chinese, and an
        // absent value gives English.
        QTest::newRow("en is not EN") << QVariant("en") << false << kTitleCN;
        QTest::newRow("absent") << QVariant() << false << kTitleEN;
        QTest::newRow("first start") << QVariant() << true << kTitleEN;
    }
    void startupCopiesAndLanguage()
    {
        QFETCH(QVariant, legacyLanguage);
        QFETCH(bool, firstStart);
        QFETCH(QString, title);
        if (firstStart) {
            resetStores({});
        } else {
            // The file says otherwise: the legacy store wins for "Language" and "skipVersion",
            // the file for every other key.
            writeConfig({{"PACTREAD", "YES"}, {"Language", "XX"}, {"skipVersion", "0.9"}, {"MANNGERWIDTH", 300}});
            // skipVersion goes from the legacy store into the file, so "1.2" replaces the file's
            // "0.9".
            legacy().setValue("skipVersion", "1.2");
            // MANNGERWIDTH goes the other way: the file's 300 overwrites this 1 in the legacy
            // store.
            legacy().setValue("MANNGERWIDTH", 1);
        }
        if (legacyLanguage.isValid())
            legacy().setValue("Language", legacyLanguage);
        // The values are synced before the window is built, so they are in the store that its
        // start-up reads.
        legacy().sync();

        // Building the window runs the whole start-up: the store copy, the translators, the
        // version stamp and the log pane.
        ToolMainWindow window;
        QCOMPARE(window.windowTitle(), title);
        // Qt's own texts (message-box buttons) follow the language of the window.
        const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
        QCOMPARE(yes == QLatin1String("&Yes"), title == kTitleEN);
        // Synced again so that the legacy store reads what the window wrote during start-up.
        legacy().sync();
        if (!firstStart) {
            QCOMPARE(readConfig().value("skipVersion").toString(), QString("1.2"));
            if (legacyLanguage.isValid())
                QCOMPARE(readConfig().value("Language").toString(), legacyLanguage.toString());
            else
                QVERIFY(readConfig().value("Language").isNull()); // copied as null, read as unset
            QCOMPARE(legacy().value("MANNGERWIDTH").toInt(), 300);
        }
        // softEdition is stamped "1.3" in every row, including a first start with no file.
        QCOMPARE(readJsonValue("softEdition").toString(), QString("1.3"));
        // The log pane is part of the window and speaks its language.
        const bool english = title == kTitleEN;
        // The log pane's top-level window is the main window, so the pane is placed inside it
        // rather than floating.
        QCOMPARE(logoOutput::instance()->window(), &window);
        QCOMPARE(logoOutput::instance()->findChild<QTableWidget*>()->horizontalHeaderItem(0)->text(),
                 english ? QString("Date") : QString("日期"));
        QCOMPARE(window.findChild<QMenu*>("menu_2")->title(), english ? QString("Network Card") : QString("选择网卡"));
    }

    void versionNeverGoesDown_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newer 1.4 stays") << QJsonValue("1.4") << "1.4";
        QTest::newRow("equal stays") << QJsonValue("1.3") << "1.3";
        QTest::newRow("older 1.2") << QJsonValue("1.2") << "1.3";
        QTest::newRow("empty") << QJsonValue("") << "1.3";
        QTest::newRow("text") << QJsonValue("abc") << "1.3";
        QTest::newRow("number 2") << QJsonValue(2) << "2";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "1.3";
    }
    void versionNeverGoesDown()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, expected);
        // PACTREAD set to YES keeps the first-run agreement page from opening;
        // agreementShownOncePerWindow shows what happens without it.
        QJsonObject config {{"PACTREAD", "YES"}};
        // Undefined rows leave the key out of the file entirely instead of writing a null.
        if (!stored.isUndefined())
            config.insert("softEdition", stored);
        writeConfig(config);
        ToolMainWindow window;
        QCOMPARE(readJsonValue("softEdition").toString(), expected);
    }

    void opensMaximisedWithoutStoredSize()
    {
        // One zero dimension is enough: a width of 1100 with a height of 0 still opens maximised.
        writeConfig({{"PACTREAD", "YES"}, {"USERAPPWIDTH", 1100}, {"USERAPPHEIGHT", 0}});
        ToolMainWindow window;
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    void garbageSizesDoNotBreakTheStart()
    {
        // Every size key holds a wrong type or an out-of-range value: a string, 1e300 (far beyond
        // int), a negative width, and a string and a null for the splitter sizes.
        writeConfig({{"PACTREAD", "YES"}, {"USERAPPWIDTH", "wide"}, {"USERAPPHEIGHT", 1e300},
                     {"MANNGERWIDTH", -5}, {"leftspliterh0", "x"}, {"rightspliterh1", QJsonValue::Null}});
        ToolMainWindow window;
        // The window is shown and exposed, so the start goes through showing as well as
        // construction.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowState() & Qt::WindowMaximized); // "wide" reads as 0
    }

    void upgradeWindowNeedsACard()
    {
        ToolMainWindow window;
        BoxCatcher box;
        // LocaIp is left unset here, which counts as no card chosen: the action shows one tip and
        // leaves the prebuilt upgrade window hidden.
        action(&window, "actionupdateToolWidget")->trigger();
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.title, QString("Tips"));
        QCOMPARE(box.text, QString("Please choose a local network card first"));
        // The upgrade window is built with the main window and stays hidden until the action
        // succeeds.
        QVERIFY(topLevel<UpdateTool>().at(0)->isHidden());
    }

    void toolWindowsStopAutoRefreshFirst_data()
    {
        QTest::addColumn<QByteArray>("actionName");
        QTest::addColumn<bool>("needsCard");
        QTest::newRow("Modbus assistant") << QByteArray("actionDbgAsst_wgt") << false;
        QTest::newRow("upgrade window") << QByteArray("actionupdateToolWidget") << true;
    }
    void toolWindowsStopAutoRefreshFirst()
    {
        QFETCH(QByteArray, actionName);
        QFETCH(bool, needsCard);
        ToolMainWindow window;
        // Setting LocaIp on that prebuilt upgrade window passes the card check, so the action goes
        // on to show it.
        if (needsCard)
            topLevel<UpdateTool>().at(0)->LocaIp = "10.77.0.1";
        auto* box = window.findChild<deviceConfigMain*>()->findChild<QCheckBox*>("checkBox_iofresh");
        // Auto-refresh is switched on and the panel is marked as monitoring; each tool action must
        // undo both before its window appears.
        box->setChecked(true);
        VUdpDeviceManager::instance()->monitoring = true;
        action(&window, actionName)->trigger();
        QVERIFY(!box->isChecked());
        QVERIFY(VUdpDeviceManager::instance()->stopRequested);
        QWidget* shown = needsCard ? static_cast<QWidget*>(topLevel<UpdateTool>().at(0))
                                   : static_cast<QWidget*>(topLevel<modbusAssistant>().at(0));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
        shown->hide();
    }

    void aboutAndSettings()
    {
        ToolMainWindow window;
        // The about window exists hidden from the start and is the one the action shows.
        QueltInfomation* about = topLevel<QueltInfomation>().at(0);
        QVERIFY(about->isHidden());
        action(&window, "actionqueltInformation")->trigger();
        QVERIFY(about->isVisible());
        about->hide();

        action(&window, "actionsetting")->trigger();
        QList<autoupdateset*> settings = topLevel<autoupdateset>();
        QCOMPARE(settings.size(), 1);
        settings.at(0)->close();
        action(&window, "actionsetting")->trigger();
        // Closing does not delete a settings window, and each trigger builds a new one, so two
        // exist here and the test deletes them itself.
        QCOMPARE(topLevel<autoupdateset>().size(), 2); // a new window on every use
        qDeleteAll(topLevel<autoupdateset>());
    }

    void languageSwitch_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QByteArray>("actionName");
        QTest::addColumn<QString>("panelState");
        QTest::addColumn<int>("rc");
        QTest::newRow("EN to CN") << QJsonValue("EN") << QByteArray("actionChinese") << "" << 886;
        // An absent Language counts as English: a switch to CN restarts (886), while the "absent
        // to EN" row changes nothing (1).
        QTest::newRow("absent to CN") << QJsonValue(QJsonValue::Undefined) << QByteArray("actionChinese") << "" << 886;
        // Any stored value other than the target counts as a change, so "DE" to EN restarts.
        QTest::newRow("other to EN") << QJsonValue("DE") << QByteArray("actionEnglish") << "" << 886;
        QTest::newRow("CN to CN") << QJsonValue("CN") << QByteArray("actionChinese") << "" << 1;
        QTest::newRow("absent to EN") << QJsonValue(QJsonValue::Undefined) << QByteArray("actionEnglish") << "" << 1;
        // A panel that is monitoring or busy refuses the switch with a message, and nothing is
        // written.
        QTest::newRow("monitoring") << QJsonValue("EN") << QByteArray("actionChinese") << "monitoring" << 1;
        QTest::newRow("busy") << QJsonValue("EN") << QByteArray("actionChinese") << "busy" << 1;
    }
    void languageSwitch()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QByteArray, actionName);
        QFETCH(QString, panelState);
        QFETCH(int, rc);
        QJsonObject config {{"PACTREAD", "YES"}};
        if (!stored.isUndefined()) {
            config.insert("Language", stored);
            // Language goes into the legacy store as well, since at start-up the legacy value wins
            // over the file.
            legacy().setValue("Language", stored.toString());
            legacy().sync();
        }
        writeConfig(config);
        ToolMainWindow window;
        window.show(); // closing the message box must not end the loop as the last window
        const QString target = actionName == "actionChinese" ? "CN" : "EN";
        // A QPointer turns null when the panel is deleted, which is how the restart branch sees
        // that the panel went.
        QPointer<VUdpDeviceManager> panel = VUdpDeviceManager::instance();
        panel->monitoring = panelState == "monitoring";
        panel->busy = panelState == "busy";
        const QJsonObject before = readConfig();

        BoxCatcher box;
        QCOMPARE(runAround([&] { action(&window, actionName)->trigger(); }), rc);
        legacy().sync();
        // The rows that expect 886 go down this branch; every other row expects 1, the guard's
        // code.
        if (rc == ToolMainWindow::restartCode) {
            QVERIFY(panel.isNull());
            QCOMPARE(readConfig().value("Language").toString(), target);
            QCOMPARE(legacy().value("Language").toString(), target);
            // The flag marks the next start as coming from a language switch; after the restart,
            // restartLoopKeepsOneLogPane expects it back at NO.
            QCOMPARE(readConfig().value("LanguageChaged").toString(), QString("YES"));
            QCOMPARE(box.seen, 0);
        } else {
            QVERIFY(!panel.isNull());
            // A refused or unneeded switch leaves the file exactly as it was before the trigger.
            QCOMPARE(readConfig(), before);
            QCOMPARE(box.seen, panelState.isEmpty() ? 0 : 1);
            if (box.seen)
                QCOMPARE(box.text, stored == "CN" ? QString("请先退出自动刷新") : QString("Please stop the automatic refresh first"));
            panel->monitoring = panel->busy = false;
        }
    }

    // runWindows builds window after window, and the driver polls every 20 ms. Step 0 notes the
    // first window and switches to Chinese; step 1 waits for a new window and for the old one to
    // be gone, checks it, then closes it, which must end runWindows with 0.
    void restartLoopKeepsOneLogPane()
    {
        SingleApplication& app = *static_cast<SingleApplication*>(qApp);
        QPointer<ToolMainWindow> first;
        QPointer<VUdpDeviceManager> firstPanel;
        QPointer<searchnewedition> checker;
        logoOutput* log = nullptr;
        int step = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            auto* current = qobject_cast<ToolMainWindow*>(app.activationWindow());
            if (!current)
                return;
            if (step == 0) {
                first = current;
                firstPanel = VUdpDeviceManager::instance();
                // The first panel's update checker is kept to show that it outlives the panel that
                // held it.
                checker = firstPanel->updateChecker;
                log = logoOutput::instance();
                // One row is added before the restart; the same pane must come back after it with
                // no rows.
                log->append("before", 2);
                ++step;
                action(current, "actionChinese")->trigger();
            } else if (step == 1 && current != first && first.isNull()) {
                ++step;
                QCOMPARE(current->windowTitle(), kTitleCN);
                QCOMPARE(logoOutput::instance(), log);
                QCOMPARE(log->window(), current);
                QVERIFY(log->isVisible());
                QCOMPARE(log->findChild<QTableWidget*>()->rowCount(), 0);
                QCOMPARE(log->findChild<QTableWidget*>()->horizontalHeaderItem(2)->text(), QString("信息"));
                QVERIFY(firstPanel.isNull());
                VUdpDeviceManager* panel = VUdpDeviceManager::instance();
                QCOMPARE(panel->window(), current);
                // The second panel gets no checker of its own, while the first one (checked next)
                // is still alive.
                QVERIFY(!panel->updateChecker); // the first checker keeps running alone
                QVERIFY(!checker.isNull());
                QCOMPARE(readJsonValue("LanguageChaged").toString(), QString("NO"));
                QCOMPARE(topLevel<ToolMainWindow>().size(), 1);
                current->close();
            }
        });
        driver.start(20);
        QTimer guard;
        // If the loop hangs, it ends after 20 s with 99, which the comparison with 0 then reports.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        QCOMPARE(ToolMainWindow::runWindows(app), 0);
        // step 2 proves that both stages ran, not just that the loop ended.
        QCOMPARE(step, 2);
        // After runWindows returns, the last window is still the activation window and is left for
        // the test to delete.
        delete app.activationWindow();
        delete checker;
    }

    void agreementShownOncePerWindow()
    {
        // With no settings at all, PACTREAD is unset and the window opens the agreement page by
        // itself.
        resetStores({});
        ToolMainWindow window;
        QPointer<firstReadPage> page;
        int shown = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* p = qobject_cast<firstReadPage*>(QApplication::activeModalWidget())) {
                ++shown;
                page = p;
                QTest::qWait(3500); // the first-run timer must not open it again meanwhile
                p->reject();
            }
        });
        poll.start(50);
        // PACTREAD must reach YES within 10 s even though the page was rejected.
        QTRY_COMPARE_WITH_TIMEOUT(readJsonValue("PACTREAD").toString(), QString("YES"), 10000);
        // This waits again after the rejection, so a second page opened later would still be
        // counted.
        QTest::qWait(3500);
        QCOMPARE(shown, 1);
        QVERIFY(!page.isNull());
    }

    // The window wires the panel to the configuration page, the module description and the
    // upgrade dialog by signature text: only a running window shows that each connection holds.
    void panelSignalsReachThePages()
    {
        ToolMainWindow window;
        VUdpDeviceManager* panel = VUdpDeviceManager::instance();
        QScopedPointer<SocketPellaxioMaster> master(new SocketPellaxioMaster);
        master->setDevType(21);
        const quint8 mac[6] = {0x02, 0x51, 0x4C, 0x00, 0x0A, 0x07};
        master->setMac(mac);

        // The page is handed the master directly; the -1 marks the master itself.
        emit panel->deviceChanged(master.data(), -1); // the master itself
        QCOMPARE(window.findChild<deviceConfigMain*>()->master(), master.data());

        emit panel->deviceChanged(static_cast<AbsModbusDeviceInfo*>(master.data()));
        auto* table = window.findChild<deviceDescription*>()->findChild<QTableWidget*>("tableWidget");
        // The description table shows the six MAC bytes set above as upper-case hex joined by
        // dashes.
        QCOMPARE(table->item(2, 1)->text(), QStringLiteral("02-51-4C-00-0A-07"));

        // The upgrade of board 3 of a master without boards: the dialog refuses with a message.
        BoxCatcher boxes;
        emit panel->sig_autoFirmUp(master.data(), 1, 3, nullptr);
        QCOMPARE(boxes.seen, 1);

        // These are sent while the master still exists, before the scoped pointer deletes it at
        // the end of the scope; they also show that every connected page takes a null device.
        emit panel->deviceChanged(static_cast<SocketPellaxioMaster*>(nullptr), 0);
        emit panel->deviceChanged(static_cast<AbsModbusDeviceInfo*>(nullptr));
    }

    void closedWindowLeavesPanelAndLogAlive()
    {
        QPointer<VUdpDeviceManager> panel;
        QPointer<logoOutput> log;
        {
            ToolMainWindow window;
            panel = VUdpDeviceManager::instance();
            log = logoOutput::instance();
        }
        QVERIFY(!panel.isNull());
        QVERIFY(!log.isNull());
        // After the window is destroyed, the panel no longer holds a configuration page, while the
        // panel and the log stay usable.
        QVERIFY(!panel->configPage);
        log->append("still here", 2);
    }
};

int main(int argc, char** argv)
{
    // A SingleApplication is built instead of QTEST_MAIN's application, because
    // restartLoopKeepsOneLogPane casts qApp to it and runs windows through it.
    SingleApplication app(QStringLiteral("tst_toolmainwindow"), argc, argv);
    tst_ToolMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolmainwindow.moc"
