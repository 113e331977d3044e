/*
 * Backs the interface settings dialog: it fills the choice lists, keeps each pair of check boxes
 * opposite, loads the stored search keys into the widgets on every show and writes them back on
 * confirm. The combo boxes carry the stored number as item data, so loading selects by data and
 * keeps the current item when a stored value is not listed. The two public readers use the stored
 * values, not the widgets, and clamp the timeout and the scan addresses, so a hand-edited file
 * cannot push them out of range.
 */
#include "interconfig.h"

#include <QMessageBox>
#include <QShowEvent>

#include "appresources.h"
#include "inputhelper.h"
#include "serialportnames.h"
#include "serialsocket.h"
#include "settingsstore.h"
#include "ui_interconfig.h"

namespace {

// Compared as exact text: any serial mode other than RANGE counts as static, and any network mode
// other than BROADCAST counts as unicast.
const QString kModeRange = QStringLiteral("RANGE");
const QString kModeStatic = QStringLiteral("STATIC");
const QString kNetBroadcast = QStringLiteral("BROADCAST");
const QString kNetUnicast = QStringLiteral("UNICAST");
const QString kDefaultTargetIp = QStringLiteral("192.168.3.7");

constexpr quint32 kFirstAddress = 1;
constexpr quint32 kLastAddress = 255;
// The reply timeout box's range; a hand-edited file may hold anything.
constexpr int kShortestTimeoutMs = 50;
constexpr int kLongestTimeoutMs = 65535;

// A Modbus address text read as an unsigned decimal number (0 when it is none), clamped into the
// scan range: an unchecked end above 255 would wrap in the 8-bit address, one near 2^32 never end.
quint32 addressFromText(const QString& text)
{
    bool ok = false;
    // Examples: "7" gives 7, "300" gives 255, and "0" or "x" gives 1.
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value < kFirstAddress)
        return kFirstAddress;
    return value > kLastAddress ? kLastAddress : quint32(value);
}

quint32 addressFromValue(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The negated test also sends NaN to the first address; 12.7 truncates to 12 and 1000 becomes
    // 255.
    if (!ok || !(number >= kFirstAddress))
        return kFirstAddress;
    return number > kLastAddress ? kLastAddress : quint32(number);
}

void selectByData(QComboBox* box, const QVariant& data)
{
    // When no item carries the value, the box keeps its current item.
    const int index = box->findData(data);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

interConfig::interConfig(QWidget* parent) : QWidget(parent), ui(new Ui::interConfig)
{
    initAppResources();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowModality(Qt::ApplicationModal);
    fillLists();
    makeConnections();
    setWindowTitle(tr("设备接口配置"));
}

interConfig::~interConfig()
{
    delete ui;
}

void interConfig::fillLists()
{
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        ui->comboBox_4->addItem(QString::number(baud), baud);
    for (int bits : {8, 7, 6, 5})
        ui->comboBox_5->addItem(QString::number(bits), bits);
    ui->comboBox_6->addItem(QStringLiteral("1"), 1);
    // Item data are QSerialPort's codes, which is why 1.5 stop bits carries 3 and EVEN and ODD
    // parity carry 2 and 3.
    ui->comboBox_6->addItem(QStringLiteral("1.5"), 3);
    ui->comboBox_6->addItem(QStringLiteral("2"), 2);
    ui->comboBox_3->addItem(QStringLiteral("NONE"), 0);
    ui->comboBox_3->addItem(QStringLiteral("EVEN"), 2);
    ui->comboBox_3->addItem(QStringLiteral("ODD"), 3);
    // Each range text is both label and data; serialSearchConfig later splits the stored text at
    // '-'.
    for (const char* range : {"1-255", "1-32", "33-64", "65-96", "97-128", "129-160", "161-192", "193-222",
                              "223-255"})
        ui->comboBox_7->addItem(QLatin1String(range), QLatin1String(range));
    ui->spinBox->setRange(1, 255);
    // Initial range only; the baud handler replaces the minimum.
    ui->spinBox_2->setRange(kShortestTimeoutMs, kLongestTimeoutMs);
    InputHelper::setLineEditType(ui->lineEdit, 4, -1);
    SerialPortNames::preparePortField(ui->comboBox_2);
    refreshPortList();
    setFixedSize(569, 254);
}

void interConfig::refreshPortList()
{
    ui->comboBox_2->clear();
    for (const QString& name : SerialPortNames::listedNames())
        ui->comboBox_2->addItem(name, name);
}

void interConfig::makeConnections()
{
    // Each handler sets its partner to the opposite state. The partner's handler then sets this
    // box to the state it already has, which emits nothing, so the pair behaves like radio buttons
    // with one box always checked.
    connect(ui->checkBox, &QCheckBox::stateChanged, this, [this](int state) {
        const bool range = state == Qt::Checked;
        ui->comboBox_7->setEnabled(range);
        ui->spinBox->setEnabled(!range);
        ui->checkBox_2->setCheckState(range ? Qt::Unchecked : Qt::Checked);
    });
    connect(ui->checkBox_2, &QCheckBox::stateChanged, this, [this](int state) {
        const bool fixed = state == Qt::Checked;
        ui->comboBox_7->setEnabled(!fixed);
        ui->spinBox->setEnabled(fixed);
        ui->checkBox->setCheckState(fixed ? Qt::Unchecked : Qt::Checked);
    });
    connect(ui->checkBox_4, &QCheckBox::stateChanged, this, [this](int state) {
        const bool unicast = state == Qt::Checked;
        ui->lineEdit->setEnabled(unicast);
        ui->checkBox_3->setCheckState(unicast ? Qt::Unchecked : Qt::Checked);
    });
    connect(ui->checkBox_3, &QCheckBox::stateChanged, this, [this](int state) {
        const bool broadcast = state == Qt::Checked;
        ui->lineEdit->setEnabled(!broadcast);
        ui->checkBox_4->setCheckState(broadcast ? Qt::Unchecked : Qt::Checked);
    });
    // Changing the baud rate also resets the timeout to that minimum, discarding a typed value.
    connect(ui->comboBox_4, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        // The reply timeout never goes below the silence that ends a frame at this baud rate.
        const int minimum = serialSocket::frameTimeout(ui->comboBox_4->currentData().toInt());
        ui->spinBox_2->setRange(minimum, 65535);
        ui->spinBox_2->setValue(minimum);
    });
    connect(ui->comboBox_2, &EComboBox::clicked, this, &interConfig::refreshPortList);
}

