/*
 * Tests the export of a master's address table to a workbook. Masters are built from register
 * replies that go through the device's own read requests and reply parser, as a search would load
 * them. exportAddrTable is then run with askTestFileName in place of the save dialog, and the file
 * is read back as JSON (cells, merges, styles, widths, column fonts) for comparison. s_fileName
 * and s_asked are shared by the asker and the tests, and init resets them. The real dialog is used
 * only in saveDialogAsksBeforeReplacing, which puts the test asker back on exit. The busy view,
 * the time spent, the cancel and failure outcomes and the panel's log rows are checked too.
 */
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "addrtableexport.h"
#include "filedialoganswerer.h"
#include "loadingview.h"
#include "logooutput.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "vudpdevicemanager.h"
#include "rtuframe.h"
#include "xlsxreadback.h"

namespace {

// A device's answer to a read of holding registers: [unit][03][byte count][words][CRC low, high].
QByteArray holdingReply(quint8 unit, const QList<quint16>& regs)
{
    QByteArray frame;
    // The byte count is two per register, so {502} gives 05 03 02 01 F6 for unit 5 before the CRC.
    frame.append(char(unit)).append(char(0x03)).append(char(regs.size() * 2));
    for (quint16 reg : regs)
        frame.append(char(reg >> 8)).append(char(reg & 0xFF));
    return withCrc(frame);
}

// Hands the device the reply to its own read request that starts at start.
bool answer(AbsModbusDeviceInfo* device, quint16 start, const QList<quint16>& regs)
{
    // Only a request with the same start and the same count is answered, so the reply goes through
    // parseReadReply exactly as one from the wire would.
    for (const ModbusCmdPacket& request : device->readCmdList()) {
        if (request.startReg != start || request.regCount != regs.size())
            continue;
        const QByteArray reply = holdingReply(request.slave, regs);
        return device->updateRegMap(ModbusCmd::parseReadReply(request, reply));
    }
    // No request matched, for example because the count of regs differs from what the device reads
    // at that start.
    return false;
}

// regs must hold as many words as the device reads for that key, or answer finds no request and
// returns false.
bool answerKey(AbsModbusDeviceInfo* device, const char* key, const QList<quint16>& regs)
{
    return answer(device, device->regMap.value(QLatin1String(key)).startReg, regs);
}

struct BoardSpec {
    QByteArray model;
    QList<QPair<int, int>> groups; // type code, channel count
};

// A descriptor of 18 registers: byte 3 the number of groups with group 0, group g (from 1) at
// bytes 4 + 3g .. 6 + 3g as [type code, 0, channel count].
QList<quint16> descriptorRegs(const BoardSpec& spec)
{
    // 36 bytes are 18 registers; the bytes of group 0 (4 to 6) and bytes 0 to 2 stay zero. {{DI,
    // 2}, {AO, 3}} gives byte 3 = 3, bytes 7 and 9 = 1 and 2, and bytes 10 and 12 = 4 and 3.
    QByteArray bytes(36, '\0');
    bytes[3] = char(spec.groups.size() + 1);
    for (int g = 1; g <= spec.groups.size(); ++g) {
        bytes[4 + 3 * g] = char(spec.groups.at(g - 1).first);
        bytes[6 + 3 * g] = char(spec.groups.at(g - 1).second);
    }
    return textRegs(bytes, 18);
}

// Type codes as the descriptor carries them in the first byte of each group.
enum : int { DI = 1, DO = 2, AI = 6, AO = 4, TEMP = 12 };

// A master loaded the way the search loads it: register replies, then descriptor replies that
// build the boards, then each board's own model register.
SocketPellaxioMaster* makeMaster(const QList<BoardSpec>& boards)
{
    auto* master = new SocketPellaxioMaster;
    master->setModbusAddress(5);
    master->ip = QStringLiteral("10.77.0.2");
    // Each slot's descriptor is read 18 registers after the last. One that is not taken stops the
    // whole run with qFatal.
    for (int slot = 0; slot < boards.size(); ++slot) {
        if (!answer(master, quint16(SocketPellaxioMaster::kDescriptorStart + 18 * slot), descriptorRegs(boards[slot])))
            qFatal("descriptor of slot %d not taken", slot);
    }
    // A board's model register exists only once its descriptor reply has created the board, hence
    // the second pass. An empty model stays unread, which gives a label such as "3-".
    for (int i = 0; i < boards.size() && i < master->slaveList.size(); ++i) {
        if (!boards[i].model.isEmpty())
            answerKey(master->slaveList[i], "REG_MAP_KEY_MODULE_MODEL", textRegs(boards[i].model, 8));
    }
    return master;
}

// The path the asker hands back; empty stands for a cancelled choice. s_asked counts the asker's
// calls.
QString s_fileName;
int s_asked = 0;
QString askTestFileName()
{
    ++s_asked;
    return s_fileName;
}

// Looks among top-level widgets, so it returns nullptr once the view has been deleted.
LoadingView* busyView()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<LoadingView*>(widget))
            return view;
    }
    return nullptr;
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class tst_addrTableExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void padAddrText_data();
    void padAddrText();
    void chineseWorkbookWithBoards();
    void englishHeaderOfUnreadAndOddValues();
    void nameGetsTheWorkbookSuffix_data();
    void nameGetsTheWorkbookSuffix();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
    void cancelAndNullMaster();
    void saveFailure();
    void panelLogsTheOutcome();

