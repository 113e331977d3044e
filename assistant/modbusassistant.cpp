#include "modbusassistant.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSerialPort>
#include <QTextCursor>
#include <QTimer>

#include "common.h"
#include "logcategories.h"
#include "runtimefiles.h"
#include "serialportnames.h"
#include "ui_modbusassistant.h"

namespace {

// Writes leave in pieces of this size, each drained before the next, so the TX count and the
// stop button follow a long block piece by piece.
constexpr int kWritePiece = 120;
// The log view and the counters are redrawn at most this often: a cyclic send at a short period
// would otherwise have the window redrawn for every block. What passes after a quiet spell is
// shown at once.
constexpr int kDisplayRefreshMs = 200;
// A reception gathers a burst until the line has been quiet this long.
constexpr int kBurstQuietMs = 15;
// A line that never goes quiet still shows what came, in entries of at most this length in time.
constexpr int kBurstLongestMs = 500;

const QColor kHeaderColour(160, 160, 164);
const QColor kSentColour(0, 0, 255);
const QColor kReceivedColour(0, 128, 0);

QString connectedIcon()
{
    return runtimeFilePath(QStringLiteral("rec/pictural/conn.png"));
}

QString disconnectedIcon()
{
    return runtimeFilePath(QStringLiteral("rec/pictural/disconn.png"));
}

} // namespace

modbusAssistant::modbusAssistant(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::modbusAssistant)
{
    ui->setupUi(this);
    serialPort = new QSerialPort();
    displayTimer = new QTimer(this);
    displayTimer->setSingleShot(true);
    lastDisplay.start();
    connect(displayTimer, &QTimer::timeout, this, &modbusAssistant::flushDisplay);
    initWidgets();
    initConnections();
}

modbusAssistant::~modbusAssistant()
{
    // A send loop still on the stack sees the window gone and returns without touching it.
    sending = false;
    delete serialPort;
    delete ui;
}

// ---------------------------------------------------------------------------------------------
// Send-text forms

bool modbusAssistant::isValidHexText(const QString& text, int* badIndex)
{
    const QByteArray latin = text.toLatin1();
    for (int i = 0; i < latin.size(); ++i) {
        const char c = latin.at(i);
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ' ') {
            if (badIndex)
                *badIndex = i;
            return false;
        }
    }
    return true;
}

QByteArray modbusAssistant::hexTextToBytes(const QString& text)
{
    QByteArray bytes;
    const QStringList pieces = text.split(QLatin1Char(' '));
    for (const QString& piece : pieces) {
        for (int i = 0; i < piece.size(); i += 2) {
            bool ok = false;
            const uint byte = piece.mid(i, 2).toUInt(&ok, 16);
            bytes.append(char(ok ? byte & 0xFF : 0));
        }
    }
    return bytes;
}

