#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTranslator;
class QueltInfomation;
class SingleApplication;
class SocketPellaxioMaster;
class UpdateTool;
class UpdateTool_SP;
class VUdpDeviceManager;
class autoupdateset;
class deviceConfigMain;
class deviceDescription;
class firstReadPage;
class modbusAssistant;
class updateBarShow;

namespace Ui {
class ToolMainWindow;
}

// The main window: device panel and module information on the left, configuration page and log
// pane on the right, menus for the tool windows, the language and the network card.
// A language change ends the event loop with restartCode; the program then builds a new window.
class ToolMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int restartCode = 886;

    explicit ToolMainWindow(QWidget* parent = nullptr);
    ~ToolMainWindow() override;

    // Shows main windows one after the other until one ends with a code other than restartCode;
    // returns that code.
    static int runWindows(SingleApplication& app);

signals:
    void ReTranslateUILanguage();
    void sig_updaEdition(QString masterEdition, QString slaveEdition);

public slots:
    void configViewChange(SocketPellaxioMaster* master, int slaveInbdex);
    void actionTriggerCbFunc();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void checkFirstRun();

private:
    void initMainLayout();
    void initWindowState();
    void connectSignals();
    void connectActions();
    void onNicActionTriggered(QAction* action);
    void switchLanguage(const QString& language);

    QTimer* firstRunTimer;
    int firstRunDelay;
    QTranslator* translator = nullptr;
    QTranslator* qtTranslator = nullptr; // Qt's own texts in Chinese; none in English
    deviceDescription* moduleDescription = nullptr;
    QStackedWidget* pageStack = nullptr;
    QueltInfomation* aboutPage = nullptr;
    VUdpDeviceManager* devicePanel = nullptr;
    UpdateTool* updateTool = nullptr;
    UpdateTool_SP* serialUpgrade = nullptr; // made when first asked for
    modbusAssistant* modbusAssist = nullptr;
    deviceConfigMain* configPage = nullptr;
    autoupdateset* updateSettings = nullptr;
    updateBarShow* upgradeDialog = nullptr;
    firstReadPage* agreementPage = nullptr;
    QSplitter* mainSplitter = nullptr;
    QSplitter* leftSplitter = nullptr;
    QSplitter* rightSplitter = nullptr;
    Ui::ToolMainWindow* ui;
};