void interConfig::setInterfacePage(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
}

void interConfig::showEvent(QShowEvent* event)
{
    loadSettings();
    QWidget::showEvent(event);
}

void interConfig::loadSettings()
{
    // A stored port that is not listed is shown as typed text only where typed paths are accepted;
    // otherwise the box keeps its current item.
    const QString portName = readJsonValue(keyPortName, QString()).toString();
    const int portIndex = ui->comboBox_2->findData(portName);
    if (portIndex >= 0)
        ui->comboBox_2->setCurrentIndex(portIndex);
    else if (SerialPortNames::acceptsTypedPath() && !portName.isEmpty())
        ui->comboBox_2->setEditText(portName);

    selectByData(ui->comboBox_4, readJsonValue(keyBaudrate, 9600).toInt());
    selectByData(ui->comboBox_5, readJsonValue(keyDatabits, 8).toInt());
    selectByData(ui->comboBox_6, readJsonValue(keyStopbits, 1).toInt());
    selectByData(ui->comboBox_3, readJsonValue(keyParity, 0).toInt());
    // Set after the baud box, whose change handler would otherwise overwrite the stored timeout;
    // the spin box range raises a stored value below the frame minimum.
    ui->spinBox_2->setValue(readJsonValue(keyPortTimeout, serialSocket::frameTimeout(9600)).toInt());

    const QString mode = readJsonValue(keySerialMode, kModeRange).toString();
    const QString range = readJsonValue(keyAddrRange, QStringLiteral("1-32")).toString();
    // Read as text and then toInt, so a value that is not a number gives 0, which the 1..255 spin
    // box raises to 1.
    const QString fixed = readJsonValue(keyAddrStatic, 1).toString();
    // Checking a box fires the pair handlers. The explicit setEnabled covers a box that was
    // already checked, where no signal fires.
    if (mode == kModeRange) {
        ui->checkBox->setCheckState(Qt::Checked);
        ui->spinBox->setEnabled(false);
    } else {
        ui->checkBox_2->setCheckState(Qt::Checked);
        ui->spinBox->setEnabled(true);
    }
    selectByData(ui->comboBox_7, range);
    ui->spinBox->setValue(fixed.toInt());

    // Same pattern as the serial mode: the explicit enable covers a box that is already checked.
    if (readJsonValue(keyNetMode, kNetBroadcast).toString() == kNetBroadcast) {
        ui->checkBox_3->setCheckState(Qt::Checked);
        ui->lineEdit->setEnabled(false);
    } else {
        ui->checkBox_4->setCheckState(Qt::Checked);
        ui->lineEdit->setEnabled(true);
    }
    ui->lineEdit->setText(readJsonValue(keyNetTarIp, kDefaultTargetIp).toString());
}