private:
    // One folder for the whole run, so files written by earlier tests are still there.
    QTemporaryDir m_dir;
};

void tst_addrTableExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every test but the replace one gets its name from s_fileName without a dialog.
    setExportFileNameAsker(askTestFileName);
}

void tst_addrTableExport::init()
{
    s_asked = 0;
    s_fileName.clear();
}

void tst_addrTableExport::padAddrText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("padded");
    // After "0x" the hex digits are padded to four, more than four are kept as they are, and an
    // empty text gives six zeros.
    QTest::newRow("0x0") << "0x0" << "0x0000";
    QTest::newRow("0x3e8") << "0x3e8" << "0x03e8";
    QTest::newRow("0xffff") << "0xffff" << "0xffff";
    QTest::newRow("0x1f400 five digits") << "0x1f400" << "0x1f400";
    QTest::newRow("0x") << "0x" << "0x0000";
    QTest::newRow("empty") << "" << "000000";
}

void tst_addrTableExport::padAddrText()
{
    QFETCH(QString, text);
    QFETCH(QString, padded);
    QCOMPARE(::padAddrText(text), padded);
}

void tst_addrTableExport::chineseWorkbookWithBoards()
{
    QScopedPointer<SocketPellaxioMaster> master(makeMaster({
        {"QM-DI4", {{DI, 4}}},
        {"QM-DI4B", {{DI, 4}}},
        {"QM-2DI3AO", {{DI, 2}, {AO, 3}}},
        {"", {{DI, 16}}},
        {"QM-TEMP", {{TEMP, 4}}},
        {"QM-DI20", {{DI, 20}, {AI, 2}}},
        {"QM-DIDO", {{DI, 1}, {DO, 1}}},
    }));
    QCOMPARE(master->slaveList.size(), 7);
    // The master's model takes 12 registers, a board's 8.
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_MODULE_MODEL", textRegs("QM9100-T", 12)));
    // Three words give the six MAC bytes 00-1A-2B-3C-4D-5E.
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_NET_MAC_ADDR", {0x001A, 0x2B3C, 0x4D5E}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_LINK_WORK_MODE", {2}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_LINK_LOCAL_PORT", {502}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_LINK_DES_PORT", {65535}));
    // Index 7 and parity 2 are expected to give 115200 and E in B8.
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_UART_BAUDRATE", {7}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_UART_PARITY", {2}));

    // An existing file is replaced by the new workbook.
    s_fileName = m_dir.filePath(QStringLiteral("table-cn.xlsx"));
    QFile old(s_fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not a workbook");
    old.close();

    bool busyShown = false;
    // exportAddrTable keeps the event loop running while it waits, so this timer fires during the
    // export and sees the busy view open.
    QTimer::singleShot(200, this, [&busyShown] { busyShown = busyView() && busyView()->isVisible(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(exportAddrTable(master.data(), false));
    // A real export takes at least 2.4 s; cancelAndNullMaster relies on that difference.
    QVERIFY(clock.elapsed() >= 2400);
    QVERIFY(busyShown);
    QCOMPARE(s_asked, 1);
    // Runs the pending deferred deletes, so the view's deleteLater takes effect before it is
    // looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!busyView());

    QString error;
    const QJsonObject book = readBackWorkbook(s_fileName, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QJsonObject cells = book["cells"].toObject();
    // Every cell is written as text, addresses and numbers included.
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        QVERIFY2(it.value().isString(), qPrintable(it.key()));

    const QJsonObject header{
        {"A1", "主机信息"},
        {"B1", "主机型号:QM9100-T"},
        {"B2", "主机Modbus地址:5"},
        {"B3", "MAC:00-1A-2B-3C-4D-5E"},
        {"B4", "本地IP:10.77.0.2"},
        {"B5", "网络协议:UDPS"},
        {"B6", "本地端口:502"},
        {"B7", "目标端口:65535"},
        {"B8", "串口参数:115200-8-E-1"},
        {"A9", "IO状态寄存器地址表-Quelt分布式IO配置工具 - " + today()},
    };
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        QCOMPARE(cells.take(it.key()).toString(), it.value().toString());
    const QStringList heads{"扩展板系统地址-型号", "DI端口号", "DI系统端口号", "输入状态寄存器", "备注",
                            "DO端口号", "DO系统端口号", "输出状态寄存器", "备注", "AI端口号",
                            "AI系统端口号", "浮点值寄存器", "整形值寄存器", "备注", "AO端口号",
                            "AO系统端口号", "浮点值寄存器", "整形值寄存器", "备注"};
    for (int col = 0; col < heads.size(); ++col)
        QCOMPARE(cells.take(QChar('A' + col) + QStringLiteral("10")).toString(), heads[col]);

    // Board rows, counted by hand: labels, port and system numbers, register addresses.
    QJsonObject rows;
    auto put = [&rows](const QString& cell, const QString& text) { rows.insert(cell, text); };
    auto hex = [](int address) { return QStringLiteral("0x%1").arg(address, 4, 16, QLatin1Char('0')); };
    // A board takes one row more than its longest column, capped at 16. Board 0 uses rows 11 to
    // 15, board 2 uses 21 to 24 (three AO), board 3 uses 25 to 40 and the TEMP board only row 41.
    // DI system numbers and addresses run on across boards. AI and AO restart per type, with float
    // registers from 0x03e8 in steps of two and integer ones from 0.
    put("A11", "0-QM-DI4");
    for (int i = 0; i < 4; ++i) {
        put(QString("B%1").arg(11 + i), QString("DI-%1").arg(i + 1));
        put(QString("C%1").arg(11 + i), QString("DI-%1").arg(i + 1));
        put(QString("D%1").arg(11 + i), hex(i));
    }
    put("A16", "1-QM-DI4B");
    for (int i = 0; i < 4; ++i) {
        put(QString("B%1").arg(16 + i), QString("DI-%1").arg(i + 1));
        put(QString("C%1").arg(16 + i), QString("DI-%1").arg(5 + i));
        put(QString("D%1").arg(16 + i), hex(4 + i));
    }
    put("A21", "2-QM-2DI3AO");
    for (int i = 0; i < 2; ++i) {
        put(QString("B%1").arg(21 + i), QString("DI-%1").arg(i + 1));
        put(QString("C%1").arg(21 + i), QString("DI-%1").arg(9 + i));
        put(QString("D%1").arg(21 + i), hex(8 + i));
    }
    for (int i = 0; i < 3; ++i) {
        put(QString("O%1").arg(21 + i), QString("AO-%1").arg(i + 1));
        put(QString("P%1").arg(21 + i), QString("AO-%1").arg(i + 1));
        put(QString("Q%1").arg(21 + i), hex(1000 + 2 * i));
        put(QString("R%1").arg(21 + i), hex(i));
    }
    put("A25", "3-");
    for (int i = 0; i < 16; ++i) {
        put(QString("B%1").arg(25 + i), QString("DI-%1").arg(i + 1));
        put(QString("C%1").arg(25 + i), QString("DI-%1").arg(11 + i));
        put(QString("D%1").arg(25 + i), hex(10 + i));
    }
    put("A41", "4-QM-TEMP");
    put("A42", "5-QM-DI20");
    for (int i = 0; i < 16; ++i) {
        put(QString("B%1").arg(42 + i), QString("DI-%1").arg(i + 1));
        put(QString("C%1").arg(42 + i), QString("DI-%1").arg(27 + i));
        put(QString("D%1").arg(42 + i), hex(26 + i));
    }
    for (int i = 0; i < 2; ++i) {
        put(QString("J%1").arg(42 + i), QString("AI-%1").arg(i + 1));
        put(QString("K%1").arg(42 + i), QString("AI-%1").arg(i + 1));
        put(QString("L%1").arg(42 + i), hex(1000 + 2 * i));
        put(QString("M%1").arg(42 + i), hex(i));
    }
    // The 20-DI board lists 16 (system numbers up to 42) but its 20 channels move the next base.
    put("A58", "6-QM-DIDO");
    put("B58", "DI-1");
    // Board 5 lists system numbers 27 to 42, so this one is 43. Its addresses started at 26 and it
    // has 20 channels, so this one is 26 + 20 = 46, 0x002e.
    put("C58", "DI-43");
    put("D58", "0x002e");
    put("F58", "DO-1");
    put("G58", "DO-1");
    put("H58", "0x0000");
    QCOMPARE(cells, rows);

    // Merges cover a board's listed rows only (A11:A14, not A15). They are expected in text order
    // of the ranges, where "A11" sorts before "A1:". Boards of one row get no merge.
    QCOMPARE(book["merges"].toArray(),
             QJsonArray({"A11:A14", "A16:A19", "A1:A8", "A21:A23", "A25:A40", "A42:A57", "A9:S9"}));

    // Font, size, bold, then the horizontal and vertical alignment. B1 shares the font but is not
    // bold.
    const QJsonArray heading{QStringLiteral("宋体"), 16, true, "center", "center"};
    QCOMPARE(book["styles"].toObject()["A1"].toArray(), heading);
    QCOMPARE(book["styles"].toObject()["A9"].toArray(), heading);
    QCOMPARE(book["styles"].toObject()["B1"].toArray().at(2).toBool(), false);
    const QJsonObject widths = book["widths"].toObject();
    const QJsonObject colFonts = book["colfonts"].toObject();
    QCOMPARE(widths.size(), 19);
    for (int col = 0; col < 19; ++col) {
        const QString letter(QChar('A' + col));
        // Column A is wider than the other 18 columns; the tolerance allows for rounding in the
        // stored widths.
        QVERIFY2(qAbs(widths[letter].toDouble() - (col == 0 ? 18.71 : 14.71)) < 0.05, qPrintable(letter));
        QCOMPARE(colFonts[letter].toString(), QStringLiteral("宋体"));
    }
}

void tst_addrTableExport::englishHeaderOfUnreadAndOddValues()
{
    // No boards, a work mode beyond the table, a baud index beyond its table, registers never read.
    QScopedPointer<SocketPellaxioMaster> master(makeMaster({}));
    // With the IP cleared and the model, local port and MAC never read, the labels stand alone and
    // the MAC reads as zeros.
    master->ip.clear();
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_LINK_WORK_MODE", {7}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_LINK_DES_PORT", {0}));
    // Baud index 9 leaves B8 empty even though the parity was read.
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_UART_BAUDRATE", {9}));
    QVERIFY(answerKey(master.data(), "REG_MAP_KEY_UART_PARITY", {1}));
    s_fileName = m_dir.filePath(QStringLiteral("table-en.xlsx"));
    QVERIFY(exportAddrTable(master.data(), true));

    const QJsonObject book = readBackWorkbook(s_fileName);
    QJsonObject cells = book["cells"].toObject();
    const QJsonObject header{
        {"A1", "abstract information"},
        {"B1", "Model:"},
        {"B2", "Modbus address:5"},
        {"B3", "MAC:00-00-00-00-00-00"},
        {"B4", "Local IP:"},
        {"B5", "Network protocol:TCPS"},
        {"B6", "Local port:"},
        {"B7", "Remote port:0"},
        {"B8", "Serial port parameters:"},
        {"A9", "IO status register address table-Quelt distributed IO configuration software - " + today()},
    };
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        QCOMPARE(cells.take(it.key()).toString(), it.value().toString());
    const QStringList heads{"Expansion board system address&model", "DI port number", "DI system port number",
                            "input status register", "Remark", "DO port number", "DO system port number",
                            "output status register", "Remark", "AI port number", "AI system port number",
                            "floating point value register", "Integer value register", "Remark",
                            "AO port number", "AO system port number", "floating point value register",
                            "Integer value register", "Remark"};
    for (int col = 0; col < heads.size(); ++col)
        QCOMPARE(cells.take(QChar('A' + col) + QStringLiteral("10")).toString(), heads[col]);
    // Without boards nothing follows row 10, and only the two header ranges are merged.
    QCOMPARE(cells, QJsonObject()); // rows 1 to 10 only
    QCOMPARE(book["merges"].toArray(), QJsonArray({"A1:A8", "A9:S9"}));
}

void tst_addrTableExport::nameGetsTheWorkbookSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // The suffix is added when missing, even after another dot. An upper-case ".XLSX" counts as
    // present.
    QTest::newRow("bare name") << "table" << "table.xlsx";
    QTest::newRow("other suffix") << "table.v2" << "table.v2.xlsx";
    QTest::newRow("upper-case suffix kept") << "TABLE.XLSX" << "TABLE.XLSX";
}

void tst_addrTableExport::nameGetsTheWorkbookSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QScopedPointer<SocketPellaxioMaster> master(makeMaster({{"QM-DI4", {{DI, 4}}}}));
    s_fileName = dir.filePath(typed);
    QVERIFY(exportAddrTable(master.data(), false));
    // A fresh folder, so the one file in it must be the name actually written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {written});
    QString error;
    const QJsonObject book = readBackWorkbook(dir.filePath(written), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(book["cells"].toObject()["A11"].toString(), QStringLiteral("0-QM-DI4"));
}

void tst_addrTableExport::saveDialogAsksBeforeReplacing_data()
{
    addReplaceColumns();
    // The existing file always has the suffix, so the question must name the full name even when a
    // bare name was typed.
    QTest::newRow("bare name, No") << "plant" << "plant.xlsx" << int(QMessageBox::No);
    QTest::newRow("bare name, Yes") << "plant" << "plant.xlsx" << int(QMessageBox::Yes);
    QTest::newRow("dotted name, No") << "plant.v2" << "plant.v2.xlsx" << int(QMessageBox::No);
    QTest::newRow("dotted name, Yes") << "plant.v2" << "plant.v2.xlsx" << int(QMessageBox::Yes);
}

// The real save dialog beside a workbook of the name that will be written: the question names
// that file, and No leaves it alone with the dialog still open (the user then cancels).
void tst_addrTableExport::saveDialogAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(int, reply);
    // nullptr brings back the real save dialog. The guard puts the test asker back even when a
    // QVERIFY returns early.
    setExportFileNameAsker(nullptr);
    const auto restore = qScopeGuard([] { setExportFileNameAsker(askTestFileName); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(existing), "old workbook"));
    QScopedPointer<SocketPellaxioMaster> master(makeMaster({{"QM-DI4", {{DI, 4}}}}));

    // No filter is chosen; the answerer goes to dir, types the name and answers the replace
    // question with reply.
    FileDialogAnswerer answer(QString(), typed, QMessageBox::StandardButton(reply), dir.path());
    bool cancelled = false;
    const bool exported = exportAddrTable(master.data(), false, &cancelled);
    const QString mismatch = answer.replaceMismatch(existing, QMessageBox::StandardButton(reply));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Neither answer may leave a second file, such as one without the suffix.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {existing});
    if (reply == QMessageBox::No) {
        // After No the dialog comes back, and the answerer cancels it. The export then reports a
        // cancel and the old bytes stay.
        QVERIFY(!exported);
        QVERIFY(cancelled);
        QFile kept(dir.filePath(existing));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old workbook"));
    } else {
        QVERIFY(exported);
        QString error;
        const QJsonObject book = readBackWorkbook(dir.filePath(existing), &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        QCOMPARE(book["cells"].toObject()["A11"].toString(), QStringLiteral("0-QM-DI4"));
    }
}

