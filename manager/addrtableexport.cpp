/*
 * Writes the master's settings and the register addresses of every extension board's channels into
 * an xlsx workbook. exportAddrTable picks the Chinese or English text set, and exportWithTexts
 * asks for a file name through s_asker and adds the suffix. It then shows a loading view, formats
 * the columns, writes the header block and the board table, saves, and keeps the view up a little
 * longer. Header values come from the master's register map through small lookups that give an
 * empty text for unread registers. setExportFileNameAsker can replace the file dialog.
 */
#include "addrtableexport.h"

#include <QCoreApplication>
#include <QDate>

#include "common.h"
#include "loadingview.h"
#include "pellaxioslavedeviceinfo.h"
#include "savefiledialog.h"
#include "socketpellaxiomaster.h"
#include "xlsxdocument.h"

// Names of the master's register values shown in the header block, indexed by the value.
static const QString linkWorkModeTexts[] = {QStringLiteral("TCPS"), QStringLiteral("TCPC"), QStringLiteral("UDPS"),
                                            QStringLiteral("UDPC")};
// Indexed by the stored register value: 3 gives "9600" and 7 gives "115200".
static const QString uartBaudrateTexts[] = {QStringLiteral("1200"),   QStringLiteral("2400"),
                                            QStringLiteral("4800"),   QStringLiteral("9600"),
                                            QStringLiteral("19200"),  QStringLiteral("38400"),
                                            QStringLiteral("57600"),  QStringLiteral("115200"),
                                            QStringLiteral("230400")};
// Parity value 0 gives "N", so together with baud value 3 the serial line reads 9600-8-N-1.
static const QString uartParityTexts[] = {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("E")};

