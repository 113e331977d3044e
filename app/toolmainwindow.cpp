/*
 * Builds the main window, restores its layout and settings, and rebuilds it after a language
 * change. The constructor aligns the settings file with the legacy store, installs translators for
 * the stored language, builds the splitters, restores sizes and the chosen network card, and wires
 * the device panel to the other panes. The device panel and the log pane outlive each window: a
 * new window adds them to its splitters, and the destructor detaches any it still holds.
 * switchLanguage ends the event loop with restartCode, and runWindows then builds the next window.
 */
#include "toolmainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <cmath>
#include <limits>

#include "appresources.h"
#include "autoupdateset.h"
#include "deviceconfigmain.h"
#include "devicedescription.h"
#include "enetworkhelper.h"
#include "firstreadpage.h"
#include "logooutput.h"
#include "modbusassistant.h"
#include "queltinfomation.h"
#include "runtimefiles.h"
#include "settingsstore.h"
#include "singleapplication.h"
#include "ui_toolmainwindow.h"
#include "updatebarshow.h"
#include "updatetool.h"
#include "updatetool_sp.h"
#include "vudpdevicemanager.h"

namespace {

// Shown in the title. The three characters after the V, here 1.3, are what gets stored as
// softEdition.
const QString kVersionText = QStringLiteral("V1.3");
// Network-card menu entries carry the address after this mark; the text before the mark is the
// card's stored name.
const QString kAddressMark = QStringLiteral("ip.addr:");

// A number from the settings file; the file is hand-editable, so text or out-of-range values
// must not break the start: what is no number reads as 0, huge values are clamped.
double jsonNumber(const QString& key, const QVariant& def)
{
    bool ok = false;
    const double value = readJsonValue(key, def).toDouble(&ok);
    // Example: the text abc or an infinite value reads as 0, while 250 reads as 250.
    return ok && std::isfinite(value) ? value : 0.0;
}

int jsonInt(const QString& key, int def)
{
    const double value = jsonNumber(key, def);
    // Clamped before the cast, because converting a double outside int's range is undefined; 3e9
    // becomes 2147483647.
    return int(qBound<double>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// Tool windows have no parent; they start hidden and block the whole application while they are
// shown.
void makeHiddenModal(QWidget* window)
{
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
}

} // namespace

ToolMainWindow::ToolMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , firstRunTimer(new QTimer(this))
    , firstRunDelay(3000)
    , ui(new Ui::ToolMainWindow)
{
    // The first-run check fires firstRunDelay (3 s) after construction; checkFirstRun stops the
    // timer.
    firstRunTimer->setInterval(firstRunDelay);
    firstRunTimer->start();

    // The legacy store is the source of "skipVersion" and "Language", the file of everything else.
    createJsonFromSettings();
    copySettingsKeyToJson(QStringLiteral("skipVersion"));
    copySettingsKeyToJson(QStringLiteral("Language"));
    loadJsonToSettings();

    const QString lang = readJsonValue(QStringLiteral("Language"), QStringLiteral("EN")).toString();
    translator = new QTranslator;
    // Any stored value other than EN loads the Chinese file.
    const QString qm = lang == QLatin1String("EN") ? QStringLiteral("language/Language_EN.qm")
                                                   : QStringLiteral("language/Language_CN.qm");
    // If the file does not load, tr() returns the source texts, which are Chinese here.
    translator->load(runtimeFilePath(qm), QString(), QString(), QString());
    QCoreApplication::installTranslator(translator);
    // Qt's own texts (the buttons of message boxes and file dialogs) follow the same choice.
    if (lang != QLatin1String("EN")) {
        qtTranslator = new QTranslator;
        initAppResources();
        if (qtTranslator->load(QStringLiteral(":/translations/qtbase_zh_CN.qm")))
            QCoreApplication::installTranslator(qtTranslator);
    }

    ui->setupUi(this);
    // Example title: the translated name followed by a space and V1.3.
    setWindowTitle(tr("QueltT系列分布式IO配置工具") + QLatin1Char(' ') + kVersionText);

    // Order matters: initWindowState sizes the splitters that initMainLayout creates, and
    // connectSignals needs the panel, description and upgrade dialog that the two calls before it
    // create.
    initMainLayout();
    initWindowState();
    connectSignals();
    connectActions();

    // A rebuilt window starts with an empty log in its own language.
    logoOutput::instance(nullptr)->retranslate();
}

ToolMainWindow::~ToolMainWindow()
{
    // The log pane and a live device panel outlive the window: take them out before the
    // children go.
    for (int i = 0; rightSplitter && i < rightSplitter->count(); ++i) {
        if (auto* log = qobject_cast<logoOutput*>(rightSplitter->widget(i))) {
            // Detaching keeps the single log pane alive when the splitter deletes its children.
            // Usually the next window has already moved the pane away, and then no entry matches.
            log->setParent(nullptr);
            break;
        }
    }
    // Only a panel that still sits in this window's splitter is handled; a newer window may
    // already hold it.
    if (devicePanel && leftSplitter && leftSplitter->indexOf(devicePanel) >= 0) {
        // This window's connections are cut first, so signals from the surviving panel never reach
        // objects that are about to be deleted.
        disconnect(devicePanel, nullptr, this, nullptr);
        disconnect(devicePanel, nullptr, moduleDescription, nullptr);
        // The pointer is cleared only if it still names this window's page, which is deleted with
        // the window.
        if (devicePanel->configPage == configPage)
            devicePanel->configPage = nullptr;
        devicePanel->setParent(nullptr);
    }

    // These windows were created without a parent, so the window deletes them itself.
    delete aboutPage;
    delete updateTool;
    delete serialUpgrade;
    delete modbusAssist;
    delete upgradeDialog;
    delete agreementPage;
    delete ui;
    delete translator; // also removes it from the application
    delete qtTranslator;
}

int ToolMainWindow::runWindows(SingleApplication& app)
{
    // Each pass builds and shows a window and runs the event loop; only restartCode (886) leads to
    // another pass.
    for (;;) {
        auto* window = new ToolMainWindow(nullptr);
        window->show();
        // The newest window is the one that a second start brings to the front.
        app.setActivationWindow(window, true);
        const int rc = app.exec();
        if (rc != restartCode)
            return rc;
        // Destroyed in the next event loop, after the new window has taken over the log pane.
        window->deleteLater();
    }
}

void ToolMainWindow::initMainLayout()
{
    // The stored version never goes down.
    const QString number = kVersionText.mid(1, 3);
    // Example: a stored 1.2 is replaced by 1.3, while a stored 2.0 stays. A missing or non-numeric
    // value reads as 0 and is overwritten.
    if (number.toDouble() > jsonNumber(QStringLiteral("softEdition"), QString()))
        writeJsonValue(QStringLiteral("softEdition"), number);

    mainSplitter = new QSplitter(ui->centralwidget);
    mainSplitter->setOrientation(Qt::Horizontal);
    mainSplitter->setHandleWidth(6);
    mainSplitter->setMinimumWidth(1000);

    // The panel outlives windows; adding it to leftSplitter makes it a child of this window until
    // the destructor detaches it.
    devicePanel = VUdpDeviceManager::instance(nullptr);

    leftSplitter = new QSplitter(mainSplitter);
    leftSplitter->setOrientation(Qt::Vertical);
    leftSplitter->addWidget(devicePanel);

    moduleDescription = new deviceDescription(leftSplitter);
    leftSplitter->addWidget(moduleDescription);

    rightSplitter = new QSplitter(mainSplitter);
    rightSplitter->setOrientation(Qt::Vertical);

    pageStack = new QStackedWidget(rightSplitter);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(2);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(pageStack->sizePolicy().hasHeightForWidth());
    pageStack->setSizePolicy(policy);
    pageStack->setMinimumHeight(200);

    configPage = new deviceConfigMain(pageStack);
    pageStack->addWidget(configPage);
    // The panel reaches the configuration page through this pointer; the destructor clears it if
    // it still points here.
    devicePanel->configPage = configPage;

    connect(moduleDescription, &deviceDescription::signal_en_slave_para_store_clicked, configPage,
            &deviceConfigMain::setSlaveParaStoreEnable);

    rightSplitter->addWidget(pageStack);

    logoOutput* log = logoOutput::instance(this);
    log->setMinimumHeight(100);
    rightSplitter->addWidget(log); // moves the one pane out of a previous window

    // No pane of any splitter can be dragged down to zero size.
    for (QSplitter* splitter : {rightSplitter, leftSplitter, mainSplitter}) {
        splitter->setCollapsible(0, false);
        splitter->setCollapsible(1, false);
    }
    leftSplitter->setHandleWidth(6);
    rightSplitter->setHandleWidth(6);
    // The panes are resized only when the handle is released, not while it is being dragged.
    leftSplitter->setOpaqueResize(false);
    rightSplitter->setOpaqueResize(false);
    mainSplitter->setOpaqueResize(false);

    mainSplitter->addWidget(rightSplitter);
    // The left column keeps its width whenever the window's width changes (the first layout, a
    // maximised window): the right column takes the difference, so the stored width of the
    // device panel comes back exactly instead of shrinking a little at every start.
    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    ui->gridLayout_2->addWidget(mainSplitter, 0, 0, 1, 1);
}

void ToolMainWindow::initWindowState()
{
    // Each tool window is created once; the null checks stop a repeated call from making
    // duplicates.
    if (!aboutPage) {
        aboutPage = new QueltInfomation(nullptr);
        makeHiddenModal(aboutPage);
    }
    if (!updateTool) {
        updateTool = new UpdateTool(nullptr);
        makeHiddenModal(updateTool);
    }
    if (!modbusAssist) {
        modbusAssist = new modbusAssistant(nullptr);
        makeHiddenModal(modbusAssist);
    }
    if (!upgradeDialog) {
        upgradeDialog = new updateBarShow(nullptr);
        makeHiddenModal(upgradeDialog);
    }

    const QStringList cards = ENetworkHelper::getNetworkCardList();
    for (const QString& entry : cards) {
        auto* action = new QAction(entry, this);
        ui->menu_2->addAction(action);
        // The action passes itself, so the handler reads the text of the entry that was clicked.
        connect(action, &QAction::triggered, this, [this, action] { onNicActionTriggered(action); });
    }

    // The card is stored by its name part, so its current address is taken even if it changed.
    const QString chosen = readJsonValue(QStringLiteral("UserChosenETHCard"), QString()).toString();
    if (!chosen.isEmpty()) {
        for (const QString& entry : cards) {
            const int idx = entry.indexOf(kAddressMark);
            // Example: for the entry NIC ip.addr:X, left(idx) gives NIC with a trailing space, and
            // that must equal the stored name exactly; mid gives X.
            if (idx < 0 || entry.left(idx) != chosen)
                continue;
            const QString address = entry.mid(idx + kAddressMark.size());
            ui->menu_2->setTitle(entry);
            // The same three receivers as in onNicActionTriggered, but the stored name is not
            // rewritten.
            updateTool->LocaIp = address;
            upgradeDialog->LocaIp = address;
            devicePanel->setLocalIp(address);
            // The first matching card wins.
            break;
        }
    }

    // 0 means the key is missing or unreadable, and the window then opens maximised.
    const int width = jsonInt(QStringLiteral("USERAPPWIDTH"), 0);
    const int height = jsonInt(QStringLiteral("USERAPPHEIGHT"), 0);
    // A size saved on a larger screen would leave part of the window (the log pane) off this
    // one: such a window opens maximised, which the system fits to the screen, frame included.
    const QRect available = screen()->availableGeometry();
    // Example: a stored 1920x1080 on a screen with 1366x728 available opens maximised; a 0 in
    // either value does the same.
    if (width != 0 && height != 0 && width <= available.width() && height <= available.height())
        resize(width, height);
    else
        setWindowState(Qt::WindowMaximized);

    const int managerWidth = jsonInt(QStringLiteral("MANNGERWIDTH"), 250);
    // The width is read after the resize or maximise; the stretch factors give any later width
    // change to the right column.
    mainSplitter->setSizes({managerWidth, this->width() - managerWidth});
    // The defaults 790/290 and 850/230 apply only when the keys are absent.
    leftSplitter->setSizes(
        {jsonInt(QStringLiteral("leftspliterh0"), 790), jsonInt(QStringLiteral("leftspliterh1"), 290)});
    rightSplitter->setSizes(
        {jsonInt(QStringLiteral("rightspliterh0"), 850), jsonInt(QStringLiteral("rightspliterh1"), 230)});
}

void ToolMainWindow::connectSignals()
{
    // checkFirstRun runs on the first timeout, once the window is already on screen.
    connect(firstRunTimer, &QTimer::timeout, this, &ToolMainWindow::checkFirstRun);
    // String-based connections are checked only at run time; a signature mismatch leaves them
    // unconnected.
    connect(devicePanel, SIGNAL(sig_autoFirmUp(AbsSocketDeviceInfo*, int8_t, int8_t, QPushButton*)), upgradeDialog,
            SLOT(firmAutoUpdate(AbsSocketDeviceInfo*, int8_t, int8_t, QPushButton*)));
    // deviceChanged is overloaded: the master-and-slave form switches the configuration page, and
    // the module form fills the description.
    connect(devicePanel, SIGNAL(deviceChanged(SocketPellaxioMaster*, int)), this,
            SLOT(configViewChange(SocketPellaxioMaster*, int)));
    connect(devicePanel, SIGNAL(deviceChanged(AbsModbusDeviceInfo*)), moduleDescription,
            SLOT(showDescription(AbsModbusDeviceInfo*)));
}

void ToolMainWindow::connectActions()
{
    // All seven menu actions share one slot, which tells them apart by sender().
    for (QAction* action : {ui->actionqueltInformation, ui->actionupdateToolWidget, ui->actionSerialUpgrade,
                            ui->actionDbgAsst_wgt, ui->actionEnglish, ui->actionChinese, ui->actionsetting})
        connect(action, SIGNAL(triggered(bool)), this, SLOT(actionTriggerCbFunc()));
}

void ToolMainWindow::configViewChange(SocketPellaxioMaster* master, int slaveInbdex)
{
    configPage->setDevice(master, slaveInbdex);
}

void ToolMainWindow::actionTriggerCbFunc()
{
    // sender() is null on a direct call, so such a call matches no branch.
    QObject* action = sender();
    if (action == ui->actionqueltInformation) {
        if (aboutPage->isHidden())
            aboutPage->show();
    } else if (action == ui->actionsetting) {
        // A new settings window is created on every trigger; it is application-modal while shown.
        updateSettings = new autoupdateset(nullptr);
        updateSettings->setWindowModality(Qt::ApplicationModal);
        updateSettings->show();
    } else if (action == ui->actionupdateToolWidget) {
        // The network updater needs a card first; LocaIp is set from the card menu or from the
        // stored card.
        if (updateTool->LocaIp.isEmpty()) {
            QMessageBox::information(this, tr("提示"), tr("请先指定本地网卡"), QMessageBox::Ok, QMessageBox::NoButton);
            return;
        }
        // Auto refresh of the configuration page is stopped before an upgrade window or the
        // assistant opens.
        configPage->stopAutoRefresh();
        updateTool->show();
    } else if (action == ui->actionSerialUpgrade) {
        if (!serialUpgrade) {
            serialUpgrade = new UpdateTool_SP(nullptr);
            // The title is taken from the menu entry, so it follows the current language.
            serialUpgrade->setWindowTitle(ui->actionSerialUpgrade->text());
            makeHiddenModal(serialUpgrade);
        }
        configPage->stopAutoRefresh();
        serialUpgrade->show();
    } else if (action == ui->actionDbgAsst_wgt) {
        configPage->stopAutoRefresh();
        if (modbusAssist->isHidden())
            modbusAssist->show();
    } else if (action == ui->actionChinese) {
        switchLanguage(QStringLiteral("CN"));
    } else if (action == ui->actionEnglish) {
        switchLanguage(QStringLiteral("EN"));
    }
}

void ToolMainWindow::switchLanguage(const QString& language)
{
    // Choosing the current language does nothing and causes no restart.
    if (readJsonValue(QStringLiteral("Language"), QStringLiteral("EN")).toString() == language)
        return;
    // The panel is deleted below: not while the monitor or a device transaction runs inside it.
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    if (panel->monitoring || panel->busy) {
        QMessageBox::information(this, tr("提示"), tr("请先退出自动刷新"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The translators are only removed here; the destructor deletes them.
    QCoreApplication::removeTranslator(translator);
    if (qtTranslator)
        QCoreApplication::removeTranslator(qtTranslator);
    writeJsonValue(QStringLiteral("Language"), language);
    // Written to the legacy store as well, because the constructor copies Language from there into
    // the file at every start.
    copyJsonKeyToSettings(QStringLiteral("Language"));
    writeJsonValue(QStringLiteral("LanguageChaged"), QStringLiteral("YES"));
    if (devicePanel) {
        // devicePanel is cleared so that the destructor does not touch the deleted panel.
        delete devicePanel;
        devicePanel = nullptr;
    }
    // Ends app.exec() in runWindows with restartCode, which then builds the next window.
    QCoreApplication::exit(restartCode);
}

void ToolMainWindow::onNicActionTriggered(QAction* action)
{
    const QString text = action->text();
    ui->menu_2->setTitle(text);
    // An entry without the mark only changes the menu title.
    const int idx = text.indexOf(kAddressMark);
    if (idx < 0)
        return;
    const QString address = text.mid(idx + kAddressMark.size());
    updateTool->LocaIp = address;
    upgradeDialog->LocaIp = address;
    VUdpDeviceManager::instance()->setLocalIp(address);
    // Only the name part is stored; initWindowState matches it at the next start and takes the
    // card's current address.
    writeJsonValue(QStringLiteral("UserChosenETHCard"), text.left(idx));
}

void ToolMainWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
}

void ToolMainWindow::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event)
}

void ToolMainWindow::closeEvent(QCloseEvent* event)
{
    // Read back by initWindowState at the next start; a maximised window stores its maximised
    // size.
    writeJsonValue(QStringLiteral("USERAPPWIDTH"), width());
    writeJsonValue(QStringLiteral("USERAPPHEIGHT"), height());
    // The panel's width becomes the left column width restored from MANNGERWIDTH.
    writeJsonValue(QStringLiteral("MANNGERWIDTH"), VUdpDeviceManager::instance(nullptr)->width());
    const QList<int> left = leftSplitter->sizes();
    const QList<int> right = rightSplitter->sizes();
    // value() gives 0 for a missing pane, and that 0 is what is read back at the next start
    // instead of the default.
    writeJsonValue(QStringLiteral("leftspliterh0"), left.value(0));
    writeJsonValue(QStringLiteral("leftspliterh1"), left.value(1));
    writeJsonValue(QStringLiteral("rightspliterh0"), right.value(0));
    writeJsonValue(QStringLiteral("rightspliterh1"), right.value(1));
    // Only after the sizes are safe: the monitor ends at its next check.
    VUdpDeviceManager::instance(nullptr)->stopMonitor();
    event->accept();
}

void ToolMainWindow::checkFirstRun()
{
    // exec() runs a nested loop while the timer keeps firing; the agreementPage check keeps those
    // timeouts from opening a second dialog.
    if (!agreementPage
        && readJsonValue(QStringLiteral("PACTREAD"), QString()).toString() != QLatin1String("YES")) {
        agreementPage = new firstReadPage(nullptr);
        agreementPage->exec();
        // Set whichever way the dialog ended, so the terms are shown at most once.
        writeJsonValue(QStringLiteral("PACTREAD"), QStringLiteral("YES"));
    }
    // Reached by the first timeout and by any timeout during exec(), so the check runs once per
    // window.
    firstRunTimer->stop();
}
