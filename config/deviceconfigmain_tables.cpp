// The parameter view as built once by the page's constructor: the module-wide editors with
// their ranges, validators and choice lists, and the five per-channel tables (DO, DI, AI, AO,
// temperature) with their editors. The item data of every choice is the register value it stands
// for; which key each editor shows, and how, is in deviceconfigmain_params.cpp.
#include "deviceconfigmain.h"

#include <QHeaderView>
#include <QRegExpValidator>

#include "deviceconfigmain_p.h"
#include "ecombobox.h"
#include "edoublespinbox.h"
#include "espinbox.h"
#include "inputhelper.h"
#include "ui_deviceconfigmain.h"

using namespace ConfigPage;

namespace {

const char* const kIpv4Pattern =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])";

// A choice list entry: its text (translated in the page's context) and the register value.
struct Choice {
    // Texts are marked with QT_TRANSLATE_NOOP where they need translating; fixed texts such as
    // "AB-CD" also go through tr and show unchanged when no translation exists.
    const char* text;
    // Stored as the item data, which is what must be read back and written to the module; it need
    // not equal the list index (see kBaudRates).
    int value;
};

template <int N>
void addChoices(QComboBox* combo, const Choice (&choices)[N])
{
    // Items are appended in array order, so a combo index is the array position; the register
    // value travels only in the item data.
    for (const Choice& c : choices)
        combo->addItem(deviceConfigMain::tr(c.text), c.value);
}

template <int N>
EComboBox* choiceEditor(QTableWidget* table, const Choice (&choices)[N])
{
    // Each call makes a fresh combo, because a widget can sit in one cell only and every row needs
    // its own.
    auto* combo = new EComboBox(table);
    addChoices(combo, choices);
    return combo;
}

ESpinBox* spinEditor(QTableWidget* table, int low, int high, const QString& tip)
{
    auto* spin = new ESpinBox(table);
    spin->setRange(low, high);
    // An empty tip leaves the box without a tooltip, as with the DO pulse count editor.
    if (!tip.isEmpty())
        spin->setToolTip(tip);
    return spin;
}

EDoubleSpinBox* valueEditor(QTableWidget* table, const QString& tip)
{
    // Three decimals over 0 to 20, the same range and precision for both AO value columns.
    auto* spin = new EDoubleSpinBox(table);
    spin->setDecimals(3);
    spin->setRange(0.0, 20.0);
    spin->setToolTip(tip);
    return spin;
}

// Rows of label and editors; editors() makes a new row's editors of columns 1 and up, left to
// right.
template <typename Editors>
void buildTable(QTableWidget* table, int rows, const QStringList& headers, const QString& labelFormat,
                bool lastColumnDefaultWidth, Editors editors)
{
    // Column 0 holds the row label, so editors() must return exactly headers.size() - 1 widgets to
    // fill the other columns.
    table->setRowCount(rows);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < rows; ++row) {
        // Labels count from 1: with "DO-%1", row 0 reads "DO-1" and row 15 reads "DO-16".
        auto* label = new QTableWidgetItem(labelFormat.arg(row + 1));
        // Only the label is an item, and it is read-only; the values live in the cell widgets.
        label->setFlags(label->flags() & ~Qt::ItemIsEditable);
        label->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, 0, label);
        // editors() runs anew for every row, so no widget is shared between rows.
        const QList<QWidget*> cells = editors();
        for (int col = 0; col < cells.size(); ++col)
            table->setCellWidget(row, col + 1, cells.at(col));
        table->setRowHeight(row, 35);
    }
    table->setColumnWidth(0, 100);
    // With lastColumnDefaultWidth the last column keeps its default width. The DO table has 6
    // headers, so columns 1 to 4 get 140 pixels and column 5 stays as it is; otherwise every
    // editor column gets 140.
    const int widened = lastColumnDefaultWidth ? headers.size() - 1 : headers.size();
    for (int col = 1; col < widened; ++col)
        table->setColumnWidth(col, 140);
}

const Choice kDoFault[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-保持故障时状态"), 0},
                           {QT_TRANSLATE_NOOP("deviceConfigMain", "1-故障DO输出OFF"), 1},
                           {QT_TRANSLATE_NOOP("deviceConfigMain", "2-故障DO输出ON"), 2}};