namespace {

// The board label sits in column 1, then DI uses columns 2 to 5, DO 6 to 9, AI 10 to 14 and AO 15
// to 19, matching the 19 heads.
constexpr int kLastColumn = 19;     // A to S
// Rows 1 to 8 hold the header lines, row 9 the title and row 10 the column heads.
constexpr int kFirstBoardRow = 11;
constexpr int kRowsPerBoard = 16;   // channels beyond 16 of a kind are not listed
// Milliseconds the loading view stays up after the save.
constexpr int kWaitAfterSaveMs = 2500;

// The fixed texts of one language; not translated, the workbook is chosen by language.
struct TableTexts {
    QString caption;
    QString model, modbusAddress, mac, localIp, protocol, localPort, remotePort, serial;
    QString title;
    // One head per column, in column order.
    QString heads[kLastColumn];
};

const TableTexts& chineseTexts()
{
    static const TableTexts texts{
        QStringLiteral("主机信息"),
        QStringLiteral("主机型号:%1"),
        QStringLiteral("主机Modbus地址:%1"),
        QStringLiteral("MAC:%1"),
        QStringLiteral("本地IP:%1"),
        QStringLiteral("网络协议:%1"),
        QStringLiteral("本地端口:%1"),
        QStringLiteral("目标端口:%1"),
        QStringLiteral("串口参数:%1-8-%2-1"),
        QStringLiteral("IO状态寄存器地址表-Quelt分布式IO配置工具 - %1"),
        {QStringLiteral("扩展板系统地址-型号"), QStringLiteral("DI端口号"), QStringLiteral("DI系统端口号"),
         QStringLiteral("输入状态寄存器"), QStringLiteral("备注"), QStringLiteral("DO端口号"),
         QStringLiteral("DO系统端口号"), QStringLiteral("输出状态寄存器"), QStringLiteral("备注"),
         QStringLiteral("AI端口号"), QStringLiteral("AI系统端口号"), QStringLiteral("浮点值寄存器"),
         QStringLiteral("整形值寄存器"), QStringLiteral("备注"), QStringLiteral("AO端口号"),
         QStringLiteral("AO系统端口号"), QStringLiteral("浮点值寄存器"), QStringLiteral("整形值寄存器"),
         QStringLiteral("备注")}};
    return texts;
}

const TableTexts& englishTexts()
{
    static const TableTexts texts{
        QStringLiteral("abstract information"),
        QStringLiteral("Model:%1"),
        QStringLiteral("Modbus address:%1"),
        QStringLiteral("MAC:%1"),
        QStringLiteral("Local IP:%1"),
        QStringLiteral("Network protocol:%1"),
        QStringLiteral("Local port:%1"),
        QStringLiteral("Remote port:%1"),
        QStringLiteral("Serial port parameters:%1-8-%2-1"),
        QStringLiteral("IO status register address table-Quelt distributed IO configuration software - %1"),
        {QStringLiteral("Expansion board system address&model"), QStringLiteral("DI port number"),
         QStringLiteral("DI system port number"), QStringLiteral("input status register"), QStringLiteral("Remark"),
         QStringLiteral("DO port number"), QStringLiteral("DO system port number"),
         QStringLiteral("output status register"), QStringLiteral("Remark"), QStringLiteral("AI port number"),
         QStringLiteral("AI system port number"), QStringLiteral("floating point value register"),
         QStringLiteral("Integer value register"), QStringLiteral("Remark"), QStringLiteral("AO port number"),
         QStringLiteral("AO system port number"), QStringLiteral("floating point value register"),
         QStringLiteral("Integer value register"), QStringLiteral("Remark")}};
    return texts;
}

// The dialog hands back the name as typed; a workbook without its suffix opens nowhere.
QString withWorkbookSuffix(const QString& fileName, const QString& = QString())
{
    // The check is case-insensitive: "Table.XLSX" is kept, and "table" becomes "table.xlsx".
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QLatin1String(".xlsx");
}

QString askWithSaveDialog()
{
    // The dialog starts in the application's directory and filters for .xlsx files.
    return askSaveFileName(nullptr, QString(), QCoreApplication::applicationDirPath(), QStringLiteral("*.xlsx"),
                           withWorkbookSuffix);
}

// The current source of file names; setExportFileNameAsker replaces it.
ExportFileNameAsker s_asker = askWithSaveDialog;

// First value of a master register; false when it was never read.
bool firstValue(const SocketPellaxioMaster* master, const char* key, quint16* value)
{
    // A missing key yields an empty RegEntry, so a register absent from the map also counts as
    // unread.
    const QList<quint16> values = master->regMap.value(QLatin1String(key)).values;
    if (values.isEmpty())
        return false;
    *value = values.first();
    return true;
}

// Entry of a name table for the register's first value; "" when the register was never read or
// its value lies outside the table.
template <int N>
QString tableText(const SocketPellaxioMaster* master, const char* key, const QString (&table)[N])
{
    quint16 value = 0;
    // A value equal to or beyond the table size gives an empty text, e.g. baud value 9 against
    // nine entries.
    if (!firstValue(master, key, &value) || value >= N)
        return QString();
    return table[value];
}

QString numberText(const SocketPellaxioMaster* master, const char* key)
{
    quint16 value = 0;
    return firstValue(master, key, &value) ? QString::number(value) : QString();
}

QString addressText(int address)
{
    // Lower-case hex padded to four digits: 255 gives 0xff, then 0x00ff.
    return padAddrText(QStringLiteral("0x%1").arg(address, 0, 16));
}

void writeHeader(XlsxDocument& doc, const SocketPellaxioMaster* master, const TableTexts& texts,
                 const XlsxFormat& heading)
{
    // Column 1 of rows 1 to 8 is merged for the caption; the eight lines go beside it in column 2.
    doc.mergeRange(1, 1, 8, 1);
    doc.write(1, 1, texts.caption, heading);
    doc.setColumnWidth(1, 18.0);

    QString workMode;
    quint16 mode = 0;
    // Unlike tableText, a mode of 4 or more falls back to TCPS instead of an empty text (7 shows
    // TCPS); an unread mode stays empty.
    if (firstValue(master, "REG_MAP_KEY_LINK_WORK_MODE", &mode))
        workMode = mode < 4 ? linkWorkModeTexts[mode] : linkWorkModeTexts[0];
    // The serial settings are shown only when both values are known.
    const QString baud = tableText(master, "REG_MAP_KEY_UART_BAUDRATE", uartBaudrateTexts);
    const QString parity = tableText(master, "REG_MAP_KEY_UART_PARITY", uartParityTexts);
    // Unless both values are known, only the label up to its colon is kept, e.g. "Serial port
    // parameters:".
    const QString serial = baud.isEmpty() || parity.isEmpty() ? texts.serial.section(QLatin1Char(':'), 0, 0) + ':'
                                                              : texts.serial.arg(baud, parity);
    const QStringList lines{
        texts.model.arg(master->moduleModel()),
        texts.modbusAddress.arg(master->modbusAddress()),
        texts.mac.arg(master->macString()),
        texts.localIp.arg(master->ip),
        texts.protocol.arg(workMode),
        texts.localPort.arg(numberText(master, "REG_MAP_KEY_LINK_LOCAL_PORT")),
        texts.remotePort.arg(numberText(master, "REG_MAP_KEY_LINK_DES_PORT")),
        serial,
    };
    for (int i = 0; i < lines.size(); ++i)
        doc.write(1 + i, 2, lines.at(i));

    // The title spans all 19 columns of row 9 and carries today's date as yyyy-MM-dd.
    doc.mergeRange(9, 1, 9, kLastColumn);
    doc.write(9, 1, texts.title.arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), heading);
    for (int col = 1; col <= kLastColumn; ++col)
        doc.write(10, col, texts.heads[col - 1]);
}

