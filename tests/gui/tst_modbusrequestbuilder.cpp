// The Modbus assistant's request builder without its window: frames from the texts of the
// fields, the fields it refuses, and the TCP transaction identifiers.
#include "modbusrequestbuilder.h"

#include <QtTest>

#include "assistantframes.h"

using Builder = ModbusRequestBuilder;

namespace {

// The window's defaults, so that a row names only what it changes.
Builder::Fields defaultFields(int function)
{
    // Only the function has to be given. Slave 0x01, address 0x0000, a count of 1 and a value list
    // of 1 build a frame for every function number refusedFields uses, and refusedFields checks
    // this before it changes one field.
    Builder::Fields fields;
    fields.function = function;
    fields.slave = QStringLiteral("0x01");
    fields.address = QStringLiteral("0x0000");
    fields.number = QStringLiteral("1");
    fields.values = QStringLiteral("1");
    return fields;
}

QString hex(const QByteArray& frame)
{
    // Spaced upper-case hex, the form of the expected strings: two bytes become "00 01".
    return bytesToHex(frame, QStringLiteral(" "));
}

int transactionOf(const QByteArray& tcpFrame)
{
    // Reads bytes 0 and 1 as one big-endian number, the TCP transaction identifier: 00 01 gives 1.
    // It has meaning only for TCP frames.
    return (quint8(tcpFrame.at(0)) << 8) | quint8(tcpFrame.at(1));
}

} // namespace

// Lets the Field enum fill a QTest data column, which refusedFields_data needs.
Q_DECLARE_METATYPE(Builder::Field)

class tst_ModbusRequestBuilder : public QObject
{
    Q_OBJECT

private slots:
    // First: the transaction counter is process-wide and this is the first TCP frame made.
    void transactionIdentifiers();
    // QtTest runs slots in declaration order. frames builds two TCP frames per row, so only
    // transactionIdentifiers, which runs first, may expect the counter at 0.
    void frames_data();
    void frames();
    void parseNumber_data();
    void parseNumber();
    void refusedFields_data();
    void refusedFields();
    void largestListsMakeFrames_data();
    void largestListsMakeFrames();
    void tcpFrame_data();
    void tcpFrame();
};

void tst_ModbusRequestBuilder::transactionIdentifiers()
{
    const Builder::Fields fields = defaultFields(Builder::ReadCoils);
    // First TCP frame: identifier 00 00, protocol 00 00, then length 00 06 for the six bytes after
    // it (slave 01, function code 01, address 00 00, count 00 01).
    QCOMPARE(hex(Builder::build(fields, Builder::Tcp).frame), QStringLiteral("00 00 00 00 00 06 01 01 00 00 00 01"));
    // Each accepted TCP build takes the next identifier, here 1.
    QCOMPARE(hex(Builder::build(fields, Builder::Tcp).frame), QStringLiteral("00 01 00 00 00 06 01 01 00 00 00 01"));
    // RTU frames and refused requests take no identifier.
    QCOMPARE(hex(Builder::build(fields, Builder::Rtu).frame), QStringLiteral("01 01 00 00 00 01 FD CA"));
    Builder::Fields refused = fields;
    // "x1" is neither decimal nor 0x-prefixed, so the slave field is refused and the frame is
    // empty.
    refused.slave = QStringLiteral("x1");
    QVERIFY(Builder::build(refused, Builder::Tcp).frame.isEmpty());
    // Identifiers 0 and 1 went to the first two TCP frames. The RTU build and the refused build
    // between them did not move the counter, so this frame gets 2.
    QCOMPARE(transactionOf(Builder::build(fields, Builder::Tcp).frame), 2);
    // The identifier wraps after 65535.
    for (int id = 3; id <= 0xFFFF; ++id)
        Builder::build(fields, Builder::Tcp);
    // The loop used identifiers 3 through 65535, so the 16-bit counter rolls over to 0.
    QCOMPARE(transactionOf(Builder::build(fields, Builder::Tcp).frame), 0);
}

void tst_ModbusRequestBuilder::frames_data()
{
    assistantframes::addFrameRows(assistantframes::Rows::All);
}

