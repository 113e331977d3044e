/*
 * Tests how PellaxioSlaveDeviceInfo::createSlave turns a hand-built slave descriptor into a board,
 * using QtTest. It checks how type-code groups become per-kind channel counts, type lists and base
 * offsets, and when a board is refused. It also checks the register blocks and parameter map the
 * board lays out, the Modbus requests it produces and how replies are matched back to blocks.
 * Helpers build descriptors, replies and comparable text, and mixedBoard gives a fixed slot-2
 * board shared by several tests. Each test passes a five-element bases array (DI, AI, DO, AO,
 * TEMP), which createSlave advances by the board's counts, or nullptr, where the slot-0 frames
 * show blocks starting from 0.
 */
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

#include "pellaxioslavedeviceinfo.h"

#include "rtuframe.h"

// Expected frames are written out by hand; their CRC comes from the independent bitwise
// CRC-16/MODBUS of rtuframe.h, never from ModbusCmd.

namespace {

using Group = std::array<int, 3>; // type code, middle byte, channel count


// A descriptor of size bytes: byte 3 = declared, groups from 1 at 4 + 3g (as far as size allows).
QByteArray descriptor(int declared, const QList<Group>& groups, int size = 36)
{
    QByteArray bytes(size, '\0');
    // Writes past size are dropped, so a short record simply loses the bytes that would lie beyond
    // it; the short-descriptor rows rely on this.
    auto put = [&bytes](int at, int value) {
        if (at < bytes.size())
            bytes[at] = char(value);
    };
    // Byte 3 holds the declared group count; group 0 (bytes 4 to 6) is never written here and
    // stays zero unless a test sets it.
    put(3, declared);
    // Group g occupies bytes 4+3g to 6+3g: group 1 at 7..9, group 9 at 31..33, and group 10 at
    // 34..36, just past the 34 bytes the board keeps.
    for (int g = 1; g <= groups.size(); ++g) {
        put(4 + 3 * g, groups.at(g - 1)[0]);
        put(5 + 3 * g, groups.at(g - 1)[1]);
        put(6 + 3 * g, groups.at(g - 1)[2]);
    }
    return bytes;
}

QByteArray descriptor(const QList<Group>& groups)
{
    // Declared is one more than the groups given, so group 0 is counted too; a declared value of 1
    // yields a board with no channels.
    return descriptor(groups.size() + 1, groups);
}

// Renders a RegEntry as one line so a failed QCOMPARE shows every field at once; the kind is the
// raw enum value, which the frames and replies below tie to 0 coils, 1 discrete inputs, 2 input
// registers and 3 holding registers.
QString text(const RegEntry& e)
{
    QStringList values;
    for (quint16 v : e.values)
        values << QString::number(v);
    return QString("kind %1 start %2 count %3 %4 [%5]")
        .arg(int(e.kind)).arg(e.startReg).arg(e.regCount).arg(e.readOnly ? "ro" : "rw").arg(values.join(','));
}

// Comma-joined n zeros, matching text() for a zero-filled block; zeros(3) gives "0,0,0".
QString zeros(int n)
{
    return QStringList(QVector<QString>(n, "0").toList()).join(',');
}

// Counts in the fixed order DI, AI, DO, AO, TEMP, the same order as the bases array and the counts
// column.
QList<int> counts(const PellaxioSlaveDeviceInfo& board)
{
    return QList<int>() << board.channelCount[IO_KIND_DI] << board.channelCount[IO_KIND_AI]
                        << board.channelCount[IO_KIND_DO] << board.channelCount[IO_KIND_AO]
                        << board.channelCount[IO_KIND_TEMP];
}

QList<int> codes(const QList<ChannelTypeCode>& types)
{
    QList<int> out;
    for (ChannelTypeCode t : types)
        out << int(t);
    return out;
}

QList<int> repeat(int code, int n)
{
    // repeat(6, 4) gives {6,6,6,6}, one type code per channel of a group.
    return QVector<int>(n, code).toList();
}

// Builds a reply for slave 3 whose values run 100, 101, ... so stored data can be told from
// zero-filled defaults; withFrame or withValues set to false give the two cases updateIoData
// rejects with code 1.
ModbusCmdPacket reply(quint16 start, quint16 count, ModbusRegKind kind, bool withFrame = true,
                      bool withValues = true)
{
    ModbusCmdPacket packet;
    packet.slave = 3;
    packet.startReg = start;
    packet.regCount = count;
    packet.kind = kind;
    if (withValues) {
        for (int i = 0; i < count; ++i)
            packet.values << quint16(100 + i);
    }
    if (withFrame)
        packet.frame = QByteArray::fromHex("0304"); // stands for a parsed reply; not looked into
    return packet;
}

// Slot 2 of a master whose earlier boards hold 8 DI, 8 AI, 2 DO, 3 AO and no TEMP channels:
// 2 DI, 4 AI (0-20 mA), 1 transistor DO, 2 voltage AO, 6 TEMP.
std::unique_ptr<PellaxioSlaveDeviceInfo> mixedBoard(int* bases)
{
    // With bases {8, 8, 2, 3, 0}, this board's DI start at 8, AI at 8, DO at 2, AO at 3 and TEMP
    // at 0; the groups use codes 1 (DI), 6 (AI), 5 (DO), 9 (AO) and 12 (TEMP).
    return std::unique_ptr<PellaxioSlaveDeviceInfo>(PellaxioSlaveDeviceInfo::createSlave(
        3, descriptor({{1, 0, 2}, {6, 0, 4}, {5, 0, 1}, {9, 0, 2}, {12, 0, 6}}), 2, bases, nullptr));
}

} // namespace