const Choice kDoPowerDown[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-断开状态"), 0},
                               {QT_TRANSLATE_NOOP("deviceConfigMain", "1-接通状态"), 1}};
const Choice kDoWorkMode[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-电平模式"), 0},
                              {QT_TRANSLATE_NOOP("deviceConfigMain", "1-脉冲模式"), 1}};
const Choice kDiCounting[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-上升沿计数"), 0},
                              {QT_TRANSLATE_NOOP("deviceConfigMain", "1-下降沿计数"), 1},
                              {QT_TRANSLATE_NOOP("deviceConfigMain", "2-电平计数(双边沿)"), 2}};
const Choice kDiClear[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-自动清理"), 0},
                           {QT_TRANSLATE_NOOP("deviceConfigMain", "1-手动清零"), 1}};
// Range texts come from the shared kRangeTexts; AI offers the first seven and AO the first two,
// each valued by its position in that list.
const Choice kAiRanges[] = {{kRangeTexts[0], 0}, {kRangeTexts[1], 1}, {kRangeTexts[2], 2}, {kRangeTexts[3], 3},
                            {kRangeTexts[4], 4}, {kRangeTexts[5], 5}, {kRangeTexts[6], 6}};
const Choice kAoRanges[] = {{kRangeTexts[0], 0}, {kRangeTexts[1], 1}};
const Choice kAoFaultEnable[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "禁用"), 0},
                                 {QT_TRANSLATE_NOOP("deviceConfigMain", "使能"), 1}};
const Choice kTempUnit[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-℃"), 0},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "1-℉"), 1},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "2-K"), 2}};
const Choice kTempDisable[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-启用"), 0},
                               {QT_TRANSLATE_NOOP("deviceConfigMain", "1-禁用"), 1}};

const Choice kEndianness[] = {{"AB-CD", 0}, {"BA-DC", 1}, {"CD-AB", 2}, {"DC-BA", 3}};
const Choice kOfflineOutput[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "0-禁用"), 0},
                                 {QT_TRANSLATE_NOOP("deviceConfigMain", "1-使能"), 1}};
// Codes start at 1: the modules' code 0 (1200 bps) is not offered.
const Choice kBaudRates[] = {{"2400bps", 1},  {"4800bps", 2},  {"9600bps", 3},   {"19200bps", 4},
                             {"38400bps", 5}, {"57600bps", 6}, {"115200bps", 7}, {"230400bps", 8}};
// Parity codes follow list order from 0, unlike the baud rates, whose codes start at 1.
const Choice kParity[] = {{"NONE", 0}, {"ODD", 1}, {"EVEN", 2}};
const Choice kWorkMode[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "TCP 服务器"), 0},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "TCP 客户端"), 1},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "UDP 服务器"), 2},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "UDP 客户端"), 3}};
const Choice kDhcp[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "关闭"), 0},
                        {QT_TRANSLATE_NOOP("deviceConfigMain", "开启"), 1}};
const Choice kTcpRtu[] = {{"Modbus RTU", 0}, {"Modbus TCP", 1}};

} // namespace

