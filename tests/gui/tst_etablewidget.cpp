/*
 * Exercises ETableWidget, a table that keeps each added row's entries as stored data beside its
 * visible cells. addRow and addRows show at most one cell per header column while rowData keeps
 * every entry; itemData and setItemData act on that stored data and refuse positions outside the
 * stored rows or the header columns. Column 0 widens to fit long first entries and never narrows.
 * clearAll empties cells and stored rows but keeps the headers, and dataRowCount counts stored
 * rows apart from the widget's own rowCount.
 */
#include <QHeaderView>
#include <QtTest>

#include "etablewidget.h"

namespace {

// A table with three 60 px columns in a 10-point font.
void setUp(ETableWidget& table)
{
    // Pins the point size the expected column widths are measured against.
    QFont font = table.font();
    font.setPointSize(10);
    table.setFont(font);
    // Three headers at 60 px each, which the widths and bounds in the tests assume.
    table.setHeader({"H0", "H1", "H2"}, 60);
}

QStringList shownRow(const ETableWidget& table, int row)
{
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* item = table.item(row, c);
        cells << (item ? item->text() : QStringLiteral("<none>"));
    }
    return cells;
}

} // namespace

class tst_ETableWidget : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void addRow_data();
    void addRow();
    void widening_data();
    void widening();
    void bounds_data();
    void bounds();
    void shortRowWriteExtends();
    void clearAll();
    void addRowAfterRowsRemovedBehindItsBack();
};

void tst_ETableWidget::construction()
{
    ETableWidget table;
    // Read-only, single whole-row selection from construction on.
    QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(table.alternatingRowColors());
    QVERIFY(table.horizontalHeader()->stretchLastSection());
    QCOMPARE(table.horizontalHeader()->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(table.horizontalHeader()->font().pointSize(), 10);

    // Two names give two columns, and 42 becomes the width of column 0.
    table.setHeader({"A", "B"}, 42);
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.columnWidth(0), 42);
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("B"));
}

void tst_ETableWidget::addRow_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("as many as headers") << QStringList {"a", "b", "c"} << 1 << QStringList {"a", "b", "c"};
    // Entries past the third header are not shown yet stay in rowData.
    QTest::newRow("more than headers") << QStringList {"a", "b", "c", "d", "e"} << 1
                                       << QStringList {"a", "b", "c"};
    // Missing entries leave their cells without items.
    QTest::newRow("fewer than headers") << QStringList {"a"} << 1 << QStringList {"a", "<none>", "<none>"};
    // An empty list adds no row.
    QTest::newRow("empty") << QStringList() << 0 << QStringList();
}

void tst_ETableWidget::addRow()
{
    QFETCH(QStringList, row);
    QFETCH(int, rows);
    QFETCH(QStringList, shown);

    ETableWidget table;
    setUp(table);
    table.addRow(row);
    QCOMPARE(table.rowCount(), rows);
    QCOMPARE(table.dataRowCount(), rows);
    QCOMPARE(table.columnCount(), 3);  // extra entries never add columns
    if (rows == 0)
        return;
    QCOMPARE(shownRow(table, 0), shown);
    QCOMPARE(table.rowData(0), row);  // all entries are kept, also beyond the header
    QCOMPARE(int(table.item(0, 0)->textAlignment()), 132);
}

// Width of column 0 (60 px, 10-point font) after adding rows whose first entries are given.
void tst_ETableWidget::widening_data()
{
    QTest::addColumn<QStringList>("firstEntries");
    QTest::addColumn<int>("width");

    // 7 characters widen 60 to 80 and 12 reach 130; a later 13-character entry keeps 130, a
    // 14-character one gives 150, and a shorter later entry never narrows.
    QTest::newRow("6 chars fit") << QStringList {"abcdef"} << 60;
    QTest::newRow("7 chars widen") << QStringList {"abcdefg"} << 80;
    QTest::newRow("12 chars") << QStringList {"abcdefghijkl"} << 130;
    QTest::newRow("never narrows") << QStringList {"abcdefghijkl", "ab"} << 130;
    QTest::newRow("13 chars fill 130") << QStringList {"abcdefghijkl", "abcdefghijklm"} << 130;
    QTest::newRow("14 chars widen 130") << QStringList {"abcdefghijkl", "abcdefghijklmn"} << 150;
}