// Lets ModbusCmdPacket travel through a QTest data column and QFETCH in updateIoData.
Q_DECLARE_METATYPE(ModbusCmdPacket)

class tst_PellaxioSlaveDeviceInfo : public QObject
{
    Q_OBJECT

private slots:
    void channelsFromGroups_data();
    void channelsFromGroups();
    void noBoard_data();
    void noBoard();
    void tooManyChannelsOfOneKind_data();
    void tooManyChannelsOfOneKind();
    void emptyKindDoesNotTakeAnotherKindsReply();
    void uninterpretedBytesIgnored();
    void ioBlocksAndBases();
    void registerMap();
    void mapReadsInKeyOrder();
    void ioReadCmdList();
    void updateIoData_data();
    void updateIoData();
    void channelModes();
};

void tst_PellaxioSlaveDeviceInfo::channelsFromGroups_data()
{
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<QList<int>>("counts"); // DI, AI, DO, AO, TEMP
    QTest::addColumn<QList<int>>("aiTypes");
    QTest::addColumn<QList<int>>("aoTypes");
    QTest::addColumn<QList<int>>("doTypes");
    QTest::addColumn<QList<int>>("tempTypes");
    QTest::addColumn<QByteArray>("kept"); // the 34 bytes the board keeps

    const QList<int> none;
    const QByteArray di8 = descriptor({{1, 0, 8}});
    // Declared 1 counts only group 0, so the DI group written at group 1 is not read.
    QTest::newRow("byte 3 = 1: no channels") << descriptor(1, {{1, 0, 8}}) << QList<int>{0, 0, 0, 0, 0}
                                             << none << none << none << none << descriptor(1, {{1, 0, 8}}).left(34);
    QTest::newRow("8 DI") << di8 << QList<int>{8, 0, 0, 0, 0} << none << none << none << none << di8.left(34);
    // Two AI groups with different codes append in group order, giving four 6s then four 8s.
    QTest::newRow("AI 6x4 then 8x4") << descriptor({{6, 0, 4}, {8, 0, 4}}) << QList<int>{0, 8, 0, 0, 0}
                                     << repeat(6, 4) + repeat(8, 4) << none << none << none
                                     << descriptor({{6, 0, 4}, {8, 0, 4}}).left(34);
    const QByteArray mixed =
        descriptor({{2, 0, 2}, {5, 0, 3}, {9, 0, 2}, {7, 0, 1}, {12, 0, 6}, {10, 0, 1}, {3, 0, 1}, {11, 0, 2}, {4, 0, 1}});
    // Codes map to kinds as AI 3, 10, 11 (and 6, 8 in other rows), AO 4, 7, 9, DO 2, 5 and TEMP
    // 12; each type list keeps group order, so DO gets 2,2 then 5,5,5.
    QTest::newRow("every kind") << mixed << QList<int>{0, 4, 5, 4, 6}
                                << QList<int>{10, 3, 11, 11} << QList<int>{9, 9, 7, 4}
                                << QList<int>{2, 2, 5, 5, 5} << repeat(12, 6) << mixed.left(34);
    // Only {1,0,3} counts: codes 0, 13 and 255 are dropped whatever their count, and a DI group
    // with count 0 adds nothing, giving 3 DI.
    const QByteArray ignored = descriptor({{0, 0, 5}, {13, 0, 5}, {255, 0, 5}, {1, 0, 0}, {1, 0, 3}});
    QTest::newRow("codes 0, 13, 255 and empty groups skipped")
        << ignored << QList<int>{3, 0, 0, 0, 0} << none << none << none << none << ignored.left(34);

    // 20 groups declared; groups 1 to 9 fill the record, group 10 (bytes 34 to 36) lies beyond it.
    QList<Group> many;
    for (int g = 1; g <= 10; ++g)
        many << Group{1, 0, g == 10 ? 50 : 1};
    // Size 40 keeps group 10's bytes in the input; the expected 9 DI shows its 50 channels are not
    // read, although the declared count of 20 would reach it.
    const QByteArray overDeclared = descriptor(20, many, 40);
    QTest::newRow("20 groups declared: stops at the record end")
        << overDeclared << QList<int>{9, 0, 0, 0, 0} << none << none << none << none << overDeclared.left(34);

    // Shorter than 34 bytes: what is missing reads as 0, so groups past the data are empty.
    const QByteArray short10 = descriptor(3, {{8, 0, 2}, {1, 0, 7}}, 10);
    // Group 1 at bytes 7 to 9 fits; group 2 would start at byte 10, so it reads as zeros, and the
    // kept record is the 10 bytes plus 24 zero bytes.
    QTest::newRow("10 bytes, group 2 cut off")
        << short10 << QList<int>{0, 2, 0, 0, 0} << repeat(8, 2) << none << none << none
        << short10 + QByteArray(24, '\0');
    const QByteArray short9 = descriptor(2, {{8, 0, 2}}, 9);
    // Byte 9 is missing, so group 1's count reads as 0 and its valid AI code adds no channels.
    QTest::newRow("9 bytes, count byte of group 1 cut off")
        << short9 << QList<int>{0, 0, 0, 0, 0} << none << none << none << none << short9 + QByteArray(25, '\0');
    // Four bytes reach byte 3 (declared 2), so a board with no channels is built, unlike the
    // 3-byte case in noBoard.
    QTest::newRow("4 bytes") << descriptor(2, {}, 4) << QList<int>{0, 0, 0, 0, 0} << none << none << none
                             << none << descriptor(2, {}, 4) + QByteArray(30, '\0');
}

