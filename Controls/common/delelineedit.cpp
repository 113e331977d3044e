#include "delelineedit.h"

DeleLineEdit::DeleLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited comes from the user only; setText by the program does not arm the flag.
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!m_edited)
            return;
        emit signal_editFinshedwithTextChanged();
        m_edited = false;
    });
}
