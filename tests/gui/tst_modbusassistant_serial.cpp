// The Modbus assistant on real serial lines (socat pty pairs): against pymodbus's RTU server (a
// Modbus implementation written elsewhere) and against a far end driven by the test.
#include "modbusassistant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "windowfixture.h"
#include "serialwindows.h"
#include "ptypair.h"
#include "pymodbuspeer.h"
#include "rtuframe.h"

namespace {

int count(QWidget* window, const char* label)
{
    // The counters are plain number labels. A label that does not parse gives 0.
    return child<QLabel>(window, label)->text().toInt();
}

QString hexOf(const QByteArray& bytes)
{
    // This gives the same upper-case, space-separated form the frame view uses: {0x01, 0x0A}
    // becomes "01 0A".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Opens the window's port on a typed device path at 9600 baud.
bool openPort(modbusAssistant* window, const QString& path)
{
    auto* baud = child<QComboBox>(window, "cb_portbaudrate");
    // The far ends in init() are set to 9600, so both sides of the pty agree.
    baud->setCurrentIndex(baud->findData(9600));
    child<QComboBox>(window, "cb_portnum")->setEditText(path);
    child<QPushButton>(window, "btn_portopen")->click();
    // A successful open turns the open button into the close button. Its text is the only sign of
    // the result checked here.
    return child<QPushButton>(window, "btn_portopen")->text() == QStringLiteral("关闭");
}

// The paragraphs of the log view with their text colours.
QList<QPair<QString, QColor>> logLines(modbusAssistant* window)
{
    QList<QPair<QString, QColor>> lines;
    QTextDocument* doc = child<QTextEdit>(window, "textEdit_recv")->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Empty blocks are skipped because they have no fragment to take a colour from.
        if (block.text().isEmpty())
            continue;
        // The colour of a paragraph is the foreground of its first fragment, which is how the log
        // tells headers from data.
        lines << qMakePair(block.text(), block.begin().fragment().charFormat().foreground().color());
    }
    return lines;
}

} // namespace

class tst_modbusAssistantSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openFailureAndClosedPort();
    void receivedBytesAreLogged_data();
    void receivedBytesAreLogged();
    void longBlockGoesOutWhole();
    void countOnlyReception();
    void cyclicSendEndsWithThePort();
    void cyclicSendEndsWithTheWindow();
    void stopButtonEndsACyclicSend();
    void closingTheWindowClosesThePort();

    void pymodbusExchange_data();
    void pymodbusExchange();
    void tcpFramingIsShown();

private:
    // modbusLine and pymodbus are started once in initTestCase and serve every pymodbusExchange
    // row. line and farEnd are rebuilt for each case.
    PtyPair modbusLine;
    PymodbusPeer pymodbus;
    std::unique_ptr<PtyPair> line;
    QSerialPort* farEnd = nullptr;
    // QPointer becomes null if a failsafe timer deletes the window, so cleanup's delete is then a
    // no-op.
    QPointer<modbusAssistant> window;
};

void tst_modbusAssistantSerial::initTestCase()
{
    fixture::resetStores();
    QVERIFY2(modbusLine.start(), qPrintable(modbusLine.errorText()));
    // The server listens on the simulated end of modbusLine. The window opens the tool end.
    QVERIFY2(pymodbus.start(modbusLine.simPort()), "pymodbus RTU server");
}

// Each case gets a fresh line and window, so bytes of one case never reach the next.
void tst_modbusAssistantSerial::init()
{
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->start(), qPrintable(line->errorText()));
    // farEnd holds the simulated end of this case's pty pair. The window is opened on the tool
    // end.
    farEnd = new QSerialPort(line->simPort());
    farEnd->setBaudRate(9600);
    QVERIFY(farEnd->open(QIODevice::ReadWrite));
    window = new modbusAssistant(nullptr);
    window->show();
}

void tst_modbusAssistantSerial::cleanup()
{
    // The window and the far end are closed before the pty pair they sit on is torn down.
    delete window;
    delete farEnd;
    farEnd = nullptr;
    line.reset();
}