void tst_PellaxioSlaveDeviceInfo::channelsFromGroups()
{
    QFETCH(QByteArray, desc);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, aiTypes);
    QFETCH(QList<int>, aoTypes);
    QFETCH(QList<int>, doTypes);
    QFETCH(QList<int>, tempTypes);
    QFETCH(QByteArray, kept);

    // Distinct starting bases per kind, so the check below shows each base advanced by exactly its
    // own kind's count.
    int bases[5] = {1, 2, 3, 4, 5};
    std::unique_ptr<PellaxioSlaveDeviceInfo> board(
        PellaxioSlaveDeviceInfo::createSlave(7, desc, 4, bases, nullptr));
    QVERIFY(board);
    QCOMPARE(::counts(*board), counts);
    QCOMPARE(codes(board->aiChannelTypes), aiTypes);
    QCOMPARE(codes(board->aoChannelTypes), aoTypes);
    QCOMPARE(codes(board->doChannelTypes), doTypes);
    QCOMPARE(codes(board->tempChannelTypes), tempTypes);
    const SlaveDescriptor d = board->descriptor();
    // Comparing the kept raw bytes with the 34-byte kept column shows the board keeps the first 34
    // input bytes and zero-pads shorter input.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(d.bytes), SlaveDescriptor::kSize).toHex(), kept.toHex());
    // For example, 8 DI turns bases[0] from 1 into 9, while the other four bases stay put.
    QCOMPARE((QList<int>{bases[0], bases[1], bases[2], bases[3], bases[4]}),
             (QList<int>{1 + counts[0], 2 + counts[1], 3 + counts[2], 4 + counts[3], 5 + counts[4]}));

    // Every kind's block and per-channel keys have the kind's count; a kind without channels
    // makes no monitor request.
    QCOMPARE(int(board->diData.regCount), counts[0]);
    // The float AI block takes two registers per channel.
    QCOMPARE(int(board->aiFloatData.regCount), 2 * counts[1]);
    QCOMPARE(int(board->regMap.value("REG_MAP_KEY_DO_WORK_MODE").regCount), counts[2]);
    QCOMPARE(int(board->regMap.value("REG_MAP_KEY_AO_OUTPUT_RANGE").regCount), counts[3]);
    QCOMPARE(int(board->tempData.values.size()), counts[4]);
    QCOMPARE(board->ioReadCmdList().size(), int(std::count_if(counts.begin(), counts.end(),
                                                              [](int c) { return c > 0; })));
    // In every row the parameter map has its 22 keys, even for kinds without channels, whose
    // entries then have count 0.
    QCOMPARE(board->regMap.size(), 22);
}

void tst_PellaxioSlaveDeviceInfo::noBoard_data()
{
    QTest::addColumn<QByteArray>("desc");

    // None of these has a usable byte 3: it is either 0 or lies beyond the data.
    QTest::newRow("byte 3 = 0") << descriptor(0, {{1, 0, 8}});
    QTest::newRow("3 bytes") << QByteArray::fromHex("000000");
    QTest::newRow("empty") << QByteArray();
}

