// The Modbus assistant's request builder and send-text forms, without a serial line. Expected
// frames are the bytes pymodbus 3.0's RTU and socket framers produce for the same requests
// (ModbusRtuFramer / ModbusSocketFramer buildPacket), not the output of our own builder.
#include "modbusassistant.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

#include "mainwindowfixture.h"
#include "serialwindows.h"

namespace {

QString shownFrame(QWidget& window)
{
    return child<QTextEdit>(&window, "textEdit_modbuspdu")->toPlainText();
}

// The transaction identifier of a shown TCP frame.
int transactionOf(const QString& frame)
{
    return frame.left(5).remove(QLatin1Char(' ')).toInt(nullptr, 16);
}

} // namespace

class tst_modbusAssistant : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: the transaction counter is process-wide and this is the first TCP frame made.
    void firstTcpFramesCountFromZero();
    void defaultsAndLists();
    void frames_data();
    void frames();
    void functionCodePages_data();
    void functionCodePages();
    void parseNumber_data();
    void parseNumber();
    void inputErrorsKeepTheFrame_data();
    void inputErrorsKeepTheFrame();
    void eachRadioPairIsItsOwnGroup();
    void shownWindowFitsItsControls();
    void copyAndSendNeedAFrame();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void sendTextForms();
};

void tst_modbusAssistant::initTestCase()
{
    fixture::resetStores();
}

void tst_modbusAssistant::firstTcpFramesCountFromZero()
{
    modbusAssistant window;
    QCOMPARE(shownFrame(window), QStringLiteral("01 01 00 00 00 01 FD CA"));
    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    QCOMPARE(shownFrame(window), QStringLiteral("00 00 00 00 00 06 01 01 00 00 00 01"));
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window), QStringLiteral("00 01 00 00 00 06 01 01 00 00 00 01"));
    // RTU generations leave the counter alone; it lives on past the window.
    child<QRadioButton>(&window, "radiobtn_rtu")->click();
    QCOMPARE(shownFrame(window), QStringLiteral("01 01 00 00 00 01 FD CA"));
    modbusAssistant second;
    child<QRadioButton>(&second, "radiobtn_tcp")->click();
    QCOMPARE(transactionOf(shownFrame(second)), 2);
    // The identifier wraps after 65535.
    QCOMPARE(modbusAssistant::tcpFrame(QByteArray::fromHex("010100000001FDCA"), 65535).toHex(' ').toUpper(),
             QByteArray("FF FF 00 00 00 06 01 01 00 00 00 01"));
}

void tst_modbusAssistant::defaultsAndLists()
{
    modbusAssistant window;
    auto* baud = child<QComboBox>(&window, "cb_portbaudrate");
    QCOMPARE(baud->count(), 18);
    QCOMPARE(baud->currentData().toInt(), 1200);
    QCOMPARE(baud->itemData(17).toInt(), 2000000);
    auto* parity = child<QComboBox>(&window, "cb_portparity");
    QCOMPARE(parity->count(), 5);
    QCOMPARE(parity->itemText(1), QStringLiteral("ODD"));
    QCOMPARE(parity->itemData(1).toInt(), 3);
    QCOMPARE(parity->itemData(4).toInt(), 5);
    QCOMPARE(child<QComboBox>(&window, "cb_portdatabit")->itemData(3).toInt(), 5);
    auto* stop = child<QComboBox>(&window, "cb_portstopbit");
    QCOMPARE(stop->itemText(1), QStringLiteral("1.5"));
    QCOMPARE(stop->itemData(1).toInt(), 3);
    QCOMPARE(child<QComboBox>(&window, "cb_funccode")->count(), 8);
    auto* period = child<QSpinBox>(&window, "spinBox_period");
    QCOMPARE(period->value(), 1000);
    QCOMPARE(period->minimum(), 1);
    QCOMPARE(period->maximum(), 65535);
    QVERIFY(child<QRadioButton>(&window, "checkBox_sendHex")->isChecked());
    QVERIFY(child<QRadioButton>(&window, "checkBox_rcvHex")->isChecked());
    QVERIFY(child<QCheckBox>(&window, "chec_logdisplay")->isChecked());
    QVERIFY(child<QCheckBox>(&window, "chec_logdisplay")->isHidden());
    QVERIFY(child<QCheckBox>(&window, "chec_autoline")->isHidden());
    QCOMPARE(child<QStackedWidget>(&window, "stackedWidget")->currentIndex(), 0);
    QCOMPARE(child<QLabel>(&window, "label_16")->text(), QStringLiteral("0"));
    // A typed device path is a port too (ptys are never listed).
    QVERIFY(child<QComboBox>(&window, "cb_portnum")->isEditable());
}

