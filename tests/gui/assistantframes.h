#pragma once
// Modbus assistant requests and the frames they make, shared by the request builder's test and
// the window's. Expected frames are the bytes pymodbus 3.0's RTU and socket framers produce for
// the same requests (ModbusRtuFramer / ModbusSocketFramer buildPacket), not the output of our
// own builder.

#include <QSet>
#include <QtTest>

namespace assistantframes {

enum class Rows { All, OnePerFunction };

struct FrameRow {
    int function; // the row of the function list
    QString slave;
    QString address;
    QString number;
    QString values;
    bool coilOn;
    QString rtu;
    QString tcpAfterId; // the TCP frame from its protocol identifier on
};

inline void addFrameRows(Rows rows)
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("coilOn");
    QTest::addColumn<QString>("rtu");
    QTest::addColumn<QString>("tcpAfterId");

    QSet<int> functionsTaken;
    const auto row = [&](const char* name, int function, const char* slave, const char* address, const char* number,
                         const char* values, bool coilOn, const char* rtu, const char* tcpAfterId) {
        if (rows == Rows::OnePerFunction && functionsTaken.contains(function))
            return;
        functionsTaken.insert(function);
        QTest::newRow(name) << function << QString(slave) << QString(address) << QString(number) << QString(values)
                            << coilOn << QString(rtu) << QString(tcpAfterId);
    };
    row("01 1101 0013 0025", 0, "0x11", "0x0013", "0x25", "", true,
        "11 01 00 13 00 25 0E 84", "00 00 00 06 11 01 00 13 00 25");
    row("02 1102 00C4 0016", 1, "17", "196", "22", "", true,
        "11 02 00 C4 00 16 BA A9", "00 00 00 06 11 02 00 C4 00 16");
    row("03 1103 006B 0003", 2, "0x11", "0x6B", "3", "", true,
        "11 03 00 6B 00 03 76 87", "00 00 00 06 11 03 00 6B 00 03");
    row("04 1104 0008 0001", 3, "0X11", "8", "0x1", "", true,
        "11 04 00 08 00 01 B2 98", "00 00 00 06 11 04 00 08 00 01");
    row("05 1105 00AC FF00", 4, "0x11", "0xAC", "", "", true,
        "11 05 00 AC FF 00 4E 8B", "00 00 00 06 11 05 00 AC FF 00");
    row("05 1105 00AC 0000", 4, "0x11", "0xAC", "", "", false,
        "11 05 00 AC 00 00 0F 7B", "00 00 00 06 11 05 00 AC 00 00");
    row("05 0105 0000 FF00", 4, "0x01", "0x0000", "", "", true,
        "01 05 00 00 FF 00 8C 3A", "00 00 00 06 01 05 00 00 FF 00");
    row("06 1106 0001 0003", 5, "0x11", "0x0001", "0x0003", "", true,
        "11 06 00 01 00 03 9A 9B", "00 00 00 06 11 06 00 01 00 03");
    row("0F 110F 0013 000A", 6, "0x11", "0x13", "", "1 0 1 1 0 0 1 1 1 0", true,
        "11 0F 00 13 00 0A 02 CD 01 BF 0B", "00 00 00 09 11 0F 00 13 00 0A 02 CD 01");
    row("0F 010F 0000 0003 nonzero is on", 6, "1", "0", "", "7 0 0x10", true,
        "01 0F 00 00 00 03 01 05 4F 54", "00 00 00 08 01 0F 00 00 00 03 01 05");
    // The function picked is the function sent, also for a list of one.
    row("0F 010F 0000 0001 one entry", 6, "1", "0", "", "1", false,
        "01 0F 00 00 00 01 01 01 EF 57", "00 00 00 08 01 0F 00 00 00 01 01 01");
    row("10 1110 0001 0002", 7, "0x11", "1", "", "0x000A 0x0102", true,
        "11 10 00 01 00 02 04 00 0A 01 02 C6 F0", "00 00 00 0B 11 10 00 01 00 02 04 00 0A 01 02");
    row("10 blanks and tabs around entries", 7, "1", "0", "", " \t99   512\t\t0x4123  ", true,
        "01 10 00 00 00 03 06 00 63 02 00 41 23 52 B9", "00 00 00 0D 01 10 00 00 00 03 06 00 63 02 00 41 23");
    row("10 1110 0001 0001 one entry", 7, "0x11", "0x0001", "", "3", true,
        "11 10 00 01 00 01 02 00 03 2A 40", "00 00 00 09 11 10 00 01 00 01 02 00 03");
    // The ends of each field's range go out as typed; a negative register value is its two's
    // complement.
    row("01 F701 0000 07D0 highest slave, most coils", 0, "247", "0", "2000", "", true,
        "F7 01 00 00 07 D0 2B 30", "00 00 00 06 F7 01 00 00 07 D0");
    row("02 0002 FFFF 0001 broadcast, last address", 1, "0", "0xFFFF", "1", "", true,
        "00 02 FF FF 00 01 B8 3F", "00 00 00 06 00 02 FF FF 00 01");
    row("03 0103 0000 007D most registers", 2, "1", "0", "125", "", true,
        "01 03 00 00 00 7D 85 EB", "00 00 00 06 01 03 00 00 00 7D");
    row("04 0104 0000 007D most registers", 3, "1", "0", "0x7D", "", true,
        "01 04 00 00 00 7D 30 2B", "00 00 00 06 01 04 00 00 00 7D");
    row("06 0106 0000 8000 from -32768", 5, "1", "0", "-32768", "", true,
        "01 06 00 00 80 00 E8 0A", "00 00 00 06 01 06 00 00 80 00");
    row("06 0106 0000 FFFF from 65535", 5, "1", "0", "65535", "", true,
        "01 06 00 00 FF FF 88 7A", "00 00 00 06 01 06 00 00 FF FF");
    row("10 0110 0000 0002 -32768 0xFFFF", 7, "1", "0", "", "-32768 0xFFFF", true,
        "01 10 00 00 00 02 04 80 00 FF FF DB DF", "00 00 00 0B 01 10 00 00 00 02 04 80 00 FF FF");
}

// The current row; a number or value list the row leaves empty is the window's default "1".
inline FrameRow fetchFrameRow()
{
    QFETCH(int, function);
    QFETCH(QString, slave);
    QFETCH(QString, address);
    QFETCH(QString, number);
    QFETCH(QString, values);
    QFETCH(bool, coilOn);
    QFETCH(QString, rtu);
    QFETCH(QString, tcpAfterId);
    const QString one = QStringLiteral("1");
    return {function, slave, address, number.isEmpty() ? one : number, values.isEmpty() ? one : values,
            coilOn, rtu, tcpAfterId};
}

} // namespace assistantframes
