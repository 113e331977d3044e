// The configuration page without a device link: its parameter tables, the conversions between
// register maps and widgets in both directions, the IO view's areas and refresh, and what a save
// hands to the device panel (queued, with the panel's monitoring flag set, so nothing is sent).
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_discreteinput.h"
#include "ctmctr_tempplot.h"
#include "deviceconfigmain.h"
#include "qcustomplot.h"
#include "configpagefixture.h"
#include "panelfixture.h"
#include "rtuframe.h"

using namespace configpagefixture;
using namespace panelfixture;

namespace {

// Every IO kind and channel type that changes how a row is shown:
// DI 2; DO 0 transistor, 1-2 relay; AI 0 +-20 mA (mode 1), 1 0-10 V (mode 2), 2 +-10 V (mode 3);
// AO 0 current, 1 voltage; TEMP 2.
const QList<QPair<int, int>> kAllKinds {{1, 2}, {5, 1}, {2, 2}, {3, 1}, {8, 1}, {11, 1}, {7, 1}, {9, 1}, {12, 2}};

// Where each key is edited: a module widget (column -1) or a column of a parameter table.
struct Editor {
    // Object name of the page-level widget, or of the parameter table that holds the editor.
    const char* object;
    // Table column of the editor, or −1 for a widget found by name on the page.
    int column;
};

Editor editorOf(const QByteArray& key)
{
    static const QMap<QByteArray, Editor> editors {
        {"REG_MAP_KEY_MB_ADDROFFSET", {"spinBox_modbusaddr_2", -1}},
        {"REG_MAP_KEY_UART_BAUDRATE", {"comboBox_uartbaudrate_2", -1}},
        {"REG_MAP_KEY_UART_PARITY", {"comboBox_uartparity_2", -1}},
        {"REG_MAP_KEY_MB_DATA_ENDIANNESS", {"cmbox_modbusreply_num", -1}},
        {"REG_MAP_KEY_MB_OFFLINE_TIME", {"spinBox_offline_time", -1}},
        {"REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT", {"comboBox_offline_io_output", -1}},
        {"REG_MAP_KEY_WEB_USRNAME", {"lineEdit_webpage_load_username", -1}},
        {"REG_MAP_KEY_WEB_PASSWORD", {"lineEdit_webpage_load_pass", -1}},
        {"REG_MAP_KEY_LINK_WORK_MODE", {"cmbox_netmod_2", -1}},
        {"REG_MAP_KEY_NET_DHCP", {"cmbox_dhcp_2", -1}},
        {"REG_MAP_KEY_NET_IPGATEWAY", {"lineEdit_gateway_2", -1}},
        {"REG_MAP_KEY_NET_IPMASK", {"lineEdit__mask_2", -1}},
        {"REG_MAP_KEY_NET_IPADDR", {"lineEdit_localip_2", -1}},
        {"REG_MAP_KEY_NET_DNS1", {"lineEdit_dnsserver_2", -1}},
        {"REG_MAP_KEY_NET_DNS2", {"lineEdit_dnsserver_3", -1}},
        {"REG_MAP_KEY_LINK_DES_PORT", {"spinBox_tarport_2", -1}},
        {"REG_MAP_KEY_LINK_LOCAL_PORT", {"spinBox_localport_2", -1}},
        {"REG_MAP_KEY_LINK_DES_DOMAIN", {"lineEdit_tarip_2", -1}},
        {"REG_MAP_KEY_LINK_TCP_RTU", {"cmbox_tcprtuconvert_2", -1}},
        {"REG_MAP_KEY_DO_FAULT_OUTPUT", {"tableWidget_do_para", 1}},
        {"REG_MAP_KEY_DO_POWERDOWN_PUTPUT", {"tableWidget_do_para", 2}},
        {"REG_MAP_KEY_DO_PULSE_FREQUENCY", {"tableWidget_do_para", 3}},
        {"REG_MAP_KEY_DO_PULSE_COUNT", {"tableWidget_do_para", 4}},
        {"REG_MAP_KEY_DO_WORK_MODE", {"tableWidget_do_para", 5}},
        {"REG_MAP_KEY_DI_FLITER", {"tableWidget_di_para", 1}},
        {"REG_MAP_KEY_DI_COUNTING_METHOD", {"tableWidget_di_para", 2}},
        {"REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD", {"tableWidget_di_para", 3}},
        {"REG_MAP_KEY_AO_OUTPUT_RANGE", {"tableWidget_ao_para", 1}},
        {"REG_MAP_KEY_AO_POWERON_VALUE", {"tableWidget_ao_para", 2}},
        {"REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE", {"tableWidget_ao_para", 3}},
        {"REG_MAP_KEY_AO_FAULT_OUTPUT_EN", {"tableWidget_ao_para", 4}},
        {"REG_MAP_KEY_AI_FLITER", {"tableWidget_ai_para", 1}},
        {"REG_MAP_KEY_AI_SAMPLING_RANGE", {"tableWidget_ai_para", 2}},
        {"REG_MAP_KEY_TEMP_Compensation", {"tableWidget_temp_para", 1}},
        {"REG_MAP_KEY_TEMP_UINT", {"tableWidget_temp_para", 2}},
        {"REG_MAP_KEY_TEMP_FILTERING", {"tableWidget_temp_para", 3}},
        {"REG_MAP_KEY_TEMP_CHEN", {"tableWidget_temp_para", 4}},
    };
    // A key missing from the table falls back to an empty name with column −1.
    return editors.value(key, {"", -1});
}

// A page-level widget by name when the column is negative, the row then unused; otherwise the
// named table's cell widget in that row, or null when the table is not found.
QWidget* editor(deviceConfigMain* page, const QByteArray& key, int row)
{
    const Editor e = editorOf(key);
    if (e.column < 0)
        return page->findChild<QWidget*>(e.object);
    auto* table = page->findChild<QTableWidget*>(e.object);
    return table ? table->cellWidget(row, e.column) : nullptr;
}

// Every register of the map holds a value (the channel keys one per channel): as after a search.
void fillMap(AbsModbusDeviceInfo* dev, quint16 value = 1)
{
    // Entries that already hold values are kept; each empty entry gets regCount copies of value.
    for (RegEntry& entry : dev->regMap) {
        if (entry.values.isEmpty())
            entry.values = QVector<quint16>(entry.regCount, value).toList();
    }
}

// A loaded master (address 1) with module-wide values, and one board per descriptor with its
// channel parameters at 0.
SocketPellaxioMaster* loadedMaster(const QList<QList<QPair<int, int>>>& boards = {kAllKinds})
{
    // Address 1 matches the leading 01, the Modbus address byte, of the frames logged in
    // oversizedBoard.
    SocketPellaxioMaster* master = makeMaster("QLT-QM9100-ETH", "QM9100-V2.3.1", "10.77.0.2");
    master->setModbusAddress(1);
    fillMap(master);
    master->regMap["REG_MAP_KEY_NET_IPADDR"].values = {0xC0A8, 0x0164};
    master->regMap["REG_MAP_KEY_NET_IPMASK"].values = {0xFFFF, 0xFF00};
    master->regMap["REG_MAP_KEY_NET_IPGATEWAY"].values = {0xC0A8, 0x0101};
    master->regMap["REG_MAP_KEY_NET_DNS1"].values = {0x0808, 0x0808};
    master->regMap["REG_MAP_KEY_NET_DNS2"].values = {0, 0};
    // DHCP off, so the address fields start enabled.
    master->regMap["REG_MAP_KEY_NET_DHCP"].values = {0};
    // The register counts 5, 3 and 64 are half the 10, 6 and 128 characters the matching line
    // edits accept in textFieldLimits.
    master->regMap["REG_MAP_KEY_WEB_USRNAME"].values = textRegs("admin", 5);
    master->regMap["REG_MAP_KEY_WEB_PASSWORD"].values = textRegs("123456", 3);
    master->regMap["REG_MAP_KEY_LINK_DES_DOMAIN"].values = textRegs("192.168.1.200", 64);
    // One board per descriptor list, in slot order; the empty entries of the board just added, the
    // newest in slaveList, are then set to 0.
    for (int slot = 0; slot < boards.size(); ++slot) {
        master->addSlave(descriptor(slot, boards.at(slot)), slot);
        fillMap(master->slaveList.last(), 0);
    }
    return master;
}

void flushDeletes()
{
    // Objects released with deleteLater are deleted only when their DeferredDelete events are
    // delivered; sending them here ends those objects before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_DeviceConfigMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tablesAsBuilt();
    void addressValidator_data();
    void addressValidator();
    void textFieldLimits();
    void viewSwitchAndDhcp();
    void conversions_data();
    void conversions();
    void textsAndAddresses();
    void textRegisters_data();
    void textRegisters();
    void channelScaling();
    void areasAndTabsFollowBoard();
    void refreshShowsStoredValues();
    void autoRefreshPeriod();
    void plotClearedForAnotherBoard();
    void oversizedBoard();
    void storageFlagFollowsShownBoard();
    void incompleteAddressRefused_data();
    void incompleteAddressRefused();
    void saveWritesBoardThenMaster();

private:
    // A page in a parent widget, shown, with the panel faking a running monitor: a save is queued.
    deviceConfigMain* newPage();
    // Clicks save and returns the tasks it queued.
    QList<ModbusCmdTask> save(deviceConfigMain* page);

    // Parent of the page from newPage; resetting it deletes that page.
    QScopedPointer<QWidget> m_parent;
    // Deleted in cleanup after the page, and fetched again in init.
    VUdpDeviceManager* m_panel = nullptr;
    // One page for every row of the conversions: building a page takes a while.
    QScopedPointer<QWidget> m_sharedParent;
    // Owned by m_sharedParent, which cleanup leaves alone, so one page serves every conversions
    // row.
    deviceConfigMain* m_sharedPage = nullptr;
};

void tst_DeviceConfigMain::init()
{
    writeConfig({{"LanguageChaged", "YES"}}, true);
    m_panel = VUdpDeviceManager::instance();
    // With monitoring set, a save only queues its tasks in requestQueue, where save() reads them.
    m_panel->monitoring = true;
    CtmCtr_AnalogOutput::resetHoldOff();
}

void tst_DeviceConfigMain::cleanup()
{
    // The page goes first, then the panel, then any deferred deletions, so nothing from one test
    // reaches the next.
    m_parent.reset();
    delete m_panel;
    m_panel = nullptr;
    flushDeletes();
}

deviceConfigMain* tst_DeviceConfigMain::newPage()
{
    // Resetting m_parent deletes a page made earlier in the same test.
    m_parent.reset(new QWidget);
    auto* page = new deviceConfigMain(m_parent.data());
    // Shown, so that isVisible checks on child widgets can pass.
    m_parent->resize(1100, 800);
    m_parent->show();
    return page;
}

QList<ModbusCmdTask> tst_DeviceConfigMain::save(deviceConfigMain* page)
{
    // Cleared first, so only this save's tasks are returned.
    m_panel->requestQueue.clear();
    // The save button is hidden on the IO view (see viewSwitchAndDhcp), so the parameter view is
    // opened first.
    page->findChild<QPushButton*>("btn_paracfgview")->click();
    page->findChild<QPushButton*>("btn_save")->click();
    const QList<ModbusCmdTask> tasks = m_panel->requestQueue;
    // Cleared again, so tasks do not pile up for a later save.
    m_panel->requestQueue.clear();
    return tasks;
}

void tst_DeviceConfigMain::tablesAsBuilt()
{
    deviceConfigMain* page = newPage();
    // Expected rows, headers and label pattern of each parameter table; %1 takes the row counted
    // from 1.
    const struct {
        const char* name;
        int rows;
        QStringList headers;
        const char* label;
    } tables[] = {
        {"tableWidget_do_para", 16,
         {"DO序号", "DO异常输出状态", "DO上电状态", "DO脉冲输出宽度(ms)", "DO脉冲输出数量", "DO工作模式"}, "DO-%1"},
        {"tableWidget_di_para", 16, {"DI序号", "DI滤波参数(*1kHz)", "DI计数方式", "DI清零方式"}, "DI-%1"},
        {"tableWidget_ai_para", 16, {"AI序号", "AI滤波参数", "AI采样范围"}, "AI-%1"},
        {"tableWidget_ao_para", 8, {"AO序号", "AO输出范围", "AO上电值", "AO故障输出值", "AO故障输出使能"}, "AO-%1"},
        {"tableWidget_temp_para", 6, {"温度序号", "温度偏移", "温度单位", "温度滤波参数", "温度通道禁用"}, "TEMP-%1"},
    };
    for (const auto& t : tables) {
        auto* table = page->findChild<QTableWidget*>(t.name);
        QCOMPARE(table->rowCount(), t.rows);
        QCOMPARE(table->columnCount(), t.headers.size());
        for (int col = 0; col < t.headers.size(); ++col)
            QCOMPARE(table->horizontalHeaderItem(col)->text(), t.headers.at(col));
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        // Columns 0 and 1 have fixed widths of 100 and 140.
        QCOMPARE(table->columnWidth(0), 100);
        QCOMPARE(table->columnWidth(1), 140);
        for (int row = 0; row < t.rows; ++row) {
            QTableWidgetItem* label = table->item(row, 0);
            QCOMPARE(label->text(), QString(t.label).arg(row + 1));
            QVERIFY(!(label->flags() & Qt::ItemIsEditable));
            QCOMPARE(table->rowHeight(row), 35);
            // Every column after the label holds a widget; setCellWidget reparents it to the
            // viewport, which is checked here.
            for (int col = 1; col < t.headers.size(); ++col)
                QCOMPARE(table->cellWidget(row, col)->parent(), table->viewport());
        }
    }
    // The DO table's last column keeps the default width.
    auto* doTable = page->findChild<QTableWidget*>("tableWidget_do_para");
    QCOMPARE(doTable->columnWidth(5), doTable->horizontalHeader()->defaultSectionSize());

    // Before any device: first entries, spin boxes brought into their ranges.
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_DO_PULSE_FREQUENCY", 0)), QString("50"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_DI_FLITER", 15)), QString("1"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_TEMP_FILTERING", 5)), QString("1"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_TEMP_Compensation", 0)), QString("0"));
    // Three decimals, because AO values are stored in thousandths.
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_AO_POWERON_VALUE", 7)), QString("0.000"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_DO_FAULT_OUTPUT", 3)), QString("0-保持故障时状态"));
    // Seven sampling ranges before any board; conversions shows the list then following the
    // channel type.
    QCOMPARE(qobject_cast<QComboBox*>(editor(page, "REG_MAP_KEY_AI_SAMPLING_RANGE", 0))->count(), 7);

    // Baud codes start at 1; there is no code 0 entry.
    auto* baud = qobject_cast<QComboBox*>(editor(page, "REG_MAP_KEY_UART_BAUDRATE", 0));
    // Eight rates with data codes 1 to 8.
    QCOMPARE(baud->count(), 8);
    QCOMPARE(baud->itemText(0), QString("2400bps"));
    QCOMPARE(baud->itemData(0).toInt(), 1);
    QCOMPARE(baud->itemText(7), QString("230400bps"));
    QCOMPARE(baud->itemData(7).toInt(), 8);
    QCOMPARE(baud->findData(0), -1);

    // The page opens on the IO view with the first parameter tab.
    QCOMPARE(page->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);
    QCOMPARE(page->findChild<QTabWidget*>("para_Widget")->currentIndex(), 0);
    // The temperature area stays hidden until a board with temperature channels is shown (see
    // areasAndTabsFollowBoard).
    QVERIFY(page->findChild<QWidget*>("widget_MTEMP")->isHidden());
}

