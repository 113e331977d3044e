// The parameter view's load and save: the register key of every editor and how its value
// converts, the maps of the shown master and board copied into the editors (with the tabs, rows
// and channel widgets adapted to the board), and the editors copied back into the maps when the
// user saves, which the device panel then writes to the devices.
#include "deviceconfigmain.h"

#include <QPointer>
#include <QTableWidget>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "deviceconfigmain_p.h"
#include "logcategories.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "ui_deviceconfigmain.h"
#include "vudpdevicemanager.h"

using namespace ConfigPage;

namespace {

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

// The key tables: which register key each editor shows, and how its value converts.
// A per-channel parameter: its key and the column of its editor in that kind's table; row i is
// value i of the key.
struct ChannelKey {
    const char* key;
    int column;
    Conv conv;
};

const ChannelKey kDoKeys[] = {
    {"REG_MAP_KEY_DO_FAULT_OUTPUT", 1, ComboByIndex},
    {"REG_MAP_KEY_DO_POWERDOWN_PUTPUT", 2, ComboByIndex},
    {"REG_MAP_KEY_DO_PULSE_FREQUENCY", 3, Spin},
    {"REG_MAP_KEY_DO_PULSE_COUNT", 4, Spin},
    {"REG_MAP_KEY_DO_WORK_MODE", 5, ComboByIndex},
};
const ChannelKey kDiKeys[] = {
    {"REG_MAP_KEY_DI_FLITER", 1, Spin},
    {"REG_MAP_KEY_DI_COUNTING_METHOD", 2, ComboByIndex},
    {"REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD", 3, ComboByIndex},
};
const ChannelKey kAoKeys[] = {
    {"REG_MAP_KEY_AO_OUTPUT_RANGE", 1, ComboByData},
    {"REG_MAP_KEY_AO_POWERON_VALUE", 2, Thousandths},
    {"REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE", 3, Thousandths},
    {"REG_MAP_KEY_AO_FAULT_OUTPUT_EN", 4, ComboByData},
};
const ChannelKey kAiKeys[] = {
    {"REG_MAP_KEY_AI_FLITER", 1, Spin},
    {"REG_MAP_KEY_AI_SAMPLING_RANGE", 2, ComboByData},
};
const ChannelKey kTempKeys[] = {
    {"REG_MAP_KEY_TEMP_Compensation", 1, SignedSpin},
    {"REG_MAP_KEY_TEMP_UINT", 2, ComboByData},
    {"REG_MAP_KEY_TEMP_FILTERING", 3, Spin},
    {"REG_MAP_KEY_TEMP_CHEN", 4, ComboByData},
};

// A module-wide parameter: its key and editor.
struct ModuleKey {
    const char* key;
    QWidget* widget;
    Conv conv;
};

// In the order they are loaded and saved.
QVector<ModuleKey> moduleKeys(Ui::deviceConfigMain* ui)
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
void loadRow(const AbsModbusDeviceInfo* dev, QTableWidget* table, int row, const ChannelKey (&keys)[N])
{
    for (const ChannelKey& k : keys)
        loadValue(dev, k.key, row, table->cellWidget(row, k.column), k.conv);
}

template <int N>
void storeRow(AbsModbusDeviceInfo* dev, const QTableWidget* table, int row, const ChannelKey (&keys)[N])
{
    for (const ChannelKey& k : keys)
        storeValue(dev, k.key, row, table->cellWidget(row, k.column), k.conv);
}

} // namespace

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

    for (const ModuleKey& k : moduleKeys(ui))
        loadValue(currentMaster, k.key, 0, k.widget, k.conv);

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
        loadRow(board, table, row, kDoKeys);
    });

    table = ui->tableWidget_di_para;
    showRows(table, count[IO_KIND_DI], [&](int row) { loadRow(board, table, row, kDiKeys); });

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
        loadRow(board, table, row, kAoKeys);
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
    showRows(table, count[IO_KIND_TEMP], [&](int row) { loadRow(board, table, row, kTempKeys); });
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
            storeRow(board, table, row, kDoKeys);
        table = ui->tableWidget_di_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_DI], table->rowCount()); ++row)
            storeRow(board, table, row, kDiKeys);
        table = ui->tableWidget_ai_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_AI], table->rowCount()); ++row) {
            storeRow(board, table, row, kAiKeys);
            int type = 0;
            float max = 20.0f;
            aiScale(qobject_cast<QComboBox*>(table->cellWidget(row, 2))->currentData().toInt(), &type, &max);
            aiWidgets.value(row)->setType(type, max);
        }
        table = ui->tableWidget_ao_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_AO], table->rowCount()); ++row) {
            storeRow(board, table, row, kAoKeys);
            const int code = qobject_cast<QComboBox*>(table->cellWidget(row, 1))->currentData().toInt();
            CtmCtr_AnalogOutput* channel = aoWidgets.value(row);
            if (board->aoChannelMode(row) == 2)
                channel->setType(1, code == 1 ? 5.0f : 10.0f);
            else
                channel->setType(0, 20.0f);
        }
        table = ui->tableWidget_temp_para;
        for (int row = 0; row < rowsFor(count[IO_KIND_TEMP], table->rowCount()); ++row)
            storeRow(board, table, row, kTempKeys);

        auto store = board->regMap.find(QStringLiteral("REG_MAP_KEY_SLAVE_STROE_ENABLE"));
        if (store != board->regMap.end() && !store->values.isEmpty())
            store->values[0] = quint16(slaveParaStoreEnable);
    }
    for (const ModuleKey& k : moduleKeys(ui))
        storeValue(currentMaster, k.key, 0, k.widget, k.conv);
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
