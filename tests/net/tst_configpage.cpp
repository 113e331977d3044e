// The configuration page at work against the module simulator, over the UDP tunnel (inside the
// test's private network namespace) and over a serial pty: a selected board fills the page from
// the device's registers, edits are saved and read back from the device, the IO view shows what
// the monitor polls, and single-channel reads and writes send exactly their frames.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopedPointer>
#include <QTableWidget>
#include <QtTest>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_coilcontrol.h"
#include "ctmctr_discreteinput.h"
#include "../gui/configpagefixture.h"
#include "deviceconfigmain.h"
#include "panelsim.h"
#include "rtuframe.h"

using namespace configpagefixture;
using namespace panelfixture;
using namespace panelsim;

namespace {

// Board 0: DI 4; DO 0-1 transistor, 2-3 relay; AI 0-1 0-10 V, 2 +-20 mA; AO 0 current,
// 1 voltage; TEMP 2 (the second in Fahrenheit, without a sensor). Board 1: DI 8.
QJsonObject pageFixture()
{
    // Board 0's channel layout, in the pair form the simulator reads; the comment above this
    // function gives its meaning, and board 1 gets a single pair of its own.
    const QJsonArray groups {QJsonArray {1, 4},  QJsonArray {5, 2}, QJsonArray {2, 2}, QJsonArray {8, 2},
                             QJsonArray {3, 1},  QJsonArray {7, 1}, QJsonArray {9, 1}, QJsonArray {12, 2}};
    // Raw values as the device holds them: analog inputs in thousandths (-200 is shown later as
    // -0.2), temperatures in tenths (215 is 21.5), and 32766 for the channel without a sensor.
    const QJsonObject io {{"di", QJsonArray {1, 0, 1, 1}},
                          {"do", QJsonArray {0, 1, 0, 0}},
                          {"ai", QJsonArray {-200, 12000, -1000}},
                          {"ao", QJsonArray {5000, 2500}},
                          {"temp", QJsonArray {215, 32766}}};
    // Parameters keyed by register-map name, one value per channel in channel order; keys left out
    // here keep the simulator's defaults.
    const QJsonObject params {{"REG_MAP_KEY_DI_FLITER", QJsonArray {6, 7, 8, 9}},
                              {"REG_MAP_KEY_DO_PULSE_FREQUENCY", QJsonArray {1, 60, 10, 500}},
                              {"REG_MAP_KEY_DO_FAULT_OUTPUT", QJsonArray {0, 2, 1, 0}},
                              {"REG_MAP_KEY_AI_SAMPLING_RANGE", QJsonArray {5, 3, 2}},
                              {"REG_MAP_KEY_AO_OUTPUT_RANGE", QJsonArray {1, 1}},
                              {"REG_MAP_KEY_AO_POWERON_VALUE", QJsonArray {4000, 2500}},
                              {"REG_MAP_KEY_TEMP_Compensation", QJsonArray {-200, 15}},
                              {"REG_MAP_KEY_TEMP_UINT", QJsonArray {0, 1}}};
    // One master with both boards; its network, serial, Modbus and web settings are what the page
    // has to show after a selection.
    return QJsonObject {
        {"mac", "02:51:4C:00:11:01"},
        {"address", 1},
        {"model", "QLT-QM9100-ETH"},
        {"firmware", "QM9100-V2.3.1"},
        {"network", QJsonObject {{"ip", "192.168.1.100"}, {"mask", "255.255.255.0"}, {"gateway", "192.168.1.1"},
                                 {"dns1", "8.8.8.8"}, {"dns2", "0.0.0.0"}, {"work_mode", 1}, {"local_port", 502},
                                 {"dest_port", 6000}, {"dest_domain", "io.example.net"}, {"tcp_rtu", 1}}},
        {"uart", QJsonObject {{"baud", 19200}, {"parity", "even"}}},
        {"modbus", QJsonObject {{"addr_offset", 5}, {"endianness", 2}, {"offline_time", 30},
                                {"offline_fault_output", 1}}},
        {"web", QJsonObject {{"user", "admin"}, {"password", "Jösé"}}},
        {"boards", QJsonArray {QJsonObject {{"groups", groups}, {"io", io}, {"params", params}},
                               QJsonObject {{"groups", QJsonArray {QJsonArray {1, 8}}}}}}};
}

// Formats bytes the way the page logs them: upper-case pairs separated by spaces, e.g. "01 05 00
// 02 FF 00" followed by the CRC bytes.
QString hex(const QByteArray& frame)
{
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

} // namespace

// Drives one deviceConfigMain wired to a PanelSim; every test shares the one simulator and page,
// so each test selects its board again and leaves the link idle.
class tst_ConfigPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Only reads the page; later tests rely on board 0 being selected with the monitor stopped.
    void selectionFillsThePage();
    void editsSavedAndReadBack_data();
    void editsSavedAndReadBack();
    void savedValuesComeBackWithANewSearch();
    void ioViewShowsPolledValues();
    void channelRequests_data();
    void channelRequests();
    void refusedAndFailedRequests_data();
    void refusedAndFailedRequests();
    // Checks that requests made while the monitor polls are queued rather than refused.
    void clicksWhileMonitoringAreQueued();

private:
    // The page's widgets by object name, and the editor of a parameter table cell.
    template <typename T>
    T* child(const char* name) const
    {
        // Looks the widget up by object name each call, so a missing name gives a null pointer,
        // not an error.
        return m_page->findChild<T*>(name);
    }
    QWidget* cell(const char* table, int row, int column) const
    {
        // Parameter tables hold their editors as cell widgets, not items, so a cell's shown value
        // comes from the editor.
        return child<QTableWidget>(table)->cellWidget(row, column);
    }
    // Selects board 0 of the master and lets its monitor go, so requests run directly.
    void selectWithoutMonitor(int board = 0);
    // Board 0 without monitor on the link, with these DO states and AO values 5.0 and 2.5.
    void directRequestsOn(int link, const QList<quint16>& coils);
    // Log texts since the given count, without the serial-open notices and the monitor's lines, so
    // only what the page itself logged is compared.
    QStringList pageLines(int firstLog) const;