void tst_PellaxioSlaveDeviceInfo::noBoard()
{
    QFETCH(QByteArray, desc);

    int bases[5] = {1, 2, 3, 4, 5};
    QVERIFY(!PellaxioSlaveDeviceInfo::createSlave(1, desc, 0, bases, nullptr));
    // A refused descriptor leaves the bases untouched, unlike an oversize board in the next test,
    // which still advances them.
    QCOMPARE((QList<int>{bases[0], bases[1], bases[2], bases[3], bases[4]}), (QList<int>{1, 2, 3, 4, 5}));
}

void tst_PellaxioSlaveDeviceInfo::tooManyChannelsOfOneKind_data()
{
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QList<int>>("basesAfter"); // from 1, 2, 3, 4, 5

    // One write carries at most 123 registers; a read could take 125.
    QTest::newRow("123 AI") << descriptor({{6, 0, 123}}) << true << QList<int>{1, 125, 3, 4, 5};
    // 124 AO is one over the 123-channel limit and refused, yet AO's base still moves by 124, from
    // 4 to 128.
    QTest::newRow("124 AO") << descriptor({{4, 0, 124}}) << false << QList<int>{1, 2, 3, 128, 5};
    QTest::newRow("125 AI") << descriptor({{6, 0, 125}}) << false << QList<int>{1, 127, 3, 4, 5};
    QTest::newRow("126 DI") << descriptor({{1, 0, 126}}) << false << QList<int>{127, 2, 3, 4, 5};
    // 255 TEMP refuses the board, while its 4 DO still move DO's base from 3 to 7.
    QTest::newRow("255 TEMP") << descriptor({{12, 0, 255}, {2, 0, 4}}) << false << QList<int>{1, 2, 7, 4, 260};
    // Two groups of one kind add up.
    QTest::newRow("100 + 100 AO") << descriptor({{4, 0, 100}, {9, 0, 100}}) << false << QList<int>{1, 2, 3, 204, 5};
    // 62 + 62 = 124 DO across two groups exceeds 123, so the board is refused.
    QTest::newRow("62 + 62 DO") << descriptor({{2, 0, 62}, {5, 0, 62}}) << false << QList<int>{1, 2, 127, 4, 5};
    // 123 of every kind is at the limit for each, so the board is built and every base gains 123.
    QTest::newRow("123 of each kind") << descriptor({{1, 0, 123}, {6, 0, 123}, {2, 0, 123}, {4, 0, 123}, {12, 0, 123}})
                                      << true << QList<int>{124, 125, 126, 127, 128};
}

// A board whose parameters could not all be read and saved is refused with a warning; the next
// boards' channels still come after its own, where the device puts them.
void tst_PellaxioSlaveDeviceInfo::tooManyChannelsOfOneKind()
{
    QFETCH(QByteArray, desc);
    QFETCH(bool, built);
    QFETCH(QList<int>, basesAfter);
    int bases[5] = {1, 2, 3, 4, 5};
    // ignoreMessage both silences the warning and fails the test if no message names slot 4, a
    // count and a kind.
    if (!built)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("board in slot 4 declares \\d+ \\w+ channels.*refused"));
    std::unique_ptr<PellaxioSlaveDeviceInfo> board(PellaxioSlaveDeviceInfo::createSlave(3, desc, 4, bases, nullptr));
    QCOMPARE(bool(board), built);
    QCOMPARE((QList<int>{bases[0], bases[1], bases[2], bases[3], bases[4]}), basesAfter);
    if (!board)
        return;
    // For a built board, every parameter and I/O read request has a frame and stays within 125
    // registers.
    for (const ModbusCmdPacket& request : board->readCmdList() + board->ioReadCmdList())
        QVERIFY2(!request.frame.isEmpty() && request.regCount <= 125, qPrintable(QString::number(request.regCount)));
    // Every parameter block, once read, can be saved again.
    for (RegEntry& entry : board->regMap)
        entry.values = QVector<quint16>(entry.regCount, 0).toList();
    for (const ModbusCmdPacket& request : board->writeCmdList())
        QVERIFY2(!request.frame.isEmpty(), qPrintable(QString::number(request.regCount)));
}

// Earlier boards hold 500 more DI than DO channels, so this board's (unused) DI counting-clear
// entry starts where its DO power-down entry does. The DO reply is the DO entry's.
void tst_PellaxioSlaveDeviceInfo::emptyKindDoesNotTakeAnotherKindsReply()
{
    // DI_COUNTING_CLEAR_METHOD then starts at 10000 + 600 = 10600, and DO_POWERDOWN_PUTPUT at
    // 10500 + 100 = 10600, per the offsets checked in registerMap.
    int bases[5] = {600, 0, 100, 0, 0};
    std::unique_ptr<PellaxioSlaveDeviceInfo> board(
        PellaxioSlaveDeviceInfo::createSlave(3, descriptor({{2, 0, 4}}), 5, bases, nullptr));
    QVERIFY(board);
    const RegEntry clear = board->regMap.value("REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD");
    const RegEntry powerDown = board->regMap.value("REG_MAP_KEY_DO_POWERDOWN_PUTPUT");
    QCOMPARE(clear.startReg, powerDown.startReg);
    QCOMPARE(clear.regCount, quint16(0));
    // The reply at 10600 must land in the DO entry with count 4, not in the DI entry of count 0,
    // and updateRegMap returns true.
    QVERIFY(board->updateRegMap(reply(powerDown.startReg, 4, MODBUS_HOLDING_REGISTERS)));
    QCOMPARE(board->regMap.value("REG_MAP_KEY_DO_POWERDOWN_PUTPUT").values, (QList<quint16>{100, 101, 102, 103}));
}