QString modbusAssistant::bytesToText(const QByteArray& data)
{
    const int end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

// ---------------------------------------------------------------------------------------------
// Set-up

void modbusAssistant::initWidgets()
{
    SerialPortNames::preparePortField(ui->cb_portnum);
    refreshPortList();

    for (int baud : {1200, 2400, 4800, 9600, 14400, 19200, 38400, 43000, 57600, 76800, 115200, 128000, 230400,
                     256000, 460800, 921600, 1000000, 2000000})
        ui->cb_portbaudrate->addItem(QString::number(baud), baud);
    ui->cb_portparity->addItem(QStringLiteral("NONE"), int(QSerialPort::NoParity));
    ui->cb_portparity->addItem(QStringLiteral("ODD"), int(QSerialPort::OddParity));
    ui->cb_portparity->addItem(QStringLiteral("EVEN"), int(QSerialPort::EvenParity));
    ui->cb_portparity->addItem(QStringLiteral("SPACE"), int(QSerialPort::SpaceParity));
    ui->cb_portparity->addItem(QStringLiteral("MARK"), int(QSerialPort::MarkParity));
    for (int bits : {8, 7, 6, 5})
        ui->cb_portdatabit->addItem(QString::number(bits), bits);
    ui->cb_portstopbit->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
    ui->cb_portstopbit->addItem(QStringLiteral("1.5"), int(QSerialPort::OneAndHalfStop));
    ui->cb_portstopbit->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));

    ui->btn_portopen->setIconSize(QSize(30, 30));
    ui->btn_portopen->setIcon(QIcon(disconnectedIcon()));
    ui->checkBox_rcvHex->setChecked(true);
    ui->chec_logdisplay->setChecked(true);
    ui->checkBox_sendHex->setChecked(true);
    ui->radiobtn_rtu->setChecked(true);
    ui->spinBox_period->setSuffix(tr("ms"));

    ui->cb_funccode->addItems({tr("01H:读线圈/读DO"), tr("02H:读离散输入/读DI"), tr("03H:读保持寄存器/读AO"),
                               tr("04H:读输入寄存器/读AI"), tr("05H:写单个线圈/控制单个DO"),
                               tr("06H:写单个寄存器/控制AO"), tr("0FH:写多个线圈/控制多个DO"),
                               tr("10H:写多个寄存器/控制AO")});
    ui->cb_funccode->view()->setMinimumWidth(180);
    ui->splitter_2->setStretchFactor(0, 8);
    ui->splitter_2->setStretchFactor(1, 2);
    ui->spinBox_period->setMinimum(1);
    ui->spinBox_period->setMaximum(65535);
    ui->spinBox_period->setValue(1000);

    ui->lineEdit_slaveaddr->setText(QStringLiteral("0x01"));
    ui->lineEdit_regaddr->setText(QStringLiteral("0x0000"));
    ui->lineEdit_regnum_r->setText(QStringLiteral("1"));
    ui->lineEdit_regvalues->setText(QStringLiteral("1"));
    ui->radioButton_coilon->setChecked(true);
    ui->stackedWidget->setCurrentIndex(0);
    ui->label_15->setWordWrap(true);
    ui->label_23->setWordWrap(true);
    ui->label_24->setWordWrap(true);
    ui->textEdit_recv->setContextMenuPolicy(Qt::NoContextMenu);
    ui->chec_autoline->hide();
    ui->chec_logdisplay->hide();
    on_btn_mbrefresh_clicked();
}

void modbusAssistant::initConnections()
{
    connect(ui->cb_portnum, &EComboBox::clicked, this, &modbusAssistant::refreshPortList);
    connect(serialPort, &QSerialPort::readyRead, this, &modbusAssistant::readSerialData);
    for (QLineEdit* edit : {ui->lineEdit_slaveaddr, ui->lineEdit_regaddr, ui->lineEdit_regnum_r, ui->lineEdit_regvalues})
        connect(edit, &QLineEdit::editingFinished, this, &modbusAssistant::on_btn_mbrefresh_clicked);
    connect(ui->radioButton_coilon, &QRadioButton::clicked, this, &modbusAssistant::on_btn_mbrefresh_clicked);
    connect(ui->radioButton_coiloff, &QRadioButton::clicked, this, &modbusAssistant::on_btn_mbrefresh_clicked);
    // After the by-name connection: the page and labels switch first, then the frame follows.
    connect(ui->cb_funccode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &modbusAssistant::on_btn_mbrefresh_clicked);
}

void modbusAssistant::refreshPortList()
{
    ui->cb_portnum->clear();
    int longest = 0;
    for (const QSerialPortInfo& port : SerialPortNames::listedPorts()) {
        const QString text = port.portName() + QLatin1Char(':') + port.description();
        ui->cb_portnum->addItem(text, port.portName());
        longest = qMax(longest, text.size());
    }
    const int width = int(longest * 9 * 0.75);
    ui->cb_portnum->view()->setFixedWidth(qMax(width, ui->cb_portnum->width()));
}

// ---------------------------------------------------------------------------------------------
// Request form (its frames come from ModbusRequestBuilder)