    // Runs the simulator process and owns the panel that searches and talks to it.
    PanelSim m_sim;
    // Parent of the page; resetting it destroys the page, so it goes only after the monitor has
    // stopped.
    QScopedPointer<QWidget> m_window;
    // Owned by m_window, not by the test.
    deviceConfigMain* m_page = nullptr;
};

void tst_ConfigPage::initTestCase()
{
    // Starts one master with the fixture; start() fails the test if the simulator does not come
    // up.
    QVERIFY(m_sim.start({pageFixture()}));
    // As the main window wires them.
    m_window.reset(new QWidget);
    m_page = new deviceConfigMain(m_window.data());
    m_window->resize(1100, 900);
    m_window->show();
    // The panel must know the page and forward device changes to setDevice, or a selection would
    // leave the page empty.
    m_sim.panel->configPage = m_page;
    connect(m_sim.panel, QOverload<SocketPellaxioMaster*, int>::of(&VUdpDeviceManager::deviceChanged), m_page,
            &deviceConfigMain::setDevice);
}

void tst_ConfigPage::init()
{
    // Every test starts with no faults and on the network link, whatever the previous test left.
    QVERIFY2(m_sim.sim.setFaults({}), qPrintable(m_sim.sim.errorText()));
    m_sim.setLink(Network);
}

void tst_ConfigPage::cleanupTestCase()
{
    m_page->stopAutoRefresh();
    // Waits for the running poll to finish; destroying the page during a transfer would leave the
    // panel with a dangling page.
    QTRY_VERIFY(!m_sim.panel->monitoring);
    m_window.reset();
    m_sim.stop();
}

// Checks that the page took the very board object the master lists, then stops auto refresh and
// waits until no transfer is pending, so later requests go out at once.
void tst_ConfigPage::selectWithoutMonitor(int board)
{
    m_sim.select(0, board);
    QCOMPARE(m_page->board(), m_sim.master()->slaveList.at(board));
    m_page->stopAutoRefresh();
    QTRY_VERIFY(m_sim.idle());
}

void tst_ConfigPage::directRequestsOn(int link, const QList<quint16>& coils)
{
    selectWithoutMonitor();
    // Set after the selection, because selecting a board goes over the default network link.
    m_sim.setLink(Link(link));
    // Resets the first coils and the two AO holding registers so each test's expected frames and
    // replies do not depend on earlier writes.
    QVERIFY2(m_sim.sim.setRegisters("coils", 0, coils), qPrintable(m_sim.sim.errorText()));
    QVERIFY2(m_sim.sim.setRegisters("holding", 0, {5000, 2500}), qPrintable(m_sim.sim.errorText()));
}

QStringList tst_ConfigPage::pageLines(int firstLog) const
{
    QStringList lines;
    for (const QString& text : textsSince(firstLog)) {
        // Starts-with for the serial-open notice, contains for any line that mentions the monitor.
        if (!text.startsWith("串口打开成功") && !text.contains("监视"))
            lines << text;
    }
    return lines;
}

