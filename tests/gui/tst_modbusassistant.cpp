// The Modbus assistant window without a serial line: its request form (the fields reach the
// frame shown, refusals are told, the framing buttons and the transaction counter) and its
// send-text forms. The frames themselves are checked in tst_modbusrequestbuilder.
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

#include "assistantframes.h"
#include "windowfixture.h"
#include "serialwindows.h"

namespace {

QString shownFrame(QWidget& window)
{
    return child<QTextEdit>(&window, "textEdit_modbuspdu")->toPlainText();
}

// The transaction identifier of a shown TCP frame.
int transactionOf(const QString& frame)
{
    // The identifier is the first two bytes, so the first five characters: "00 01 00 00 ..." gives
    // "00 01", then "0001", then 1. Text that does not parse as hex gives 0.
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
    // Qt Test runs the private slots in the order they are declared, so this case comes right
    // after initTestCase and is the first to build a TCP frame.
    void defaultsAndLists();
    void fieldsReachTheFrame_data();
    void fieldsReachTheFrame();
    void functionCodePages_data();
    void functionCodePages();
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
    // A new window starts RTU-framed and already shows a frame for the default fields.
    QCOMPARE(shownFrame(window), QStringLiteral("01 01 00 00 00 01 FD CA"));
    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    // Picking TCP builds a frame at once, and it takes identifier 0.
    QCOMPARE(shownFrame(window), QStringLiteral("00 00 00 00 00 06 01 01 00 00 00 01"));
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window), QStringLiteral("00 01 00 00 00 06 01 01 00 00 00 01"));
    // RTU generations leave the counter alone; it lives on past the window.
    child<QRadioButton>(&window, "radiobtn_rtu")->click();
    QCOMPARE(shownFrame(window), QStringLiteral("01 01 00 00 00 01 FD CA"));
    modbusAssistant second;
    child<QRadioButton>(&second, "radiobtn_tcp")->click();
    // The second window continues from 2: the first window took 0 and 1, and its RTU frame took
    // none.
    QCOMPARE(transactionOf(shownFrame(second)), 2);
}

void tst_modbusAssistant::defaultsAndLists()
{
    modbusAssistant window;
    auto* baud = child<QComboBox>(&window, "cb_portbaudrate");
    // There are 18 baud rates, from 1200 at index 0 to 2000000 at index 17, and the first is
    // selected.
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
    // The log-display box is checked but hidden.
    QVERIFY(child<QCheckBox>(&window, "chec_logdisplay")->isChecked());
    QVERIFY(child<QCheckBox>(&window, "chec_logdisplay")->isHidden());
    QVERIFY(child<QCheckBox>(&window, "chec_autoline")->isHidden());
    QCOMPARE(child<QStackedWidget>(&window, "stackedWidget")->currentIndex(), 0);
    // label_16 is the sent-byte counter, and it starts at zero.
    QCOMPARE(child<QLabel>(&window, "label_16")->text(), QStringLiteral("0"));
    // A typed device path is a port too (ptys are never listed).
    QVERIFY(child<QComboBox>(&window, "cb_portnum")->isEditable());
}

void tst_modbusAssistant::fieldsReachTheFrame_data()
{
    // Each function reads its own fields; the builder's test has every frame.
    assistantframes::addFrameRows(assistantframes::Rows::OnePerFunction);
}

void tst_modbusAssistant::fieldsReachTheFrame()
{
    const assistantframes::FrameRow row = assistantframes::fetchFrameRow();
    modbusAssistant window;
    child<QLineEdit>(&window, "lineEdit_slaveaddr")->setText(row.slave);
    child<QLineEdit>(&window, "lineEdit_regaddr")->setText(row.address);
    child<QLineEdit>(&window, "lineEdit_regnum_r")->setText(row.number);
    child<QLineEdit>(&window, "lineEdit_regvalues")->setText(row.values);
    // Only one of the coil buttons is set. Their shared group unchecks the other.
    child<QRadioButton>(&window, row.coilOn ? "radioButton_coilon" : "radioButton_coiloff")->setChecked(true);
    // Only function 05 reads the coil buttons and only 0F and 10 read the value list. The other
    // fields are set for every row anyway, so a function that read a field it should not would
    // change the frame.
    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(row.function);
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window), row.rtu);

    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    const QString first = shownFrame(window);
    // mid(6) drops "XX XX ", the two identifier bytes and their space, because the identifier
    // depends on the frames made before.
    QCOMPARE(first.mid(6), row.tcpAfterId);
    // The length field counts the bytes after it.
    const QStringList bytes = first.split(QLatin1Char(' '));
    // Bytes 4 and 5 hold the length. For "00 00 00 00 00 06 01 01 00 00 00 01" that is "0006", or
    // 6, and the frame has 12 bytes, so 12 - 6 = 6.
    QCOMPARE(bytes.mid(4, 2).join(QString()).toInt(nullptr, 16), bytes.size() - 6);
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    QCOMPARE(shownFrame(window).mid(6), row.tcpAfterId);
    // The identifier is 16 bits wide, so 0xFFFF would be followed by 0.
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
    // Function 05 shows the coil on/off page, which has no label to check.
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
    // Moving to the last function first makes the next setCurrentIndex a real change. Without it,
    // index 0 would equal the default and no page switch would run.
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

