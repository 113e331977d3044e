#include "deviceconfigmain.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegExpValidator>
#include <QTimer>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_discreteinput.h"
#include "ctmctr_tempplot.h"
#include "ecombobox.h"
#include "edoublespinbox.h"
#include "espinbox.h"
#include "inputhelper.h"
#include "logcategories.h"
#include "logooutput.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "ui_deviceconfigmain.h"
#include "vudpdevicemanager.h"

namespace {

const char* const kActiveStyle =
    "QPushButton{background-color:#3c6cfe;border:0px;border-radius:5px;color:#ffffff;font-size:12pt;}";
const char* const kInactiveStyle =
    "QPushButton{background-color:#eef2f5;border:0px;border-radius:5px;color:#000000;font-size:12pt;}";
const char* const kIpv4Pattern =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])";

// Channels the plot and the temperature tables are made for.
constexpr int kTempChannels = 6;

enum LogLevel { LogError = 0, LogWarning = 1, LogInfo = 2 };

void logLine(const QString& text, int level)
{
    logoOutput::instance()->append(text, level);
}

// A choice list entry: its text (translated in the page's context) and the register value.
struct Choice {
    const char* text;
    int value;
};

// The analog range codes and their texts; a code is its index.
const char* const kRangeTexts[] = {
    QT_TRANSLATE_NOOP("deviceConfigMain", "0-20mA"),    QT_TRANSLATE_NOOP("deviceConfigMain", "4-20mA"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-20-+20mA"), QT_TRANSLATE_NOOP("deviceConfigMain", "0-5V"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-5-+5V"),    QT_TRANSLATE_NOOP("deviceConfigMain", "0-10V"),
    QT_TRANSLATE_NOOP("deviceConfigMain", "-10-+10V"),
};
constexpr int kRangeCodes = int(sizeof(kRangeTexts) / sizeof(kRangeTexts[0]));

// How a register value reaches its widget and comes back.
enum Conv {
    ComboByData,  // the entry whose data is the value; save writes the current entry's data
    ComboByIndex, // the value is the entry index; save writes the current entry's data
    Spin,         // unsigned value, clamped by the spin box
    SignedSpin,   // the value as a signed 16-bit number
    Thousandths,  // value / 1000 in a double spin box
    Text,         // the whole value list as text, two characters per register
    Ipv4,         // the first two registers as a dotted address
};

// One per-channel parameter: its key and the table column of its editor.
struct Column {
    const char* key;
    int column;
    Conv conv;
};

const Column kDoColumns[] = {
    {"REG_MAP_KEY_DO_FAULT_OUTPUT", 1, ComboByIndex},
    {"REG_MAP_KEY_DO_POWERDOWN_PUTPUT", 2, ComboByIndex},
    {"REG_MAP_KEY_DO_PULSE_FREQUENCY", 3, Spin},
    {"REG_MAP_KEY_DO_PULSE_COUNT", 4, Spin},
    {"REG_MAP_KEY_DO_WORK_MODE", 5, ComboByIndex},
};
const Column kDiColumns[] = {
    {"REG_MAP_KEY_DI_FLITER", 1, Spin},
    {"REG_MAP_KEY_DI_COUNTING_METHOD", 2, ComboByIndex},
    {"REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD", 3, ComboByIndex},
};
const Column kAoColumns[] = {
    {"REG_MAP_KEY_AO_OUTPUT_RANGE", 1, ComboByData},
    {"REG_MAP_KEY_AO_POWERON_VALUE", 2, Thousandths},
    {"REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE", 3, Thousandths},
    {"REG_MAP_KEY_AO_FAULT_OUTPUT_EN", 4, ComboByData},
};
const Column kAiColumns[] = {
    {"REG_MAP_KEY_AI_FLITER", 1, Spin},
    {"REG_MAP_KEY_AI_SAMPLING_RANGE", 2, ComboByData},
};
const Column kTempColumns[] = {
    {"REG_MAP_KEY_TEMP_Compensation", 1, SignedSpin},
    {"REG_MAP_KEY_TEMP_UINT", 2, ComboByData},
    {"REG_MAP_KEY_TEMP_FILTERING", 3, Spin},
    {"REG_MAP_KEY_TEMP_CHEN", 4, ComboByData},
};

// Value i of key, when the map holds it.
bool regValue(const AbsModbusDeviceInfo* dev, const char* key, int i, quint16* value)
{
    const auto it = dev->regMap.constFind(QLatin1String(key));
    if (it == dev->regMap.constEnd() || i < 0 || i >= it->values.size())
        return false;
    *value = it->values.at(i);
    return true;
}

// Value i of key (texts and addresses: the whole list) into the widget. A key or value the map
// does not hold leaves the widget as it is.
void loadValue(const AbsModbusDeviceInfo* dev, const char* key, int i, QWidget* widget, Conv conv)
{
    if (conv == Text || conv == Ipv4) {
        const auto it = dev->regMap.constFind(QLatin1String(key));
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (it == dev->regMap.constEnd() || !edit || it->values.size() < (conv == Ipv4 ? 2 : 1))
            return;
        edit->setText(conv == Ipv4 ? ModbusCmd::regsToIp(it->values) : ModbusCmd::regsToString(it->values));
        return;
    }
    quint16 value = 0;
    if (!regValue(dev, key, i, &value))
        return;
    switch (conv) {
    case ComboByData:
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            const int index = combo->findData(int(value));
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
        break;
    case ComboByIndex:
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(int(value)); // beyond the last entry: no current entry
        break;
    case Spin:
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(int(value));
        break;
    case SignedSpin:
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(int(qint16(value)));
        break;
    case Thousandths:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget))
            spin->setValue(value / 1000.0);
        break;
    default:
        break;
    }
}