void tst_ConfigPage::selectionFillsThePage()
{
    // The page must be visible for its cell editors and widgets to exist with real sizes.
    selectWithoutMonitor();
    QVERIFY(m_page->isVisible());

    // Module-wide, from the master's registers.
    QCOMPARE(shown(child<QWidget>("spinBox_modbusaddr_2")), QString("5"));
    // The baud rate is shown with its unit; parity from "even" is shown in capitals.
    QCOMPARE(shown(child<QWidget>("comboBox_uartbaudrate_2")), QString("19200bps"));
    QCOMPARE(shown(child<QWidget>("comboBox_uartparity_2")), QString("EVEN"));
    // Byte order 2 from the fixture's modbus section is shown as the word-swapped label.
    QCOMPARE(shown(child<QWidget>("cmbox_modbusreply_num")), QString("CD-AB"));
    QCOMPARE(shown(child<QWidget>("spinBox_offline_time")), QString("30"));
    // The offline fault output 1 appears with its numeric prefix, as the combo lists it.
    QCOMPARE(shown(child<QWidget>("comboBox_offline_io_output")), QString("1-使能"));
    QCOMPARE(shown(child<QWidget>("lineEdit_webpage_load_username")), QString("admin"));
    // The non-ASCII password must survive the register round trip, not only ASCII text.
    QCOMPARE(shown(child<QWidget>("lineEdit_webpage_load_pass")), QString("Jösé"));
    QCOMPARE(shown(child<QWidget>("cmbox_netmod_2")), QString("TCP 客户端"));
    QCOMPARE(shown(child<QWidget>("cmbox_dhcp_2")), QString("关闭"));
    QCOMPARE(shown(child<QWidget>("lineEdit_gateway_2")), QString("192.168.1.1"));
    QCOMPARE(shown(child<QWidget>("lineEdit__mask_2")), QString("255.255.255.0"));
    QCOMPARE(shown(child<QWidget>("lineEdit_localip_2")), QString("192.168.1.100"));
    QCOMPARE(shown(child<QWidget>("lineEdit_dnsserver_2")), QString("8.8.8.8"));
    QCOMPARE(shown(child<QWidget>("lineEdit_dnsserver_3")), QString("0.0.0.0"));
    QCOMPARE(shown(child<QWidget>("spinBox_tarport_2")), QString("6000"));
    QCOMPARE(shown(child<QWidget>("spinBox_localport_2")), QString("502"));
    QCOMPARE(shown(child<QWidget>("lineEdit_tarip_2")), QString("io.example.net"));
    QCOMPARE(shown(child<QWidget>("cmbox_tcprtuconvert_2")), QString("Modbus TCP"));

    // Every numeric table cell equals the board's register.
    const struct {
        // Parameter table to check.
        const char* table;
        // Column of the numeric editor within the table.
        int column;
        const char* key;
        // Number of channels, hence of registers and visible rows.
        int rows;
        // Signed registers are compared as qint16, so a stored 65336 has to show as -200.
        bool isSigned;
    } numbers[] = {
        {"tableWidget_di_para", 1, "REG_MAP_KEY_DI_FLITER", 4, false},
        {"tableWidget_do_para", 4, "REG_MAP_KEY_DO_PULSE_COUNT", 4, false},
        {"tableWidget_ai_para", 1, "REG_MAP_KEY_AI_FLITER", 3, false},
        {"tableWidget_temp_para", 1, "REG_MAP_KEY_TEMP_Compensation", 2, true},
        {"tableWidget_temp_para", 3, "REG_MAP_KEY_TEMP_FILTERING", 2, false},
    };
    // Compares every channel against the simulator's registers, not the fixture, so defaults for
    // keys the fixture leaves out are covered too.
    for (const auto& n : numbers) {
        const QList<quint16> regs = m_sim.sim.keyRegisters(n.key, 0);
        QCOMPARE(regs.size(), n.rows);
        for (int row = 0; row < n.rows; ++row)
            QCOMPARE(shown(cell(n.table, row, n.column)), QString::number(n.isSigned ? qint16(regs.at(row)) : regs.at(row)));
    }
    // Pulse widths: transistor channels from 1 ms, relays from 50 ms.
    QCOMPARE(shown(cell("tableWidget_do_para", 0, 3)), QString("1"));
    QCOMPARE(shown(cell("tableWidget_do_para", 1, 3)), QString("60"));
    // Channel 2 is a relay with 10 in its register, and the cell shows 50, the relay minimum;
    // channel 0, a transistor, shows its stored 1.
    QCOMPARE(shown(cell("tableWidget_do_para", 2, 3)), QString("50"));
    QCOMPARE(shown(cell("tableWidget_do_para", 3, 3)), QString("500"));
    QCOMPARE(shown(cell("tableWidget_do_para", 1, 1)), QString("2-故障DO输出ON"));
    QCOMPARE(shown(cell("tableWidget_ai_para", 0, 2)), QString("0-10V"));
    QCOMPARE(shown(cell("tableWidget_ai_para", 1, 2)), QString("0-5V"));
    QCOMPARE(shown(cell("tableWidget_ai_para", 2, 2)), QString("-20-+20mA"));
    // AO range register 1 for both channels, shown as "4-20mA" on the current channel and "0-5V"
    // on the voltage one.
    QCOMPARE(shown(cell("tableWidget_ao_para", 0, 1)), QString("4-20mA"));
    QCOMPARE(shown(cell("tableWidget_ao_para", 1, 1)), QString("0-5V"));
    // The power-on value 4000 is shown in thousandths with three decimals.
    QCOMPARE(shown(cell("tableWidget_ao_para", 0, 2)), QString("4.000"));
    QCOMPARE(shown(cell("tableWidget_ao_para", 1, 2)), QString("2.500"));
    QCOMPARE(shown(cell("tableWidget_temp_para", 0, 1)), QString("-200"));
    QCOMPARE(shown(cell("tableWidget_temp_para", 1, 2)), QString("1-℉"));
    // The input widget's scale follows its range: range 5 is "0-10V", so the maximum is 10.
    QCOMPARE(child<CtmCtr_AnalogInput>("AI_1")->maxValue(), 10.0f);
    QCOMPARE(child<CtmCtr_AnalogOutput>("AO_2")->maxValue(), 5.0f);
    // The DI table has rows for 16 channels; only the board's four stay visible.
    for (int row = 0; row < 16; ++row)
        QCOMPARE(child<QTableWidget>("tableWidget_di_para")->isRowHidden(row), row >= 4);
}

