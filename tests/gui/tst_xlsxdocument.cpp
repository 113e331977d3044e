/*
 * Builds workbooks with XlsxDocument, saves them into a temporary directory and reads them back
 * with readBackWorkbook as JSON. That JSON holds the sheets, the cell texts by address, the
 * merges, the per-cell styles, the column widths and the column fonts. The tests cover cells,
 * merges and column formats, refusing coordinates outside the sheet, replacing an existing file,
 * and failed saves that leave nothing behind. write and mergeRange take the row first and then the
 * column, both counted from 1, so write(2, 2) fills B2.
 */
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include "xlsxdocument.h"
#include "xlsxreadback.h"

class tst_XlsxDocument : public QObject
{
    Q_OBJECT

private slots:
    void writesCellsMergesAndColumns();
    void rejectsCellsOutsideTheSheet_data();
    void rejectsCellsOutsideTheSheet();
    void replacesAnExistingFile();
    void failedSaveReportsAndLeavesNoFile();

private:
    // One directory serves every test of the object; rows of the same test reuse one file name and
    // overwrite it.
    QTemporaryDir m_dir;
};

void tst_XlsxDocument::writesCellsMergesAndColumns()
{
    XlsxFormat plain;
    plain.fontName = QStringLiteral("宋体");
    // heading starts as a copy of plain, so it shares the font and adds size, bold and centring.
    XlsxFormat heading = plain;
    heading.fontSize = 16;
    heading.bold = true;
    heading.hAlign = XlsxFormat::HAlignCenter;
    heading.vAlign = XlsxFormat::VAlignCenter;

    XlsxDocument doc;
    for (int col = 1; col <= 3; ++col) {
        QVERIFY(doc.setColumnWidth(col, 14.0));
        QVERIFY(doc.setColumnFormat(col, plain));
    }
    QVERIFY(doc.setColumnWidth(1, 18.0)); // keeps the column's font
    // Rows 1 to 4 of column 1 give A1:A4, and row 5 across columns 1 to 3 gives A5:C5.
    QVERIFY(doc.mergeRange(1, 1, 4, 1));
    QVERIFY(doc.write(1, 1, QStringLiteral("主机信息"), heading));
    QVERIFY(doc.mergeRange(5, 1, 5, 3));
    QVERIFY(doc.write(5, 1, QStringLiteral("title"), heading));
    QVERIFY(doc.write(2, 2, QStringLiteral("MAC:00-1A")));
    // Text that looks like a hex number stays text.
    QVERIFY(doc.write(3, 3, QStringLiteral("0x03e8")));
    QVERIFY(doc.write(3, 2, QStringLiteral("overwritten")));
    QVERIFY(doc.write(3, 2, QStringLiteral("12"))); // text stays text, the last write wins

    const QString path = m_dir.filePath(QStringLiteral("cells.xlsx"));
    QVERIFY(doc.save(path));

    QString error;
    const QJsonObject book = readBackWorkbook(path, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(book["sheets"].toArray().size(), 1);
    const QJsonObject cells = book["cells"].toObject();
    // Five cells: A1, A5, B2, C3, and B3 counted once despite being written twice.
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells["A1"].toString(), QStringLiteral("主机信息"));
    QCOMPARE(cells["A5"].toString(), QStringLiteral("title"));
    QCOMPARE(cells["B2"].toString(), QStringLiteral("MAC:00-1A"));
    QVERIFY(cells["B3"].isString());
    QCOMPARE(cells["B3"].toString(), QStringLiteral("12"));
    QCOMPARE(cells["C3"].toString(), QStringLiteral("0x03e8"));

    // Merges come back in the order they were added.
    QCOMPARE(book["merges"].toArray(), QJsonArray({"A1:A4", "A5:C5"}));

    const QJsonArray headingStyle = book["styles"].toObject()["A1"].toArray();
    // The style array reads font, size, bold, horizontal alignment, vertical alignment.
    QCOMPARE(headingStyle, QJsonArray({QStringLiteral("宋体"), 16, true, "center", "center"}));
    // A cell without a format of its own takes its column's (font only).
    const QJsonArray plainStyle = book["styles"].toObject()["B2"].toArray();
    QCOMPARE(plainStyle.at(0).toString(), QStringLiteral("宋体"));
    // The heading's size must not leak into a plain cell.
    QVERIFY(plainStyle.at(1).toDouble() != 16);
    QCOMPARE(plainStyle.at(2).toBool(), false);

    // Widths come back with the spreadsheet's padding (14 -> 14.71).
    const QJsonObject widths = book["widths"].toObject();
    QVERIFY(qAbs(widths["A"].toDouble() - 18.71) < 0.05);
    QVERIFY(qAbs(widths["B"].toDouble() - 14.71) < 0.05);
    QVERIFY(qAbs(widths["C"].toDouble() - 14.71) < 0.05);
    // Only the columns that were set get a width.
    QVERIFY(!widths.contains("D"));
    const QJsonObject colFonts = book["colfonts"].toObject();
    for (const char* col : {"A", "B", "C"})
        QCOMPARE(colFonts[col].toString(), QStringLiteral("宋体"));
}