void tst_DeviceConfigMain::addressValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // Complete addresses are Acceptable, text that could still become one is Intermediate, and a
    // leading zero, an octet above 255 or a letter is Invalid.
    QTest::newRow("mask") << "255.255.255.0" << int(QValidator::Acceptable);
    QTest::newRow("zeros") << "0.0.0.0" << int(QValidator::Acceptable);
    QTest::newRow("leading zeros") << "192.168.001.010" << int(QValidator::Invalid);
    QTest::newRow("octet above 255") << "192.168.1.256" << int(QValidator::Invalid);
    QTest::newRow("cut short") << "192.168.1." << int(QValidator::Intermediate);
    QTest::newRow("three octets") << "192.168.1" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("letters") << "a.b.c.d" << int(QValidator::Invalid);
}

void tst_DeviceConfigMain::addressValidator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    deviceConfigMain* page = newPage();
    // Each of the five address fields owns its validator and applies the same rules.
    for (const char* name : {"lineEdit_gateway_2", "lineEdit__mask_2", "lineEdit_localip_2", "lineEdit_dnsserver_2",
                             "lineEdit_dnsserver_3"}) {
        auto* edit = page->findChild<QLineEdit*>(name);
        QVERIFY(edit->validator());
        QCOMPARE(edit->validator()->parent(), edit);
        // validate takes its arguments by reference and may change them, so it gets a copy and a
        // position.
        QString copy = text;
        int pos = 0;
        QCOMPARE(int(edit->validator()->validate(copy, pos)), state);
    }
}