// The widget's value back into value i of key (texts and addresses: the whole list). Nothing is
// written for a key or value the map does not hold.
void storeValue(AbsModbusDeviceInfo* dev, const char* key, int i, const QWidget* widget, Conv conv)
{
    const auto it = dev->regMap.find(QLatin1String(key));
    if (it == dev->regMap.end())
        return;
    if (conv == Text || conv == Ipv4) {
        const auto* edit = qobject_cast<const QLineEdit*>(widget);
        if (!edit)
            return;
        if (conv == Ipv4)
            it->values = ModbusCmd::ipToRegs(edit->text());
        // A text left as it was shown keeps the very registers it was read from, bytes it
        // cannot show included; saving the page must not rewrite a field nobody touched.
        else if (edit->text() != ModbusCmd::regsToString(it->values))
            it->values = ModbusCmd::textToRegs(edit->text(), it->regCount);
        return;
    }
    if (i < 0 || i >= it->values.size())
        return;
    int value = 0;
    switch (conv) {
    case ComboByData:
    case ComboByIndex:
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            value = combo->currentData().toInt(); // no current entry writes 0
        break;
    case Spin:
    case SignedSpin:
        if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
            value = spin->value();
        break;
    case Thousandths:
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
            value = deviceConfigMain::toThousandths(spin->value());
        break;
    default:
        return;
    }
    it->values[i] = quint16(value & 0xFFFF);
}

// Rows of a per-channel table from the board's map, for the channels the board has and the
// table has rows for; the rows beyond are hidden. A table of a kind the board lacks is left alone.
template <typename Fill>
void showRows(QTableWidget* table, int count, Fill fill)
{
    if (count <= 0)
        return;
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool shown = row < count;
        table->setRowHidden(row, !shown);
        if (shown)
            fill(row);
    }
}

template <int N>
void loadRow(const AbsModbusDeviceInfo* dev, QTableWidget* table, int row, const Column (&columns)[N])
{
    for (const Column& c : columns)
        loadValue(dev, c.key, row, table->cellWidget(row, c.column), c.conv);
}

template <int N>
void storeRow(AbsModbusDeviceInfo* dev, const QTableWidget* table, int row, const Column (&columns)[N])
{
    for (const Column& c : columns)
        storeValue(dev, c.key, row, table->cellWidget(row, c.column), c.conv);
}

// Channels of a kind that both the board and the table (or widget list) have.
int rowsFor(int count, int rows)
{
    return qBound(0, count, rows);
}

} // namespace

deviceConfigMain::deviceConfigMain(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::deviceConfigMain)
{
    ui->setupUi(this);
    initParaTables();
    refreshIoWidgets();
    connectIoWidgets();
    refreshTimer = new QTimer(this);
    connect(refreshTimer, &QTimer::timeout, this, &deviceConfigMain::refreshIoView);
    connect(ui->checkBox_iofresh, &QCheckBox::stateChanged, this, &deviceConfigMain::onAutoRefreshStateChanged);
    on_btn_iocfgview_clicked();
    ui->para_Widget->setCurrentIndex(0);
}

deviceConfigMain::~deviceConfigMain()
{
    delete ui;
}

bool deviceConfigMain::setDevice(SocketPellaxioMaster* master, int slaveIndex)
{
    if (!master) {
        // The board goes first, so the unticked box does not stop anything from here.
        currentSlave = nullptr;
        currentMaster = nullptr;
        ui->checkBox_iofresh->setChecked(false);
        hide();
        return true;
    }
    qCDebug(lcConfig) << "step 1";
    if (slaveIndex == -1 && master->slaveList.isEmpty()) {
        currentSlave = nullptr;
        stopAutoRefresh();
    } else {
        if (slaveIndex == -1)
            slaveIndex = 0;
        PellaxioSlaveDeviceInfo* candidate = master->slaveList.value(slaveIndex, nullptr);
        if (candidate == currentSlave)
            return true;
        currentSlave = candidate;
        ui->checkBox_iofresh->setChecked(true); // starts monitoring when it was unticked
    }
    qCDebug(lcConfig) << "step 2";
    qCDebug(lcConfig) << "step 4";
    currentMaster = master;
    showDevicePara();
    qCDebug(lcConfig) << "step 5";
    show();
    return true;
}

void deviceConfigMain::stopAutoRefresh()
{
    ui->checkBox_iofresh->setChecked(false);
    VUdpDeviceManager::instance()->stopMonitor();
}

bool deviceConfigMain::setSlaveParaStoreEnable(int sta)
{
    qCDebug(lcConfig) << "************************************************************* set value : " << sta;
    slaveParaStoreEnable = sta == 1 ? 1 : 0;
    return sta == 1;
}

void deviceConfigMain::onAutoRefreshStateChanged(int state)
{
    Q_UNUSED(state)
    if (!currentSlave)
        return;
    if (ui->checkBox_iofresh->isChecked()) {
        refreshTimer->start(ui->ledit_refreshPerid->value() * 100);
        VUdpDeviceManager::instance()->startMonitor();
    } else {
        refreshTimer->stop();
        VUdpDeviceManager::instance()->stopMonitor();
    }
}

// ---------------------------------------------------------------------------------------------
// IO view

void deviceConfigMain::refreshIoWidgets()
{
    for (CtmCtr_DiscreteInput* w : qAsConst(diWidgets))
        w->setStatus(0);
    for (CtmCtr_CoilControl* w : qAsConst(doWidgets))
        w->setStatus(0);
    for (CtmCtr_AnalogInput* w : qAsConst(aiWidgets))
        w->setValue(0.0f);
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        w->setValue(0.0f);
}

