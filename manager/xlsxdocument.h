#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// The cell formatting the workbooks of this tool use. A default-constructed format is the
// sheet's default format.
struct XlsxFormat {
    enum HAlign { HAlignDefault, HAlignLeft, HAlignCenter, HAlignRight };
    enum VAlign { VAlignDefault, VAlignTop, VAlignCenter, VAlignBottom };

    QString fontName;   // empty: the default font
    double fontSize = 0; // 0: the default size
    bool bold = false;
    HAlign hAlign = HAlignDefault;
    VAlign vAlign = VAlignDefault;

    bool isDefault() const;
    bool operator==(const XlsxFormat& other) const;
};

// A one-sheet .xlsx workbook of text cells, merged ranges and column settings. It collects the
// content and writes it in one go on save(), so the workbook library stays out of every other
// file. Rows and columns count from 1, as in the sheet's A1 notation.
class XlsxDocument
{
public:
    // false (and nothing stored) for a cell outside the sheet.
    bool write(int row, int col, const QString& text, const XlsxFormat& format = XlsxFormat());
    // Merges the rectangle; its cells take the format. A later write() into its first cell sets
    // the text. false for a single cell, an inverted or an out-of-sheet rectangle.
    bool mergeRange(int firstRow, int firstCol, int lastRow, int lastCol,
                    const XlsxFormat& format = XlsxFormat());
    // Width in characters, as the spreadsheet shows it; each keeps the other's setting.
    bool setColumnWidth(int col, double width);
    bool setColumnFormat(int col, const XlsxFormat& format);

    // Writes a new workbook; an existing file of that name is replaced only once the new workbook
    // is complete. false when it cannot be written (nothing is changed then).
    bool save(const QString& fileName) const;

private:
    struct Cell {
        QString text;
        XlsxFormat format;
    };
    struct Merge {
        int firstRow, firstCol, lastRow, lastCol;
        XlsxFormat format;
    };
    struct Column {
        double width = -1; // < 0: default width
        bool hasFormat = false;
        XlsxFormat format;
    };

    QMap<QPair<int, int>, Cell> m_cells;
    QVector<Merge> m_merges;
    QMap<int, Column> m_columns;
};
