// The IO view's single-channel requests: reading one DI, DO, AI, AO or temperature channel of
// the shown board, switching a DO and setting an AO, each as one Modbus request through the
// device panel's request gateway, with the answer shown in the channel widget and logged.
#include "deviceconfigmain.h"

#include <QTableWidget>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_discreteinput.h"
#include "ctmctr_tempplot.h"
#include "deviceconfigmain_p.h"
#include "logcategories.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "ui_deviceconfigmain.h"
#include "vudpdevicemanager.h"

using namespace ConfigPage;

// The position of each widget in its list is the channel number: channelOf turns indexOf(widget)
// into the channel, and the parameter view reaches the same widgets by index. Reordering these
// lists would send requests to the wrong registers. Each lambda captures its widget so the handler
// can look up that position.
void deviceConfigMain::connectIoWidgets()
{
    diWidgets = {ui->DI_1, ui->DI_2, ui->DI_3, ui->DI_4, ui->DI_5, ui->DI_6, ui->DI_7, ui->DI_8,
                 ui->DI_9, ui->DI_10, ui->DI_11, ui->DI_12, ui->DI_13, ui->DI_14, ui->DI_15, ui->DI_16};
    doWidgets = {ui->DO_1, ui->DO_2, ui->DO_3, ui->DO_4, ui->DO_5, ui->DO_6, ui->DO_7, ui->DO_8,
                 ui->DO_9, ui->DO_10, ui->DO_11, ui->DO_12, ui->DO_13, ui->DO_14, ui->DO_15, ui->DO_16};
    // Each DO widget has two connections: a click carrying a status writes the coil, and its read
    // button reads the coil back.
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
    // Only eight AO widgets are listed, against sixteen for the other kinds. channelOf still
    // limits a channel to the board's AO count.
    aoWidgets = {ui->AO_1, ui->AO_2, ui->AO_3, ui->AO_4, ui->AO_5, ui->AO_6, ui->AO_7, ui->AO_8};
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        connect(w, &CtmCtr_AnalogOutput::signal_valConfirmed, this, [this, w](float val) { writeAo(w, val); });
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        connect(w, &CtmCtr_AnalogOutput::signal_valRequest, this, [this, w] { readAo(w); });
}

// Writing an AO here and saving the parameter table's Thousandths columns both go through this, so
// both encode a value the same way.
int deviceConfigMain::toThousandths(double value)
{
    // The same thousandths as the output widget's slider shows.
    return CtmCtr_AnalogOutput::toThousandths(value);
}

QString deviceConfigMain::frameText(const QByteArray& frame)
{
    // Writes each byte as two upper-case hex digits separated by spaces, e.g. bytes 0x01 0x0a
    // become "01 0A".
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

ModbusCmdPacket deviceConfigMain::channelReadCmd(const RegEntry& block, int ch) const
{
    // Only the low byte of the master's Modbus address is used. The register is the block's start
    // plus the channel, e.g. startReg 100 and ch 3 read register 103, one register long.
    const quint8 address = quint8(currentMaster->modbusAddress() & 0xFF);
    return ModbusCmd::buildReadCmd(address, block.kind, quint16(block.startReg + ch), 1);
}

ModbusCmdPacket deviceConfigMain::channelWriteCmd(const RegEntry& block, int ch, quint16 value) const
{
    const quint8 address = quint8(currentMaster->modbusAddress() & 0xFF);
    return ModbusCmd::buildWriteCmd(address, block.kind, quint16(block.startReg + ch), {value});
}

// Returns true only when a reply is in hand now. When the gateway succeeds while the panel is
// monitoring, the request was only queued, so this returns false and nothing is logged. A failed
// send is logged only outside monitoring, with shortFailure's %1 filled by the frame.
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
    // A Modbus exception reply sets the top bit of the function byte, e.g. 0x83 answering function
    // 0x03.
    const bool exception = reply.size() >= 2 && (quint8(reply.at(1)) & 0x80);
    if (exception || parsed.values.isEmpty()) {
        // The failure text takes %1 channel, %2 request frame, %3 reply frame.
        logLine(failure.arg(ch).arg(frameText(request.frame), frameText(reply)), LogInfo);
        return false;
    }
    *value = parsed.values.first();
    return true;
}