void tst_DeviceConfigMain::textFieldLimits()
{
    deviceConfigMain* page = newPage();
    const struct {
        const char* name;
        int max;
    } fields[] = {{"lineEdit_webpage_load_username", 10}, {"lineEdit_webpage_load_pass", 6}, {"lineEdit_tarip_2", 128}};
    for (const auto& f : fields) {
        auto* edit = page->findChild<QLineEdit*>(f.name);
        edit->clear();
        // One character more than the limit is typed; the last one is dropped.
        QTest::keyClicks(edit, QString(f.max + 1, 'x'));
        QCOMPARE(edit->text().size(), f.max);
        // Text mixing ASCII with other characters is refused as a whole.
        QString text = QString::fromUtf8("ab中文");
        int pos = 0;
        QCOMPARE(edit->validator()->validate(text, pos), QValidator::Invalid);
    }
}

void tst_DeviceConfigMain::viewSwitchAndDhcp()
{
    deviceConfigMain* page = newPage();
    auto* io = page->findChild<QPushButton*>("btn_iocfgview");
    auto* para = page->findChild<QPushButton*>("btn_paracfgview");
    auto* saveButton = page->findChild<QPushButton*>("btn_save");
    auto* bar = page->findChild<QWidget*>("widget");
    auto* stack = page->findChild<QStackedWidget*>("stackedWidget");
    // The active view's button carries #3c6cfe, the other #eef2f5.
    QVERIFY(io->styleSheet().contains("#3c6cfe") && para->styleSheet().contains("#eef2f5"));
    // On the IO view the save button is hidden and the bar named widget shown; the parameter view
    // swaps them.
    QVERIFY(saveButton->isHidden() && bar->isVisible());
    para->click();
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(para->styleSheet().contains("#3c6cfe") && io->styleSheet().contains("#eef2f5"));
    QVERIFY(saveButton->isVisible() && bar->isHidden());
    io->click();
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(saveButton->isHidden() && bar->isVisible());

    // DHCP on takes the address fields out of the user's hands; off gives them back.
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster({}));
    master->regMap["REG_MAP_KEY_NET_DHCP"].values = {1};
    // Board index −1 shows the master with no board.
    page->setDevice(master.data(), -1);
    const QStringList fields {"lineEdit__mask_2", "lineEdit_gateway_2", "lineEdit_localip_2", "lineEdit_dnsserver_2",
                              "lineEdit_dnsserver_3"};
    for (const QString& name : fields)
        QVERIFY(!page->findChild<QLineEdit*>(name)->isEnabled());
    // The destination domain is not an address field and stays editable with DHCP on.
    QVERIFY(page->findChild<QLineEdit*>("lineEdit_tarip_2")->isEnabled());
    edit(editor(page, "REG_MAP_KEY_NET_DHCP", 0), "关闭");
    for (const QString& name : fields)
        QVERIFY(page->findChild<QLineEdit*>(name)->isEnabled());
}