void tst_modbusAssistantSerial::openFailureAndClosedPort()
{
    {
        fixture::BoxCatcher boxes;
        // Adding a suffix to a real pty path gives a path that does not exist, so the open fails.
        QVERIFY(!openPort(window, line->toolPort() + QStringLiteral("-missing")));
        QCOMPARE(boxes.title, QStringLiteral("提示"));
        QCOMPARE(boxes.text, QStringLiteral("串口不存在或者被其他应用程序占用！"));
    }
    QCOMPARE(child<QPushButton>(window, "btn_portopen")->text(), QStringLiteral("打开"));
    // After a failed open the port settings stay editable.
    QVERIFY(child<QComboBox>(window, "cb_portbaudrate")->isEnabled());

    fixture::BoxCatcher boxes;
    // pushButton_2 is the send button of the send form. On a closed port it reports the failure
    // and counts nothing.
    child<QPushButton>(window, "pushButton_2")->click();
    QCOMPARE(boxes.text, QStringLiteral("发送失败，串口未打开"));
    QCOMPARE(count(window, "label_16"), 0);
}

void tst_modbusAssistantSerial::receivedBytesAreLogged_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hex") << true << QByteArray::fromHex("010AFF") << "01 0A FF";
    // The counter takes all 4 bytes, but the text shown ends at the 00.
    QTest::newRow("text stops at 00") << false << QByteArray("AB\0C", 4) << "AB";
}

void tst_modbusAssistantSerial::receivedBytesAreLogged()
{
    QFETCH(bool, hex);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QVERIFY(openPort(window, line->toolPort()));
    QVERIFY(!child<QComboBox>(window, "cb_portbaudrate")->isEnabled());
    child<QRadioButton>(window, hex ? "checkBox_rcvHex" : "checkBox_rcvAscii")->click();

    farEnd->write(bytes);
    farEnd->flush();
    // Bytes may arrive in several reads, so the test waits until the receive counter, label_17,
    // reaches the full length.
    QTRY_COMPARE(count(window, "label_17"), bytes.size());
    QTRY_COMPARE(logLines(window).size(), 2);
    const auto lines = logLines(window);
    // The header line is "[yyyy-MM-dd hh:mm:ss.zzz]# RX " followed by the receive form, with
    // milliseconds to three digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]# RX ")
                                + (hex ? "HEX$" : "ASCII$"))
                 .match(lines[0].first)
                 .hasMatch(),
             qPrintable(lines[0].first));
    // Headers are grey and received data is green. Sent data, in longBlockGoesOutWhole, is blue.
    QCOMPARE(lines[0].second, QColor(160, 160, 164));
    QCOMPARE(lines[1].first, shown);
    QCOMPARE(lines[1].second, QColor(0, 128, 0));
    QCOMPARE(count(window, "label_16"), 0);
}

void tst_modbusAssistantSerial::longBlockGoesOutWhole()
{
    QVERIFY(openPort(window, line->toolPort()));
    QByteArray block;
    // Bytes 00 to F9 make a block in which each byte differs from its neighbours, so reordering or
    // loss would show in the comparison.
    for (int i = 0; i < 250; ++i)
        block.append(char(i));
    child<QTextEdit>(window, "textEdit_send")->setPlainText(hexOf(block));
    child<QPushButton>(window, "pushButton_2")->click();
    // A single send counts the whole block at once. The button is back to its send text and the
    // settings group is enabled again right away.
    QCOMPARE(count(window, "label_16"), 250);
    QCOMPARE(child<QPushButton>(window, "pushButton_2")->text(), QStringLiteral("发送"));
    QVERIFY(child<QGroupBox>(window, "groupBox_3")->isEnabled());
    QByteArray arrived;
    // The pty hands over the block in pieces. Each retry adds the next readAll until all 250 bytes
    // are in.
    QTRY_VERIFY((arrived += farEnd->readAll()).size() >= 250);
    QCOMPARE(arrived, block);
    const auto lines = logLines(window);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].first.endsWith(QStringLiteral("# TX HEX")));
    QCOMPARE(lines[1].first, hexOf(block));
    QCOMPARE(lines[1].second, QColor(0, 0, 255));

    // The reset zeroes both counters and leaves the views alone.
    child<QPushButton>(window, "pushButton")->click();
    QCOMPARE(child<QLabel>(window, "label_16")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(window, "label_17")->text(), QStringLiteral("0"));
    QCOMPARE(logLines(window).size(), 2);
    QCOMPARE(child<QTextEdit>(window, "textEdit_send")->toPlainText(), hexOf(block));
}