void tst_modbusAssistant::inputErrorsKeepTheFrame_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // One row per message: the count field's message starts with its label for the function.
    QTest::newRow("slave address") << 0 << "lineEdit_slaveaddr" << "x1" << "从站地址错误";
    QTest::newRow("register address") << 0 << "lineEdit_regaddr" << "0x" << "寄存器地址错误";
    QTest::newRow("coil count") << 0 << "lineEdit_regnum_r" << "1F" << "读线圈数量格式错误";
    QTest::newRow("discrete count 2001") << 1 << "lineEdit_regnum_r" << "2001" << "离散量数目格式错误";
    QTest::newRow("holding count 126") << 2 << "lineEdit_regnum_r" << "126" << "寄存器数量格式错误";
    QTest::newRow("input count 0") << 3 << "lineEdit_regnum_r" << "0" << "寄存器数量格式错误";
    // For 06 the count field carries the register value. An empty value is the error here.
    QTest::newRow("register value") << 5 << "lineEdit_regnum_r" << "" << "寄存器数据格式错误";
    QTest::newRow("coil list entry") << 6 << "lineEdit_regvalues" << "1 0 x" << "线圈数据错误";
    // The list is split on spaces only, so a comma makes the whole entry unreadable.
    QTest::newRow("comma list") << 7 << "lineEdit_regvalues" << "99,512" << "寄存器数据错误";
}

void tst_modbusAssistant::inputErrorsKeepTheFrame()
{
    QFETCH(int, function);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    modbusAssistant window;
    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(function);
    // TCP framing gives the frame a transaction identifier, which the last check below needs.
    child<QRadioButton>(&window, "radiobtn_tcp")->click();
    const QString before = shownFrame(window);
    // The valid default fields must have produced a frame before a field is broken.
    QVERIFY(!before.isEmpty());

    child<QLineEdit>(&window, qPrintable(field))->setText(text);
    {
        // BoxCatcher records the message boxes raised while it lives: how many, and the title and
        // text of the one seen.
        fixture::BoxCatcher boxes;
        child<QPushButton>(&window, "btn_mbrefresh")->click();
        QCOMPARE(boxes.seen, 1);
        QCOMPARE(boxes.title, QStringLiteral("提示"));
        QCOMPARE(boxes.text, message);
    }
    // The rejected input leaves the earlier frame in the view.
    QCOMPARE(shownFrame(window), before);

    // A failed generation takes no transaction identifier.
    child<QLineEdit>(&window, "lineEdit_slaveaddr")->setText(QStringLiteral("1"));
    child<QLineEdit>(&window, "lineEdit_regaddr")->setText(QStringLiteral("0"));
    child<QLineEdit>(&window, "lineEdit_regnum_r")->setText(QStringLiteral("1"));
    // These fields are valid for every function in the rows, so this refresh succeeds and takes
    // the next identifier.
    child<QLineEdit>(&window, "lineEdit_regvalues")->setText(QStringLiteral("1 0"));
    child<QPushButton>(&window, "btn_mbrefresh")->click();
    // If the failed refresh had taken an identifier, this would be before + 2.
    QCOMPARE(transactionOf(shownFrame(window)), (transactionOf(before) + 1) & 0xFFFF);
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
    // Each pair must form its own exclusive group of exactly two, so checking one button unchecks
    // only its partner.
    const QList<QRadioButton*> buttons{rtu, tcp, on, off, sendHex, rcvAscii};
    for (QRadioButton* button : buttons) {
        QVERIFY(button->group());
        QCOMPARE(button->group()->buttons().size(), 2);
        QVERIFY(button->group()->exclusive());
    }
    QVERIFY(rtu->group() != on->group());
    QVERIFY(sendHex->group() != rcvAscii->group());

    // Function 05 is picked so that the coil buttons change the frame.
    child<QComboBox>(&window, "cb_funccode")->setCurrentIndex(4);
    off->click();
    rcvAscii->click();
    // The framing and send-form buttons are untouched by these clicks, which shows the groups are
    // apart.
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
    // With fonts wider than the form was drawn for, the request form's send button was
    // squeezed to a sliver and the texts of the narrow fields were cut.
    const QFont original = QApplication::font();
    QFont wide = original;
    // Scaling the application font by 1.5 widens every control's text. It is set before the window
    // is built so that the window lays out with it.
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
        // Each control must be at least as wide as its minimum hint, and its bottom-right corner
        // must lie inside the window.
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
        QVERIFY2(window.rect().contains(control->mapTo(&window, control->rect().bottomRight())), name);
    }
    auto* address = child<QLineEdit>(&window, "lineEdit_regaddr");
    // The address field must fit a full four-digit hex address plus 8 pixels for its frame and
    // margins.
    QVERIFY(address->width() >= address->fontMetrics().horizontalAdvance(QStringLiteral("0x0000")) + 8);
    window.close();
    // The font is application-wide, so it is restored for the cases that follow.
    QApplication::setFont(original);
}

