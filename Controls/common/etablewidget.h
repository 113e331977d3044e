#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

// Read-only table that keeps its header texts and every added row as string lists beside the
// cells, so callers can read back whole rows, including entries beyond the visible columns.
class ETableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ETableWidget(QWidget* parent = nullptr);

    void setHeader(const QStringList& headers, int width);
    void addRow(const QStringList& row);
    void addRows(const QList<QStringList>& rows);

    QStringList rowData(int row) const;
    QString itemData(int row, int col) const;
    bool setItemData(int row, int col, const QString& text);
    int dataRowCount() const;

    void clearAll();

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
};