void tst_modbusAssistant::frames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("coilOn");
    QTest::addColumn<QString>("rtu");
    QTest::addColumn<QString>("tcpAfterId"); // the TCP frame from its protocol identifier on

    QTest::newRow("01 1101 0013 0025") << 0 << "0x11" << "0x0013" << "0x25" << "" << true
                                       << "11 01 00 13 00 25 0E 84" << "00 00 00 06 11 01 00 13 00 25";
    QTest::newRow("02 1102 00C4 0016") << 1 << "17" << "196" << "22" << "" << true
                                       << "11 02 00 C4 00 16 BA A9" << "00 00 00 06 11 02 00 C4 00 16";
    QTest::newRow("03 1103 006B 0003") << 2 << "0x11" << "0x6B" << "3" << "" << true
                                       << "11 03 00 6B 00 03 76 87" << "00 00 00 06 11 03 00 6B 00 03";
    QTest::newRow("04 1104 0008 0001") << 3 << "0X11" << "8" << "0x1" << "" << true
                                       << "11 04 00 08 00 01 B2 98" << "00 00 00 06 11 04 00 08 00 01";
    QTest::newRow("05 1105 00AC FF00") << 4 << "0x11" << "0xAC" << "" << "" << true
                                       << "11 05 00 AC FF 00 4E 8B" << "00 00 00 06 11 05 00 AC FF 00";
    QTest::newRow("05 1105 00AC 0000") << 4 << "0x11" << "0xAC" << "" << "" << false
                                       << "11 05 00 AC 00 00 0F 7B" << "00 00 00 06 11 05 00 AC 00 00";
    QTest::newRow("05 0105 0000 FF00") << 4 << "0x01" << "0x0000" << "" << "" << true
                                       << "01 05 00 00 FF 00 8C 3A" << "00 00 00 06 01 05 00 00 FF 00";
    QTest::newRow("06 1106 0001 0003") << 5 << "0x11" << "0x0001" << "0x0003" << "" << true
                                       << "11 06 00 01 00 03 9A 9B" << "00 00 00 06 11 06 00 01 00 03";
    QTest::newRow("0F 110F 0013 000A") << 6 << "0x11" << "0x13" << "" << "1 0 1 1 0 0 1 1 1 0" << true
                                       << "11 0F 00 13 00 0A 02 CD 01 BF 0B"
                                       << "00 00 00 09 11 0F 00 13 00 0A 02 CD 01";
    QTest::newRow("0F 010F 0000 0003 nonzero is on") << 6 << "1" << "0" << "" << "7 0 0x10" << true
                                                     << "01 0F 00 00 00 03 01 05 4F 54"
                                                     << "00 00 00 08 01 0F 00 00 00 03 01 05";
    // The function picked is the function sent, also for a list of one.
    QTest::newRow("0F 010F 0000 0001 one entry") << 6 << "1" << "0" << "" << "1" << false
                                                 << "01 0F 00 00 00 01 01 01 EF 57"
                                                 << "00 00 00 08 01 0F 00 00 00 01 01 01";
    QTest::newRow("10 1110 0001 0002") << 7 << "0x11" << "1" << "" << "0x000A 0x0102" << true
                                       << "11 10 00 01 00 02 04 00 0A 01 02 C6 F0"
                                       << "00 00 00 0B 11 10 00 01 00 02 04 00 0A 01 02";
    QTest::newRow("10 blanks and tabs around entries") << 7 << "1" << "0" << "" << " \t99   512\t\t0x4123  " << true
                                                       << "01 10 00 00 00 03 06 00 63 02 00 41 23 52 B9"
                                                       << "00 00 00 0D 01 10 00 00 00 03 06 00 63 02 00 41 23";
    QTest::newRow("10 1110 0001 0001 one entry") << 7 << "0x11" << "0x0001" << "" << "3" << true
                                                 << "11 10 00 01 00 01 02 00 03 2A 40"
                                                 << "00 00 00 09 11 10 00 01 00 01 02 00 03";
    // The ends of each field's range go out as typed; a negative register value is its two's
    // complement.
    QTest::newRow("01 F701 0000 07D0 highest slave, most coils") << 0 << "247" << "0" << "2000" << "" << true
                                                                  << "F7 01 00 00 07 D0 2B 30"
                                                                  << "00 00 00 06 F7 01 00 00 07 D0";
    QTest::newRow("02 0002 FFFF 0001 broadcast, last address") << 1 << "0" << "0xFFFF" << "1" << "" << true
                                                               << "00 02 FF FF 00 01 B8 3F"
                                                               << "00 00 00 06 00 02 FF FF 00 01";
    QTest::newRow("03 0103 0000 007D most registers") << 2 << "1" << "0" << "125" << "" << true
                                                      << "01 03 00 00 00 7D 85 EB" << "00 00 00 06 01 03 00 00 00 7D";
    QTest::newRow("04 0104 0000 007D most registers") << 3 << "1" << "0" << "0x7D" << "" << true
                                                      << "01 04 00 00 00 7D 30 2B" << "00 00 00 06 01 04 00 00 00 7D";
    QTest::newRow("06 0106 0000 8000 from -32768") << 5 << "1" << "0" << "-32768" << "" << true
                                                   << "01 06 00 00 80 00 E8 0A" << "00 00 00 06 01 06 00 00 80 00";
    QTest::newRow("06 0106 0000 FFFF from 65535") << 5 << "1" << "0" << "65535" << "" << true
                                                  << "01 06 00 00 FF FF 88 7A" << "00 00 00 06 01 06 00 00 FF FF";
    QTest::newRow("10 0110 0000 0002 -32768 0xFFFF") << 7 << "1" << "0" << "" << "-32768 0xFFFF" << true
                                                     << "01 10 00 00 00 02 04 80 00 FF FF DB DF"
                                                     << "00 00 00 0B 01 10 00 00 00 02 04 80 00 FF FF";
}