void tst_ConfigPage::editsSavedAndReadBack_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("offlineTime");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<double>("powerOn");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("storeFlag");
    // Serial row: a negative temperature offset and the storage switch on; network row: positive
    // offset and storage off.
    QTest::newRow("serial") << int(Serial) << 33 << "op" << "192.168.1.254" << 12.345 << -5 << 1;
    QTest::newRow("network") << int(Network) << 44 << "operator01" << "10.0.0.1" << 2.01 << 7 << 0;
}

void tst_ConfigPage::editsSavedAndReadBack()
{
    QFETCH(int, link);
    QFETCH(int, offlineTime);
    QFETCH(QString, user);
    QFETCH(QString, gateway);
    QFETCH(double, powerOn);
    QFETCH(int, offset);
    QFETCH(int, storeFlag);

    // Selecting goes over the network; the link under test is set only for the save.
    selectWithoutMonitor();
    m_sim.setLink(Link(link));
    // One field of each kind: spin box, text, address, combo by data and by index, thousandths,
    // signed, a pulse width on a transistor channel, a re-labelled range; and the storage switch.
    child<QSpinBox>("spinBox_offline_time")->setValue(offlineTime);
    child<QLineEdit>("lineEdit_webpage_load_username")->setText(user);
    child<QLineEdit>("lineEdit_gateway_2")->setText(gateway);
    auto* baud = child<QComboBox>("comboBox_uartbaudrate_2");
    // Picked by text, since the combo's index is not the stored code: 57600 is stored as 6 and
    // 115200 as 7.
    baud->setCurrentIndex(baud->findText(link == Serial ? "57600bps" : "115200bps"));
    // Row 3's fault output goes by index, which equals the stored value: index 1 stores 1, index 2
    // stores 2.
    qobject_cast<QComboBox*>(cell("tableWidget_do_para", 3, 1))->setCurrentIndex(link == Serial ? 1 : 2);
    // Row 0 is a transistor channel, so widths below the relay minimum of 50 are kept.
    qobject_cast<QSpinBox*>(cell("tableWidget_do_para", 0, 3))->setValue(link == Serial ? 2 : 3);
    qobject_cast<QDoubleSpinBox*>(cell("tableWidget_ao_para", 0, 2))->setValue(powerOn);
    qobject_cast<QSpinBox*>(cell("tableWidget_temp_para", 1, 1))->setValue(offset);
    auto* range = qobject_cast<QComboBox*>(cell("tableWidget_ao_para", 1, 1));
    // The range is chosen by label; "0-10V" is stored as 0 and "0-5V" as 1, as the register check
    // below expects.
    range->setCurrentIndex(range->findText(link == Serial ? "0-10V" : "0-5V"));
    m_page->setSlaveParaStoreEnable(storeFlag);

    const int firstLog = logCount();
    // Both buttons save, so each writes the parameters once: two start lines and two success
    // lines.
    child<QPushButton>("btn_paracfgview")->click();
    child<QPushButton>("btn_save")->click();
    QCOMPARE(pageLines(firstLog), (QStringList {"开始保存参数", "参数保存成功", "开始保存参数", "参数保存成功"}));
    // No request may still be pending once the second save has logged its success.
    QVERIFY(m_sim.idle());

    SimProcess& sim = m_sim.sim;
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_MB_OFFLINE_TIME"), QList<quint16> {quint16(offlineTime)});
    // The user name goes out as Latin-1 over 5 registers; "operator01" fills all ten bytes.
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_WEB_USRNAME"), textRegs(user.toLatin1(), 5));
    const QStringList octets = gateway.split('.');
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_NET_IPGATEWAY"),
             (QList<quint16> {quint16(octets[0].toInt() << 8 | octets[1].toInt()),
                              quint16(octets[2].toInt() << 8 | octets[3].toInt())}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_UART_BAUDRATE"), QList<quint16> {quint16(link == Serial ? 6 : 7)});
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_DO_FAULT_OUTPUT", 0), (QList<quint16> {0, 2, 1, quint16(link == Serial ? 1 : 2)}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_DO_PULSE_FREQUENCY", 0).first(), quint16(link == Serial ? 2 : 3));
    // Thousandths rounded: 12.345 gives 12345 and 2.01 gives 2010; channel 1 keeps its 2500.
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_AO_POWERON_VALUE", 0),
             (QList<quint16> {quint16(qRound(powerOn * 1000)), 2500}));
    // Channel 0 keeps -200, stored as 65336; the offset goes to channel 1, so -5 is stored as
    // 65531.
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_TEMP_Compensation", 0), (QList<quint16> {65336, quint16(offset)}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_AO_OUTPUT_RANGE", 0), (QList<quint16> {1, quint16(link == Serial ? 0 : 1)}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_SLAVE_STROE_ENABLE", 0), QList<quint16> {quint16(storeFlag)});
    // Untouched values went back as they were, a text beyond ASCII included.
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_WEB_PASSWORD"), textRegs(QString("Jösé").toUtf8(), 3));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_LINK_DES_DOMAIN"), textRegs("io.example.net", 64));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_DI_FLITER", 0), (QList<quint16> {6, 7, 8, 9}));
    QCOMPARE(sim.keyRegisters("REG_MAP_KEY_AI_SAMPLING_RANGE", 0), (QList<quint16> {5, 3, 2}));
}