void tst_DeviceConfigMain::conversions_data()
{
    // Row is the channel, or 0 for a module-wide key; stored is written into the map before
    // loading and saved is read back after the save.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("edited"); // empty: saved as shown
    QTest::addColumn<int>("saved");

    // Module-wide.
    QTest::newRow("address 0 clamps to 1") << QByteArray("REG_MAP_KEY_MB_ADDROFFSET") << 0 << 0 << "1" << "" << 1;
    // Addresses outside 1 to 240 go to the nearer end, 0 to 1 and 247 to 240, and the shown value
    // is what gets saved.
    QTest::newRow("address 247 clamps to 240") << QByteArray("REG_MAP_KEY_MB_ADDROFFSET") << 0 << 247 << "240" << "" << 240;
    QTest::newRow("baud by data") << QByteArray("REG_MAP_KEY_UART_BAUDRATE") << 0 << 3 << "9600bps" << "230400bps" << 8;
    // No entry has data 0, so the combo stays on its first entry, 2400bps, which saves code 1.
    QTest::newRow("baud code 0 keeps the entry") << QByteArray("REG_MAP_KEY_UART_BAUDRATE") << 0 << 0 << "2400bps" << ""
                                                 << 1;
    QTest::newRow("parity") << QByteArray("REG_MAP_KEY_UART_PARITY") << 0 << 2 << "EVEN" << "ODD" << 1;
    QTest::newRow("endianness") << QByteArray("REG_MAP_KEY_MB_DATA_ENDIANNESS") << 0 << 3 << "DC-BA" << "" << 3;
    QTest::newRow("offline time") << QByteArray("REG_MAP_KEY_MB_OFFLINE_TIME") << 0 << 65535 << "65535" << "3" << 3;
    QTest::newRow("offline output") << QByteArray("REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT") << 0 << 1 << "1-使能" << ""
                                    << 1;
    QTest::newRow("work mode") << QByteArray("REG_MAP_KEY_LINK_WORK_MODE") << 0 << 2 << "UDP 服务器" << "TCP 客户端"
                               << 1;
    QTest::newRow("dhcp") << QByteArray("REG_MAP_KEY_NET_DHCP") << 0 << 1 << "开启" << "" << 1;
    // Destination port 0 shows and saves 1, while the local port accepts 0.
    QTest::newRow("destination port 0") << QByteArray("REG_MAP_KEY_LINK_DES_PORT") << 0 << 0 << "1" << "" << 1;
    QTest::newRow("local port 0") << QByteArray("REG_MAP_KEY_LINK_LOCAL_PORT") << 0 << 0 << "0" << "65535" << 65535;
    QTest::newRow("tcp/rtu") << QByteArray("REG_MAP_KEY_LINK_TCP_RTU") << 0 << 1 << "Modbus TCP" << "" << 1;

    // DO: combos by index, pulse width with its minimum by channel type.
    QTest::newRow("DO fault") << QByteArray("REG_MAP_KEY_DO_FAULT_OUTPUT") << 1 << 2 << "2-故障DO输出ON" << "" << 2;
    // 7 is past the fault list: nothing is shown and 0 is saved.
    QTest::newRow("DO fault beyond the list") << QByteArray("REG_MAP_KEY_DO_FAULT_OUTPUT") << 0 << 7 << "" << "" << 0;
    QTest::newRow("DO power-down") << QByteArray("REG_MAP_KEY_DO_POWERDOWN_PUTPUT") << 2 << 1 << "1-接通状态" << ""
                                   << 1;
    // Row 0 is a transistor output whose pulse width may be 1; rows 1 and 2 are relays, where 10
    // is raised to 50.
    QTest::newRow("pulse width transistor 1") << QByteArray("REG_MAP_KEY_DO_PULSE_FREQUENCY") << 0 << 1 << "1" << ""
                                              << 1;
    QTest::newRow("pulse width relay 10") << QByteArray("REG_MAP_KEY_DO_PULSE_FREQUENCY") << 1 << 10 << "50" << "" << 50;
    QTest::newRow("pulse width relay edited") << QByteArray("REG_MAP_KEY_DO_PULSE_FREQUENCY") << 2 << 500 << "500"
                                              << "65535" << 65535;
    QTest::newRow("pulse count") << QByteArray("REG_MAP_KEY_DO_PULSE_COUNT") << 0 << 1000 << "1000" << "0" << 0;
    QTest::newRow("DO work mode") << QByteArray("REG_MAP_KEY_DO_WORK_MODE") << 0 << 1 << "1-脉冲模式" << "0-电平模式"
                                  << 0;

    // DI.
    QTest::newRow("DI filter 0 clamps") << QByteArray("REG_MAP_KEY_DI_FLITER") << 0 << 0 << "1" << "" << 1;
    QTest::newRow("DI filter") << QByteArray("REG_MAP_KEY_DI_FLITER") << 1 << 6 << "6" << "65535" << 65535;
    QTest::newRow("DI counting") << QByteArray("REG_MAP_KEY_DI_COUNTING_METHOD") << 0 << 2 << "2-电平计数(双边沿)" << ""
                                 << 2;
    QTest::newRow("DI clearing") << QByteArray("REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD") << 1 << 1 << "1-手动清零"
                                 << "0-自动清理" << 0;

    // AI: the range list offered follows the channel type; the codes stay.
    QTest::newRow("AI filter clamps") << QByteArray("REG_MAP_KEY_AI_FLITER") << 0 << 9 << "4" << "" << 4;
    QTest::newRow("AI bipolar current") << QByteArray("REG_MAP_KEY_AI_SAMPLING_RANGE") << 0 << 2 << "-20-+20mA" << ""
                                        << 2;
    // Row 0 is a current channel holding voltage code 5: its list shows the first current entry,
    // 0-20mA, and the save writes that entry's code 0.
    QTest::newRow("AI current, voltage code") << QByteArray("REG_MAP_KEY_AI_SAMPLING_RANGE") << 0 << 5 << "0-20mA" << ""
                                              << 0;
    // Row 1 is a voltage channel holding code 0: it shows 0-5V, saved as code 3.
    QTest::newRow("AI voltage, code 0") << QByteArray("REG_MAP_KEY_AI_SAMPLING_RANGE") << 1 << 0 << "0-5V" << "" << 3;
    QTest::newRow("AI voltage 0-10V") << QByteArray("REG_MAP_KEY_AI_SAMPLING_RANGE") << 1 << 5 << "0-10V" << "0-5V"
                                      << 3;
    QTest::newRow("AI bipolar voltage") << QByteArray("REG_MAP_KEY_AI_SAMPLING_RANGE") << 2 << 4 << "-5-+5V"
                                        << "-10-+10V" << 6;

    // AO: relabelled ranges; values in thousandths, rounded to the nearest on save.
    QTest::newRow("AO current range") << QByteArray("REG_MAP_KEY_AO_OUTPUT_RANGE") << 0 << 1 << "4-20mA" << "" << 1;
    // A voltage output shows code 1 as 0-5V and code 0 as 0-10V; on a current output code 1 is
    // 4-20mA.
    QTest::newRow("AO voltage 0-5V") << QByteArray("REG_MAP_KEY_AO_OUTPUT_RANGE") << 1 << 1 << "0-5V" << "" << 1;
    QTest::newRow("AO voltage 0-10V") << QByteArray("REG_MAP_KEY_AO_OUTPUT_RANGE") << 1 << 0 << "0-10V" << "0-5V" << 1;
    QTest::newRow("AO power-on 20") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 0 << 20000 << "20.000" << "" << 20000;
    QTest::newRow("AO power-on 0") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 0 << 0 << "0.000" << "" << 0;
    // 12.345 saves as 12345 thousandths, and 2.01 as 2010.
    QTest::newRow("AO power-on 12.345") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 0 << 0 << "0.000" << "12.345"
                                        << 12345;
    QTest::newRow("AO power-on 2.01") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 0 << 0 << "0.000" << "2.01"
                                      << 2010;
    // 25000 is above the current range's 20: it is shown and saved as 20000.
    QTest::newRow("AO power-on above range") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 0 << 25000 << "20.000"
                                             << "" << 20000;
    // Row 1 is a voltage output, so 12000 is brought down to 10000.
    QTest::newRow("AO voltage power-on clamps to 10") << QByteArray("REG_MAP_KEY_AO_POWERON_VALUE") << 1 << 12000
                                                      << "10.000" << "" << 10000;
    QTest::newRow("AO fault value") << QByteArray("REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE") << 0 << 4000 << "4.000" << "4.321"
                                    << 4321;
    QTest::newRow("AO fault enable") << QByteArray("REG_MAP_KEY_AO_FAULT_OUTPUT_EN") << 1 << 1 << "使能" << "禁用" << 0;

    // Temperature: a signed offset.
    QTest::newRow("offset -200") << QByteArray("REG_MAP_KEY_TEMP_Compensation") << 0 << 65336 << "-200" << "" << 65336;
    QTest::newRow("offset -1") << QByteArray("REG_MAP_KEY_TEMP_Compensation") << 1 << 5 << "5" << "-1" << 65535;
    // 300 lies beyond the offset range and comes back as 200.
    QTest::newRow("offset 300 clamps") << QByteArray("REG_MAP_KEY_TEMP_Compensation") << 0 << 300 << "200" << "" << 200;
    QTest::newRow("unit") << QByteArray("REG_MAP_KEY_TEMP_UINT") << 1 << 2 << "2-K" << "1-℉" << 1;
    // An unknown unit code shows the first entry and saves 0.
    QTest::newRow("unit unknown") << QByteArray("REG_MAP_KEY_TEMP_UINT") << 0 << 9 << "0-℃" << "" << 0;
    // A filter of 0 shows the minimum 1; 16 is accepted.
    QTest::newRow("filtering") << QByteArray("REG_MAP_KEY_TEMP_FILTERING") << 0 << 0 << "1" << "16" << 16;
    QTest::newRow("channel disabled") << QByteArray("REG_MAP_KEY_TEMP_CHEN") << 1 << 1 << "1-禁用" << "" << 1;
}