void tst_ModbusRequestBuilder::frames()
{
    const assistantframes::FrameRow row = assistantframes::fetchFrameRow();
    // Copies the shared row into the fields, coilOn included, which defaultFields never sets.
    Builder::Fields fields;
    fields.function = row.function;
    fields.slave = row.slave;
    fields.address = row.address;
    fields.number = row.number;
    fields.values = row.values;
    fields.coilOn = row.coilOn;
    const Builder::Request request = Builder::build(fields, Builder::Rtu);
    // NoField means the build was accepted.
    QCOMPARE(request.refusedField, Builder::NoField);
    QCOMPARE(hex(request.frame), row.rtu);

    const QByteArray first = Builder::build(fields, Builder::Tcp).frame;
    // mid(6) drops "00 00 ", the identifier's two bytes and their separators, because the
    // identifier depends on how many TCP frames came before.
    QCOMPARE(hex(first).mid(6), row.tcpAfterId);
    // The length field counts the bytes after it.
    QCOMPARE((quint8(first.at(4)) << 8) | quint8(first.at(5)), first.size() - 6);
    const QByteArray second = Builder::build(fields, Builder::Tcp).frame;
    QCOMPARE(hex(second).mid(6), row.tcpAfterId);
    // The mask keeps this true across the wrap: after 65535 the next identifier is 0.
    QCOMPARE(transactionOf(second), (transactionOf(first) + 1) & 0xFFFF);
}

void tst_ModbusRequestBuilder::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    // Accepted forms are plain decimal with an optional minus sign, or 0x or 0X followed by hex
    // digits in either case. Hex digits without the prefix, a bare prefix and trailing letters are
    // refused.
    QTest::newRow("decimal") << "247" << true << 247;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("0x1F") << "0x1F" << true << 31;
    QTest::newRow("0X1f") << "0X1f" << true << 31;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("0X alone") << "0X" << false << 0;
    QTest::newRow("hex without prefix") << "1F" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 0;
    // This is the only refused row that expects the starting 99; the other refusals expect the
    // output set to 0.
    QTest::newRow("empty leaves the value") << "" << false << 99;
}

void tst_ModbusRequestBuilder::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // Starting at 99 lets the table tell a refusal that writes 0 from one that leaves the output
    // alone.
    int parsed = 99;
    QCOMPARE(Builder::parseNumber(text, &parsed), ok);
    QCOMPARE(parsed, value);
}

void tst_ModbusRequestBuilder::refusedFields_data()
{
    // The int is the one defaultFields takes. From the rows, functions 0 to 3 take a count in the
    // number field, 5 takes a register value there, and 6 and 7 take a value list.
    QTest::addColumn<int>("function");
    QTest::addColumn<Builder::Field>("field");
    QTest::addColumn<QString>("text");
    // These rows refuse text that does not parse: "x1", an empty field, a bare "0x", hex without
    // the prefix, "x" in a list, a list of only blanks, and a comma-separated list. Only blanks
    // separate listed values.
    QTest::newRow("slave address") << 0 << Builder::SlaveField << "x1";
    QTest::newRow("empty slave address") << 0 << Builder::SlaveField << "";
    QTest::newRow("register address") << 0 << Builder::AddressField << "0x";
    QTest::newRow("coil count") << 0 << Builder::NumberField << "1F";
    QTest::newRow("register value") << 5 << Builder::NumberField << "";
    QTest::newRow("coil list entry") << 6 << Builder::ValueListField << "1 0 x";
    QTest::newRow("empty coil list") << 6 << Builder::ValueListField << "  ";
    QTest::newRow("comma list") << 7 << Builder::ValueListField << "99,512";
    // Numbers a request field cannot hold are refused, not cut to their low bits (slave 256
    // would go out as 0, a broadcast every module on the line executes).
    QTest::newRow("slave 248") << 0 << Builder::SlaveField << "248";
    QTest::newRow("slave 0x100") << 0 << Builder::SlaveField << "0x100";
    QTest::newRow("slave -1") << 0 << Builder::SlaveField << "-1";
    QTest::newRow("address 65536") << 0 << Builder::AddressField << "65536";
    QTest::newRow("address 0x1001F") << 0 << Builder::AddressField << "0x1001F";
    QTest::newRow("address -1") << 0 << Builder::AddressField << "-1";
    // Counts of 0 are refused, and so is one past the Modbus read limits: 2001 for functions 0 and
    // 1, 126 for functions 2 and 3.
    QTest::newRow("coil count 0") << 0 << Builder::NumberField << "0";
    QTest::newRow("coil count 2001") << 0 << Builder::NumberField << "2001";
    QTest::newRow("discrete count 2001") << 1 << Builder::NumberField << "2001";
    QTest::newRow("holding count 126") << 2 << Builder::NumberField << "126";
    QTest::newRow("holding count 70000") << 2 << Builder::NumberField << "70000";
    QTest::newRow("input count 0") << 3 << Builder::NumberField << "0";
    QTest::newRow("input count 126") << 3 << Builder::NumberField << "126";
    // These values lie one past each end of a range that takes both unsigned and signed 16-bit
    // text: 65536 and -32769.
    QTest::newRow("register value 65536") << 5 << Builder::NumberField << "65536";
    QTest::newRow("register value -32769") << 5 << Builder::NumberField << "-32769";
    // Every listed value is range-checked: the bad entry is second in this row and first in the
    // next.
    QTest::newRow("listed value 0x10000") << 7 << Builder::ValueListField << "1 0x10000";
    QTest::newRow("listed value -32769") << 7 << Builder::ValueListField << "-32769 1";
    // Lists no request can carry.
    QTest::newRow("124 registers") << 7 << Builder::ValueListField << QString("1 ").repeated(124);
    QTest::newRow("1969 coils") << 6 << Builder::ValueListField << QString("1 ").repeated(1969);
}

