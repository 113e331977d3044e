#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>
#include <QVariant>

// Edits a cell with a combo box of fixed choices (display text, data value) and announces each
// change of the choice with the row of the cell and the chosen item's data.
class ComboBoxDelegates : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ComboBoxDelegates(const QList<QPair<QString, QVariant>>& items, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void editFinished(int row, QVariant val);

private:
    QList<QPair<QString, QVariant>> m_items;
};
