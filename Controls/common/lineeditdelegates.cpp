/*
 * Edits a table cell with a DeleLineEdit whose input a regular-expression validator restricts. The
 * view creates the editor, fills it from the cell and writes its text back. editFinished fires
 * only when the user finished an edit after typing, with the row captured at creation and the
 * current text.
 */
#include "lineeditdelegates.h"

#include <QRegExpValidator>

#include "delelineedit.h"

LineEditDelegates::LineEditDelegates(const QRegExp& rx, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_rx(rx)
{
}

QWidget* LineEditDelegates::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    auto* editor = new DeleLineEdit(parent);
    // The validator is parented to the editor and dies with it.
    editor->setValidator(new QRegExpValidator(m_rx, editor));
    // This placeholder is replaced as soon as the view calls setEditorData with the cell's text.
    editor->setText(QStringLiteral("0"));
    const int row = index.row();
    auto* self = const_cast<LineEditDelegates*>(this);  // createEditor is const, signals are not
    // A programmatic setText does not arm DeleLineEdit's flag, so filling the editor emits
    // nothing.
    connect(editor, &DeleLineEdit::signal_editFinshedwithTextChanged, self,
            [self, editor, row] { emit self->editFinished(row, editor->text()); });
    return editor;
}

void LineEditDelegates::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::DisplayRole).toString());
}

void LineEditDelegates::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    // The model receives the text in EditRole, whether or not the user changed it.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void LineEditDelegates::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