void tst_XlsxDocument::rejectsCellsOutsideTheSheet_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<bool>("cellOk");
    QTest::addColumn<bool>("mergeOk");
    // Whether a cell is accepted depends only on the first row and column. A merge also needs more
    // than one cell with its first corner at or before its last. A sheet's limits are 1048576 rows
    // and 16384 columns.
    QTest::newRow("A1:B2") << 1 << 1 << 2 << 2 << true << true;
    QTest::newRow("row 0") << 0 << 1 << 2 << 1 << false << false;
    QTest::newRow("column 0") << 1 << 0 << 1 << 2 << false << false;
    QTest::newRow("single cell") << 3 << 3 << 3 << 3 << true << false;
    QTest::newRow("inverted") << 4 << 1 << 2 << 1 << true << false;
    QTest::newRow("past last row") << 1048577 << 1 << 1048578 << 1 << false << false;
    QTest::newRow("past last column") << 1 << 16385 << 1 << 16386 << false << false;
}

void tst_XlsxDocument::rejectsCellsOutsideTheSheet()
{
    QFETCH(int, firstRow);
    QFETCH(int, firstCol);
    QFETCH(int, lastRow);
    QFETCH(int, lastCol);
    QFETCH(bool, cellOk);
    QFETCH(bool, mergeOk);
    XlsxDocument doc;
    QCOMPARE(doc.write(firstRow, firstCol, QStringLiteral("x")), cellOk);
    QCOMPARE(doc.mergeRange(firstRow, firstCol, lastRow, lastCol), mergeOk);
    // Whatever was refused, what was accepted still makes a valid workbook.
    QVERIFY(doc.save(m_dir.filePath(QStringLiteral("range.xlsx"))));
}

void tst_XlsxDocument::replacesAnExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("existing.xlsx"));
    {
        // The old file has cells and a merge that the new document lacks; all of them must be gone
        // after the new save.
        XlsxDocument old;
        old.write(1, 1, QStringLiteral("old"));
        old.write(7, 7, QStringLiteral("old only"));
        old.mergeRange(1, 1, 2, 2);
        QVERIFY(old.save(path));
    }
    XlsxDocument doc;
    doc.write(1, 1, QStringLiteral("new"));
    QVERIFY(doc.save(path));
    const QJsonObject book = readBackWorkbook(path);
    QCOMPARE(book["cells"].toObject(), QJsonObject({{"A1", "new"}}));
    QCOMPARE(book["merges"].toArray(), QJsonArray());
}

void tst_XlsxDocument::failedSaveReportsAndLeavesNoFile()
{
    XlsxDocument doc;
    doc.write(1, 1, QStringLiteral("x"));
    // The parent directories don't exist, and save does not create them.
    const QString path = m_dir.filePath(QStringLiteral("missing/dir/book.xlsx"));
    QVERIFY(!doc.save(path));
    QVERIFY(!QFile::exists(path));
    // An empty path is refused as well.
    QVERIFY(!doc.save(QString()));

    // A cell text beyond the sheet's limit fails the save and keeps the old file intact.
    const QString existing = m_dir.filePath(QStringLiteral("keep.xlsx"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("previous content");
    file.close();
    // 40000 characters is past the 32767-character limit for one cell's text.
    doc.write(2, 1, QString(40000, QLatin1Char('a')));
    QVERIFY(!doc.save(existing));
    // The same QFile object is reopened after being closed, this time for reading.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous content"));
}

// No GUI application is needed, since only files are written and read.
QTEST_GUILESS_MAIN(tst_XlsxDocument)
#include "tst_xlsxdocument.moc"