void tst_ModbusRequestBuilder::refusedFields()
{
    QFETCH(int, function);
    QFETCH(Builder::Field, field);
    QFETCH(QString, text);

    // Building the defaults first shows that only the changed field causes the refusal, and it
    // records the identifier that build took.
    Builder::Fields fields = defaultFields(function);
    const QByteArray before = Builder::build(fields, Builder::Tcp).frame;
    QVERIFY(!before.isEmpty());
    // default covers ValueListField, the only other field the rows name.
    switch (field) {
    case Builder::SlaveField:
        fields.slave = text;
        break;
    case Builder::AddressField:
        fields.address = text;
        break;
    case Builder::NumberField:
        fields.number = text;
        break;
    default:
        fields.values = text;
        break;
    }
    const Builder::Request refused = Builder::build(fields, Builder::Tcp);
    QCOMPARE(refused.refusedField, field);
    QVERIFY(refused.frame.isEmpty());

    // A refused request takes no transaction identifier.
    const QByteArray next = Builder::build(defaultFields(function), Builder::Tcp).frame;
    // The result is one past the identifier of before, because the refused build between them took
    // none.
    QCOMPARE(transactionOf(next), (transactionOf(before) + 1) & 0xFFFF);
}

void tst_ModbusRequestBuilder::largestListsMakeFrames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("most");
    QTest::newRow("1968 coils") << 6 << 1968;
    QTest::newRow("123 registers") << 7 << 123;
}

void tst_ModbusRequestBuilder::largestListsMakeFrames()
{
    QFETCH(int, function);
    QFETCH(int, most);
    Builder::Fields fields = defaultFields(function);
    // most copies of "1 ", trailing blank included.
    fields.values = QString("1 ").repeated(most);
    // RTU puts the quantity at bytes 4 and 5, after the slave, the function code and the two
    // address bytes.
    const QByteArray frame = Builder::build(fields, Builder::Rtu).frame;
    QVERIFY(!frame.isEmpty());
    // The quantity equals the number of listed values, so 1968 coils and 123 registers still
    // build.
    QCOMPARE((quint8(frame.at(4)) << 8) | quint8(frame.at(5)), most);
}

void tst_ModbusRequestBuilder::tcpFrame_data()
{
    QTest::addColumn<QByteArray>("rtu");
    QTest::addColumn<int>("transactionId");
    QTest::addColumn<QByteArray>("tcp");
    // Identifier 65535 goes out as FF FF. The CRC bytes FD CA are dropped, and length 6 counts the
    // six bytes that remain.
    QTest::newRow("FFFF 0000 0006 010100000001") << QByteArray::fromHex("010100000001FDCA") << 65535
                                                 << QByteArray::fromHex("FFFF00000006010100000001");
    // The ten-byte RTU frame loses its last two bytes and keeps eight, so the length is 00 08;
    // identifier 0x0102 is written as 01 02.
    QTest::newRow("0102 0000 0008 010F0000000301 05") << QByteArray::fromHex("010F0000000301054F54") << 0x0102
                                                      << QByteArray::fromHex("010200000008010F000000030105");
}

void tst_ModbusRequestBuilder::tcpFrame()
{
    QFETCH(QByteArray, rtu);
    QFETCH(int, transactionId);
    QFETCH(QByteArray, tcp);
    // The identifier is passed in, so these expected bytes are fixed whatever the shared counter
    // holds.
    QCOMPARE(Builder::tcpFrame(rtu, quint16(transactionId)), tcp);
}

// The guiless main creates a QCoreApplication; no test here needs a window.
QTEST_GUILESS_MAIN(tst_ModbusRequestBuilder)
#include "tst_modbusrequestbuilder.moc"