void tst_modbusAssistant::frames()
{
    QFETCH(int, function);
    QFETCH(QString, slave);
    QFETCH(QString, address);
    QFETCH(QString, number);
    QFETCH(QString, values);
    QFETCH(bool, coilOn);
    QFETCH(QString, rtu);
    QFETCH(QString, tcpAfterId);

    modbusAssistant window;
    child<QLineEdit>(&window, "lineEdit_slaveaddr")->setText(slave);
    child<QLineEdit>(&window, "lineEdit_regaddr")->setText(address);
    child<QLineEdit>(&window, "lineEdit_regnum_r")->setText(number.isEmpty() ? QStringLiteral("1") : number);
    child<QLineEdit>(&window, "lineEdit_regvalues")->setText(values.isEmpty() ? QStringLiteral("1") : values);
    child<QRadioButton>(&window, coilOn ? "radioButton_coilon" : "radioButton_coiloff")->setChecked(true);
    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(function);
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window), rtu);

    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    const QString first = shownFrame(window);
    QCOMPARE(first.mid(6), tcpAfterId);
    // The length field counts the bytes after it.
    const QStringList bytes = first.split(QLatin1Char(' '));
    QCOMPARE(bytes.mid(4, 2).join(QString()).toInt(nullptr, 16), bytes.size() - 6);
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window).mid(6), tcpAfterId);
    QCOMPARE(transactionOf(shownFrame(window)), (transactionOf(first) + 1) & 0xFFFF);
}

void tst_modbusAssistant::functionCodePages_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::newRow("01") << 0 << 0 << "读线圈数量";
    QTest::newRow("02") << 1 << 0 << "离散量数目";
    QTest::newRow("03") << 2 << 0 << "寄存器数量";
    QTest::newRow("04") << 3 << 0 << "寄存器数量";
    QTest::newRow("05") << 4 << 1 << "";
    QTest::newRow("06") << 5 << 0 << "寄存器数据";
    QTest::newRow("0F") << 6 << 2 << "线圈状态值";
    QTest::newRow("10") << 7 << 2 << "寄存器数据";
}