void tst_DeviceConfigMain::conversions()
{
    QFETCH(QByteArray, key);
    QFETCH(int, row);
    QFETCH(int, stored);
    QFETCH(QString, shownText);
    QFETCH(QString, edited);
    QFETCH(int, saved);

    // Built on the first row only and kept in m_sharedPage for every later row.
    if (!m_sharedPage) {
        m_sharedParent.reset(new QWidget);
        m_sharedPage = new deviceConfigMain(m_sharedParent.data());
        m_sharedParent->show();
    }
    deviceConfigMain* page = m_sharedPage;
    // Every row starts from the same widgets: those of a module with the fixture's values.
    QScopedPointer<SocketPellaxioMaster> reference(loadedMaster());
    page->setDevice(reference.data(), 0);
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster());
    // The page outlives this row's devices.
    const auto forget = qScopeGuard([page] { page->setDevice(nullptr, 0); });
    PellaxioSlaveDeviceInfo* board = master->slaveList.first();
    // Module-wide keys (column −1) live on the master, channel keys on the first board.
    AbsModbusDeviceInfo* holder = editorOf(key).column < 0 ? static_cast<AbsModbusDeviceInfo*>(master.data()) : board;
    QVERIFY(holder->regMap.contains(key));
    holder->regMap[key].values[row] = quint16(stored);

    page->setDevice(master.data(), 0);
    QWidget* w = editor(page, key, row);
    QVERIFY(w);
    QCOMPARE(shown(w), shownText);
    if (!edited.isEmpty()) {
        edit(w, edited);
        // Only as many characters as were typed are compared.
        QCOMPARE(shown(w).left(edited.size()), edited);
    }
    const QList<ModbusCmdTask> tasks = save(page);
    // One task for the board and one for the master.
    QCOMPARE(tasks.size(), 2);
    QCOMPARE(int(holder->regMap.value(key).values.at(row)), saved);
}

void tst_DeviceConfigMain::textsAndAddresses()
{
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster({}));
    // No board: only the module-wide fields are loaded.
    page->setDevice(master.data(), -1);
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_WEB_USRNAME", 0)), QString("admin"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_WEB_PASSWORD", 0)), QString("123456"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_LINK_DES_DOMAIN", 0)), QString("192.168.1.200"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_NET_IPADDR", 0)), QString("192.168.1.100"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_NET_IPMASK", 0)), QString("255.255.255.0"));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_NET_DNS2", 0)), QString("0.0.0.0"));

    // Texts fill their registers two characters each, the rest zeros; a full field has no end mark.
    edit(editor(page, "REG_MAP_KEY_WEB_USRNAME", 0), "operator01");
    edit(editor(page, "REG_MAP_KEY_WEB_PASSWORD", 0), "1234");
    edit(editor(page, "REG_MAP_KEY_LINK_DES_DOMAIN", 0), "io.example.net");
    edit(editor(page, "REG_MAP_KEY_NET_IPADDR", 0), "10.0.0.7");
    edit(editor(page, "REG_MAP_KEY_NET_IPGATEWAY", 0), "10.0.0.254");
    QCOMPARE(save(page).size(), 1); // no board: the master's map only
    QCOMPARE(master->regMap.value("REG_MAP_KEY_WEB_USRNAME").values, textRegs("operator01", 5));
    QCOMPARE(master->regMap.value("REG_MAP_KEY_WEB_PASSWORD").values, textRegs("1234", 3));
    QCOMPARE(master->regMap.value("REG_MAP_KEY_LINK_DES_DOMAIN").values, textRegs("io.example.net", 64));
    QCOMPARE(master->regMap.value("REG_MAP_KEY_NET_IPADDR").values, (QList<quint16> {0x0A00, 0x0007}));
    QCOMPARE(master->regMap.value("REG_MAP_KEY_NET_IPGATEWAY").values, (QList<quint16> {0x0A00, 0x00FE}));
    // The mask was not edited and is saved as it was loaded.
    QCOMPARE(master->regMap.value("REG_MAP_KEY_NET_IPMASK").values, (QList<quint16> {0xFFFF, 0xFF00}));

    // A key the map lacks keeps its widget on load and is not created on save.
    QScopedPointer<SocketPellaxioMaster> other(loadedMaster({}));
    // The user name entry is removed and the offline time left empty.
    other->regMap.remove("REG_MAP_KEY_WEB_USRNAME");
    other->regMap["REG_MAP_KEY_MB_OFFLINE_TIME"].values.clear();
    page->setDevice(other.data(), -1);
    // The map had no user name to load, so the widget keeps the text typed earlier.
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_WEB_USRNAME", 0)), QString("operator01"));
    save(page);
    QVERIFY(!other->regMap.contains("REG_MAP_KEY_WEB_USRNAME"));
    QVERIFY(other->regMap.value("REG_MAP_KEY_MB_OFFLINE_TIME").values.isEmpty());
}

void tst_DeviceConfigMain::textRegisters_data()
{
    QTest::addColumn<QByteArray>("key");
    // Registers loaded, the text they show, the text typed (null leaves the field alone) and the
    // registers expected after the save.
    QTest::addColumn<QList<quint16>>("loaded");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("edited"); // null: left as loaded
    QTest::addColumn<QList<quint16>>("saved");

    // The text's bytes go two to a register, first byte high, as the row cut before é shows with
    // ab saved as 0x6162; five registers is the user name's count.
    const QList<quint16> jose {0x4A6F, 0x73C3, 0xA900, 0, 0};
    QTest::newRow("4a6f 73c3 a900 untouched") << QByteArray("REG_MAP_KEY_WEB_USRNAME") << jose << "José" << QString()
                                              << jose;
    // What a text cannot show still goes back as it came.
    const QList<quint16> notUtf8 {0x4AE9, 0x7300, 0, 0, 0};
    QTest::newRow("4ae9 7300 untouched") << QByteArray("REG_MAP_KEY_WEB_USRNAME") << notUtf8 << "J\uFFFDs" << QString()
                                         << notUtf8;
    const QList<quint16> afterEnd {0x3132, 0x0033, 0x3435};
    // Registers after the zero that ends the text are kept, though the field shows only 12.
    QTest::newRow("3132 0033 3435 untouched") << QByteArray("REG_MAP_KEY_WEB_PASSWORD") << afterEnd << "12" << QString()
                                              << afterEnd;
    QList<quint16> domain = textRegs(QString("mäster.example").toUtf8(), 64);
    // A stray value in register 40, past the text's end, must also survive the save.
    domain[40] = 0x1234;
    QTest::newRow("domain untouched") << QByteArray("REG_MAP_KEY_LINK_DES_DOMAIN") << domain << "mäster.example"
                                      << QString() << domain;
    // An edited text is written in the bytes it reads back as, cut at a character only.
    QTest::newRow("edited to 5a6f c3ab") << QByteArray("REG_MAP_KEY_WEB_USRNAME") << jose << "José" << "Zoë"
                                         << QList<quint16> {0x5A6F, 0xC3AB, 0, 0, 0};
    // Three registers hold six bytes: abcde takes five and é would need two more, so the text
    // stops before it and the sixth byte is zero.
    QTest::newRow("edited, cut before a two-byte character")
        << QByteArray("REG_MAP_KEY_WEB_PASSWORD") << afterEnd << "12" << "abcdeé"
        << QList<quint16> {0x6162, 0x6364, 0x6500};
    // Five registers hold ten bytes: three three-byte characters take nine and a fourth would need
    // twelve, so it is dropped and the last byte is zero.
    QTest::newRow("edited, cut before a three-byte character")
        << QByteArray("REG_MAP_KEY_WEB_USRNAME") << jose << "José" << "中文字母" << QList<quint16> {0xE4B8, 0xADE6, 0x9687, 0xE5AD, 0x9700};
}