void tst_addrTableExport::cancelAndNullMaster()
{
    // A null master fails before any name is asked for.
    QVERIFY(!exportAddrTable(nullptr, false));
    QVERIFY(!exportAddrTable(nullptr, true));
    QCOMPARE(s_asked, 0);

    QScopedPointer<SocketPellaxioMaster> master(makeMaster({{"QM-DI4", {{DI, 4}}}}));
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    QElapsedTimer clock;
    clock.start();
    s_fileName.clear(); // the dialog was cancelled
    bool cancelled = false;
    QVERIFY(!exportAddrTable(master.data(), false, &cancelled));
    QVERIFY(cancelled);
    cancelled = false;
    QVERIFY(!exportAddrTable(master.data(), true, &cancelled));
    QVERIFY(cancelled);
    QCOMPARE(s_asked, 2);
    // Well under the 2.4 s of a real export, so a cancel skips the busy wait.
    QVERIFY(clock.elapsed() < 2000); // no busy wait
    QVERIFY(!busyView());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
}

void tst_addrTableExport::saveFailure()
{
    QScopedPointer<SocketPellaxioMaster> master(makeMaster({{"QM-DI4", {{DI, 4}}}}));
    s_fileName = m_dir.filePath(QStringLiteral("no/such/dir/table.xlsx"));
    // Starts true so that the failure is seen to set it false and is not counted as a cancel.
    bool cancelled = true;
    QVERIFY(!exportAddrTable(master.data(), false, &cancelled));
    QVERIFY(!cancelled);
    QVERIFY(!QFile::exists(s_fileName));
    // The busy view is gone after a failed write too, once deferred deletes have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!busyView());
}