void deviceConfigMain::refreshIoView()
{
    PellaxioSlaveDeviceInfo* board = currentSlave;
    if (!board)
        return;
    // The device reports the channel counts: a board may declare more channels than there are
    // widgets, and a block may hold fewer values than the count (value() gives 0 then).
    const int* count = board->channelCount;
    for (int i = 0; i < rowsFor(count[IO_KIND_DI], diWidgets.size()); ++i)
        diWidgets.at(i)->setStatus(board->diData.values.value(i) != 0 ? 1 : 0);
    for (int i = 0; i < rowsFor(count[IO_KIND_DO], doWidgets.size()); ++i)
        doWidgets.at(i)->setStatus(board->doData.values.value(i) != 0 ? 1 : 0);
    for (int i = 0; i < rowsFor(count[IO_KIND_AI], aiWidgets.size()); ++i)
        aiWidgets.at(i)->setValue(float(qint16(board->aiData.values.value(i)) / 1000.0));
    for (int i = 0; i < rowsFor(count[IO_KIND_AO], aoWidgets.size()); ++i)
        aoWidgets.at(i)->setValue(float(qint16(board->aoData.values.value(i)) / 1000.0));

    // Boards in the same slot of two masters are different boards: compare the object too.
    if (board->slaveIndex() != lastRefreshedIndex || lastRefreshedBoard.data() != static_cast<QObject*>(board)) {
        clearPending = true;
        lastRefreshedIndex = quint8(board->slaveIndex());
        lastRefreshedBoard = static_cast<QObject*>(board);
    }

    const int temps = rowsFor(count[IO_KIND_TEMP], kTempChannels);
    if (temps < 1)
        return;
    if (!plot)
        createTempPlot(temps);

    QVector<double> samples;
    QVector<int> units;
    const RegEntry unitEntry = board->regMap.value(QStringLiteral("REG_MAP_KEY_TEMP_UINT"));
    for (int i = 0; i < temps; ++i) {
        samples.append(qint16(board->tempData.values.value(i)));
        // A unit the search did not read counts as Celsius.
        units.append(unitEntry.values.value(i, 0));
    }
    if (clearPending) {
        plot->clear();
        // One curve per channel of the board now shown.
        if (plot->graphCount() != temps)
            plot->createGraphs(temps);
        clearPending = false;
        tempsAtClear = board->tempData.values;
    }
    // The curves start with the first values the monitor stores for this board, not with what
    // the block held before: zeros for a board never polled, or an earlier session's values.
    // The monitor replaces the whole list, so a list still shared with the copy is not yet polled.
    if (board->tempData.values.isSharedWith(tempsAtClear))
        return;
    qCDebug(lcConfig) << "appendSamples:" << samples.first();
    plot->appendSamples(samples, units);
}

void deviceConfigMain::createTempPlot(int channels)
{
    connect(ui->btn_save, &QPushButton::clicked, this, [this] {
        if (plot)
            plot->pauseFollow(150);
    });
    plot = new CtmCtr_TempPlot(ui->draw_widget, this);
    // It draws on the form's widgets; left visible, the bare widget would cover the page's corner.
    plot->hide();
    plot->bindUi(ui->temp_tableWidget, ui->chart_set_tableWidget, ui->X_span_spinBox, ui->save_buton,
                 ui->stop_refresh, ui->channle_Uint, kTempChannels);
    plot->createGraphs(channels);
    plot->setYRange(-200.0, 200.0);
    connect(ui->temp_tableWidget, &QTableWidget::cellClicked, this,
            [this](int row, int column) {
                Q_UNUSED(column)
                readTempChannel(row);
            });
}

void deviceConfigMain::on_btn_iocfgview_clicked()
{
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kInactiveStyle));
    ui->stackedWidget->setCurrentIndex(0);
    ui->btn_save->hide();
    ui->widget->show();
}

void deviceConfigMain::on_btn_paracfgview_clicked()
{
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kInactiveStyle));
    ui->stackedWidget->setCurrentIndex(1);
    ui->btn_save->show();
    ui->widget->hide();
}

void deviceConfigMain::on_cmbox_dhcp_2_currentIndexChanged(int index)
{
    const bool manual = index == 0;
    for (QLineEdit* edit : {ui->lineEdit__mask_2, ui->lineEdit_gateway_2, ui->lineEdit_localip_2,
                            ui->lineEdit_dnsserver_2, ui->lineEdit_dnsserver_3})
        edit->setEnabled(manual);
}

void deviceConfigMain::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
}

// ---------------------------------------------------------------------------------------------
// IO channel requests

void deviceConfigMain::connectIoWidgets()
{
    diWidgets = {ui->DI_1, ui->DI_2, ui->DI_3, ui->DI_4, ui->DI_5, ui->DI_6, ui->DI_7, ui->DI_8,
                 ui->DI_9, ui->DI_10, ui->DI_11, ui->DI_12, ui->DI_13, ui->DI_14, ui->DI_15, ui->DI_16};
    doWidgets = {ui->DO_1, ui->DO_2, ui->DO_3, ui->DO_4, ui->DO_5, ui->DO_6, ui->DO_7, ui->DO_8,
                 ui->DO_9, ui->DO_10, ui->DO_11, ui->DO_12, ui->DO_13, ui->DO_14, ui->DO_15, ui->DO_16};
    for (CtmCtr_CoilControl* w : qAsConst(doWidgets))
        connect(w, &CtmCtr_CoilControl::signal_clicked, this, [this, w](CoilStatus sta) { writeDo(w, sta); });
    for (CtmCtr_DiscreteInput* w : qAsConst(diWidgets))
        connect(w, &CtmCtr_DiscreteInput::signal_read_di_btn_clicked, this, [this, w] { readDi(w); });
    for (CtmCtr_CoilControl* w : qAsConst(doWidgets))
        connect(w, &CtmCtr_CoilControl::signal_read_do_btn_clicked, this, [this, w] { readDo(w); });
    aiWidgets = {ui->AI_1, ui->AI_2, ui->AI_3, ui->AI_4, ui->AI_5, ui->AI_6, ui->AI_7, ui->AI_8,
                 ui->AI_09, ui->AI_10, ui->AI_11, ui->AI_12, ui->AI_13, ui->AI_14, ui->AI_15, ui->AI_16};
    for (CtmCtr_AnalogInput* w : qAsConst(aiWidgets))
        connect(w, &CtmCtr_AnalogInput::signal_read_ai_btn_clicked, this, [this, w] { readAi(w); });
    aoWidgets = {ui->AO_1, ui->AO_2, ui->AO_3, ui->AO_4, ui->AO_5, ui->AO_6, ui->AO_7, ui->AO_8};
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        connect(w, &CtmCtr_AnalogOutput::signal_valConfirmed, this, [this, w](float val) { writeAo(w, val); });
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        connect(w, &CtmCtr_AnalogOutput::signal_valRequest, this, [this, w] { readAo(w); });
}