void tst_DeviceConfigMain::textRegisters()
{
    QFETCH(QByteArray, key);
    QFETCH(QList<quint16>, loaded);
    QFETCH(QString, shownText);
    QFETCH(QString, edited);
    QFETCH(QList<quint16>, saved);

    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster({}));
    // The row's registers replace the fixture's before loading.
    master->regMap[key].values = loaded;
    page->setDevice(master.data(), -1);
    QCOMPARE(shown(editor(page, key, 0)), shownText);
    if (!edited.isNull())
        edit(editor(page, key, 0), edited);
    QCOMPARE(save(page).size(), 1);
    QCOMPARE(master->regMap.value(key).values, saved);
    // What was written shows as what was saved.
    page->setDevice(master.data(), -1);
    QCOMPARE(shown(editor(page, key, 0)), edited.isNull() ? shownText : ModbusCmd::regsToString(saved));
}

void tst_DeviceConfigMain::channelScaling()
{
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster());
    PellaxioSlaveDeviceInfo* board = master->slaveList.first();
    // AI codes 2, 0 and 6 on a current, a voltage and a bipolar voltage channel; AO code 1 on a
    // current and on a voltage output.
    board->regMap["REG_MAP_KEY_AI_SAMPLING_RANGE"].values = {2, 0, 6};
    board->regMap["REG_MAP_KEY_AO_OUTPUT_RANGE"].values = {1, 1};
    page->setDevice(master.data(), 0);

    // Type and full-scale value of the named analog input widget.
    auto dial = [page](const char* name) {
        auto* w = page->findChild<CtmCtr_AnalogInput*>(name);
        return qMakePair(w->type(), w->maxValue());
    };
    auto output = [page](const char* name) {
        auto* w = page->findChild<CtmCtr_AnalogOutput*>(name);
        return qMakePair(w->type(), w->maxValue());
    };
    // Code 2 on the current channel: type 1 with a full scale of 20.
    QCOMPARE(dial("AI_1"), qMakePair(1, 20.0f));
    // A voltage channel whose register holds a current code: the list shows its first entry, the
    // dial follows the register until a save writes the entry shown.
    QCOMPARE(dial("AI_2"), qMakePair(0, 20.0f));
    // Code 6 on the bipolar voltage channel: type 3 with a full scale of 10.
    QCOMPARE(dial("AI_3"), qMakePair(3, 10.0f));
    QCOMPARE(output("AO_1"), qMakePair(0, 20.0f));
    // The voltage output with code 1, 0-5V, has a full scale of 5.
    QCOMPARE(output("AO_2"), qMakePair(1, 5.0f));
    auto* voltageFault = qobject_cast<QDoubleSpinBox*>(editor(page, "REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE", 1));
    // The voltage row's fault value allows up to 10, with a matching tool tip.
    QCOMPARE(voltageFault->maximum(), 10.0);
    QCOMPARE(voltageFault->toolTip(), QString("有效值（0-10）"));

    // The AO change is saved together with the entries the AI lists show.
    edit(editor(page, "REG_MAP_KEY_AO_OUTPUT_RANGE", 1), "0-10V");
    save(page);
    // AI 2's register now holds 3, the 0-5V entry its list showed, and its dial turns to type 2
    // with a full scale of 5.
    QCOMPARE(board->regMap.value("REG_MAP_KEY_AI_SAMPLING_RANGE").values, (QList<quint16> {2, 3, 6}));
    QCOMPARE(dial("AI_2"), qMakePair(2, 5.0f));
    QCOMPARE(output("AO_2"), qMakePair(1, 10.0f));
    // The current output is not touched by the edit on the other row.
    QCOMPARE(output("AO_1"), qMakePair(0, 20.0f));
}

void tst_DeviceConfigMain::areasAndTabsFollowBoard()
{
    deviceConfigMain* page = newPage();
    auto* tabs = page->findChild<QTabWidget*>("para_Widget");
    auto tabTexts = [tabs] {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    };
    // Uses isHidden, so a widget counts by its own flag whatever its parents' state.
    auto visible = [page](const char* name) { return !page->findChild<QWidget*>(name)->isHidden(); };
    auto* doTable = page->findChild<QTableWidget*>("tableWidget_do_para");
    auto* aoTable = page->findChild<QTableWidget*>("tableWidget_ao_para");

    // Three boards: every kind, one whose checks below find 8 DI and 4 AO, and one with
    // temperature channels only.
    QScopedPointer<SocketPellaxioMaster> master(
        loadedMaster({kAllKinds, {{1, 8}, {4, 4}}, {{12, 6}}}));
    page->setDevice(master.data(), 0);
    QCOMPARE(tabTexts(), (QStringList {"基本参数", "DO参数", "DI参数", "AI参数", "AO参数", "温度参数"}));
    for (const char* area : {"widget_DI", "widget_DO", "widget_AI", "widget_AO", "widget_MTEMP"})
        QVERIFY2(visible(area), area);
    // Only as many channel widgets and table rows as the board has are shown: three DO, three AI,
    // and no third AO.
    QVERIFY(visible("DO_3") && !visible("DO_4") && visible("AI_3") && !visible("AI_4") && !visible("AO_3"));
    QVERIFY(!doTable->isRowHidden(2) && doTable->isRowHidden(3));

    // No DO: its tab goes, DI becomes tab 1, the DO table keeps its rows as they were.
    edit(editor(page, "REG_MAP_KEY_DO_WORK_MODE", 0), "1-脉冲模式");
    page->setDevice(master.data(), 1);
    QCOMPARE(tabTexts(), (QStringList {"基本参数", "DI参数", "AO参数"}));
    // The current tab goes back to index 0, the basic tab.
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!visible("widget_DO") && !visible("widget_AI") && !visible("widget_MTEMP"));
    QVERIFY(visible("widget_DI") && visible("DI_8") && !visible("DI_9"));
    QVERIFY(visible("AO_4") && !visible("AO_5"));
    // Only the first four of the AO table's eight rows are shown.
    for (int row = 0; row < 8; ++row)
        QCOMPARE(aoTable->isRowHidden(row), row >= 4);
    QVERIFY(!doTable->isRowHidden(2) && doTable->isRowHidden(3));
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_DO_WORK_MODE", 0)), QString("1-脉冲模式"));

    page->setDevice(master.data(), 2);
    QCOMPARE(tabTexts(), (QStringList {"基本参数", "温度参数"}));
    QVERIFY(visible("widget_MTEMP") && !visible("widget_DI") && !visible("widget_AO"));

    // A master without boards: its own parameters, no IO areas, the tabs as they were.
    QScopedPointer<SocketPellaxioMaster> bare(loadedMaster({}));
    // A distinct offline time shows that the master's own values were loaded.
    bare->regMap["REG_MAP_KEY_MB_OFFLINE_TIME"].values = {77};
    page->setDevice(bare.data(), -1);
    QVERIFY(page->isVisible());
    QCOMPARE(shown(editor(page, "REG_MAP_KEY_MB_OFFLINE_TIME", 0)), QString("77"));
    for (const char* area : {"widget_DI", "widget_DO", "widget_AI", "widget_AO", "widget_MTEMP"})
        QVERIFY2(!visible(area), area);
    // The tab list stays as the last board left it.
    QCOMPARE(tabTexts(), (QStringList {"基本参数", "温度参数"}));

    // No device hides the whole page.
    page->setDevice(nullptr, 0);
    QVERIFY(page->isHidden());
}