void tst_ConfigPage::savedValuesComeBackWithANewSearch()
{
    selectWithoutMonitor();
    // Edits one module-wide and one per-channel value, then saves them to the device.
    child<QSpinBox>("spinBox_offline_time")->setValue(55);
    qobject_cast<QSpinBox*>(cell("tableWidget_di_para", 2, 1))->setValue(1234);
    child<QPushButton>("btn_save")->click();
    QVERIFY(m_sim.idle());

    // A new search replaces the devices; the page lets go of the old ones first.
    m_sim.panel->findChild<QPushButton*>(QStringLiteral("btn_devserch"))->click();
    // The search drops the old masters, and the page must no longer point at one.
    QVERIFY(!m_page->master());
    QCOMPARE(m_sim.panel->loadedMasters.size(), 1);
    // Set to a different value so that 55 after the new selection can only come from the device.
    child<QSpinBox>("spinBox_offline_time")->setValue(1);
    selectWithoutMonitor();
    QCOMPARE(shown(child<QWidget>("spinBox_offline_time")), QString("55"));
    QCOMPARE(shown(cell("tableWidget_di_para", 2, 1)), QString("1234"));
}

void tst_ConfigPage::ioViewShowsPolledValues()
{
    // Choosing another board ticks auto refresh, which starts the monitor.
    selectWithoutMonitor(1);
    m_sim.select(0, 0);
    QVERIFY(child<QCheckBox>("checkBox_iofresh")->isChecked());
    QVERIFY(m_sim.panel->monitoring);
    // Waits for the first poll; -200, 12000 and -1000 scale by a thousand to -0.2, 12.0 and -1.0.
    QTRY_COMPARE(child<CtmCtr_AnalogInput>("AI_1")->value(), -0.2f);
    QCOMPARE(child<CtmCtr_AnalogInput>("AI_2")->value(), 12.0f);
    QCOMPARE(child<CtmCtr_AnalogInput>("AI_3")->value(), -1.0f);
    QTRY_COMPARE(child<CtmCtr_AnalogOutput>("AO_1")->shownValue(), 5.0);
    QCOMPARE(child<CtmCtr_DiscreteInput>("DI_1")->status(), 1);
    QCOMPARE(child<CtmCtr_DiscreteInput>("DI_2")->status(), 0);
    QCOMPARE(child<CtmCtr_CoilControl>("DO_2")->status(), 1);
    QCOMPARE(child<CtmCtr_CoilControl>("DO_1")->status(), 0);
    QVERIFY(m_page->tempPlot());

    // The device's values move; the view follows.
    QVERIFY2(m_sim.sim.setRegisters("input", 0, {0xFC18}), qPrintable(m_sim.sim.errorText()));
    QVERIFY2(m_sim.sim.setRegisters("coils", 0, {1}), qPrintable(m_sim.sim.errorText()));
    QTRY_COMPARE(child<CtmCtr_AnalogInput>("AI_1")->value(), -1.0f);
    QTRY_COMPARE(child<CtmCtr_CoilControl>("DO_1")->status(), 1);
    // Puts AI 0 and DO 0 back to the fixture's values for the tests after this one.
    QVERIFY2(m_sim.sim.setRegisters("input", 0, {0xFF38}), qPrintable(m_sim.sim.errorText()));
    QVERIFY2(m_sim.sim.setRegisters("coils", 0, {0}), qPrintable(m_sim.sim.errorText()));

    // Another board of the same master: the monitor polls it instead.
    m_sim.select(0, 1);
    QVERIFY(m_sim.panel->monitoring);
    // Board 1 has no analog inputs, so their panel is hidden.
    QVERIFY(child<QWidget>("widget_AI")->isHidden());
    // Board 1's eight inputs follow board 0's four, from discrete address 4 on.
    QVERIFY2(m_sim.sim.setRegisters("discrete", 4, {1, 1, 1, 1, 1, 1, 1, 1}), qPrintable(m_sim.sim.errorText()));
    QTRY_COMPARE(child<CtmCtr_DiscreteInput>("DI_8")->status(), 1);

    // Later tests expect no monitor and no pending transfer.
    m_page->stopAutoRefresh();
    QTRY_VERIFY(m_sim.idle());
}