void tst_addrTableExport::panelLogsTheOutcome()
{
    QFile config(QStringLiteral("m_config.json"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("{\"LanguageChaged\": \"YES\"}");
    config.close();
    // The scoped pointer deletes the panel instance when the test ends.
    QScopedPointer<VUdpDeviceManager> panel(VUdpDeviceManager::instance());
    SocketPellaxioMaster* master = makeMaster({{"QM-DI4", {{DI, 4}}}});
    panel->loadedMasters.append(master);
    // onExportReq exports the selected master.
    panel->selectedMaster = master;
    QTableWidget* log = logoOutput::instance()->findChild<QTableWidget*>();

    // A cancelled file choice says nothing.
    int rows = log->rowCount();
    s_fileName.clear();
    panel->onExportReq();
    QCOMPARE(log->rowCount(), rows);

    // A workbook that could not be written is reported in red.
    s_fileName = m_dir.filePath(QStringLiteral("no/such/dir/table.xlsx"));
    panel->onExportReq();
    // Exactly one row, so the cancel above really added none.
    QCOMPARE(log->rowCount(), rows + 1);
    QCOMPARE(log->item(rows, 2)->text(), QStringLiteral("导出地址表失败"));
    QCOMPARE(log->item(rows, 2)->foreground().color(), QColor(Qt::red));

    s_fileName = m_dir.filePath(QStringLiteral("panel.xlsx"));
    panel->onExportReq();
    QCOMPARE(log->item(rows + 1, 2)->text(), QStringLiteral("导出地址表成功"));
    // Empties the panel's device list before the panel is deleted.
    panel->clearDeviceList();
}

QTEST_MAIN(tst_addrTableExport)
#include "tst_addrtableexport.moc"