void tst_DeviceConfigMain::refreshShowsStoredValues()
{
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster());
    PellaxioSlaveDeviceInfo* board = master->slaveList.first();
    board->diData.values = {1, 0};
    board->doData.values = {0, 1, 1};
    // AI registers are signed thousandths: 0xFF38 is −200, giving −0.2; 12000 gives 12.0; 0x8000
    // is −32768, giving −32.768.
    board->aiData.values = {0xFF38, 12000, 0x8000};
    board->aoData.values = {20000, 0xFA24};
    page->setDevice(master.data(), 0);
    // Copies the shown board's stored blocks into the IO widgets.
    page->refreshIoView();

    QCOMPARE(page->findChild<CtmCtr_DiscreteInput*>("DI_1")->status(), 1);
    QCOMPARE(page->findChild<CtmCtr_DiscreteInput*>("DI_2")->status(), 0);
    QCOMPARE(page->findChild<CtmCtr_CoilControl*>("DO_1")->status(), 0);
    QCOMPARE(page->findChild<CtmCtr_CoilControl*>("DO_3")->status(), 1);
    QCOMPARE(page->findChild<CtmCtr_AnalogInput*>("AI_1")->value(), -0.2f);
    QCOMPARE(page->findChild<CtmCtr_AnalogInput*>("AI_2")->value(), 12.0f);
    QCOMPARE(page->findChild<CtmCtr_AnalogInput*>("AI_3")->value(), -32.768f);
    QCOMPARE(page->findChild<CtmCtr_AnalogOutput*>("AO_1")->shownValue(), 20.0);
    // A widget beyond the board's channels keeps its value.
    page->findChild<CtmCtr_CoilControl*>("DO_4")->setStatus(1);
    page->refreshIoView();
    QCOMPARE(page->findChild<CtmCtr_CoilControl*>("DO_4")->status(), 1);

    // The temperature plot comes with the first board that has temperature channels.
    QVERIFY(page->tempPlot());
    // A child of the page, and hidden at this point.
    QCOMPARE(page->tempPlot()->parent(), page);
    QVERIFY(page->tempPlot()->isHidden());

    // No board: the tick does nothing.
    page->setDevice(nullptr, 0);
    board->diData.values = {0, 1};
    // The board's data changed after the page let go of it, so DI_1 stays at 1.
    page->refreshIoView();
    QCOMPARE(page->findChild<CtmCtr_DiscreteInput*>("DI_1")->status(), 1);
}

void tst_DeviceConfigMain::autoRefreshPeriod()
{
    deviceConfigMain* page = newPage();
    auto* period = page->findChild<QSpinBox*>("ledit_refreshPerid");
    // Refresh periods from 1 to 50.
    QCOMPARE(period->minimum(), 1);
    QCOMPARE(period->maximum(), 50);
    period->setValue(5);
    // Monitoring is turned off before the board is shown; the box then comes up checked with a
    // timer running.
    m_panel->monitoring = false;
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster());
    page->setDevice(master.data(), 0);
    auto* box = page->findChild<QCheckBox*>("checkBox_iofresh");
    QVERIFY(box->isChecked());
    QTimer* timer = nullptr;
    // The refresh timer is the active direct child; any other timers are stopped.
    for (QTimer* t : page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (t->isActive())
            timer = t;
    }
    QVERIFY(timer);
    // 5 in the spin box gives 500 ms, 100 ms per unit.
    QCOMPARE(timer->interval(), 500);
    box->setChecked(false);
    QVERIFY(!timer->isActive());
    // Without a board the box does nothing.
    page->setDevice(nullptr, 0);
    box->setChecked(true);
    // Checking the box again with no board leaves the timer stopped.
    QVERIFY(!timer->isActive());
}