int deviceConfigMain::toThousandths(double value)
{
    return qRound(value * 1000.0);
}

QString deviceConfigMain::frameText(const QByteArray& frame)
{
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

ModbusCmdPacket deviceConfigMain::channelReadCmd(const RegEntry& block, int ch) const
{
    const quint8 address = quint8(currentMaster->modbusAddress() & 0xFF);
    return ModbusCmd::buildReadCmd(address, block.kind, quint16(block.startReg + ch), 1);
}

bool deviceConfigMain::channelRequest(const QByteArray& frame, QByteArray* reply, const QString& shortFailure)
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    const bool ok = panel->sendModbusRequest(frame, reply);
    if (!ok) {
        if (!panel->monitoring)
            logLine(shortFailure.arg(frameText(frame)), LogInfo);
        return false;
    }
    // Queued: the monitor sends it between two polls and the next refresh shows the outcome.
    return !panel->monitoring;
}

bool deviceConfigMain::channelValue(const ModbusCmdPacket& request, const QByteArray& reply, const QString& failure,
                                    int ch, quint16* value)
{
    // An exception reply, or one that does not answer this request whole (length, CRC, address,
    // function, byte count), shows nothing.
    const ModbusCmdPacket parsed = ModbusCmd::parseReadReply(request, reply);
    const bool exception = reply.size() >= 2 && (quint8(reply.at(1)) & 0x80);
    if (exception || parsed.values.isEmpty()) {
        logLine(failure.arg(ch).arg(frameText(request.frame), frameText(reply)), LogInfo);
        return false;
    }
    *value = parsed.values.first();
    return true;
}

int deviceConfigMain::channelOf(int kind, int index) const
{
    if (!currentSlave || !currentMaster || index < 0 || index >= currentSlave->channelCount[kind])
        return -1;
    return index;
}

bool deviceConfigMain::readChannel(const RegEntry& block, int ch, const QString& shortFailure, const QString& failure,
                                   ModbusCmdPacket* request, QByteArray* reply, quint16* value, int shownChannel)
{
    *request = channelReadCmd(block, ch);
    return channelRequest(request->frame, reply, shortFailure)
           && channelValue(*request, *reply, failure, shownChannel < 0 ? ch : shownChannel, value);
}

template <typename Widget>
void deviceConfigMain::readDigital(Widget* widget, const QList<Widget*>& widgets, int kind,
                                   RegEntry PellaxioSlaveDeviceInfo::*block, const QString& shortFailure,
                                   const QString& failure, const QString& success)
{
    const int ch = channelOf(kind, widgets.indexOf(widget));
    ModbusCmdPacket request;
    QByteArray reply;
    quint16 value = 0;
    if (ch < 0 || !readChannel(currentSlave->*block, ch, shortFailure, failure, &request, &reply, &value))
        return;
    widget->setStatus(value != 0 ? 1 : 0);
    logLine(success.arg(ch).arg(widget->status()).arg(frameText(request.frame), frameText(reply)), LogInfo);
}

void deviceConfigMain::readDi(CtmCtr_DiscreteInput* widget)
{
    readDigital(widget, diWidgets, IO_KIND_DI, &PellaxioSlaveDeviceInfo::diData, tr("DI读取失败, 发送指令: %1"),
                tr("DI读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3"),
                tr("DI读取成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4"));
}

void deviceConfigMain::readDo(CtmCtr_CoilControl* widget)
{
    readDigital(widget, doWidgets, IO_KIND_DO, &PellaxioSlaveDeviceInfo::doData, tr("DO读取失败, 发送指令: %1"),
                tr("DO读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3"),
                tr("DO读取成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4"));
}

bool deviceConfigMain::channelWrite(const QByteArray& frame, QByteArray* reply, const QString& failure,
                                    const QString& refused)
{
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    const bool ok = panel->sendModbusRequest(frame, reply);
    if (panel->monitoring)
        return false;
    // An exception reply is an answer, but the output did not change.
    if (ok && ModbusCmd::checkWriteReply(*reply))
        return true;
    if (reply->isEmpty())
        logLine(failure.arg(frameText(frame)), LogInfo);
    else
        logLine(refused.arg(frameText(frame), frameText(*reply)), LogInfo);
    return false;
}

void deviceConfigMain::writeDo(CtmCtr_CoilControl* widget, CoilStatus sta)
{
    const int ch = channelOf(IO_KIND_DO, doWidgets.indexOf(widget));
    if (ch < 0)
        return;
    const RegEntry& block = currentSlave->doData;
    const quint8 address = quint8(currentMaster->modbusAddress() & 0xFF);
    const ModbusCmdPacket request =
        ModbusCmd::buildWriteCmd(address, block.kind, quint16(block.startReg + ch), {quint16(sta == COIL_ON ? 1 : 0)});
    QByteArray reply;
    if (!channelWrite(request.frame, &reply, tr("DO输出状态修改失败, 发送指令: %1"),
                      tr("DO输出状态修改失败, 发送指令: %1 , 接收指令: %2")))
        return;
    widget->setStatus(sta);
    logLine(tr("DO设置成功, 通道: %1, 状态：%2, 发送指令: %3 , 接收指令: %4")
                .arg(ch)
                .arg(sta == COIL_ON ? QStringLiteral("ON") : QStringLiteral("OFF"))
                .arg(frameText(request.frame), frameText(reply)),
            LogInfo);
}

