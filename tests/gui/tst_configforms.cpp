// The designer forms of the configuration page and of the analog output widget: the names and
// classes the page's code binds to, and the state the forms leave behind.
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <qcustomplot.h>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_coilcontrol.h"
#include "ctmctr_discreteinput.h"
#include "ecombobox.h"
#include "ui_ctmctr_analogoutput.h"
#include "ui_deviceconfigmain.h"
#include "userdoublespinbox.h"

class tst_ConfigForms : public QObject
{
    Q_OBJECT

    QWidget m_page;
    // The page and its form are shared by every test function. setupUi runs once, and no test here
    // changes the page, so stateAfterSetup sees the form as built.
    Ui::deviceConfigMain m_ui;

private slots:
    void initTestCase() { m_ui.setupUi(&m_page); }

    // Names the page's code looks up, with the class it casts to and the widget holding it.
    void pageObjects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        // The row tag is the object name itself, so a failing row names the widget.
        auto row = [](const QString& name, const char* cls, const char* parent) {
            QTest::newRow(qPrintable(name)) << name << QString(cls) << QString(parent);
        };
        for (int n = 1; n <= 16; ++n) {
            row(QString("DI_%1").arg(n), "CtmCtr_DiscreteInput", "widget_ao_4");
            row(QString("DO_%1").arg(n), "CtmCtr_CoilControl", "widget_ao_3");
            // The ninth analog input is named "AI_09", not "AI_9". Inputs 1 to 8 sit in
            // widget_ao_2, and 9 to 16 in widget_ao_6.
            row(n == 9 ? QString("AI_09") : QString("AI_%1").arg(n), "CtmCtr_AnalogInput",
                n <= 8 ? "widget_ao_2" : "widget_ao_6");
        }
        for (int n = 1; n <= 8; ++n)
            row(QString("AO_%1").arg(n), "CtmCtr_AnalogOutput", "widget_ao_5");
        row("widget", "QWidget", "deviceConfigMain");
        row("checkBox_iofresh", "QCheckBox", "widget");
        row("ledit_refreshPerid", "QSpinBox", "widget");
        row("stackedWidget", "QStackedWidget", "deviceConfigMain");
        row("btn_iocfgview", "QPushButton", "deviceConfigMain");
        row("btn_paracfgview", "QPushButton", "deviceConfigMain");
        row("btn_save", "QPushButton", "deviceConfigMain");
        row("draw_widget", "QCustomPlot", "groupBox_TEMP");
        row("temp_tableWidget", "QTableWidget", "groupBox_TEMP");
        row("chart_set_tableWidget", "QTableWidget", "widget_2");
        row("X_span_spinBox", "QSpinBox", "widget_3");
        row("stop_refresh", "QPushButton", "widget_2");
        row("save_buton", "QPushButton", "widget_2");
        row("channle_Uint", "QComboBox", "widget_4");
        row("comboBox_uartbaudrate_2", "EComboBox", "grp_basicpara_2");
        row("cmbox_dhcp_2", "QComboBox", "groupBox_4");
        row("lineEdit__mask_2", "QLineEdit", "groupBox_4");
        row("lineEdit_dnsserver_3", "QLineEdit", "groupBox_4");
        row("spinBox_modbusaddr_2", "QSpinBox", "grp_basicpara_2");
        row("tableWidget_do_para", "QTableWidget", "tab_2");
        row("tableWidget_di_para", "QTableWidget", "tab_3");
        row("tableWidget_ai_para", "QTableWidget", "tab_4");
        row("tableWidget_ao_para", "QTableWidget", "tab_5");
        row("tableWidget_temp_para", "QTableWidget", "tab_6");
    }

    void pageObjects()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        // findChildren searches the whole tree, so a count of 1 means the name is unique on the
        // page.
        const QList<QWidget*> found = m_page.findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        // metaObject reports the promoted class, for example QCustomPlot or EComboBox, rather than
        // the placeholder base class.
        QCOMPARE(QString(found.first()->metaObject()->className()), className);
        QCOMPARE(found.first()->parentWidget()->objectName(), parentName);
    }

    // The strips are as tall as their first widget; the channels sit left to right.
    void channelStrips_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QSize>("firstMin");
        QTest::addColumn<QSize>("otherMin");
        // The first widget of each strip has a larger minimum height than the rest (DI 105 against
        // 80). On the AO strip the two sizes are the same.
        QTest::newRow("DI") << "DI_1" << "DI_2" << QSize(56, 105) << QSize(56, 80);
        QTest::newRow("DO") << "DO_1" << "DO_2" << QSize(56, 135) << QSize(56, 120);
        QTest::newRow("AI low") << "AI_1" << "AI_2" << QSize(110, 200) << QSize(110, 150);
        QTest::newRow("AI high") << "AI_09" << "AI_10" << QSize(110, 200) << QSize(110, 150);
        QTest::newRow("AO") << "AO_1" << "AO_2" << QSize(110, 120) << QSize(110, 120);
    }

    void channelStrips()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QSize, firstMin);
        QFETCH(QSize, otherMin);
        auto* a = m_page.findChild<QWidget*>(first);
        auto* b = m_page.findChild<QWidget*>(second);
        QCOMPARE(a->minimumSize(), firstMin);
        QCOMPARE(b->minimumSize(), otherMin);
        // The parent's layout must be a grid, and the first two channels must sit in row 0, in
        // columns 0 and 1.
        auto* grid = qobject_cast<QGridLayout*>(a->parentWidget()->layout());
        QVERIFY(grid);
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(a), &row, &col, &rs, &cs);
        QCOMPARE(QPoint(col, row), QPoint(0, 0));
        grid->getItemPosition(grid->indexOf(b), &row, &col, &rs, &cs);
        QCOMPARE(QPoint(col, row), QPoint(1, 0));
    }

    // The IO view reads from top to bottom DI, DO, AI, AO, then the temperature group.
    void ioViewOrder()
    {
        auto* grid = qobject_cast<QGridLayout*>(m_ui.scrollAreaWidgetContents->layout());
        QVERIFY(grid);
        QStringList order;
        // Only column 0 of each row is read. Empty rows are skipped, and spacers are recorded as
        // "spacer" because they have no object name.
        for (int r = 0; r < grid->rowCount(); ++r) {
            QLayoutItem* item = grid->itemAtPosition(r, 0);
            if (item && item->widget())
                order << item->widget()->objectName();
            else if (item && item->spacerItem())
                order << "spacer";
        }
        QCOMPARE(order, (QStringList {"widget_DI", "widget_DO", "widget_AI", "widget_AO", "spacer",
                                      "widget_MTEMP", "spacer"}));
        // The contents widget must be resizable, so that it follows the scroll area's viewport.
        QVERIFY(m_ui.scrollArea->widgetResizable());
    }

    void stateAfterSetup()
    {
        QCOMPARE(m_page.objectName(), QString("deviceConfigMain"));
        // The form opens on stack page 1 and on parameter tab 2, not on the first page or tab.
        QCOMPARE(m_ui.stackedWidget->currentIndex(), 1);
        QCOMPARE(m_ui.stackedWidget->widget(0), m_ui.page);
        QCOMPARE(m_ui.para_Widget->currentIndex(), 2);
        const QList<QWidget*> tabs = {m_ui.tab, m_ui.tab_2, m_ui.tab_3, m_ui.tab_4, m_ui.tab_5, m_ui.tab_6};
        // The captions are compared exactly and in tab order.
        const QStringList captions = {"基本参数", "DO参数", "DI参数", "AI参数", "AO参数", "温度参数"};
        for (int i = 0; i < tabs.size(); ++i) {
            QCOMPARE(m_ui.para_Widget->widget(i), tabs.at(i));
            QCOMPARE(m_ui.para_Widget->tabText(i), captions.at(i));
        }
        // The row and column counts are packed into a QSize only to compare them together. The
        // form itself leaves every table without rows or columns and every combo box empty.
        for (QTableWidget* table : m_page.findChildren<QTableWidget*>())
            QCOMPARE(QSize(table->rowCount(), table->columnCount()), QSize(0, 0));
        for (QComboBox* combo : m_page.findChildren<QComboBox*>())
            QCOMPARE(combo->count(), 0);
        QVERIFY(!m_ui.checkBox_iofresh->isChecked());
        QCOMPARE(m_ui.stop_refresh->text(), QString("PushButton"));
        QCOMPARE(m_ui.spinBox_tarport_2->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(m_ui.X_span_spinBox->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    }

    // A page that already has a name keeps it.
    void pageNameKept()
    {
        QWidget page;
        page.setObjectName("mine");
        Ui::deviceConfigMain ui;
        // setupUi sets the name only when the page has none, so "mine" survives.
        ui.setupUi(&page);
        QCOMPARE(page.objectName(), QString("mine"));
    }

    void analogOutputForm()
    {
        CtmCtr_AnalogOutput unnamed;
        // An output built without a name takes its class name from its form.
        QCOMPARE(unnamed.objectName(), QString("CtmCtr_AnalogOutput"));
        // Row 2 holds no widget, so its expected name is the empty string.
        const QStringList rows = {"label", "horizontalSlider", "", "doubleSpinBox", "pushButton",
                                  "pushButton_read", "val_clear"};
        auto* grid = qobject_cast<QGridLayout*>(unnamed.layout());
        QVERIFY(grid);
        for (int r = 0; r < rows.size(); ++r) {
            QLayoutItem* item = grid->itemAtPosition(r, 0);
            QCOMPARE(item && item->widget() ? item->widget()->objectName() : QString(), rows.at(r));
        }
        QVERIFY(qobject_cast<UserDoubleSpinBox*>(unnamed.findChild<QWidget*>("doubleSpinBox")));
        auto* slider = unnamed.findChild<QSlider*>("horizontalSlider");
        // The slider counts thousandths: 20000 is 20.0, a single step of 10 is 0.01, and a page
        // step of 1000 is 1.0.
        QCOMPARE(slider->maximum(), 20000);
        QCOMPARE(slider->singleStep(), 10);
        QCOMPARE(slider->pageStep(), 1000);
        // The name given on the page outlasts the name that the output's own form would set.
        QCOMPARE(m_ui.AO_3->objectName(), QString("AO_3"));
    }
};

QTEST_MAIN(tst_ConfigForms)
#include "tst_configforms.moc"