void modbusAssistant::on_cb_funccode_currentIndexChanged(int index)
{
    switch (index) {
    case ModbusRequestBuilder::ReadCoils:
        ui->label_regnums->setText(tr("读线圈数量"));
        break;
    case ModbusRequestBuilder::ReadDiscreteInputs:
        ui->label_regnums->setText(tr("离散量数目"));
        break;
    case ModbusRequestBuilder::ReadHoldingRegisters:
    case ModbusRequestBuilder::ReadInputRegisters:
        ui->label_regnums->setText(tr("寄存器数量"));
        break;
    case ModbusRequestBuilder::WriteRegister:
        ui->label_regnums->setText(tr("寄存器数据"));
        break;
    case ModbusRequestBuilder::WriteCoils:
        ui->label_regvalues->setText(tr("线圈状态值"));
        ui->label_24->setText(tr("注：多个线圈的状态值用空格符分隔，例如 1 0 1 0 1 0 1 1 "));
        break;
    case ModbusRequestBuilder::WriteRegisters:
        ui->label_regvalues->setText(tr("寄存器数据"));
        ui->label_24->setText(tr("注：多个寄存器用空格符号分割，例如 99 512 0x4123 0x4321"));
        break;
    default:
        break;
    }
    if (index == ModbusRequestBuilder::WriteCoil)
        ui->stackedWidget->setCurrentIndex(1);
    else if (index == ModbusRequestBuilder::WriteCoils || index == ModbusRequestBuilder::WriteRegisters)
        ui->stackedWidget->setCurrentIndex(2);
    else
        ui->stackedWidget->setCurrentIndex(0);
}

void modbusAssistant::information(const QString& text)
{
    QMessageBox::information(this, tr("提示"), text, QMessageBox::Ok);
}

QString modbusAssistant::refusalText(ModbusRequestBuilder::Field field) const
{
    switch (field) {
    case ModbusRequestBuilder::SlaveField:
        return tr("从站地址错误");
    case ModbusRequestBuilder::AddressField:
        return tr("寄存器地址错误");
    case ModbusRequestBuilder::NumberField:
        // The field's label names what it holds for the function picked.
        return ui->label_regnums->text() + tr("格式错误");
    case ModbusRequestBuilder::ValueListField:
        return ui->cb_funccode->currentIndex() == ModbusRequestBuilder::WriteCoils ? tr("线圈数据错误")
                                                                                   : tr("寄存器数据错误");
    case ModbusRequestBuilder::NoField:
        break;
    }
    return {};
}

void modbusAssistant::on_btn_mbrefresh_clicked()
{
    ModbusRequestBuilder::Fields fields;
    fields.function = ui->cb_funccode->currentIndex();
    fields.slave = ui->lineEdit_slaveaddr->text();
    fields.address = ui->lineEdit_regaddr->text();
    fields.number = ui->lineEdit_regnum_r->text();
    fields.values = ui->lineEdit_regvalues->text();
    fields.coilOn = ui->radioButton_coilon->isChecked();
    const ModbusRequestBuilder::Request request = ModbusRequestBuilder::build(
        fields, ui->radiobtn_rtu->isChecked() ? ModbusRequestBuilder::Rtu : ModbusRequestBuilder::Tcp);
    if (request.refusedField != ModbusRequestBuilder::NoField)
        information(refusalText(request.refusedField));
    else if (!request.frame.isEmpty())
        ui->textEdit_modbuspdu->setPlainText(bytesToHex(request.frame, QStringLiteral(" ")));
}

void modbusAssistant::on_radiobtn_tcp_clicked()
{
    on_btn_mbrefresh_clicked();
}

void modbusAssistant::on_radiobtn_rtu_clicked()
{
    on_btn_mbrefresh_clicked();
}

void modbusAssistant::on_btn_mbclear_clicked()
{
    ui->textEdit_modbuspdu->clear();
}

void modbusAssistant::on_btn_mbcopy_clicked()
{
    const QString frame = ui->textEdit_modbuspdu->toPlainText();
    if (frame.isEmpty()) {
        information(tr("没有生成报文"));
        return;
    }
    QApplication::clipboard()->setText(frame, QClipboard::Clipboard);
    information(tr("复制成功!"));
}