void tst_modbusAssistant::copyAndSendNeedAFrame()
{
    modbusAssistant window;
    auto* send = child<QTextEdit>(&window, "textEdit_send");
    send->setPlainText(QStringLiteral("AA"));
    // Clearing empties the frame view, which is the state that copy and send must refuse.
    child<QPushButton>(&window, "btn_mbclear")->click();
    QVERIFY(shownFrame(window).isEmpty());
    // A known clipboard text and a known send text show whether the refused buttons wrote
    // anything.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (const char* button : {"btn_mbcopy", "btn_mbsend"}) {
        fixture::BoxCatcher boxes;
        child<QPushButton>(&window, button)->click();
        QCOMPARE(boxes.text, QStringLiteral("没有生成报文"));
    }
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // The refused send did not put a frame into the send box.
    QCOMPARE(send->toPlainText(), QStringLiteral("AA"));

    // Refresh rebuilds the default RTU frame, so copy now has a frame to place on the clipboard.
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
    // Each space-separated piece is read two digits at a time from the left, and a lone digit
    // makes a byte of its own: "1" gives 01 and "ABC" gives AB then 0C.
    QTest::newRow("pairs from the left") << "1 23 ABC" << QByteArray::fromHex("0123AB0C");
    QTest::newRow("empty pieces send nothing") << "01  02 " << QByteArray::fromHex("0102");
    QTest::newRow("lower case") << "ff0a" << QByteArray::fromHex("FF0A");
    // A pair that is not hex gives 00 and does not end the conversion.
    QTest::newRow("not hex sends 00") << "GZ 11" << QByteArray::fromHex("0011");
    QTest::newRow("empty") << "" << QByteArray();
}

void tst_modbusAssistant::hexTextToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // hexTextToBytes is static, so no window is needed.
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
    // The G is dropped when typed, and so is anything typed after it in the same edit.
    QTest::keyClicks(send, "01 2G");
    QCOMPARE(send->toPlainText(), QStringLiteral("01 2"));
    QTest::keyClicks(send, "3");
    QCOMPARE(send->toPlainText(), QStringLiteral("01 23"));
    // Setting the text runs the same filter. The newline is not a hex digit, so "\n43" goes.
    send->setPlainText(QStringLiteral("41 42\n43"));
    QCOMPARE(send->toPlainText(), QStringLiteral("41 42"));

    send->setPlainText(QStringLiteral("41 42 00 43"));
    hex->click(); // already the form of the text: nothing changes
    QCOMPARE(send->toPlainText(), QStringLiteral("41 42 00 43"));
    // Switching to ASCII turns the hex bytes into text. The 00 ends the text, so 43 is lost and
    // only "AB" stays.
    ascii->click();
    QCOMPARE(send->toPlainText(), QStringLiteral("AB"));
    // Clicking the form already on leaves the text as it is.
    ascii->click();
    QCOMPARE(send->toPlainText(), QStringLiteral("AB"));
    send->setPlainText(QStringLiteral("Hi!"));
    hex->click();
    // Back to HEX, each character becomes its code: H 48, i 69, ! 21.
    QCOMPARE(send->toPlainText(), QStringLiteral("48 69 21"));
}

QTEST_MAIN(tst_modbusAssistant)
#include "tst_modbusassistant.moc"