template <typename Widget>
void deviceConfigMain::readAnalog(Widget* widget, const QList<Widget*>& widgets, int kind,
                                  RegEntry PellaxioSlaveDeviceInfo::*block, const QString& shortFailure,
                                  const QString& failure, const QString& success)
{
    const int ch = channelOf(kind, widgets.indexOf(widget));
    ModbusCmdPacket request;
    QByteArray reply;
    quint16 value = 0;
    if (ch < 0 || !readChannel(currentSlave->*block, ch, shortFailure, failure, &request, &reply, &value))
        return;
    const qint16 v = qint16(value);
    const float f = v / 1000.0f;
    widget->setValue(f);
    logLine(success.arg(ch).arg(v).arg(QString::number(f, 'f', 2), frameText(request.frame), frameText(reply)),
            LogInfo);
}

void deviceConfigMain::readAi(CtmCtr_AnalogInput* widget)
{
    qCDebug(lcConfig) << "read ai !!!";
    readAnalog(widget, aiWidgets, IO_KIND_AI, &PellaxioSlaveDeviceInfo::aiData, tr("AI读取失败, 发送指令: %1"),
               tr("AI读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3"),
               tr("AI读取成功, 通道: %1, 工程量值：%2，浮点型值：%3, 发送指令: %4 , 接收指令: %5"));
}

void deviceConfigMain::writeAo(CtmCtr_AnalogOutput* widget, float val)
{
    const int ch = channelOf(IO_KIND_AO, aoWidgets.indexOf(widget));
    if (ch < 0)
        return;
    const RegEntry& block = currentSlave->aoData;
    const quint8 address = quint8(currentMaster->modbusAddress() & 0xFF);
    const quint16 value = quint16(toThousandths(double(val)) & 0xFFFF);
    const ModbusCmdPacket request = ModbusCmd::buildWriteCmd(address, block.kind, quint16(block.startReg + ch), {value});
    QByteArray reply;
    if (!channelWrite(request.frame, &reply, tr("AO输出值设置失败, 发送指令: %1"),
                      tr("AO输出值设置失败, 发送指令: %1 , 接收指令: %2")))
        return;
    widget->setValue(val);
    logLine(tr("AO设置成功, 通道: %1, 输出：%2, 发送指令: %3 , 接收指令: %4")
                .arg(ch)
                .arg(QString::number(val, 'f', 2), frameText(request.frame), frameText(reply)),
            LogInfo);
}

void deviceConfigMain::readAo(CtmCtr_AnalogOutput* widget)
{
    qCDebug(lcConfig) << "read ao !!!";
    readAnalog(widget, aoWidgets, IO_KIND_AO, &PellaxioSlaveDeviceInfo::aoData, tr("AO读取失败, 发送指令: %1"),
               tr("AO读取失败, 通道: %1, 发送指令: %2 , 接收指令: %3"),
               tr("AO读取成功, 通道: %1, 工程量值：%2，浮点型值：%3, 发送指令: %4 , 接收指令: %5"));
}

void deviceConfigMain::readTempChannel(int ch)
{
    ModbusCmdPacket request;
    QByteArray reply;
    quint16 value = 0;
    // The temperature texts count channels from 1.
    if (channelOf(IO_KIND_TEMP, ch) < 0
        || !readChannel(currentSlave->tempData, ch, tr("TEMP通道读取失败, 通道: %1, 发送: %2").arg(ch + 1),
                        tr("TEMP通道读取失败, 通道: %1, 发送: %2 , 接收: %3"), &request, &reply, &value, ch + 1))
        return;
    const qint16 raw = qint16(value);
    QString text;
    if (!CtmCtr_TempPlot::statusText(raw, &text)) {
        // The channel reports in its own unit, as the curves take it; the cell shows the plot's.
        quint16 unit = 0;
        regValue(currentSlave, "REG_MAP_KEY_TEMP_UINT", ch, &unit);
        const double celsius = CtmCtr_TempPlot::toCelsius(raw / 10.0, unit);
        text = QString::number(plot ? plot->fromCelsius(celsius) : celsius, 'f', 1);
    }
    QTableWidget* table = ui->temp_tableWidget;
    if (ch < table->rowCount() && table->columnCount() > 1) {
        QTableWidgetItem* item = table->item(ch, 1);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(ch, 1, item);
        }
        item->setData(Qt::DisplayRole, text);
    }
    logLine(tr("TEMP通道读取成功, 通道: %1, 值: %2, 发送: %3 , 接收: %4")
                .arg(ch + 1)
                .arg(raw)
                .arg(frameText(request.frame), frameText(reply)),
            LogInfo);
}

// ---------------------------------------------------------------------------------------------
// Parameter tables