void tst_modbusAssistantSerial::countOnlyReception()
{
    QVERIFY(openPort(window, line->toolPort()));
    child<QCheckBox>(window, "chec_norecvdisp")->setChecked(true);
    farEnd->write(QByteArray(40, 'x'));
    farEnd->flush();
    QTRY_COMPARE(count(window, "label_17"), 40);
    // The short wait lets any late log write land before the log is checked for being empty.
    QTest::qWait(50);
    QVERIFY(logLines(window).isEmpty());
}

void tst_modbusAssistantSerial::cyclicSendEndsWithThePort()
{
    QVERIFY(openPort(window, line->toolPort()));
    child<QTextEdit>(window, "textEdit_send")->setPlainText(QStringLiteral("01 02"));
    child<QCheckBox>(window, "checkBox_4")->setChecked(true);
    child<QSpinBox>(window, "spinBox_period")->setValue(20);
    bool failsafe = false;
    // The timer's context is the window, so it does not fire if the window is gone. Clicking the
    // open button here closes the port mid-send.
    QTimer::singleShot(300, window, [this] { child<QPushButton>(window, "btn_portopen")->click(); });
    // Were the send to outlive the port, it could only be ended by taking the window away.
    QTimer::singleShot(10000, this, [this, &failsafe] {
        failsafe = true;
        delete window;
    });
    // A cyclic send runs inside this click, so the port-closing timer fires from within it.
    child<QPushButton>(window, "pushButton_2")->click(); // returns when the cyclic send ends
    QVERIFY(!failsafe);
    QCOMPARE(child<QPushButton>(window, "btn_portopen")->text(), QStringLiteral("打开"));
    QCOMPARE(child<QPushButton>(window, "pushButton_2")->text(), QStringLiteral("发送"));
    QVERIFY(child<QGroupBox>(window, "groupBox_3")->isEnabled());
    const int sent = count(window, "label_16");
    // Each send is 2 bytes every 20 ms for about 300 ms. Six bytes, three sends, leaves wide slack
    // for a slow machine.
    QVERIFY2(sent >= 6, qPrintable(QString::number(sent)));
    QTest::qWait(100);
    // No bytes are counted after the port closed, so the cycle has really ended.
    QCOMPARE(count(window, "label_16"), sent);
}

void tst_modbusAssistantSerial::cyclicSendEndsWithTheWindow()
{
    QVERIFY(openPort(window, line->toolPort()));
    child<QTextEdit>(window, "textEdit_send")->setPlainText(QStringLiteral("AA"));
    child<QCheckBox>(window, "checkBox_4")->setChecked(true);
    child<QSpinBox>(window, "spinBox_period")->setValue(10);
    bool failsafe = false;
    // close() hides the window but does not delete it, so the checks below can still read its
    // controls.
    QTimer::singleShot(200, window, [this] { window->close(); });
    QTimer::singleShot(10000, this, [this, &failsafe] {
        failsafe = true;
        delete window;
    });
    child<QPushButton>(window, "pushButton_2")->click();
    QVERIFY(!failsafe);
    QVERIFY(window->isHidden());
    QCOMPARE(child<QPushButton>(window, "btn_portopen")->text(), QStringLiteral("打开"));
    QCOMPARE(child<QPushButton>(window, "pushButton_2")->text(), QStringLiteral("发送"));
    const int sent = count(window, "label_16");
    QVERIFY(sent > 0);
    // 60 ms is six periods of 10 ms. The count must stay flat over them.
    QTest::qWait(60);
    QCOMPARE(count(window, "label_16"), sent);
}