void tst_PellaxioSlaveDeviceInfo::uninterpretedBytesIgnored()
{
    const QByteArray plain = descriptor({{1, 0, 8}, {6, 0, 4}});
    // Groups get a nonzero middle byte, which must not change any result.
    QByteArray noisy = descriptor({{1, 0x77, 8}, {6, 0x77, 4}});
    noisy[0] = char(0xFF);
    noisy[1] = char(0xFE);
    noisy[2] = char(0xFD);
    noisy[4] = char(1); // group 0 looks like a DI group but is never read
    noisy[6] = char(9);
    // Everything from byte 13, past group 2, is overwritten with 0x55.
    for (int i = 13; i < noisy.size(); ++i)
        noisy[i] = char(0x55);

    // With nullptr bases both boards start every kind at the same place, so their blocks compare
    // field for field.
    std::unique_ptr<PellaxioSlaveDeviceInfo> a(PellaxioSlaveDeviceInfo::createSlave(1, plain, 1, nullptr, nullptr));
    std::unique_ptr<PellaxioSlaveDeviceInfo> b(PellaxioSlaveDeviceInfo::createSlave(1, noisy, 1, nullptr, nullptr));
    QVERIFY(a && b);
    QCOMPARE(counts(*a), counts(*b));
    QCOMPARE(counts(*a), (QList<int>{8, 4, 0, 0, 0}));
    QCOMPARE(codes(a->aiChannelTypes), codes(b->aiChannelTypes));
    // Member pointers let one loop compare the same block of both boards.
    const RegEntry PellaxioSlaveDeviceInfo::*blocks[] = {
        &PellaxioSlaveDeviceInfo::diData,  &PellaxioSlaveDeviceInfo::aiData,   &PellaxioSlaveDeviceInfo::aiFloatData,
        &PellaxioSlaveDeviceInfo::doData,  &PellaxioSlaveDeviceInfo::aoData,   &PellaxioSlaveDeviceInfo::aoFloatData,
        &PellaxioSlaveDeviceInfo::tempData, &PellaxioSlaveDeviceInfo::tempFloatData};
    for (auto block : blocks)
        QCOMPARE(text((*a).*block), text((*b).*block));
    QCOMPARE(a->regMap.keys(), b->regMap.keys());
    for (const QString& key : a->regMap.keys())
        QCOMPARE(text(a->regMap.value(key)), text(b->regMap.value(key)));
    // The raw descriptor is kept byte for byte, so the boards differ there even though nothing
    // derived from it does.
    QVERIFY(memcmp(a->slaveDescriptor.bytes, b->slaveDescriptor.bytes, SlaveDescriptor::kSize) != 0);
}

void tst_PellaxioSlaveDeviceInfo::ioBlocksAndBases()
{
    int bases[5] = {8, 8, 2, 3, 0};
    const auto board = mixedBoard(bases);
    QVERIFY(board);
    QCOMPARE(counts(*board), (QList<int>{2, 4, 1, 2, 6}));
    QCOMPARE(text(board->diData), QString("kind 1 start 8 count 2 ro [%1]").arg(zeros(2)));
    QCOMPARE(text(board->aiData), QString("kind 2 start 8 count 4 ro [%1]").arg(zeros(4)));
    // The float AI block starts at 1000 + 2 × AI base (1000 + 16 = 1016) and spans 2 × 4 channels.
    QCOMPARE(text(board->aiFloatData), QString("kind 2 start 1016 count 8 ro [%1]").arg(zeros(8)));
    QCOMPARE(text(board->doData), QString("kind 0 start 2 count 1 rw [%1]").arg(zeros(1)));
    QCOMPARE(text(board->aoData), QString("kind 3 start 3 count 2 rw [%1]").arg(zeros(2)));
    // Same rule for AO: 1000 + 2 × 3 = 1006, two registers for each of 2 channels.
    QCOMPARE(text(board->aoFloatData), QString("kind 3 start 1006 count 4 rw [%1]").arg(zeros(4)));
    // With TEMP base 0, the TEMP block starts at 3500 and its float block at 3756 with 12
    // registers for 6 channels.
    QCOMPARE(text(board->tempData), QString("kind 2 start 3500 count 6 ro [%1]").arg(zeros(6)));
    QCOMPARE(text(board->tempFloatData), QString("kind 2 start 3756 count 12 ro [%1]").arg(zeros(12)));
    // Bases after: 8+2, 8+4, 2+1, 3+2, 0+6.
    QCOMPARE((QList<int>{bases[0], bases[1], bases[2], bases[3], bases[4]}), (QList<int>{10, 12, 3, 5, 6}));

    // The slot passed to createSlave shows up through both slaveIndex() and the slaveIdx field;
    // the address through modbusAddress().
    QCOMPARE(board->isSlave(), 1);
    QCOMPARE(board->slaveIndex(), 2);
    QCOMPARE(board->slaveIdx, 2);
    QCOMPARE(board->modbusAddress(), quint16(3));
    QVERIFY(board->parent() == nullptr);
}