void modbusAssistant::on_btn_mbsend_clicked()
{
    const QString frame = ui->textEdit_modbuspdu->toPlainText();
    if (frame.isEmpty()) {
        information(tr("没有生成报文"));
        return;
    }
    ui->textEdit_send->clear();
    ui->checkBox_sendHex->setChecked(true);
    ui->checkBox_4->setChecked(false);
    // The send text is hex now, whatever form it was in before.
    sendTextIsHex = true;
    ui->textEdit_send->setPlainText(frame);
    on_pushButton_2_clicked();
}

// ---------------------------------------------------------------------------------------------
// Serial terminal

void modbusAssistant::on_btn_portopen_clicked()
{
    QComboBox* const settings[] = {ui->cb_portnum, ui->cb_portparity, ui->cb_portdatabit, ui->cb_portbaudrate,
                                   ui->cb_portstopbit};
    if (serialPort->isOpen()) {
        // A send into a closed port would go on unseen: it ends with the port.
        endSending();
        serialPort->close();
        for (QComboBox* box : settings)
            box->setEnabled(true);
        ui->btn_portopen->setText(tr("打开"));
        ui->btn_portopen->setIcon(QIcon(disconnectedIcon()));
        return;
    }
    serialPort->setPortName(SerialPortNames::chosenPort(ui->cb_portnum));
    serialPort->setBaudRate(ui->cb_portbaudrate->currentData().toInt(), QSerialPort::AllDirections);
    serialPort->setParity(QSerialPort::Parity(ui->cb_portparity->currentData().toInt()));
    serialPort->setDataBits(QSerialPort::DataBits(ui->cb_portdatabit->currentData().toInt()));
    serialPort->setStopBits(QSerialPort::StopBits(ui->cb_portstopbit->currentData().toInt()));
    if (!serialPort->open(QIODevice::ReadWrite)) {
        qCDebug(lcAssistant) << "[modbusAssistant] open" << serialPort->portName() << "failed:" << serialPort->errorString();
        information(tr("串口不存在或者被其他应用程序占用！"));
        return;
    }
    for (QComboBox* box : settings)
        box->setEnabled(false);
    ui->btn_portopen->setText(tr("关闭"));
    ui->btn_portopen->setIcon(QIcon(connectedIcon()));
}

void modbusAssistant::endSending()
{
    if (!sending)
        return;
    sending = false;
    flushDisplay();
    ui->groupBox_3->setEnabled(true);
    ui->pushButton_2->setText(tr("发送"));
}

void modbusAssistant::on_pushButton_2_clicked()
{
    if (!serialPort->isOpen()) {
        information(tr("发送失败，串口未打开"));
        return;
    }
    if (sending) {
        endSending();
        return;
    }
    sending = true;
    ui->groupBox_3->setEnabled(false);
    ui->pushButton_2->setText(tr("停止发送"));

    const QString text = ui->textEdit_send->toPlainText();
    const QByteArray bytes = ui->checkBox_sendHex->isChecked() ? hexTextToBytes(text) : text.toLatin1();

    if (!ui->checkBox_4->isChecked()) {
        QPointer<modbusAssistant> self(this);
        writeSerialData(bytes);
        if (self)
            endSending();
        return;
    }

    // Cyclic: one block per period, counted from the start of one block to the start of the
    // next. Stopped by the send button, by closing the port or by closing the window.
    QPointer<modbusAssistant> self(this);
    QElapsedTimer clock;
    clock.start();
    qint64 nextStartNs = 0;
    while (self && sending) {
        writeSerialData(bytes);
        if (!self || !sending)
            break;
        nextStartNs += qint64(ui->spinBox_period->value()) * 1000000;
        const qint64 now = clock.nsecsElapsed();
        if (nextStartNs < now)
            nextStartNs = now; // fell behind (a slow line): no burst to catch up
        // Waits come in whole milliseconds: rounded to the nearest, the starts stay around
        // their times instead of drifting late.
        const int waitMs = int((nextStartNs - now + 500000) / 1000000);
        if (waitMs > 0)
            Common::processEventsFor(waitMs, [&self, this] { return !self || !sending; });
    }
}