void tst_modbusAssistantSerial::stopButtonEndsACyclicSend()
{
    QVERIFY(openPort(window, line->toolPort()));
    child<QTextEdit>(window, "textEdit_send")->setPlainText(QStringLiteral("55"));
    child<QCheckBox>(window, "checkBox_4")->setChecked(true);
    child<QSpinBox>(window, "spinBox_period")->setValue(10);
    // This runs inside the cyclic send. During it the button shows its stop text and the settings
    // group is disabled.
    QTimer::singleShot(150, window, [this] {
        QCOMPARE(child<QPushButton>(window, "pushButton_2")->text(), QStringLiteral("停止发送"));
        QVERIFY(!child<QGroupBox>(window, "groupBox_3")->isEnabled());
        // Clicking the same button again stops the cycle, and the outer click then returns.
        child<QPushButton>(window, "pushButton_2")->click();
    });
    child<QPushButton>(window, "pushButton_2")->click();
    QCOMPARE(child<QPushButton>(window, "pushButton_2")->text(), QStringLiteral("发送"));
    // Stopping the send leaves the port open.
    QCOMPARE(child<QPushButton>(window, "btn_portopen")->text(), QStringLiteral("关闭"));
    QByteArray arrived;
    // Everything counted as sent reaches the far end, and every byte is 0x55.
    QTRY_COMPARE((arrived += farEnd->readAll()).size(), count(window, "label_16"));
    QCOMPARE(arrived, QByteArray(arrived.size(), '\x55'));
}

void tst_modbusAssistantSerial::closingTheWindowClosesThePort()
{
    QVERIFY(openPort(window, line->toolPort()));
    window->close();
    QCOMPARE(child<QPushButton>(window, "btn_portopen")->text(), QStringLiteral("打开"));
    QVERIFY(child<QComboBox>(window, "cb_portnum")->isEnabled());
    // The port is free again: another program (here the test) can take it.
    QSerialPort again(line->toolPort());
    // The test can open the same path only because the window released it.
    QVERIFY(again.open(QIODevice::ReadWrite));
}

void tst_modbusAssistantSerial::pymodbusExchange_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // Rows run in order against one server, so the read-backs see the writes before them.
    QTest::newRow("01 read coils") << 0 << "0" << "8" << "" << rtu("010100000008") << rtu("01010155");
    QTest::newRow("02 read discrete inputs") << 1 << "1" << "3" << "" << rtu("010200010003") << rtu("01020102");
    QTest::newRow("03 read holding registers") << 2 << "0" << "2" << "" << rtu("010300000002") << rtu("010304 0001 0002");
    QTest::newRow("04 read input registers") << 3 << "0x0A" << "1" << "" << rtu("010400 0A0001") << rtu("01040200 0B");
    QTest::newRow("05 write coil") << 4 << "1" << "" << "" << rtu("01050001FF00") << rtu("01050001FF00");
    QTest::newRow("01 reads the coil back") << 0 << "0" << "4" << "" << rtu("010100000004") << rtu("0101010 7");
    QTest::newRow("06 write register") << 5 << "5" << "0x1234" << "" << rtu("010600051234") << rtu("010600051234");
    QTest::newRow("0F write coils") << 6 << "0" << "" << "0 0 0 1" << rtu("010F000000040108") << rtu("010F00000004");
    QTest::newRow("10 write registers") << 7 << "6" << "" << "7 0x0800" << rtu("011000060002040007 0800")
                                        << rtu("011000060002");
    // A list of one goes out with the function picked, as a device that knows only 0F or 10 needs.
    QTest::newRow("0F write one coil") << 6 << "2" << "" << "1" << rtu("010F00020001 01 01") << rtu("010F00020001");
    QTest::newRow("10 write one register") << 7 << "8" << "" << "0x55AA" << rtu("011000080001 02 55AA")
                                           << rtu("011000080001");
    QTest::newRow("01 reads the coils back") << 0 << "0" << "4" << "" << rtu("010100000004") << rtu("0101010C");
    // Registers 5 to 8 hold the 06 value 0x1234, the 10 values 0x0007 and 0x0800, and the single
    // 10 value 0x55AA.
    QTest::newRow("03 reads the writes back") << 2 << "5" << "4" << "" << rtu("010300050004")
                                              << rtu("010308 1234 0007 0800 55AA");
}

