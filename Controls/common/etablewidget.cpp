#include "etablewidget.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include "logcategories.h"

namespace {
constexpr int kClearedColumnWidth = 75;
constexpr int kWidenPadding = 10;
}

ETableWidget::ETableWidget(QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setFont(QFont(QStringLiteral("Tahoma"), 10));
}

void ETableWidget::setHeader(const QStringList& headers, int width)
{
    const QStringList copy = headers;  // headers may be m_headers itself (clearAll)
    setColumnCount(copy.size());
    for (int i = 0; i < copy.size(); ++i)
        setColumnWidth(i, width);
    setHorizontalHeaderLabels(copy);
    m_headers = copy;
}

void ETableWidget::addRow(const QStringList& row)
{
    if (row.isEmpty())
        return;

    const int shown = qMin(m_headers.size(), row.size());
    // The cells go into the row just inserted, even if the table's own API changed the row
    // count behind our back; an index past the table would drop (and leak) the items.
    const int r = rowCount();
    setRowCount(r + 1);
    for (int i = 0; i < shown; ++i) {
        auto* item = new QTableWidgetItem(row.at(i));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        setItem(r, i, item);
    }
    m_rows.append(row);

    // A font set in pixels has no point size; ask the font system for the effective one.
    int pointSize = font().pointSize();
    if (pointSize <= 0)
        pointSize = QFontInfo(font()).pointSize();
    const int columns = qMin(row.size(), columnCount());
    for (int i = 0; i < columns; ++i) {
        const int wanted = row.at(i).length() * pointSize;
        if (wanted > columnWidth(i))
            setColumnWidth(i, wanted + kWidenPadding);
    }
}

void ETableWidget::addRows(const QList<QStringList>& rows)
{
    for (const QStringList& row : rows)
        addRow(row);
}

QStringList ETableWidget::rowData(int row) const
{
    return m_rows.value(row);
}

QString ETableWidget::itemData(int row, int col) const
{
    qCDebug(lcApp).noquote() << QStringLiteral("row:%1 col:%2").arg(row).arg(col);
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_headers.size())
        return QString();
    return m_rows.at(row).value(col);  // a short stored row has no text past its end
}

bool ETableWidget::setItemData(int row, int col, const QString& text)
{
    qCDebug(lcApp).noquote() << QStringLiteral("%1:%2-->setItemData:%3,%4,%5")
                    .arg(QFileInfo(QStringLiteral(__FILE__)).fileName())
                    .arg(__LINE__)
                    .arg(row)
                    .arg(col)
                    .arg(text);
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_headers.size())
        return false;
    QStringList& stored = m_rows[row];
    // A row added shorter than the header grows to reach a column the header shows.
    while (stored.size() <= col)
        stored.append(QString());
    stored[col] = text;
    return true;
}

int ETableWidget::dataRowCount() const
{
    return m_rows.size();
}

void ETableWidget::clearAll()
{
    clear();
    m_rows.clear();
    if (!m_headers.isEmpty())
        setHeader(m_headers, kClearedColumnWidth);
    setRowCount(0);
}