void interConfig::storeSettings()
{
    // A typed device path counts even when no port is listed; a fixed list without items stores "".
    writeJsonValue(keyPortName, SerialPortNames::chosenPort(ui->comboBox_2));
    writeJsonValue(keyBaudrate, ui->comboBox_4->currentData().toInt());
    writeJsonValue(keyDatabits, ui->comboBox_5->currentData().toInt());
    writeJsonValue(keyStopbits, ui->comboBox_6->currentData().toInt());
    writeJsonValue(keyParity, ui->comboBox_3->currentData().toInt());
    writeJsonValue(keyPortTimeout, ui->spinBox_2->value());
    writeJsonValue(keyAddrRange, ui->comboBox_7->currentText());
    writeJsonValue(keyAddrStatic, ui->spinBox->value());
    // Only checkBox decides the mode; the pair handlers keep checkBox_2 its opposite.
    writeJsonValue(keySerialMode, ui->checkBox->isChecked() ? kModeRange : kModeStatic);
    writeJsonValue(keyNetMode, ui->checkBox_3->isChecked() ? kNetBroadcast : kNetUnicast);
    writeJsonValue(keyNetTarIp, ui->lineEdit->text());
}

void interConfig::on_pushButton_2_clicked()
{
    // A unicast target is checked here, before anything is stored or a search clears the tree.
    if (ui->checkBox_4->isChecked()) {
        const QString target = normalizedIpv4(ui->lineEdit->text());
        if (target.isEmpty()) {
            QMessageBox::warning(this, tr("提示"), tr("目标IP地址无效，请输入四段0到255的数字，如192.168.3.7"));
            return;
        }
        // The plain form is written back to the field, so storeSettings saves it.
        ui->lineEdit->setText(target);
    }
    storeSettings();
    hide();
}

QString interConfig::normalizedIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    QStringList plain;
    for (const QString& part : parts) {
        // Decimal digits only: a leading zero must not turn the part into an octal number.
        if (part.isEmpty() || part.size() > 3)
            return QString();
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        }
        // At most three digits, so toInt cannot overflow; values up to 999 are caught by the bound
        // below.
        const int value = part.toInt();
        if (value > 255)
            return QString();
        plain << QString::number(value);
    }
    return plain.join(QLatin1Char('.'));
}

void interConfig::on_pushButton_clicked()
{
    // Cancel hides without storing, so the next show reloads the stored values and drops the
    // edits.
    hide();
}

QString interConfig::netSearchConfig() const
{
    if (readJsonValue(keyNetMode, kNetBroadcast).toString() != kNetBroadcast)
        return readJsonValue(keyNetTarIp, kDefaultTargetIp).toString();
    return QString();
}

SerialSearchSettings interConfig::serialSearchConfig() const
{
    SerialSearchSettings settings;
    // Empty when no port was ever stored.
    settings.portName = readJsonValue(keyPortName, QString()).toString();
    settings.baud = readJsonValue(keyBaudrate, 9600).toInt();
    settings.dataBits = readJsonValue(keyDatabits, 8).toInt();
    settings.stopBits = readJsonValue(keyStopbits, 1).toInt();
    settings.parity = readJsonValue(keyParity, 0).toInt();
    // Read as a number first: a huge stored value must not wrap around in the conversion.
    const double timeout = readJsonValue(keyPortTimeout, 100).toDouble();
    // Examples: 10 becomes 50, 100000 becomes 65535 and 300.9 becomes 300; a stored value that is
    // not a number reads as 0 and becomes 50.
    settings.timeoutMs = timeout >= kLongestTimeoutMs ? kLongestTimeoutMs
                         : timeout > kShortestTimeoutMs ? int(timeout)
                                                        : kShortestTimeoutMs;
    if (readJsonValue(keySerialMode, kModeRange).toString() == kModeRange) {
        // With the key absent, the whole range 1-255 is scanned. Split always yields at least one
        // part, so parts.at(0) exists, and an empty text scans address 1 alone. Example: "0-300"
        // gives 1 to 255, while "64-33" gives a start above its end.
        const QStringList parts = readJsonValue(keyAddrRange, QStringLiteral("1-255")).toString().split(QLatin1Char('-'));
        settings.addrStart = addressFromText(parts.at(0));
        // A text without "-" (hand-edited file) names one address.
        settings.addrEnd = parts.size() > 1 ? addressFromText(parts.at(1)) : settings.addrStart;
    } else {
        // Clamped the same way: a stored 300 scans 255 alone.
        settings.addrStart = addressFromValue(readJsonValue(keyAddrStatic, 1));
        settings.addrEnd = settings.addrStart;
    }
    return settings;
}