void tst_DeviceConfigMain::plotClearedForAnotherBoard()
{
    deviceConfigMain* page = newPage();
    // Two masters with a temperature board in the same slot; each curve set starts with the first
    // values polled after the board is shown.
    QScopedPointer<SocketPellaxioMaster> first(loadedMaster({{{12, 2}}}));
    QScopedPointer<SocketPellaxioMaster> second(loadedMaster({{{1, 2}, {12, 3}}}));
    // Temperatures in tenths: 215 plots as 21.5.
    first->slaveList.first()->tempData.values = {215, 300};
    second->slaveList.first()->tempData.values = {100, 200, 300};
    auto points = [page](int curve) { return page->tempPlot()->plot()->graph(curve)->data()->size(); };
    // Showing a board ticks auto refresh, whose timer would add points of its own: the test
    // refreshes by hand, so a slow machine cannot add one between its steps.
    auto show = [page](SocketPellaxioMaster* master) {
        page->setDevice(master, 0);
        for (QTimer* timer : page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            timer->stop();
    };

    // What the monitor does with each poll: the block's whole list replaced.
    auto poll = [](SocketPellaxioMaster* master) {
        RegEntry& temps = master->slaveList.first()->tempData;
        temps.values = QList<quint16>(temps.values);
        // detach gives the list storage of its own, no longer shared with the list it was copied
        // from.
        temps.values.detach();
    };

    show(first.data());
    page->refreshIoView();
    // Two curves, one per temperature channel of the board.
    QCOMPARE(page->tempPlot()->graphCount(), 2);
    // Nothing polled yet for this board: its values are not drawn.
    QCOMPARE(points(0), 0);
    poll(first.data());
    page->refreshIoView();
    // A short wait between the two refreshes, which then give two points from one poll.
    QTest::qWait(5);
    page->refreshIoView();
    QCOMPARE(points(0), 2);
    QCOMPARE(page->tempPlot()->plot()->graph(0)->data()->at(0)->value, 21.5);

    show(second.data());
    page->refreshIoView();
    // The second board has three temperature channels, so the plot is rebuilt with three curves.
    QCOMPARE(page->tempPlot()->graphCount(), 3);
    QCOMPARE(points(0), 0);
    poll(second.data());
    page->refreshIoView();
    QCOMPARE(points(0), 1);
    // 100 tenths plot as 10.0.
    QCOMPARE(page->tempPlot()->plot()->graph(0)->data()->at(0)->value, 10.0);
    // Back to the first board: cleared again; its earlier values wait for a new poll.
    show(first.data());
    page->refreshIoView();
    QCOMPARE(points(0), 0);
    poll(first.data());
    page->refreshIoView();
    QCOMPARE(points(0), 1);
    // Detaches the page before the scoped masters are destroyed.
    page->setDevice(nullptr, 0);
}

void tst_DeviceConfigMain::oversizedBoard()
{
    // A device may declare more channels than the page has widgets and rows for, and leave a
    // block or the temperature units shorter than its counts: nothing may reach past them.
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(
        loadedMaster({{{1, 40}, {2, 30}, {6, 20}, {9, 12}, {12, 9}}, {{1, 1}}}));
    PellaxioSlaveDeviceInfo* board = master->slaveList.first();
    QCOMPARE(board->channelCount[IO_KIND_DI], 40);
    board->regMap["REG_MAP_KEY_TEMP_UINT"].values = {1};
    board->aiData.values = {1000};
    // Nine temperature values for six curves, one unit for nine channels and one AI value for many
    // channels.
    board->tempData.values = QVector<quint16>(9, 215).toList();
    page->setDevice(master.data(), 0);
    page->refreshIoView();
    page->refreshIoView();
    QVERIFY(page->tempPlot());
    // The curves stop at six, the rows of the temperature table.
    QCOMPARE(page->tempPlot()->graphCount(), 6);
    QCOMPARE(page->findChild<CtmCtr_AnalogInput*>("AI_16")->value(), 0.0f);
    // The single AI value 1000 is 1.0; AI_16 has no value and shows 0.
    QCOMPARE(page->findChild<CtmCtr_AnalogInput*>("AI_1")->value(), 1.0f);
    // DI_16, the last DI widget, is shown for a board of 40 DI channels.
    QVERIFY(page->findChild<QWidget*>("DI_16")->isVisibleTo(page));
    QCOMPARE(save(page).size(), 2);
    // The DI filter keeps all 40 values after the save, not only the 16 in the table.
    QCOMPARE(board->regMap.value("REG_MAP_KEY_DI_FLITER").values.size(), 40);

    // Single-channel requests for the last channels there are widgets for (the panel has no
    // selection: each is refused and logged), and a temperature row beyond the table.
    m_panel->monitoring = false;
    const int firstLog = logCount();
    // Row 8 lies past the six temperature rows and is logged as channel 9; −1 is only checked not
    // to reach past anything.
    page->readTempChannel(8);
    page->readTempChannel(-1);
    page->readAi(page->findChild<CtmCtr_AnalogInput*>("AI_16"));
    page->writeAo(page->findChild<CtmCtr_AnalogOutput*>("AO_8"), 5.0f);
    // Function 04 reads one input register.
    QVERIFY(findLog(firstLog, "TEMP通道读取失败, 通道: 9, 发送: 01 04 0D B4 00 01").text.size() > 0);
    // AI_16 is read at register 0x000F, index 15.
    QVERIFY(findLog(firstLog, "AI读取失败, 发送指令: 01 04 00 0F 00 01").text.size() > 0);
    // Function 06 writes register 7, AO_8's, with 0x1388, which is 5000: 5.0 in thousandths.
    QVERIFY(findLog(firstLog, "AO输出值设置失败, 发送指令: 01 06 00 07 13 88").text.size() > 0);

    // A board with fewer values than channels in its maps: shown and saved without a crash.
    master->slaveList.at(1)->regMap["REG_MAP_KEY_DI_FLITER"].values.clear();
    page->setDevice(master.data(), 1);
    page->refreshIoView();
    save(page);
    // The save leaves the emptied list empty rather than filling it.
    QVERIFY(master->slaveList.at(1)->regMap.value("REG_MAP_KEY_DI_FLITER").values.isEmpty());
}

void tst_DeviceConfigMain::storageFlagFollowsShownBoard()
{
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster({{{1, 8}}, {{1, 8}}}));
    PellaxioSlaveDeviceInfo* on = master->slaveList.at(0);
    PellaxioSlaveDeviceInfo* off = master->slaveList.at(1);
    on->regMap["REG_MAP_KEY_SLAVE_STROE_ENABLE"].values = {1};
    off->regMap["REG_MAP_KEY_SLAVE_STROE_ENABLE"].values = {0};

    page->setDevice(master.data(), 0);
    // Board 0's flag of 1 is what the page reports.
    QCOMPARE(page->slaveParaStoreFlag(), 1);
    // The flag of the board shown before is not carried to the next one.
    page->setDevice(master.data(), 1);
    QCOMPARE(page->slaveParaStoreFlag(), 0);
    save(page);
    QCOMPARE(off->regMap.value("REG_MAP_KEY_SLAVE_STROE_ENABLE").values, (QList<quint16> {0}));
    // The description table's switch still decides on a user change.
    page->setSlaveParaStoreEnable(1);
    save(page);
    QCOMPARE(off->regMap.value("REG_MAP_KEY_SLAVE_STROE_ENABLE").values, (QList<quint16> {1}));
    // The first board's map keeps its 1.
    QCOMPARE(on->regMap.value("REG_MAP_KEY_SLAVE_STROE_ENABLE").values, (QList<quint16> {1}));
}

void tst_DeviceConfigMain::incompleteAddressRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("address cut short") << "lineEdit_localip_2" << "192.168.1." << "本地IP地址";
    QTest::newRow("empty gateway") << "lineEdit_gateway_2" << "" << "网关地址";
    QTest::newRow("mask of three octets") << "lineEdit__mask_2" << "255.255.255" << "子网掩码";
    QTest::newRow("backup DNS") << "lineEdit_dnsserver_3" << "8.8." << "备用DNS服务器";
}

void tst_DeviceConfigMain::incompleteAddressRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, label);
    deviceConfigMain* page = newPage();
    QScopedPointer<SocketPellaxioMaster> master(loadedMaster());
    page->setDevice(master.data(), 0);
    // A valid edit elsewhere, to show that a refused save keeps it out of the map too.
    edit(editor(page, "REG_MAP_KEY_MB_OFFLINE_TIME", 0), "42");
    auto* address = page->findChild<QLineEdit*>(field);
    // The incomplete text is set directly; the next line confirms the field holds it.
    address->setText(text);
    QCOMPARE(address->text(), text);
    // Copies of both maps taken before the save, to compare against.
    const QMap<QString, RegEntry> masterBefore = master->regMap;
    const QMap<QString, RegEntry> boardBefore = master->slaveList.first()->regMap;

    const int firstLog = logCount();
    // Nothing is queued.
    QVERIFY(save(page).isEmpty());
    const QList<LogRow> log = logSince(firstLog);
    QCOMPARE(log.size(), 1);
    // The message starts with the field's label.
    QCOMPARE(log.first().text, label + "不是完整的IPv4地址，参数未保存");
    QVERIFY(log.first().red);
    QCOMPARE(master->regMap.value("REG_MAP_KEY_MB_OFFLINE_TIME").values, masterBefore.value("REG_MAP_KEY_MB_OFFLINE_TIME").values);
    QCOMPARE(master->regMap.value("REG_MAP_KEY_NET_IPADDR").values, masterBefore.value("REG_MAP_KEY_NET_IPADDR").values);
    QCOMPARE(master->slaveList.first()->regMap.value("REG_MAP_KEY_DI_FLITER").values,
             boardBefore.value("REG_MAP_KEY_DI_FLITER").values);
}

void tst_DeviceConfigMain::saveWritesBoardThenMaster()
{
    deviceConfigMain* page = newPage();
    int firstLog = logCount();
    // With no device shown the save queues nothing and logs one red line.
    QVERIFY(save(page).isEmpty());
    QCOMPARE(textsSince(firstLog), QStringList {"请先选择设备！"});
    QVERIFY(findLog(firstLog, "请先选择设备").red);

    QScopedPointer<SocketPellaxioMaster> master(loadedMaster({{{1, 8}}, {{2, 4}}}));
    page->setDevice(master.data(), 1);
    const QList<ModbusCmdTask> tasks = save(page);
    QCOMPARE(tasks.size(), 2);
    // The board's task comes first, then the master's.
    QCOMPARE(tasks.at(0).targetModule(), static_cast<AbsModbusDeviceInfo*>(master->slaveList.at(1)));
    QCOMPARE(tasks.at(1).targetModule(), static_cast<AbsModbusDeviceInfo*>(master.data()));
    // Each task carries one frame per write command of its device.
    QCOMPARE(tasks.at(0).frames.size(), master->slaveList.at(1)->writeCmdList().size());
    QCOMPARE(tasks.at(1).frames.size(), master->writeCmdList().size());
}

QTEST_MAIN(tst_DeviceConfigMain)
#include "tst_deviceconfigmain.moc"