void tst_ConfigPage::channelRequests_data()
{
    QTest::addColumn<int>("link");
    QTest::newRow("serial") << int(Serial);
    QTest::newRow("network") << int(Network);
}

void tst_ConfigPage::channelRequests()
{
    QFETCH(int, link);
    // DO 1 on and the others off; AO values 5.0 and 2.5.
    directRequestsOn(link, {0, 1, 0, 0});

    // Switching DO 3 on by a click on its picture.
    auto* do3 = child<CtmCtr_CoilControl>("DO_3");
    // Cleared first so the status of 1 afterwards can only come from the reply.
    do3->setStatus(0);
    int firstLog = logCount();
    QTest::mouseClick(do3, Qt::LeftButton, {}, CtmCtr_CoilControl::pictureArea(do3->width()).center());
    // Write single coil 2 with FF00 for ON; the device echoes the request, so the sent and
    // received texts match.
    const QByteArray doWrite = rtu("01050002FF00");
    QCOMPARE(pageLines(firstLog),
             QStringList {QString("DO设置成功, 通道: 2, 状态：ON, 发送指令: %1 , 接收指令: %1").arg(hex(doWrite))});
    QCOMPARE(do3->status(), 1);
    QCOMPARE(m_sim.sim.registers("coils", 2, 1), QList<quint16> {1});

    // Setting AO 2 from its number box and write button; AO 1 to the examples' values.
    auto* ao2 = child<CtmCtr_AnalogOutput>("AO_2");
    ao2->findChild<QDoubleSpinBox*>("doubleSpinBox")->setValue(3.33);
    firstLog = logCount();
    ao2->findChild<QPushButton*>("pushButton")->click();
    // Write single register 1 with 0x0D02, which is 3.33 times 1000, i.e. 3330.
    const QByteArray ao2Frame = rtu("010600010D02");
    QCOMPARE(pageLines(firstLog),
             QStringList {QString("AO设置成功, 通道: 1, 输出：3.33, 发送指令: %1 , 接收指令: %1").arg(hex(ao2Frame))});
    QCOMPARE(m_sim.sim.registers("holding", 1, 1), QList<quint16> {3330});

    // Each case: the value written, the request without CRC, the register it leaves and the value
    // as logged with two decimals.
    const struct {
        float value;
        const char* frame;
        quint16 stored;
        const char* logged;
    } outputs[] = {{12.345f, "010600003039", 12345, "12.35"}, {-1.5f, "01060000FA24", 0xFA24, "-1.50"}};
    // 12.345 gives 12345 = 0x3039 and is logged as "12.35"; -1.5 gives -1500, stored as 0xFA24.
    for (const auto& o : outputs) {
        firstLog = logCount();
        m_page->writeAo(child<CtmCtr_AnalogOutput>("AO_1"), o.value);
        QCOMPARE(pageLines(firstLog), QStringList {QString("AO设置成功, 通道: 0, 输出：%1, 发送指令: %2 , 接收指令: %2")
                                                       .arg(o.logged, hex(rtu(o.frame)))});
        QCOMPARE(m_sim.sim.registers("holding", 0, 1), QList<quint16> {o.stored});
    }

    // Reads of every kind, by the widgets' read buttons and the temperature table's rows.
    auto* di1 = child<CtmCtr_DiscreteInput>("DI_1");
    auto* do2 = child<CtmCtr_CoilControl>("DO_2");
    auto* ai1 = child<CtmCtr_AnalogInput>("AI_1");
    auto* ao1 = child<CtmCtr_AnalogOutput>("AO_1");
    di1->setStatus(0);
    do2->setStatus(0);
    ai1->setValue(0.0f);
    // Called before AO 1's read button is clicked.
    CtmCtr_AnalogOutput::resetHoldOff();
    firstLog = logCount();
    QTest::mouseClick(di1, Qt::LeftButton, {}, CtmCtr_DiscreteInput::readButtonArea(di1->width()).center());
    QTest::mouseClick(do2, Qt::LeftButton, {}, CtmCtr_CoilControl::readButtonArea(do2->width()).center());
    QTest::mouseClick(ai1, Qt::LeftButton, {}, CtmCtr_AnalogInput::readButtonArea(ai1->width()).center());
    ao1->findChild<QPushButton*>("pushButton_read")->click();
    // Table rows 0 and 1 read input registers 3500 (0x0DAC) and 3501; the log numbers the channels
    // from 1.
    m_page->readTempChannel(0);
    m_page->readTempChannel(1);
    // Replies carry a byte count and then the data: the DI reply 01 gives status 1, and the AI
    // reply FF38 is -200, i.e. -0.20.
    QCOMPARE(pageLines(firstLog),
             (QStringList {
                 QString("DI读取成功, 通道: 0, 状态：1, 发送指令: 01 02 00 00 00 01 B9 CA , 接收指令: %1")
                     .arg(hex(rtu("01020101"))),
                 QString("DO读取成功, 通道: 1, 状态：1, 发送指令: %1 , 接收指令: %2")
                     .arg(hex(rtu("010100010001")), hex(rtu("01010101"))),
                 QString("AI读取成功, 通道: 0, 工程量值：-200，浮点型值：-0.20, 发送指令: %1 , 接收指令: %2")
                     .arg(hex(rtu("010400000001")), hex(rtu("010402FF38"))),
                 QString("AO读取成功, 通道: 0, 工程量值：-1500，浮点型值：-1.50, 发送指令: %1 , 接收指令: %2")
                     .arg(hex(rtu("010300000001")), hex(rtu("010302FA24"))),
                 QString("TEMP通道读取成功, 通道: 1, 值: 215, 发送: %1 , 接收: %2")
                     .arg(hex(rtu("01040DAC0001")), hex(rtu("01040200D7"))),
                 QString("TEMP通道读取成功, 通道: 2, 值: 32766, 发送: %1 , 接收: %2")
                     .arg(hex(rtu("01040DAD0001")), hex(rtu("0104027FFE"))),
             }));
    QCOMPARE(di1->status(), 1);
    QCOMPARE(do2->status(), 1);
    QCOMPARE(ai1->value(), -0.2f);
    // The temperature table shows the plot's unit (Celsius here), whatever the channel's own.
    auto* temps = child<QTableWidget>("temp_tableWidget");
    // 215 in tenths shows as 21.5.
    QCOMPARE(temps->item(0, 1)->text(), QString("21.5"));
    QCOMPARE(temps->item(1, 1)->text(), QString("无传感器"));
    // Channel 2 is in Fahrenheit: 770 is 77.0 °F and is shown as 25.0 in Celsius.
    QVERIFY2(m_sim.sim.setRegisters("input", 3501, {770}), qPrintable(m_sim.sim.errorText()));
    m_page->readTempChannel(1);
    QCOMPARE(temps->item(1, 1)->text(), QString("25.0"));
    // Puts back the no-sensor value for the tests that follow.
    QVERIFY2(m_sim.sim.setRegisters("input", 3501, {32766}), qPrintable(m_sim.sim.errorText()));
    QCOMPARE(ao1->shownValue(), 0.0); // a negative read-back stays within the number box
    QVERIFY(m_sim.idle());
}