namespace {

// A module-wide parameter: its key and editor.
struct Binding {
    const char* key;
    QWidget* widget;
    Conv conv;
};

// In the order they are loaded and saved.
QVector<Binding> moduleBindings(Ui::deviceConfigMain* ui)
{
    return {
        {"REG_MAP_KEY_MB_ADDROFFSET", ui->spinBox_modbusaddr_2, Spin},
        {"REG_MAP_KEY_UART_BAUDRATE", ui->comboBox_uartbaudrate_2, ComboByData},
        {"REG_MAP_KEY_UART_PARITY", ui->comboBox_uartparity_2, ComboByData},
        {"REG_MAP_KEY_MB_DATA_ENDIANNESS", ui->cmbox_modbusreply_num, ComboByData},
        {"REG_MAP_KEY_MB_OFFLINE_TIME", ui->spinBox_offline_time, Spin},
        {"REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT", ui->comboBox_offline_io_output, ComboByData},
        {"REG_MAP_KEY_WEB_USRNAME", ui->lineEdit_webpage_load_username, Text},
        {"REG_MAP_KEY_WEB_PASSWORD", ui->lineEdit_webpage_load_pass, Text},
        {"REG_MAP_KEY_LINK_WORK_MODE", ui->cmbox_netmod_2, ComboByData},
        {"REG_MAP_KEY_NET_DHCP", ui->cmbox_dhcp_2, ComboByData},
        {"REG_MAP_KEY_NET_IPGATEWAY", ui->lineEdit_gateway_2, Ipv4},
        {"REG_MAP_KEY_NET_IPMASK", ui->lineEdit__mask_2, Ipv4},
        {"REG_MAP_KEY_NET_IPADDR", ui->lineEdit_localip_2, Ipv4},
        {"REG_MAP_KEY_NET_DNS1", ui->lineEdit_dnsserver_2, Ipv4},
        {"REG_MAP_KEY_NET_DNS2", ui->lineEdit_dnsserver_3, Ipv4},
        {"REG_MAP_KEY_LINK_DES_PORT", ui->spinBox_tarport_2, Spin},
        {"REG_MAP_KEY_LINK_LOCAL_PORT", ui->spinBox_localport_2, Spin},
        {"REG_MAP_KEY_LINK_DES_DOMAIN", ui->lineEdit_tarip_2, Text},
        {"REG_MAP_KEY_LINK_TCP_RTU", ui->cmbox_tcprtuconvert_2, ComboByData},
    };
}

template <int N>
void addChoices(QComboBox* combo, const Choice (&choices)[N])
{
    for (const Choice& c : choices)
        combo->addItem(deviceConfigMain::tr(c.text), c.value);
}

template <int N>
EComboBox* choiceEditor(QTableWidget* table, const Choice (&choices)[N])
{
    auto* combo = new EComboBox(table);
    addChoices(combo, choices);
    return combo;
}

ESpinBox* spinEditor(QTableWidget* table, int low, int high, const QString& tip)
{
    auto* spin = new ESpinBox(table);
    spin->setRange(low, high);
    if (!tip.isEmpty())
        spin->setToolTip(tip);
    return spin;
}

EDoubleSpinBox* valueEditor(QTableWidget* table, const QString& tip)
{
    auto* spin = new EDoubleSpinBox(table);
    spin->setDecimals(3);
    spin->setRange(0.0, 20.0);
    spin->setToolTip(tip);
    return spin;
}

// Rows of label and editors; editors(row) gives the editors of columns 1 and up, left to right.
template <typename Editors>
void buildTable(QTableWidget* table, int rows, const QStringList& headers, const QString& labelFormat,
                bool lastColumnDefaultWidth, Editors editors)
{
    table->setRowCount(rows);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < rows; ++row) {
        auto* label = new QTableWidgetItem(labelFormat.arg(row + 1));
        label->setFlags(label->flags() & ~Qt::ItemIsEditable);
        label->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, 0, label);
        const QList<QWidget*> cells = editors();
        for (int col = 0; col < cells.size(); ++col)
            table->setCellWidget(row, col + 1, cells.at(col));
        table->setRowHeight(row, 35);
    }
    table->setColumnWidth(0, 100);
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
const Choice kParity[] = {{"NONE", 0}, {"ODD", 1}, {"EVEN", 2}};
const Choice kWorkMode[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "TCP 服务器"), 0},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "TCP 客户端"), 1},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "UDP 服务器"), 2},
                            {QT_TRANSLATE_NOOP("deviceConfigMain", "UDP 客户端"), 3}};
const Choice kDhcp[] = {{QT_TRANSLATE_NOOP("deviceConfigMain", "关闭"), 0},
                        {QT_TRANSLATE_NOOP("deviceConfigMain", "开启"), 1}};
const Choice kTcpRtu[] = {{"Modbus RTU", 0}, {"Modbus TCP", 1}};

} // namespace

void deviceConfigMain::initParaTables()
{
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_save->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kInactiveStyle));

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
    const QRegExp ipv4(QLatin1String(kIpv4Pattern), Qt::CaseSensitive, QRegExp::RegExp);
    for (QLineEdit* edit : {ui->lineEdit_gateway_2, ui->lineEdit__mask_2, ui->lineEdit_localip_2,
                            ui->lineEdit_dnsserver_2, ui->lineEdit_dnsserver_3})
        edit->setValidator(new QRegExpValidator(ipv4, edit));
    ui->spinBox_tarport_2->setRange(1, 65535);
    ui->spinBox_localport_2->setRange(0, 65535);
    ui->widget_MTEMP->hide();
    InputHelper::setLineEditType(ui->lineEdit_tarip_2, 3, 128);
    addChoices(ui->cmbox_tcprtuconvert_2, kTcpRtu);

    QTableWidget* table = ui->tableWidget_do_para;
    buildTable(table, 16,
               {tr("DO序号"), tr("DO异常输出状态"), tr("DO上电状态"), tr("DO脉冲输出宽度(ms)"), tr("DO脉冲输出数量"),
                tr("DO工作模式")},
               QStringLiteral("DO-%1"), true, [this, table] {
                   return QList<QWidget*> {choiceEditor(table, kDoFault), choiceEditor(table, kDoPowerDown),
                                           spinEditor(table, 50, 65535, tr("晶体管(1-65535ms) 继电器(50-65535)")),
                                           spinEditor(table, 0, 65535, QString()), choiceEditor(table, kDoWorkMode)};
               });
    table = ui->tableWidget_di_para;
    buildTable(table, 16, {tr("DI序号"), tr("DI滤波参数(*1kHz)"), tr("DI计数方式"), tr("DI清零方式")},
               QStringLiteral("DI-%1"), false, [this, table] {
                   return QList<QWidget*> {
                       spinEditor(table, 1, 65535, tr("可设置范围 1~65535(默认6个采样周期，6*1kHz)")),
                       choiceEditor(table, kDiCounting), choiceEditor(table, kDiClear)};
               });
    table = ui->tableWidget_ai_para;
    buildTable(table, 16, {tr("AI序号"), tr("AI滤波参数"), tr("AI采样范围")}, QStringLiteral("AI-%1"), false,
               [this, table] {
                   return QList<QWidget*> {spinEditor(table, 0, 4, tr("有效值（0-4）")), choiceEditor(table, kAiRanges)};
               });
    table = ui->tableWidget_ao_para;
    buildTable(table, 8, {tr("AO序号"), tr("AO输出范围"), tr("AO上电值"), tr("AO故障输出值"), tr("AO故障输出使能")},
               QStringLiteral("AO-%1"), false, [this, table] {
                   return QList<QWidget*> {choiceEditor(table, kAoRanges), valueEditor(table, tr("有效值（0-20）")),
                                           valueEditor(table, tr("有效值（0-20）")),
                                           choiceEditor(table, kAoFaultEnable)};
               });
    table = ui->tableWidget_temp_para;
    buildTable(table, 6, {tr("温度序号"), tr("温度偏移"), tr("温度单位"), tr("温度滤波参数"), tr("温度通道禁用")},
               QStringLiteral("TEMP-%1"), false, [this, table] {
                   return QList<QWidget*> {spinEditor(table, -200, 200, tr("可设置范围 -200~200")),
                                           choiceEditor(table, kTempUnit),
                                           spinEditor(table, 1, 16, tr("有效值（1 至 16）")),
                                           choiceEditor(table, kTempDisable)};
               });
}

