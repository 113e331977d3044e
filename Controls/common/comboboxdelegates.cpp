/*
 * Edits a table cell through a combo box filled from the fixed choices given at construction. The
 * view calls createEditor, then setEditorData to pick the cell's item, and setModelData to write
 * the choice back. Every change of the combo's index, after the editor is connected, emits
 * editFinished with the row captured when the editor was made.
 */
#include "comboboxdelegates.h"

#include <QComboBox>

ComboBoxDelegates::ComboBoxDelegates(const QList<QPair<QString, QVariant>>& items, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_items(items)
{
}

QWidget* ComboBoxDelegates::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    // The editor is a child of the view's parent widget, so it is deleted with it.
    auto* editor = new QComboBox(parent);
    for (const auto& item : m_items)
        editor->addItem(item.first, item.second);
    // Connected only now, so filling the list announces nothing; choosing the cell's own item in
    // setEditorData does, when it is not the first.
    const int row = index.row();
    auto* self = const_cast<ComboBoxDelegates*>(this);  // createEditor is const, signals are not
    // The row is captured once, so the signal names the row the editor was opened on. The data
    // sent is the chosen item's Qt::UserRole value, where addItem stored it.
    connect(editor, QOverload<int>::of(&QComboBox::currentIndexChanged), self, [self, editor, row] {
        emit self->editFinished(row, editor->currentData(Qt::UserRole));
    });
    return editor;
}

void ComboBoxDelegates::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The match is made on display text. A cell whose text is none of the choices shows the first
    // item.
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found >= 0 ? found : 0);
}

void ComboBoxDelegates::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    // The model gets the display text, not the data value that editFinished carries.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void ComboBoxDelegates::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