void tst_ETableWidget::widening()
{
    QFETCH(QStringList, firstEntries);
    QFETCH(int, width);

    ETableWidget table;
    setUp(table);
    for (const QString& text : firstEntries)
        table.addRow({text, "x", "y", "an entry past the last column"});
    QCOMPARE(table.columnWidth(0), width);
    QCOMPARE(table.columnWidth(1), 60);
}

// Rows: ("a0", "b0", "c0") and the short row ("a1").
void tst_ETableWidget::bounds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");  // what itemData gives
    QTest::addColumn<bool>("writable");

    QTest::newRow("0,0") << 0 << 0 << "a0" << true;
    QTest::newRow("0,2") << 0 << 2 << "c0" << true;
    QTest::newRow("1,0") << 1 << 0 << "a1" << true;
    // Row 1 was stored with one entry: column 2 reads empty yet accepts a write, while positions
    // outside two rows by three columns, negatives and INT_MAX read empty and refuse it.
    QTest::newRow("1,2 short row") << 1 << 2 << "" << true;
    QTest::newRow("row 2 past end") << 2 << 0 << "" << false;
    QTest::newRow("col 3 past header") << 0 << 3 << "" << false;
    QTest::newRow("row -1") << -1 << 0 << "" << false;
    QTest::newRow("col -1") << 0 << -1 << "" << false;
    QTest::newRow("int max") << INT_MAX << INT_MAX << "" << false;
}

void tst_ETableWidget::bounds()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, writable);

    ETableWidget table;
    setUp(table);
    table.addRows({{"a0", "b0", "c0"}, {"a1"}});
    // itemData reads the stored entry, so a write shows there but not in the cells.
    QCOMPARE(table.itemData(row, col), text);
    QCOMPARE(table.setItemData(row, col, "new"), writable);
    QCOMPARE(table.itemData(row, col), writable ? QStringLiteral("new") : QString());
    // rowData is empty exactly for rows outside 0..1.
    QCOMPARE(table.rowData(row).isEmpty(), row < 0 || row >= 2);
    // The visible cells never change.
    QCOMPARE(shownRow(table, 0), (QStringList {"a0", "b0", "c0"}));
    QCOMPARE(shownRow(table, 1), (QStringList {"a1", "<none>", "<none>"}));
}

void tst_ETableWidget::shortRowWriteExtends()
{
    ETableWidget table;
    setUp(table);
    table.addRow({"a"});
    // Writing past a short row's end pads the gap with empty strings.
    QVERIFY(table.setItemData(0, 2, "c"));
    QCOMPARE(table.rowData(0), (QStringList {"a", "", "c"}));
}

void tst_ETableWidget::clearAll()
{
    ETableWidget table;
    setUp(table);
    table.addRows({{"abcdefghijkl", "b"}, {"c", "d"}});
    // Rows and stored data go, while the three headers are set again.
    table.clearAll();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.dataRowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    for (int c = 0; c < 2; ++c)  // the last section stretches to the view
        QCOMPARE(table.columnWidth(c), 75);
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("H2"));
    QCOMPARE(table.itemData(0, 0), QString());

    table.addRow({"x", "y", "z"});
    QCOMPARE(shownRow(table, 0), (QStringList {"x", "y", "z"}));

    ETableWidget empty;  // without headers nothing is re-applied
    empty.clearAll();
    QCOMPARE(empty.columnCount(), 0);
}

// The base class's own API can shrink the table without the stored rows knowing: the new cells
// still land in the new row instead of being dropped past the end of the table.
void tst_ETableWidget::addRowAfterRowsRemovedBehindItsBack()
{
    ETableWidget table;
    setUp(table);
    table.addRows({{"a", "b", "c"}, {"d", "e", "f"}});
    // QTableWidget::setRowCount drops the visible rows but not the two stored ones.
    table.setRowCount(0);
    // The new row is stored third, while its cells fill visible row 0.
    table.addRow({"x", "y", "z"});
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(shownRow(table, 0), (QStringList {"x", "y", "z"}));
    QCOMPARE(table.dataRowCount(), 3);
    QCOMPARE(table.rowData(2), (QStringList {"x", "y", "z"}));
}

QTEST_MAIN(tst_ETableWidget)
#include "tst_etablewidget.moc"
