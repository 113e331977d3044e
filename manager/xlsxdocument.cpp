/*
 * Collects cells, merged ranges and column settings in Qt containers and builds the workbook
 * through libxlsxwriter only inside save(). The setters check 1-based coordinates against the
 * library's limits and store the values. save() writes columns, then merges, then cells into a
 * workbook in a temporary directory, then replaces the target file in one step. FormatCache hands
 * every distinct XlsxFormat one shared library format.
 */
#include "xlsxdocument.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include "logcategories.h"

namespace {

bool validCell(int row, int col)
{
    // Bounds include the library maxima because save() subtracts 1 from each coordinate before
    // passing it on.
    return row >= 1 && row <= LXW_ROW_MAX && col >= 1 && col <= LXW_COL_MAX;
}

// One library format per distinct XlsxFormat; the library owns them with the workbook.
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const XlsxFormat& format)
    {
        // A null format makes the library use the sheet default, so no format object is created
        // for a default format.
        if (format.isDefault())
            return nullptr;
        // This is a linear search over the distinct formats used so far, matched with
        // XlsxFormat::operator==, so font sizes are compared fuzzily.
        for (const auto& entry : m_formats) {
            if (entry.first == format)
                return entry.second;
        }
        lxw_format* made = workbook_add_format(m_book);
        // If allocation fails, the cell or column falls back to the default format and save() does
        // not fail.
        if (!made)
            return nullptr;
        if (!format.fontName.isEmpty())
            format_set_font_name(made, format.fontName.toUtf8().constData());
        if (format.fontSize > 0)
            format_set_font_size(made, format.fontSize);
        if (format.bold)
            format_set_bold(made);
        switch (format.hAlign) {
        case XlsxFormat::HAlignLeft: format_set_align(made, LXW_ALIGN_LEFT); break;
        case XlsxFormat::HAlignCenter: format_set_align(made, LXW_ALIGN_CENTER); break;
        case XlsxFormat::HAlignRight: format_set_align(made, LXW_ALIGN_RIGHT); break;
        case XlsxFormat::HAlignDefault: break;
        }
        switch (format.vAlign) {
        case XlsxFormat::VAlignTop: format_set_align(made, LXW_ALIGN_VERTICAL_TOP); break;
        case XlsxFormat::VAlignCenter: format_set_align(made, LXW_ALIGN_VERTICAL_CENTER); break;
        case XlsxFormat::VAlignBottom: format_set_align(made, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case XlsxFormat::VAlignDefault: break;
        }
        // Only formats that were actually made are cached; a failed request is tried again the
        // next time.
        m_formats.append(qMakePair(format, made));
        return made;
    }

private:
    lxw_workbook* m_book;
    QVector<QPair<XlsxFormat, lxw_format*>> m_formats;
};

} // namespace

bool XlsxFormat::isDefault() const
{
    return *this == XlsxFormat();
}

bool XlsxFormat::operator==(const XlsxFormat& other) const
{
    // Adding 1.0 keeps qFuzzyCompare usable near zero, where it cannot compare against 0. For
    // example, two default sizes compare 1.0 with 1.0 and are equal.
    return fontName == other.fontName && qFuzzyCompare(fontSize + 1.0, other.fontSize + 1.0)
           && bold == other.bold && hAlign == other.hAlign && vAlign == other.vAlign;
}

bool XlsxDocument::write(int row, int col, const QString& text, const XlsxFormat& format)
{
    if (!validCell(row, col))
        return false;
    // insert replaces any earlier text and format at the same cell. The map keeps cells ordered by
    // row, then column.
    m_cells.insert(qMakePair(row, col), Cell{text, format});
    return true;
}

bool XlsxDocument::mergeRange(int firstRow, int firstCol, int lastRow, int lastCol,
                              const XlsxFormat& format)
{
    // For example, (2,3,2,3) is rejected as a single cell, while (1,1,2,1) is accepted.
    if (!validCell(firstRow, firstCol) || !validCell(lastRow, lastCol) || firstRow > lastRow
        || firstCol > lastCol || (firstRow == lastRow && firstCol == lastCol))
        return false;
    m_merges.append(Merge{firstRow, firstCol, lastRow, lastCol, format});
    return true;
}

bool XlsxDocument::setColumnWidth(int col, double width)
{
    // The negated range test also rejects NaN, because every comparison with NaN is false.
    if (col < 1 || col > LXW_COL_MAX || !(width >= 0 && width <= 255))
        return false;
    // operator[] creates a Column with width -1 and no format, so separate width and format calls
    // for one column combine.
    m_columns[col].width = width;
    return true;
}

bool XlsxDocument::setColumnFormat(int col, const XlsxFormat& format)
{
    if (col < 1 || col > LXW_COL_MAX)
        return false;
    Column& column = m_columns[col];
    column.hasFormat = true;
    column.format = format;
    return true;
}

bool XlsxDocument::save(const QString& fileName) const
{
    if (fileName.isEmpty())
        return false;
    // The library can only write to a file of its own; let it write into a private directory and
    // copy the finished workbook over with QSaveFile, so a failure never leaves a broken file.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QByteArray bookPath = QFile::encodeName(work.filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpDir = QFile::encodeName(work.path());

    // Zero-initialising keeps every other option at the library default. tmpdir points into
    // tmpDir, which lives until save() returns.
    lxw_workbook_options options = {};
    options.tmpdir = tmpDir.data();
    lxw_workbook* book = workbook_new_opt(bookPath.constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        workbook_close(book);
        return false;
    }

    FormatCache formats(book);
    lxw_error error = LXW_NO_ERROR;
    // Only the first error is kept, but later calls still run so that workbook_close always frees
    // the workbook.
    auto keep = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it) {
        const Column& column = it.value();
        const lxw_col_t index = lxw_col_t(it.key() - 1);
        // A column that has only a format passes the default width, so setting its format leaves
        // its width unchanged.
        keep(worksheet_set_column(sheet, index, index, column.width < 0 ? LXW_DEF_COL_WIDTH : column.width,
                                  column.hasFormat ? formats.get(column.format) : nullptr));
    }
    // Merges first: the library fills a merged range with blanks, which the cells written
    // afterwards replace.
    for (const Merge& merge : m_merges) {
        keep(worksheet_merge_range(sheet, lxw_row_t(merge.firstRow - 1), lxw_col_t(merge.firstCol - 1),
                                   lxw_row_t(merge.lastRow - 1), lxw_col_t(merge.lastCol - 1), "",
                                   formats.get(merge.format)));
    }
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const QByteArray text = it.value().text.toUtf8();
        keep(worksheet_write_string(sheet, lxw_row_t(it.key().first - 1), lxw_col_t(it.key().second - 1),
                                    text.constData(), formats.get(it.value().format)));
    }
    // Closing writes the file and frees the workbook along with every format the cache holds.
    keep(workbook_close(book));
    if (error != LXW_NO_ERROR) {
        qCDebug(lcManager) << "[XlsxDocument] workbook not written:" << lxw_strerror(error);
        return false;
    }

    // The finished workbook is read back before work goes out of scope and removes the temporary
    // directory.
    QFile built(work.filePath(QStringLiteral("book.xlsx")));
    if (!built.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = built.readAll();
    QSaveFile target(fileName);
    // A failed or short write returns without commit(), so QSaveFile discards its temporary file
    // and the target stays as it was.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size())
        return false;
    return target.commit();
}