// ---------------------------------------------------------------------------------------------
// Parameter load and save

void deviceConfigMain::aiScale(int rangeCode, int* type, float* max)
{
    switch (rangeCode) {
    case 2: *type = 1; *max = 20.0f; break;
    case 3: *type = 2; *max = 5.0f; break;
    case 4: *type = 3; *max = 5.0f; break;
    case 5: *type = 2; *max = 10.0f; break;
    case 6: *type = 3; *max = 10.0f; break;
    default: *type = 0; *max = 20.0f; break; // 0, 1 and unknown codes
    }
}

void deviceConfigMain::showBoardTabs()
{
    const int* count = currentSlave->channelCount;
    QTabWidget* tabs = ui->para_Widget;
    for (int index = 5; index >= 1; --index)
        tabs->removeTab(index);
    // An index past the end appends, so the present tabs keep the order DO, DI, AI, AO, TEMP.
    if (count[IO_KIND_DO] > 0)
        tabs->insertTab(1, ui->tab_2, tr("DO参数"));
    if (count[IO_KIND_DI] > 0) {
        qCDebug(lcConfig) << "insertDITab:" << count[IO_KIND_DI];
        tabs->insertTab(2, ui->tab_3, tr("DI参数"));
    }
    if (count[IO_KIND_AI] > 0)
        tabs->insertTab(3, ui->tab_4, tr("AI参数"));
    if (count[IO_KIND_AO] > 0)
        tabs->insertTab(4, ui->tab_5, tr("AO参数"));
    if (count[IO_KIND_TEMP] > 0)
        tabs->insertTab(5, ui->tab_6, tr("温度参数"));
    tabs->setCurrentIndex(0);
}

void deviceConfigMain::showDevicePara()
{
    if (!currentMaster)
        return;
    PellaxioSlaveDeviceInfo* board = currentSlave;

    // IO view: the areas and channels the board has.
    if (!board) {
        for (QWidget* area : {ui->widget_DI, ui->widget_DO, ui->widget_AI, ui->widget_AO, ui->widget_MTEMP})
            area->hide();
    } else {
        const int* count = board->channelCount;
        ui->widget_DI->setVisible(count[IO_KIND_DI] > 0);
        ui->widget_DO->setVisible(count[IO_KIND_DO] > 0);
        ui->widget_AI->setVisible(count[IO_KIND_AI] > 0);
        ui->widget_MTEMP->setVisible(count[IO_KIND_TEMP] > 0);
        for (int i = 0; i < aoWidgets.size(); ++i)
            aoWidgets.at(i)->setVisible(i < count[IO_KIND_AO]);
        for (int i = 0; i < 16; ++i) {
            aiWidgets.value(i)->setVisible(i < count[IO_KIND_AI]);
            diWidgets.value(i)->setVisible(i < count[IO_KIND_DI]);
            doWidgets.value(i)->setVisible(i < count[IO_KIND_DO]);
        }
        ui->widget_AO->setVisible(count[IO_KIND_AO] > 0);
    }

    for (const Binding& b : moduleBindings(ui))
        loadValue(currentMaster, b.key, 0, b.widget, b.conv);

    if (!board)
        return;
    // The flag written with this board's parameters starts from the board's own register; the
    // description table's switch changes it when the user turns it.
    quint16 store = 0;
    regValue(board, "REG_MAP_KEY_SLAVE_STROE_ENABLE", 0, &store);
    slaveParaStoreEnable = store == 1 ? 1 : 0;

    showBoardTabs();
    const int* count = board->channelCount;

    QTableWidget* table = ui->tableWidget_do_para;
    showRows(table, count[IO_KIND_DO], [&](int row) {
        // Transistor outputs pulse from 1 ms, relays from 50 ms.
        if (auto* width = qobject_cast<QSpinBox*>(table->cellWidget(row, 3)))
            width->setRange(board->doChannelType(row) == CHANNEL_TYPE_DO_TRANSISTOR ? 1 : 50, 65535);
        loadRow(board, table, row, kDoColumns);
    });

    table = ui->tableWidget_di_para;
    showRows(table, count[IO_KIND_DI], [&](int row) { loadRow(board, table, row, kDiColumns); });

    table = ui->tableWidget_ao_para;
    showRows(table, count[IO_KIND_AO], [&](int row) {
        auto* range = qobject_cast<QComboBox*>(table->cellWidget(row, 1));
        quint16 rangeValue = 0;
        regValue(board, "REG_MAP_KEY_AO_OUTPUT_RANGE", row, &rangeValue);
        CtmCtr_AnalogOutput* channel = aoWidgets.value(row);
        QString tip;
        double high = 0.0;
        switch (board->aoChannelMode(row)) {
        case 0:
            range->setItemText(0, tr("0-20mA"));
            range->setItemText(1, tr("4-20mA"));
            high = 20.0;
            tip = tr("有效值（0-20）");
            channel->setType(0, 20.0f);
            break;
        case 2:
            range->setItemText(0, tr("0-10V"));
            range->setItemText(1, tr("0-5V"));
            high = 10.0;
            tip = tr("有效值（0-10）");
            channel->setType(1, rangeValue == 0 ? 10.0f : 5.0f);
            break;
        default:
            break;
        }
        if (high > 0.0) {
            for (int col : {2, 3}) {
                if (auto* spin = qobject_cast<QDoubleSpinBox*>(table->cellWidget(row, col))) {
                    spin->setRange(0.0, high);
                    spin->setToolTip(tip);
                }
            }
        }
        loadRow(board, table, row, kAoColumns);
    });

    table = ui->tableWidget_ai_para;
    showRows(table, count[IO_KIND_AI], [&](int row) {
        loadValue(board, "REG_MAP_KEY_AI_FLITER", row, table->cellWidget(row, 1), Spin);
        auto* range = qobject_cast<QComboBox*>(table->cellWidget(row, 2));
        static const QVector<int> kFamilies[] = {{0, 1}, {0, 1, 2}, {3, 5}, {3, 4, 5, 6}};
        const int mode = qBound(0, board->aiChannelMode(row), 3);
        range->clear();
        for (int code : kFamilies[mode])
            range->addItem(tr(kRangeTexts[code]), code);
        // The dial follows the register, also when the list does not offer its code.
        quint16 code = quint16(range->currentData().toInt());
        regValue(board, "REG_MAP_KEY_AI_SAMPLING_RANGE", row, &code);
        loadValue(board, "REG_MAP_KEY_AI_SAMPLING_RANGE", row, range, ComboByData);
        int type = 0;
        float max = 20.0f;
        aiScale(code, &type, &max);
        aiWidgets.value(row)->setType(type, max);
    });

    table = ui->tableWidget_temp_para;
    showRows(table, count[IO_KIND_TEMP], [&](int row) { loadRow(board, table, row, kTempColumns); });
}