void modbusAssistant::writeSerialData(const QByteArray& data)
{
    QPointer<modbusAssistant> self(this);
    const int pieces = (data.size() + kWritePiece - 1) / kWritePiece;
    for (int k = 0; k < pieces; ++k) {
        const QByteArray piece = data.mid(k * kWritePiece, kWritePiece);
        serialPort->write(piece);
        serialPort->flush(); // what the line takes at once needs no pass through the event loop
        addTxCount(piece.size());
        // A stop ends the wait too: a peer that never reads would otherwise hold it for ever.
        while (serialPort->bytesToWrite() != 0 && sending) {
            Common::processEventsFor(1, [&self, this] { return !self || !sending || serialPort->bytesToWrite() == 0; });
            if (!self)
                return;
        }
        if (!sending)
            return;
    }
    if (sending && ui->chec_logdisplay->isChecked()) {
        const QString text = ui->checkBox_sendHex->isChecked() ? bytesToHex(data, QStringLiteral(" ")) : bytesToText(data);
        showData(text, false);
    }
}

void modbusAssistant::readSerialData()
{
    if (ui->chec_norecvdisp->isChecked()) {
        addRxCount(serialPort->readAll().size());
        return;
    }
    if (receiving)
        return;
    receiving = true;
    QPointer<modbusAssistant> self(this);

    QByteArray data = serialPort->readAll();
    const bool gather = ui->chec_logdisplay->isChecked() || ui->chec_autoline->isChecked();
    if (gather) {
        QElapsedTimer burst;
        burst.start();
        for (;;) {
            Common::processEventsFor(kBurstQuietMs);
            if (!self)
                return;
            if (!serialPort->isOpen() || serialPort->bytesAvailable() == 0 || burst.elapsed() >= kBurstLongestMs)
                break;
            data += serialPort->readAll();
        }
    }
    addRxCount(data.size());
    QString text;
    if (ui->checkBox_rcvHex->isChecked())
        text = bytesToHex(data, gather ? QStringLiteral(" ") : QString());
    else
        text = bytesToText(data);
    showData(text, true);
    receiving = false;
    // Bytes that came while the burst was shown wait for a notification of their own.
    if (serialPort->isOpen() && serialPort->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &modbusAssistant::readSerialData, Qt::QueuedConnection);
}

void modbusAssistant::showData(const QString& text, bool received)
{
    const bool log = ui->chec_logdisplay->isChecked();
    if (!received && !log)
        return;
    if (log) {
        const bool hex = received ? ui->checkBox_rcvHex->isChecked() : ui->checkBox_sendHex->isChecked();
        // The time is taken now; the header is written when the entry is shown.
        const QString header = (received ? QStringLiteral("RX ") : QStringLiteral("TX "))
                               + (hex ? QStringLiteral("HEX") : QStringLiteral("ASCII"));
        pendingLog.append({header, kHeaderColour, true, QDateTime::currentMSecsSinceEpoch()});
    }
    if (!log && !ui->chec_autoline->isChecked())
        pendingLog.append({text, QColor(Qt::black), false, -1});
    else
        pendingLog.append({text, !log ? QColor(Qt::black) : received ? kReceivedColour : kSentColour, true, -1});
    scheduleDisplay();
}

void modbusAssistant::scheduleDisplay()
{
    if (!displayTimer->isActive())
        displayTimer->start(int(qMax<qint64>(0, kDisplayRefreshMs - lastDisplay.elapsed())));
}