void tst_PellaxioSlaveDeviceInfo::registerMap()
{
    int bases[5] = {8, 8, 2, 3, 0};
    const auto board = mixedBoard(bases);
    QVERIFY(board);

    // Channel entries start at a fixed offset plus the kind's base (DI 8, AI 8, DO 2, AO 3, TEMP
    // 0), e.g. 5000 + 8 = 5008; TEMP entries lie 256 apart, counts follow each kind's channel
    // count and values stay empty until read.
    const QMap<QString, QString> expected = {
        {"REG_MAP_KEY_DI_FLITER", "kind 3 start 5008 count 2 rw []"},
        {"REG_MAP_KEY_DI_COUNTING_METHOD", "kind 3 start 8008 count 2 rw []"},
        {"REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD", "kind 3 start 10008 count 2 rw []"},
        {"REG_MAP_KEY_DO_FAULT_OUTPUT", "kind 3 start 7002 count 1 rw []"},
        {"REG_MAP_KEY_DO_POWERDOWN_PUTPUT", "kind 3 start 10502 count 1 rw []"},
        {"REG_MAP_KEY_DO_PULSE_COUNT", "kind 3 start 11002 count 1 rw []"},
        {"REG_MAP_KEY_DO_PULSE_FREQUENCY", "kind 3 start 12502 count 1 rw []"},
        {"REG_MAP_KEY_DO_WORK_MODE", "kind 3 start 13002 count 1 rw []"},
        {"REG_MAP_KEY_AI_SAMPLING_RANGE", "kind 3 start 3508 count 4 rw []"},
        {"REG_MAP_KEY_AI_FLITER", "kind 3 start 4008 count 4 rw []"},
        {"REG_MAP_KEY_AO_OUTPUT_RANGE", "kind 3 start 4503 count 2 rw []"},
        {"REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE", "kind 3 start 9003 count 2 rw []"},
        {"REG_MAP_KEY_AO_POWERON_VALUE", "kind 3 start 9503 count 2 rw []"},
        {"REG_MAP_KEY_AO_FAULT_OUTPUT_EN", "kind 3 start 14003 count 2 rw []"},
        {"REG_MAP_KEY_TEMP_Compensation", "kind 3 start 14500 count 6 rw []"},
        {"REG_MAP_KEY_TEMP_UINT", "kind 3 start 14756 count 6 rw []"},
        {"REG_MAP_KEY_TEMP_FILTERING", "kind 3 start 15012 count 6 rw []"},
        {"REG_MAP_KEY_TEMP_CHEN", "kind 3 start 15268 count 6 rw []"},
        // Slot 2's own registers in the master.
        {"REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT", "kind 3 start 3170 count 1 ro []"},
        {"REG_MAP_KEY_SLAVE_STROE_ENABLE", "kind 3 start 3186 count 1 rw []"},
        {"REG_MAP_KEY_MODULE_MODEL", "kind 3 start 3216 count 8 ro []"},
        {"REG_MAP_KEY_FIRMWARE_STRING", "kind 3 start 16016 count 8 ro []"},
    };
    // QMap iterates in key order, so comparing whole maps also catches missing or extra keys.
    QMap<QString, QString> actual;
    for (auto it = board->regMap.cbegin(); it != board->regMap.cend(); ++it)
        actual.insert(it.key(), text(it.value()));
    // Against slot 0 in mapReadsInKeyOrder, slot 2 moves the store entries by 2 (3168 to 3170) and
    // the two 8-register entries by 16 (3200 to 3216, 16000 to 16016).
    QCOMPARE(actual, expected);
}