void tst_modbusAssistant::functionCodePages()
{
    QFETCH(int, function);
    QFETCH(int, page);
    QFETCH(QString, label);
    modbusAssistant window;
    auto* funcs = child<QComboBox>(&window, "cb_funccode");
    funcs->setCurrentIndex(7);
    funcs->setCurrentIndex(function);
    QCOMPARE(child<QStackedWidget>(&window, "stackedWidget")->currentIndex(), page);
    if (page == 0)
        QCOMPARE(child<QLabel>(&window, "label_regnums")->text(), label);
    if (page == 2)
        QCOMPARE(child<QLabel>(&window, "label_regvalues")->text(), label);
    if (function == 7)
        QCOMPARE(child<QLabel>(&window, "label_24")->text(), QStringLiteral("注：多个寄存器用空格符号分割，例如 99 512 0x4123 0x4321"));
}

void tst_modbusAssistant::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "247" << true << 247;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("0x1F") << "0x1F" << true << 31;
    QTest::newRow("0X1f") << "0X1f" << true << 31;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("0X alone") << "0X" << false << 0;
    QTest::newRow("hex without prefix") << "1F" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 0;
    QTest::newRow("empty leaves the value") << "" << false << 99;
}

void tst_modbusAssistant::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int parsed = 99;
    QCOMPARE(modbusAssistant::parseNumber(text, &parsed), ok);
    QCOMPARE(parsed, value);
}

void tst_modbusAssistant::inputErrorsKeepTheFrame_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("slave address") << 0 << "lineEdit_slaveaddr" << "x1" << "从站地址错误";
    QTest::newRow("empty slave address") << 0 << "lineEdit_slaveaddr" << "" << "从站地址错误";
    QTest::newRow("register address") << 0 << "lineEdit_regaddr" << "0x" << "寄存器地址错误";
    QTest::newRow("coil count") << 0 << "lineEdit_regnum_r" << "1F" << "读线圈数量格式错误";
    QTest::newRow("register value") << 5 << "lineEdit_regnum_r" << "" << "寄存器数据格式错误";
    QTest::newRow("coil list entry") << 6 << "lineEdit_regvalues" << "1 0 x" << "线圈数据错误";
    QTest::newRow("empty coil list") << 6 << "lineEdit_regvalues" << "  " << "线圈数据错误";
    QTest::newRow("comma list") << 7 << "lineEdit_regvalues" << "99,512" << "寄存器数据错误";
    // Numbers a request field cannot hold are refused, not cut to their low bits (slave 256
    // would go out as 0, a broadcast every module on the line executes).
    QTest::newRow("slave 248") << 0 << "lineEdit_slaveaddr" << "248" << "从站地址错误";
    QTest::newRow("slave 0x100") << 0 << "lineEdit_slaveaddr" << "0x100" << "从站地址错误";
    QTest::newRow("slave -1") << 0 << "lineEdit_slaveaddr" << "-1" << "从站地址错误";
    QTest::newRow("address 65536") << 0 << "lineEdit_regaddr" << "65536" << "寄存器地址错误";
    QTest::newRow("address 0x1001F") << 0 << "lineEdit_regaddr" << "0x1001F" << "寄存器地址错误";
    QTest::newRow("address -1") << 0 << "lineEdit_regaddr" << "-1" << "寄存器地址错误";
    QTest::newRow("coil count 0") << 0 << "lineEdit_regnum_r" << "0" << "读线圈数量格式错误";
    QTest::newRow("coil count 2001") << 0 << "lineEdit_regnum_r" << "2001" << "读线圈数量格式错误";
    QTest::newRow("discrete count 2001") << 1 << "lineEdit_regnum_r" << "2001" << "离散量数目格式错误";
    QTest::newRow("holding count 126") << 2 << "lineEdit_regnum_r" << "126" << "寄存器数量格式错误";
    QTest::newRow("holding count 70000") << 2 << "lineEdit_regnum_r" << "70000" << "寄存器数量格式错误";
    QTest::newRow("input count 0") << 3 << "lineEdit_regnum_r" << "0" << "寄存器数量格式错误";
    QTest::newRow("input count 126") << 3 << "lineEdit_regnum_r" << "126" << "寄存器数量格式错误";
    QTest::newRow("register value 65536") << 5 << "lineEdit_regnum_r" << "65536" << "寄存器数据格式错误";
    QTest::newRow("register value -32769") << 5 << "lineEdit_regnum_r" << "-32769" << "寄存器数据格式错误";
    QTest::newRow("listed value 0x10000") << 7 << "lineEdit_regvalues" << "1 0x10000" << "寄存器数据错误";
    QTest::newRow("listed value -32769") << 7 << "lineEdit_regvalues" << "-32769 1" << "寄存器数据错误";
    // Lists no request can carry.
    QTest::newRow("124 registers") << 7 << "lineEdit_regvalues" << QString("1 ").repeated(124) << "寄存器数据错误";
    QTest::newRow("1969 coils") << 6 << "lineEdit_regvalues" << QString("1 ").repeated(1969) << "线圈数据错误";
}

