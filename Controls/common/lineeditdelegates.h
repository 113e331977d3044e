#pragma once

#include <QRegExp>
#include <QStyledItemDelegate>

// Edits a cell with a line edit restricted by a regular expression and announces every edit
// the user finished after changing the text, with the row of the cell.
class LineEditDelegates : public QStyledItemDelegate
{
    Q_OBJECT
public:
    LineEditDelegates(const QRegExp& rx, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void editFinished(int row, QString val);

private:
    QRegExp m_rx;
};