// Calling this twice would add every choice a second time, since addChoices only appends.
void deviceConfigMain::initParaTables()
{
    // The IO view and save buttons start highlighted and the parameter view button dimmed.
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_save->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kInactiveStyle));

    // Module-wide editors come first: ranges, choice lists and input rules for the fields outside
    // the tables.
    ui->ledit_refreshPerid->setRange(1, 50);
    ui->spinBox_modbusaddr_2->setRange(1, 240);
    addChoices(ui->cmbox_modbusreply_num, kEndianness);
    ui->spinBox_offline_time->setRange(1, 65535);
    addChoices(ui->comboBox_offline_io_output, kOfflineOutput);
    InputHelper::setLineEditType(ui->lineEdit_webpage_load_username, 3, 10);
    InputHelper::setLineEditType(ui->lineEdit_webpage_load_pass, 3, 6);
    addChoices(ui->comboBox_uartbaudrate_2, kBaudRates);
    addChoices(ui->comboBox_uartparity_2, kParity);
    addChoices(ui->cmbox_netmod_2, kWorkMode);
    addChoices(ui->cmbox_dhcp_2, kDhcp);
    // One pattern serves all five address fields; each field gets its own validator parented to
    // it, so the validator is deleted with the edit.
    const QRegExp ipv4(QLatin1String(kIpv4Pattern), Qt::CaseSensitive, QRegExp::RegExp);
    for (QLineEdit* edit : {ui->lineEdit_gateway_2, ui->lineEdit__mask_2, ui->lineEdit_localip_2,
                            ui->lineEdit_dnsserver_2, ui->lineEdit_dnsserver_3})
        edit->setValidator(new QRegExpValidator(ipv4, edit));
    // The target port must be at least 1, while the local port also allows 0.
    ui->spinBox_tarport_2->setRange(1, 65535);
    ui->spinBox_localport_2->setRange(0, 65535);
    ui->widget_MTEMP->hide();
    InputHelper::setLineEditType(ui->lineEdit_tarip_2, 3, 128);
    addChoices(ui->cmbox_tcprtuconvert_2, kTcpRtu);

    // The table variable is reused for all five tables. Each lambda captures it by value when
    // made, and buildTable runs the lambda before returning, so a later reassignment never reaches
    // an earlier table.
    QTableWidget* table = ui->tableWidget_do_para;
    buildTable(table, 16,
               {tr("DO序号"), tr("DO异常输出状态"), tr("DO上电状态"), tr("DO脉冲输出宽度(ms)"), tr("DO脉冲输出数量"),
                tr("DO工作模式")},
               QStringLiteral("DO-%1"), true, [this, table] {
                   // Sixteen DO rows, with editors in header order: fault output, power-up state,
                   // pulse width from 50 ms, pulse count and work mode.
                   return QList<QWidget*> {choiceEditor(table, kDoFault), choiceEditor(table, kDoPowerDown),
                                           spinEditor(table, 50, 65535, tr("晶体管(1-65535ms) 继电器(50-65535)")),
                                           spinEditor(table, 0, 65535, QString()), choiceEditor(table, kDoWorkMode)};
               });
    // Sixteen DI rows: filter parameter 1 to 65535, counting mode and clear mode.
    table = ui->tableWidget_di_para;
    buildTable(table, 16, {tr("DI序号"), tr("DI滤波参数(*1kHz)"), tr("DI计数方式"), tr("DI清零方式")},
               QStringLiteral("DI-%1"), false, [this, table] {
                   return QList<QWidget*> {
                       spinEditor(table, 1, 65535, tr("可设置范围 1~65535(默认6个采样周期，6*1kHz)")),
                       choiceEditor(table, kDiCounting), choiceEditor(table, kDiClear)};
               });
    // Sixteen AI rows: filter parameter 0 to 4 and sampling range.
    table = ui->tableWidget_ai_para;
    buildTable(table, 16, {tr("AI序号"), tr("AI滤波参数"), tr("AI采样范围")}, QStringLiteral("AI-%1"), false,
               [this, table] {
                   return QList<QWidget*> {spinEditor(table, 0, 4, tr("有效值（0-4）")), choiceEditor(table, kAiRanges)};
               });
    // Eight AO rows: output range, power-up value, fault output value and fault output enable.
    table = ui->tableWidget_ao_para;
    buildTable(table, 8, {tr("AO序号"), tr("AO输出范围"), tr("AO上电值"), tr("AO故障输出值"), tr("AO故障输出使能")},
               QStringLiteral("AO-%1"), false, [this, table] {
                   return QList<QWidget*> {choiceEditor(table, kAoRanges), valueEditor(table, tr("有效值（0-20）")),
                                           valueEditor(table, tr("有效值（0-20）")),
                                           choiceEditor(table, kAoFaultEnable)};
               });
    // Six temperature rows: offset -200 to 200, unit, filter parameter 1 to 16 and channel
    // disable.
    table = ui->tableWidget_temp_para;
    buildTable(table, 6, {tr("温度序号"), tr("温度偏移"), tr("温度单位"), tr("温度滤波参数"), tr("温度通道禁用")},
               QStringLiteral("TEMP-%1"), false, [this, table] {
                   return QList<QWidget*> {spinEditor(table, -200, 200, tr("可设置范围 -200~200")),
                                           choiceEditor(table, kTempUnit),
                                           spinEditor(table, 1, 16, tr("有效值（1 至 16）")),
                                           choiceEditor(table, kTempDisable)};
               });
}