void modbusAssistant::flushDisplay()
{
    displayTimer->stop();
    lastDisplay.restart();
    ui->label_16->setText(QString::number(txCount));
    ui->label_17->setText(QString::number(rxCount));
    if (pendingLog.isEmpty())
        return;
    QTextEdit* view = ui->textEdit_recv;
    // Local time of the whole batch from one look-up of the time zone.
    const int utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    // One edit of the document for the whole batch: it is laid out once.
    QTextCursor batch(view->document());
    batch.beginEditBlock();
    for (const LogEntry& entry : qAsConst(pendingLog)) {
        view->setTextColor(entry.colour);
        QString text = entry.text;
        if (entry.timeMs >= 0)
            text.prepend(QStringLiteral("[%1]# ").arg(QDateTime::fromMSecsSinceEpoch(entry.timeMs, Qt::OffsetFromUTC, utcOffset)
                                                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
        if (entry.paragraph)
            view->append(text);
        else
            view->insertPlainText(text);
    }
    batch.endEditBlock();
    pendingLog.clear();
}

void modbusAssistant::addTxCount(int n)
{
    txCount += quint64(n);
    scheduleDisplay();
}

void modbusAssistant::addRxCount(int n)
{
    rxCount += quint64(n);
    scheduleDisplay();
}

void modbusAssistant::on_pushButton_clicked()
{
    txCount = 0;
    rxCount = 0;
    flushDisplay();
}

void modbusAssistant::on_pushButton_5_clicked()
{
    pendingLog.clear();
    ui->textEdit_recv->clear();
}

void modbusAssistant::on_pushButton_3_clicked()
{
    ui->textEdit_send->clear();
}

void modbusAssistant::on_textEdit_send_textChanged()
{
    if (!ui->checkBox_sendHex->isChecked())
        return;
    const QString text = ui->textEdit_send->toPlainText();
    int bad = 0;
    if (isValidHexText(text, &bad)) // also sends the one change below through here: it is valid then
        return;
    ui->textEdit_send->setPlainText(text.left(bad));
    ui->textEdit_send->moveCursor(QTextCursor::End);
}

void modbusAssistant::on_checkBox_sendHex_clicked()
{
    if (sendTextIsHex)
        return;
    const QString text = ui->textEdit_send->toPlainText();
    sendTextIsHex = true;
    ui->textEdit_send->setPlainText(bytesToHex(text.toLatin1(), QStringLiteral(" ")));
}

void modbusAssistant::on_checkBox_sendascii_clicked()
{
    if (!sendTextIsHex)
        return;
    const QByteArray bytes = hexTextToBytes(ui->textEdit_send->toPlainText());
    sendTextIsHex = false;
    ui->textEdit_send->setPlainText(bytesToText(bytes));
}

// ---------------------------------------------------------------------------------------------
// Window events

void modbusAssistant::mousePressEvent(QMouseEvent* event)
{
    // A line edit being edited loses the focus and regenerates the frame.
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}

void modbusAssistant::closeEvent(QCloseEvent* event)
{
    // A cyclic send never outlives the window: its loop would keep the program's event loop from
    // ending (exit, language switch).
    endSending();
    if (serialPort->isOpen())
        on_btn_portopen_clicked();
    event->accept();
}

void modbusAssistant::showEvent(QShowEvent* event)
{
    refreshPortList();
    fitToContents();
    QWidget::showEvent(event);
}

void modbusAssistant::fitToContents()
{
    // The form's widths suit smaller fonts than many desktops use. Once the style is applied
    // (hence here, not in the constructor), the settings panel grows to its contents where they
    // do not fit, the request form keeps its natural width (its send button was squeezed to a
    // sliver) and the window opens large enough for both.
    // The narrow number fields hold a register address ("0x0000") whole.
    const int numberWidth = ui->lineEdit_regaddr->fontMetrics().horizontalAdvance(QStringLiteral("0x0000")) + kEditMargins;
    for (QLineEdit* edit : {ui->lineEdit_slaveaddr, ui->lineEdit_regaddr, ui->lineEdit_regnum_r})
        edit->setMaximumWidth(qMax(edit->maximumWidth(), numberWidth));
    ui->widget->setFixedWidth(qMax(kSettingsPanelWidth, ui->widget->minimumSizeHint().width()));
    ui->widget_4->setMinimumWidth(ui->widget_4->sizeHint().width());
    // The new limits count only once the layout has taken them in.
    if (layout())
        layout()->activate();
    resize(size().expandedTo(minimumSizeHint()));
}