void tst_PellaxioSlaveDeviceInfo::mapReadsInKeyOrder()
{
    // 8 DI in slot 0: the DI keys and the per-slot keys in ascending key text, the empty kinds left out.
    std::unique_ptr<PellaxioSlaveDeviceInfo> board(
        PellaxioSlaveDeviceInfo::createSlave(1, descriptor({{1, 0, 8}}), 0, nullptr, nullptr));
    QVERIFY(board);
    // The order is by key text, not by register: start 10000 comes first and 3168 last. Each frame
    // is slave 1, function 03, start and count, with rtu() adding the CRC.
    QList<QByteArray> frames;
    for (const ModbusCmdPacket& p : board->readCmdList())
        frames << p.frame.toHex();
    QCOMPARE(frames, (QList<QByteArray>{
                         rtu("010327100008").toHex(), // DI_COUNTING_CLEAR_METHOD 10000
                         rtu("01031F400008").toHex(), // DI_COUNTING_METHOD 8000
                         rtu("010313880008").toHex(), // DI_FLITER 5000
                         rtu("01033E800008").toHex(), // FIRMWARE_STRING 16000
                         rtu("01030C800008").toHex(), // MODULE_MODEL 3200
                         rtu("01030C700001").toHex(), // SLAVE_STROE_ENABLE 3184
                         rtu("01030C600001").toHex(), // SLAVE_STROE_FUNCTION_SUPPORT 3168
                     }));
}

void tst_PellaxioSlaveDeviceInfo::ioReadCmdList()
{
    int bases[5] = {8, 8, 2, 3, 0};
    const auto board = mixedBoard(bases);
    QVERIFY(board);
    QList<QByteArray> frames;
    for (const ModbusCmdPacket& p : board->ioReadCmdList())
        frames << p.frame.toHex();
    // Function codes follow the block kinds: 02 DI, 04 AI and TEMP, 01 DO, 03 AO; TEMP's start
    // 3500 is 0x0DAC. The float blocks are not among these requests.
    QCOMPARE(frames, (QList<QByteArray>{
                         rtu("030200080002").toHex(), // DI, discrete inputs
                         rtu("030400080004").toHex(), // AI, input registers
                         rtu("030100020001").toHex(), // DO, coils
                         rtu("030300030002").toHex(), // AO, holding registers
                         rtu("03040DAC0006").toHex(), // TEMP, input registers from 3500
                     }));

    // Only the kinds a board has are polled.
    std::unique_ptr<PellaxioSlaveDeviceInfo> aoOnly(
        PellaxioSlaveDeviceInfo::createSlave(0x1F7, descriptor({{4, 0, 2}}), 0, nullptr, nullptr));
    // Address 0x1F7 appears as F7 in the frame, so only its low byte is sent.
    QCOMPARE(aoOnly->ioReadCmdList().size(), 1);
    QCOMPARE(aoOnly->ioReadCmdList().first().frame.toHex(), rtu("F70300000002").toHex());
    std::unique_ptr<PellaxioSlaveDeviceInfo> empty(
        PellaxioSlaveDeviceInfo::createSlave(1, descriptor(1, {}), 0, nullptr, nullptr));
    QVERIFY(empty->ioReadCmdList().isEmpty());
}

void tst_PellaxioSlaveDeviceInfo::updateIoData_data()
{
    QTest::addColumn<ModbusCmdPacket>("packet");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stored"); // the block that takes the values, "" for none

    // Blocks of the mixed board: DI 8/2 kind 1, AI 8/4 kind 2, AI float 1016/8 kind 2, DO 2/1 kind 0,
    // AO 3/2 kind 3, AO float 1006/4 kind 3, TEMP 3500/6 kind 2, TEMP float 3756/12 kind 2.
    QTest::newRow("DI stored") << reply(8, 2, MODBUS_DISCRETE_INPUTS) << 0 << QString("di");
    // DI and AI both start at 8, and the reply's kind (input registers) picks AI.
    QTest::newRow("AI stored past DI's start") << reply(8, 4, MODBUS_INPUT_REGISTERS) << 0 << QString("ai");
    QTest::newRow("DO stored") << reply(2, 1, MODBUS_COILS) << 0 << QString("do");
    QTest::newRow("AO stored") << reply(3, 2, MODBUS_HOLDING_REGISTERS) << 0 << QString("ao");
    QTest::newRow("TEMP stored") << reply(3500, 6, MODBUS_INPUT_REGISTERS) << 0 << QString("temp");
    QTest::newRow("TEMP float stored") << reply(3756, 12, MODBUS_INPUT_REGISTERS) << 0 << QString("tempFloat");
    // Code 1 covers an empty frame or missing values; a TEMP float count mismatch also returns 1.
    QTest::newRow("empty frame") << reply(8, 2, MODBUS_DISCRETE_INPUTS, false) << 1 << QString();
    QTest::newRow("no values") << reply(8, 2, MODBUS_DISCRETE_INPUTS, true, false) << 1 << QString();
    // A block found at the right start and kind but with the wrong count gets its own code: DI 9,
    // AI 7, AI float 6, DO 5, AO 4, AO float 3, TEMP 2, TEMP float 1.
    QTest::newRow("DI count") << reply(8, 3, MODBUS_DISCRETE_INPUTS) << 9 << QString();
    QTest::newRow("AI count") << reply(8, 5, MODBUS_INPUT_REGISTERS) << 7 << QString();
    QTest::newRow("AI float count") << reply(1016, 7, MODBUS_INPUT_REGISTERS) << 6 << QString();
    QTest::newRow("DO count") << reply(2, 2, MODBUS_COILS) << 5 << QString();
    QTest::newRow("AO count") << reply(3, 1, MODBUS_HOLDING_REGISTERS) << 4 << QString();
    QTest::newRow("AO float count") << reply(1006, 3, MODBUS_HOLDING_REGISTERS) << 3 << QString();
    QTest::newRow("TEMP count") << reply(3500, 5, MODBUS_INPUT_REGISTERS) << 2 << QString();
    QTest::newRow("TEMP float count") << reply(3756, 11, MODBUS_INPUT_REGISTERS) << 1 << QString();
    // 99 means no block matched: start 8 exists but not as holding registers, and nothing starts
    // at 500.
    QTest::newRow("block start, other kind") << reply(8, 2, MODBUS_HOLDING_REGISTERS) << 99 << QString();
    QTest::newRow("no block there") << reply(500, 2, MODBUS_INPUT_REGISTERS) << 99 << QString();
}