void tst_ConfigPage::refusedAndFailedRequests_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<QString>("received"); // hex of the reply without its CRC; empty: no reply
    for (int link : {Serial, Network}) {
        const char* name = link == Serial ? "serial" : "network";
        // Exception code 4; the reply holds the function code with its top bit set, then the code.
        QTest::addRow("%s: exception", name) << link << QJsonObject {{"exception", 4}} << "04";
        QTest::addRow("%s: no reply", name) << link << QJsonObject {{"no_reply", true}} << "";
    }
    // A reply cut short on the serial line still arrives, and must not be read past its end.
    QTest::addRow("serial: reply cut short") << int(Serial) << QJsonObject {{"truncate", 3}, {"on", QJsonArray {"serial"}}}
                                             << "cut";
}

void tst_ConfigPage::refusedAndFailedRequests()
{
    QFETCH(int, link);
    QFETCH(QJsonObject, faults);
    QFETCH(QString, received);
    // All coils off and AO 0 at 5000, so a refused write shows as unchanged registers.
    directRequestsOn(link, {0, 0, 0, 0});
    auto* do1 = child<CtmCtr_CoilControl>("DO_1");
    auto* di1 = child<CtmCtr_DiscreteInput>("DI_1");
    auto* ai1 = child<CtmCtr_AnalogInput>("AI_1");
    do1->setStatus(0);
    di1->setStatus(0);
    // A value no reply can produce, so any change would show the page took a failed read.
    ai1->setValue(7.0f);
    QVERIFY2(m_sim.sim.setFaults(faults), qPrintable(m_sim.sim.errorText()));

    const int firstLog = logCount();
    m_page->writeDo(do1, COIL_ON);
    m_page->writeAo(child<CtmCtr_AnalogOutput>("AO_1"), 1.0f);
    m_page->readDi(di1);
    m_page->readAi(ai1);
    m_page->readTempChannel(0);
    // Faults are cleared before the checks so a failing comparison does not leave them set for
    // later tests.
    QVERIFY2(m_sim.sim.setFaults({}), qPrintable(m_sim.sim.errorText()));

    const QByteArray doFrame = rtu("01050000FF00");
    const QByteArray aoFrame = rtu("0106000003E8");
    const QByteArray diFrame = rtu("010200000001");
    const QByteArray aiFrame = rtu("010400000001");
    const QByteArray tempFrame = rtu("01040DAC0001");
    const QStringList lines = pageLines(firstLog);
    // No reply: each line holds only the request, and the DI and AI lines give no channel.
    if (received.isEmpty()) {
        QCOMPARE(lines, (QStringList {QString("DO输出状态修改失败, 发送指令: %1").arg(hex(doFrame)),
                                      QString("AO输出值设置失败, 发送指令: %1").arg(hex(aoFrame)),
                                      QString("DI读取失败, 发送指令: %1").arg(hex(diFrame)),
                                      QString("AI读取失败, 发送指令: %1").arg(hex(aiFrame)),
                                      QString("TEMP通道读取失败, 通道: 1, 发送: %1").arg(hex(tempFrame))}));
    } else if (received == "04") {
        // Each exception reply carries its request's function code plus 0x80: 85, 86, 82 and 84.
        QCOMPARE(lines,
                 (QStringList {QString("DO输出状态修改失败, 发送指令: %1 , 接收指令: %2").arg(hex(doFrame), hex(rtu("018504"))),
                               QString("AO输出值设置失败, 发送指令: %1 , 接收指令: %2").arg(hex(aoFrame), hex(rtu("018604"))),
                               QString("DI读取失败, 通道: 0, 发送指令: %1 , 接收指令: %2").arg(hex(diFrame), hex(rtu("018204"))),
                               QString("AI读取失败, 通道: 0, 发送指令: %1 , 接收指令: %2").arg(hex(aiFrame), hex(rtu("018404"))),
                               QString("TEMP通道读取失败, 通道: 1, 发送: %1 , 接收: %2").arg(hex(tempFrame), hex(rtu("018404")))}));
    } else {
        // The first three bytes of each reply came.
        QCOMPARE(lines.size(), 5);
        // The cut reply is logged as the three bytes that came, not read past them.
        QCOMPARE(lines.at(0), QString("DO输出状态修改失败, 发送指令: %1 , 接收指令: %2").arg(hex(doFrame), hex(doFrame.left(3))));
        QCOMPARE(lines.at(2), QString("DI读取失败, 通道: 0, 发送指令: %1 , 接收指令: 01 02 01").arg(hex(diFrame)));
        QCOMPARE(lines.at(3), QString("AI读取失败, 通道: 0, 发送指令: %1 , 接收指令: 01 04 02").arg(hex(aiFrame)));
    }
    // The page shows nothing it was not told; a refusing device changed nothing.
    QCOMPARE(do1->status(), 0);
    QCOMPARE(di1->status(), 0);
    QCOMPARE(ai1->value(), 7.0f);
    // Only a refusal is sure to leave the registers untouched, so only that case checks them.
    if (received == "04") {
        QCOMPARE(m_sim.sim.registers("coils", 0, 1), QList<quint16> {0});
        QCOMPARE(m_sim.sim.registers("holding", 0, 1), QList<quint16> {5000});
    }
    // The page logs at level 2; a red line may only be a busy notice.
    for (const LogRow& row : logSince(firstLog))
        QVERIFY2(!row.red || row.text.startsWith("忙"), qPrintable(row.text)); // the page logs at level 2
    QVERIFY(m_sim.idle());
}