bool deviceConfigMain::addressesComplete()
{
    const QPair<QLineEdit*, QLabel*> fields[] = {
        {ui->lineEdit_gateway_2, ui->label_36}, {ui->lineEdit__mask_2, ui->label_35},
        {ui->lineEdit_localip_2, ui->label_34}, {ui->lineEdit_dnsserver_2, ui->label_37},
        {ui->lineEdit_dnsserver_3, ui->label_48},
    };
    for (const auto& field : fields) {
        if (!field.first->hasAcceptableInput()) {
            logLine(tr("%1不是完整的IPv4地址，参数未保存").arg(field.second->text().trimmed()), LogWarning);
            return false;
        }
    }
    return true;
}

void deviceConfigMain::collectPara()
{
    if (!currentMaster)
        return;
    if (PellaxioSlaveDeviceInfo* board = currentSlave) {
        const int* count = board->channelCount;
        QTableWidget* table = ui->tableWidget_do_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_DO], table->rowCount()); ++row)
            storeRow(board, table, row, kDoColumns);
        table = ui->tableWidget_di_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_DI], table->rowCount()); ++row)
            storeRow(board, table, row, kDiColumns);
        table = ui->tableWidget_ai_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_AI], table->rowCount()); ++row) {
            storeRow(board, table, row, kAiColumns);
            int type = 0;
            float max = 20.0f;
            aiScale(qobject_cast<QComboBox*>(table->cellWidget(row, 2))->currentData().toInt(), &type, &max);
            aiWidgets.value(row)->setType(type, max);
        }
        table = ui->tableWidget_ao_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_AO], table->rowCount()); ++row) {
            storeRow(board, table, row, kAoColumns);
            const int code = qobject_cast<QComboBox*>(table->cellWidget(row, 1))->currentData().toInt();
            CtmCtr_AnalogOutput* channel = aoWidgets.value(row);
            if (board->aoChannelMode(row) == 2)
                channel->setType(1, code == 1 ? 5.0f : 10.0f);
            else
                channel->setType(0, 20.0f);
        }
        table = ui->tableWidget_temp_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_TEMP], table->rowCount()); ++row)
            storeRow(board, table, row, kTempColumns);

        auto store = board->regMap.find(QStringLiteral("REG_MAP_KEY_SLAVE_STROE_ENABLE"));
        if (store != board->regMap.end() && !store->values.isEmpty())
            store->values[0] = quint16(slaveParaStoreEnable);
    }
    for (const Binding& b : moduleBindings(ui))
        storeValue(currentMaster, b.key, 0, b.widget, b.conv);
}

void deviceConfigMain::on_btn_save_clicked()
{
    if (!currentMaster) {
        logLine(tr("请先选择设备！"), LogError);
        return;
    }
    // An address cut short would be saved as zeros and could leave the module unreachable.
    if (!addressesComplete())
        return;
    collectPara();
    VUdpDeviceManager* panel = VUdpDeviceManager::instance();
    // The save waits for the device while events run; a selection made meanwhile must not
    // redirect the master's half of it.
    SocketPellaxioMaster* master = currentMaster;
    const QPointer<QObject> masterAlive(static_cast<QObject*>(master));
    if (currentSlave)
        panel->saveParams(currentSlave);
    if (masterAlive)
        panel->saveParams(static_cast<AbsModbusDeviceInfo*>(master));
}