// Returns the index unchanged when it is inside the board's count for that kind. It returns -1
// with no board or master, for a widget not in its list (indexOf gives -1), or past the count: on
// a board with 8 DI, DI_9 (index 8) gives -1.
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
    // The reply is parsed only after a reply in hand. shownChannel only changes the number in the
    // failure log; the register offset is always ch.
    return channelRequest(request->frame, reply, shortFailure)
           && channelValue(*request, *reply, failure, shownChannel < 0 ? ch : shownChannel, value);
}

template <typename Widget, typename Show>
void deviceConfigMain::readListed(Widget* widget, const QList<Widget*>& widgets, int kind,
                                  RegEntry PellaxioSlaveDeviceInfo::*block, const QString& shortFailure,
                                  const QString& failure, Show show)
{
    const int ch = channelOf(kind, widgets.indexOf(widget));
    ModbusCmdPacket request;
    QByteArray reply;
    quint16 value = 0;
    // ch is tested first because channelOf returns -1 when there is no board, and the
    // member-pointer access needs one.
    if (ch < 0 || !readChannel(currentSlave->*block, ch, shortFailure, failure, &request, &reply, &value))
        return;
    // The show callback fills the channel and value placeholders. The two lowest placeholders left
    // then take the frames: for DI, success's %3 and %4 get request and reply.
    logLine(show(ch, value).arg(frameText(request.frame), frameText(reply)), LogInfo);
}

template <typename Widget>
void deviceConfigMain::readDigital(Widget* widget, const QList<Widget*>& widgets, int kind,
                                   RegEntry PellaxioSlaveDeviceInfo::*block, const QString& shortFailure,
                                   const QString& failure, const QString& success)
{
    readListed(widget, widgets, kind, block, shortFailure, failure, [widget, &success](int ch, quint16 value) {
        // Any nonzero register shows as on (1).
        widget->setStatus(value != 0 ? 1 : 0);
        return success.arg(ch).arg(widget->status());
    });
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

// While monitoring, this returns false whatever happened, so the caller leaves its widget alone
// and logs nothing; the next refresh shows the state. Otherwise an empty reply logs failure with
// the frame. A non-empty reply that checkWriteReply rejects logs refused with both frames.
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
    // COIL_ON writes 1; every other status writes 0.
    const ModbusCmdPacket request = channelWriteCmd(currentSlave->doData, ch, sta == COIL_ON ? 1 : 0);
    QByteArray reply;
    if (!channelWrite(request.frame, &reply, tr("DO输出状态修改失败, 发送指令: %1"),
                      tr("DO输出状态修改失败, 发送指令: %1 , 接收指令: %2")))
        return;
    // The widget changes only after the device confirmed the write.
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
    readListed(widget, widgets, kind, block, shortFailure, failure, [widget, &success](int ch, quint16 value) {
        // The register is read as signed thousandths: 0xFC18 is -1000, which shows as -1.00.
        const qint16 v = qint16(value);
        const float f = v / 1000.0f;
        widget->setValue(f);
        // success has five placeholders. %1 is the channel, %2 the raw integer and %3 the value
        // with two decimals, which leaves %4 and %5 for the frames.
        return success.arg(ch).arg(v).arg(QString::number(f, 'f', 2));
    });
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
    const ModbusCmdPacket request =
        channelWriteCmd(currentSlave->aoData, ch, quint16(toThousandths(double(val)) & 0xFFFF));
    QByteArray reply;
    if (!channelWrite(request.frame, &reply, tr("AO输出值设置失败, 发送指令: %1"),
                      tr("AO输出值设置失败, 发送指令: %1 , 接收指令: %2")))
        return;
    // The widget shows the requested value only after a confirmed write.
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

// ch is a zero-based row of the temperature table, not a position in a widget list.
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
    // The register is a signed number. When statusText recognises it as a status code, that text
    // is shown. Otherwise it is tenths in the channel's unit: 253 is 25.3, which is converted to
    // Celsius using the unit register (0 if the map lacks it), then into the plot's unit, or left
    // in Celsius with no plot.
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
    // The cell is written only when the table has that row and a second column. Its item is
    // created on the first read.
    if (ch < table->rowCount() && table->columnCount() > 1) {
        QTableWidgetItem* item = table->item(ch, 1);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(ch, 1, item);
        }
        item->setData(Qt::DisplayRole, text);
    }
    // The log counts channels from 1 and shows the raw register, not the converted text.
    logLine(tr("TEMP通道读取成功, 通道: %1, 值: %2, 发送: %3 , 接收: %4")
                .arg(ch + 1)
                .arg(raw)
                .arg(frameText(request.frame), frameText(reply)),
            LogInfo);
}