void tst_ConfigPage::clicksWhileMonitoringAreQueued()
{
    selectWithoutMonitor();
    // Ticking auto refresh starts the monitor, unlike the selection done just before.
    child<QCheckBox>("checkBox_iofresh")->setChecked(true);
    QTRY_VERIFY(m_sim.panel->monitoring);
    // DO 4 is set off on the device, and the test waits until the view shows it.
    QVERIFY2(m_sim.sim.setRegisters("coils", 3, {0}), qPrintable(m_sim.sim.errorText()));
    auto* do4 = child<CtmCtr_CoilControl>("DO_4");
    QTRY_COMPARE(do4->status(), 0);

    const int firstLog = logCount();
    // The click, the DI read and the temperature read all come while the monitor polls, so they go
    // into the panel's queue.
    QTest::mouseClick(do4, Qt::LeftButton, {}, CtmCtr_CoilControl::pictureArea(do4->width()).center());
    m_page->readDi(child<CtmCtr_DiscreteInput>("DI_1"));
    m_page->readTempChannel(1);
    // Sent between two polls; the next refresh shows the new state.
    QTRY_COMPARE(m_sim.sim.registers("coils", 3, 1), QList<quint16> {1});
    QTRY_COMPARE(do4->status(), 1);
    QTRY_VERIFY(m_sim.panel->requestQueue.isEmpty());
    // Requests served from the queue add no lines of their own once the monitor's lines are
    // filtered out.
    QCOMPARE(pageLines(firstLog), QStringList());

    // Leaves the panel idle for whatever runs after the last test.
    m_page->stopAutoRefresh();
    QTRY_VERIFY(m_sim.idle());
}

QTEST_MAIN(tst_ConfigPage)
#include "tst_configpage.moc"
