/*
 * Tracks keyboard focus in a flag read by isFocused; both focus handlers only set or clear it and
 * pass nothing on to QLineEdit.
 */
#include "userlineedit.h"

#include <QFocusEvent>

UserLineEdit::UserLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

bool UserLineEdit::isFocused() const
{
    return focused;
}

void UserLineEdit::focusInEvent(QFocusEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        focused = true;
}

void UserLineEdit::focusOutEvent(QFocusEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        focused = false;
}