void tst_modbusAssistantSerial::pymodbusExchange()
{
    QFETCH(int, function);
    QFETCH(QString, address);
    QFETCH(QString, number);
    QFETCH(QString, values);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    // The slave address field keeps its default, 1, which the requests carry as their first byte.
    QVERIFY(openPort(window, modbusLine.toolPort()));
    child<QComboBox>(window, "cb_funccode")->setCurrentIndex(function);
    child<QLineEdit>(window, "lineEdit_regaddr")->setText(address);
    if (!number.isEmpty())
        child<QLineEdit>(window, "lineEdit_regnum_r")->setText(number);
    if (!values.isEmpty())
        child<QLineEdit>(window, "lineEdit_regvalues")->setText(values);
    child<QPushButton>(window, "btn_mbrefresh")->click();
    // The frame built from the fields must match the expected request before it goes out.
    QCOMPARE(child<QTextEdit>(window, "textEdit_modbuspdu")->toPlainText(), hexOf(request));

    child<QPushButton>(window, "btn_mbsend")->click();
    // The send counter takes the request bytes at once.
    QCOMPARE(count(window, "label_16"), request.size());
    // The long timeout leaves room for the server process to reply over the line.
    QTRY_COMPARE_WITH_TIMEOUT(count(window, "label_17"), reply.size(), 10000);
    // The log holds four lines: the TX header and its data, then the RX header and its data.
    QTRY_COMPARE(logLines(window).size(), 4);
    const auto lines = logLines(window);
    QVERIFY(lines[0].first.endsWith(QStringLiteral("# TX HEX")));
    QCOMPARE(lines[1].first, hexOf(request));
    QVERIFY(lines[2].first.endsWith(QStringLiteral("# RX HEX")));
    QCOMPARE(lines[3].first, hexOf(reply));
    // The send settings were set for the frame: hex, once.
    QVERIFY(child<QRadioButton>(window, "checkBox_sendHex")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "checkBox_4")->isChecked());
    // The port is closed at the end of each row so that the next row's window can open the same
    // line.
    child<QPushButton>(window, "btn_portopen")->click(); // frees the line for the next row
}

void tst_modbusAssistantSerial::tcpFramingIsShown()
{
    // A TCP-framed request goes out as shown; an RTU server ignores it (no CRC).
    QVERIFY(openPort(window, line->toolPort()));
    // This line has farEnd, not the server, on its other side, so the raw bytes can be read.
    child<QRadioButton>(window, "radiobtn_tcp")->click();
    const QString frame = child<QTextEdit>(window, "textEdit_modbuspdu")->toPlainText();
    // Only the tail is fixed. The leading identifier depends on how many TCP frames the process
    // has already made.
    QVERIFY(frame.endsWith(QStringLiteral("00 00 00 06 01 01 00 00 00 01")));
    child<QPushButton>(window, "btn_mbsend")->click();
    QByteArray arrived;
    // The frame is 12 bytes: 6 of header and 6 after the length field.
    QTRY_COMPARE((arrived += farEnd->readAll()).size(), 12);
    QCOMPARE(hexOf(arrived), frame);
}

QTEST_MAIN(tst_modbusAssistantSerial)
#include "tst_modbusassistant_serial.moc"