void tst_PellaxioSlaveDeviceInfo::updateIoData()
{
    QFETCH(ModbusCmdPacket, packet);
    QFETCH(int, code);
    QFETCH(QString, stored);

    int bases[5] = {8, 8, 2, 3, 0};
    const auto board = mixedBoard(bases);
    QVERIFY(board);
    QCOMPARE(board->updateIoData(packet), code);

    const QList<QPair<QString, const RegEntry*>> blocks = {
        {"di", &board->diData}, {"ai", &board->aiData},   {"aiFloat", &board->aiFloatData},
        {"do", &board->doData}, {"ao", &board->aoData},   {"aoFloat", &board->aoFloatData},
        {"temp", &board->tempData}, {"tempFloat", &board->tempFloatData}};
    for (const auto& block : blocks) {
        // Only the named block takes the reply's values; on a rejected reply every block still
        // holds regCount zeros.
        const QList<quint16> expected =
            block.first == stored ? packet.values : QVector<quint16>(block.second->regCount, 0).toList();
        QCOMPARE(block.second->values, expected);
    }
}

void tst_PellaxioSlaveDeviceInfo::channelModes()
{
    // AI channels in order carry codes 6, 6, 3, 10, 8, 11; AO channels carry 4, 9, 7.
    std::unique_ptr<PellaxioSlaveDeviceInfo> board(PellaxioSlaveDeviceInfo::createSlave(
        1,
        descriptor({{6, 0, 2}, {3, 0, 1}, {10, 0, 1}, {8, 0, 1}, {11, 0, 1}, {4, 0, 1}, {9, 0, 1}, {7, 0, 1}}),
        0, nullptr, nullptr));
    std::unique_ptr<PellaxioSlaveDeviceInfo> doBoard(
        PellaxioSlaveDeviceInfo::createSlave(1, descriptor({{2, 0, 1}, {5, 0, 1}}), 1, nullptr, nullptr));
    std::unique_ptr<PellaxioSlaveDeviceInfo> diOnly(
        PellaxioSlaveDeviceInfo::createSlave(1, descriptor({{1, 0, 4}}), 2, nullptr, nullptr));
    QVERIFY(board && doBoard && diOnly);

    QList<int> ai;
    // Channels -1 and 6 lie outside the six AI channels.
    for (int ch = -1; ch <= 6; ++ch)
        ai << board->aiChannelMode(ch);
    // Modes by code: 6 gives 0, 3 and 10 give 1, 8 gives 2, 11 gives 3; out-of-range channels give
    // 0.
    QCOMPARE(ai, (QList<int>{0, 0, 0, 1, 1, 2, 3, 0}));

    QList<int> ao;
    for (int ch = -1; ch <= 3; ++ch)
        ao << board->aoChannelMode(ch);
    // AO codes 4 and 7 give mode 0 and 9 gives 2; out-of-range channels give 0.
    QCOMPARE(ao, (QList<int>{0, 0, 2, 0, 0}));

    QList<int> dout;
    for (int ch = -1; ch <= 2; ++ch)
        dout << doBoard->doChannelType(ch);
    // doChannelType returns the raw code (2 or 5), and 2 for a channel outside the DO list.
    QCOMPARE(dout, (QList<int>{2, 2, 5, 2}));

    // A board without DO, AI or AO channels answers with these same defaults.
    QCOMPARE(diOnly->doChannelType(0), 2);
    QCOMPARE(diOnly->aiChannelMode(0), 0);
    QCOMPARE(diOnly->aoChannelMode(0), 0);
}

QTEST_GUILESS_MAIN(tst_PellaxioSlaveDeviceInfo)
#include "tst_pellaxioslavedeviceinfo.moc"