void tst_modbusAssistant::inputErrorsKeepTheFrame()
{
    QFETCH(int, function);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    modbusAssistant window;
    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(function);
    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    const QString before = shownFrame(window);
    QVERIFY(!before.isEmpty());

    child<QLineEdit>(&window, qPrintable(field))->setText(text);
    {
        fixture::BoxCatcher boxes;
        child<QPushButton>(&window, "btn_mbrefresh")->click();
        QCOMPARE(boxes.seen, 1);
        QCOMPARE(boxes.title, QStringLiteral("提示"));
        QCOMPARE(boxes.text, message);
    }
    QCOMPARE(shownFrame(window), before);

    // A failed generation takes no transaction identifier.
    child<QLineEdit>(&window, "lineEdit_slaveaddr")->setText(QStringLiteral("1"));
    child<QLineEdit>(&window, "lineEdit_regaddr")->setText(QStringLiteral("0"));
    child<QLineEdit>(&window, "lineEdit_regnum_r")->setText(QStringLiteral("1"));
    child<QLineEdit>(&window, "lineEdit_regvalues")->setText(QStringLiteral("1 0"));
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(transactionOf(shownFrame(window)), (transactionOf(before) + 1) & 0xFFFF);

    // The largest lists a request carries still make frames.
    if (function >= 6 && text.size() > 100) {
        const int most = function == 6 ? 1968 : 123;
        child<QLineEdit>(&window, "lineEdit_regvalues")->setText(QString("1 ").repeated(most));
        child<QRadioButton>(&window, "radiobtn_rtu")->click();
        const QStringList bytes = shownFrame(window).split(QLatin1Char(' '));
        QCOMPARE(bytes.mid(4, 2).join(QString()).toInt(nullptr, 16), most);
    }
}

void tst_modbusAssistant::eachRadioPairIsItsOwnGroup()
{
    modbusAssistant window;
    window.show();
    auto* rtu = child<QRadioButton>(&window, "radiobtn_rtu");
    auto* tcp = child<QRadioButton>(&window, "radiobtn_tcp");
    auto* on = child<QRadioButton>(&window, "radioButton_coilon");
    auto* off = child<QRadioButton>(&window, "radioButton_coiloff");
    auto* sendHex = child<QRadioButton>(&window, "checkBox_sendHex");
    auto* rcvAscii = child<QRadioButton>(&window, "checkBox_rcvAscii");
    const QList<QRadioButton*> buttons{rtu, tcp, on, off, sendHex, rcvAscii};
    for (QRadioButton* button : buttons) {
        QVERIFY(button->group());
        QCOMPARE(button->group()->buttons().size(), 2);
        QVERIFY(button->group()->exclusive());
    }
    QVERIFY(rtu->group() != on->group());
    QVERIFY(sendHex->group() != rcvAscii->group());

    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(4);
    off->click();
    rcvAscii->click();
    QVERIFY(rtu->isChecked());
    QVERIFY(sendHex->isChecked());
    // Clicking the framing that is already on keeps it on, and the frame stays RTU-framed.
    rtu->click();
    QVERIFY(rtu->isChecked());
    QVERIFY(!tcp->isChecked());
    QVERIFY(off->isChecked());
    QCOMPARE(shownFrame(window), QStringLiteral("01 05 00 00 00 00 CD CA"));
    on->click();
    QVERIFY(rtu->isChecked());
    QCOMPARE(shownFrame(window), QStringLiteral("01 05 00 00 FF 00 8C 3A"));
}