void writeBoards(XlsxDocument& doc, const SocketPellaxioMaster* master)
{
    int row = kFirstBoardRow;
    // System port numbers run on across boards: the second board's first DI continues after the
    // first board's last listed DI.
    int diNumber = 1, doNumber = 1, aiNumber = 1, aoNumber = 1;
    for (int position = 0; position < master->slaveList.size(); ++position) {
        const PellaxioSlaveDeviceInfo* board = master->slaveList.at(position);
        if (!board)
            continue;
        const IoChannelCount counts = board->channelCounts();
        // The label uses the position in slaveList, not the slot number, and the list has no
        // entries for empty slots.
        doc.write(row, 1, QStringLiteral("%1-%2").arg(position).arg(board->moduleModel()));
        int used = 0;
        for (int i = 0; i < kRowsPerBoard; ++i) {
            const int r = row + i;
            // Rows stop after the largest of the four counts, and never go past 16.
            if (i >= counts.diCount && i >= counts.doCount && i >= counts.aiCount && i >= counts.aoCount)
                break;
            if (i < counts.diCount) {
                doc.write(r, 2, QStringLiteral("DI-%1").arg(i + 1));
                doc.write(r, 3, QStringLiteral("DI-%1").arg(diNumber++));
                doc.write(r, 4, addressText(board->diData.startReg + i));
            }
            if (i < counts.doCount) {
                doc.write(r, 6, QStringLiteral("DO-%1").arg(i + 1));
                doc.write(r, 7, QStringLiteral("DO-%1").arg(doNumber++));
                doc.write(r, 8, addressText(board->doData.startReg + i));
            }
            if (i < counts.aiCount) {
                doc.write(r, 10, QStringLiteral("AI-%1").arg(i + 1));
                doc.write(r, 11, QStringLiteral("AI-%1").arg(aiNumber++));
                // Float values take two registers per channel, so channel i sits at start + 2i;
                // integer values take one register each.
                doc.write(r, 12, addressText(board->aiFloatData.startReg + 2 * i));
                doc.write(r, 13, addressText(board->aiData.startReg + i));
            }
            if (i < counts.aoCount) {
                doc.write(r, 15, QStringLiteral("AO-%1").arg(i + 1));
                doc.write(r, 16, QStringLiteral("AO-%1").arg(aoNumber++));
                doc.write(r, 17, addressText(board->aoFloatData.startReg + 2 * i));
                doc.write(r, 18, addressText(board->aoData.startReg + i));
            }
            used = i + 1;
        }
        // With 8 DI and 4 DO a board uses rows 11 to 18 and the next starts at 20. With 16 rows it
        // uses 11 to 26 and the next starts at 27. A board with no channels has only its label
        // row, and the next board starts on the row after it.
        if (used >= 2)
            doc.mergeRange(row, 1, row + used - 1, 1);
        // A board that fills all its rows is followed directly by the next; any other by one empty row.
        row += used == kRowsPerBoard ? kRowsPerBoard : used + 1;
    }
}

bool exportWithTexts(SocketPellaxioMaster* master, const TableTexts& texts, bool* cancelled)
{
    // Reset first, so a false return with the flag unset means failure, not cancelling.
    if (cancelled)
        *cancelled = false;
    if (!master)
        return false;
    const QString typed = s_asker();
    // An empty name from the asker counts as the user cancelling.
    if (typed.isEmpty()) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    const QString fileName = withWorkbookSuffix(typed);

    // Created without a parent and released with deleteLater once the wait is over.
    auto* busy = new LoadingView(nullptr);
    busy->show();

    XlsxFormat format;
    format.fontName = QStringLiteral("宋体");
    XlsxDocument doc;
    // All 19 columns get width 14 and the plain font before the heading settings are added to
    // format.
    for (int col = 1; col <= kLastColumn; ++col) {
        doc.setColumnWidth(col, 14.0);
        doc.setColumnFormat(col, format);
    }
    // From here format is the heading style, used only for the caption and the title.
    format.hAlign = XlsxFormat::HAlignCenter;
    format.vAlign = XlsxFormat::VAlignCenter;
    format.bold = true;
    format.fontSize = 16;
    writeHeader(doc, master, texts, format);
    writeBoards(doc, master);
    const bool saved = doc.save(fileName);

    // The wait runs whether the save worked or not, and the result is returned only after it.
    Common::delayMs(kWaitAfterSaveMs);
    busy->deleteLater();
    return saved;
}

} // namespace

bool exportAddrTable(SocketPellaxioMaster* master, bool english, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    // A null master is refused before any dialog opens.
    if (!master)
        return false;
    return english ? exportAddrTableEn(master, cancelled) : exportAddrTableCn(master, cancelled);
}

bool exportAddrTableCn(SocketPellaxioMaster* master, bool* cancelled)
{
    return exportWithTexts(master, chineseTexts(), cancelled);
}

bool exportAddrTableEn(SocketPellaxioMaster* master, bool* cancelled)
{
    return exportWithTexts(master, englishTexts(), cancelled);
}

QString padAddrText(QString text)
{
    // Zeros go after a "0x" prefix; a text shorter than the prefix is padded at its end.
    const int position = qMin(2, text.size());
    // "0xff" becomes "0x00ff", and "7" becomes "700000"; texts of six or more characters are
    // unchanged.
    while (text.size() < 6)
        text.insert(position, QLatin1Char('0'));
    return text;
}

void setExportFileNameAsker(ExportFileNameAsker asker)
{
    // A null asker restores the save dialog.
    s_asker = asker ? asker : askWithSaveDialog;
}