void tst_modbusAssistant::shownWindowFitsItsControls()
{
    // With fonts wider than the form was drawn for, the request builder's send button was
    // squeezed to a sliver and the texts of the narrow fields were cut.
    const QFont original = QApplication::font();
    QFont wide = original;
    wide.setPointSizeF(original.pointSizeF() * 1.5);
    QApplication::setFont(wide);
    modbusAssistant window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window follows its layout's new minimum once the layout has been redone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const char* name : {"btn_mbsend", "btn_mbrefresh", "lineEdit_regaddr", "spinBox_period", "btn_portopen"}) {
        auto* control = window.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
        QVERIFY2(window.rect().contains(control->mapTo(&window, control->rect().bottomRight())), name);
    }
    auto* address = child<QLineEdit>(&window, "lineEdit_regaddr");
    QVERIFY(address->width() >= address->fontMetrics().horizontalAdvance(QStringLiteral("0x0000")) + 8);
    window.close();
    QApplication::setFont(original);
}

void tst_modbusAssistant::copyAndSendNeedAFrame()
{
    modbusAssistant window;
    auto* send = child<QTextEdit>(&window, "textEdit_send");
    send->setPlainText(QStringLiteral("AA"));
    child<QPushButton>(&window, "btn_mbclear")->click();
    QVERIFY(shownFrame(window).isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (const char* button : {"btn_mbcopy", "btn_mbsend"}) {
        fixture::BoxCatcher boxes;
        child<QPushButton>(&window, button)->click();
        QCOMPARE(boxes.text, QStringLiteral("没有生成报文"));
    }
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(send->toPlainText(), QStringLiteral("AA"));

    child<QPushButton>(&window, "btn_mbrefresh")->click();
    fixture::BoxCatcher boxes;
    child<QPushButton>(&window, "btn_mbcopy")->click();
    QCOMPARE(boxes.text, QStringLiteral("复制成功!"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("01 01 00 00 00 01 FD CA"));
}

void tst_modbusAssistant::hexTextToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs from the left") << "1 23 ABC" << QByteArray::fromHex("0123AB0C");
    QTest::newRow("empty pieces send nothing") << "01  02 " << QByteArray::fromHex("0102");
    QTest::newRow("lower case") << "ff0a" << QByteArray::fromHex("FF0A");
    QTest::newRow("not hex sends 00") << "GZ 11" << QByteArray::fromHex("0011");
    QTest::newRow("empty") << "" << QByteArray();
}

void tst_modbusAssistant::hexTextToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(modbusAssistant::hexTextToBytes(text), bytes);
}

void tst_modbusAssistant::sendTextForms()
{
    modbusAssistant window;
    window.show();
    auto* send = child<QTextEdit>(&window, "textEdit_send");
    auto* hex = child<QRadioButton>(&window, "checkBox_sendHex");
    auto* ascii = child<QRadioButton>(&window, "checkBox_sendascii");

    // While HEX is on, a character that is no hex digit goes, with everything after it.
    send->setFocus();
    QTest::keyClicks(send, "01 2G");
    QCOMPARE(send->toPlainText(), QStringLiteral("01 2"));
    QTest::keyClicks(send, "3");
    QCOMPARE(send->toPlainText(), QStringLiteral("01 23"));
    send->setPlainText(QStringLiteral("41 42\n43"));
    QCOMPARE(send->toPlainText(), QStringLiteral("41 42"));

    send->setPlainText(QStringLiteral("41 42 00 43"));
    hex->click(); // already the form of the text: nothing changes
    QCOMPARE(send->toPlainText(), QStringLiteral("41 42 00 43"));
    ascii->click();
    QCOMPARE(send->toPlainText(), QStringLiteral("AB"));
    ascii->click();
    QCOMPARE(send->toPlainText(), QStringLiteral("AB"));
    send->setPlainText(QStringLiteral("Hi!"));
    hex->click();
    QCOMPARE(send->toPlainText(), QStringLiteral("48 69 21"));
}

QTEST_MAIN(tst_modbusAssistant)
#include "tst_modbusassistant.moc"
