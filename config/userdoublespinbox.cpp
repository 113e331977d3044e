/*
 * Tracks keyboard focus in a flag read by isFocused and marks it with style sheets. focusInEvent
 * sets a blue border with a grey background, and focusOutEvent sets a white border before passing
 * the event on.
 */
#include "userdoublespinbox.h"

#include <QFocusEvent>

UserDoubleSpinBox::UserDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

bool UserDoubleSpinBox::isFocused() const
{
    return focused;
}

void UserDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return;
    setStyleSheet(QStringLiteral("QDoubleSpinBox { border: 2px solid #3C6CFE; background-color: lightgray; }"));
    focused = true;
}

void UserDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return;
    setStyleSheet(QStringLiteral("QDoubleSpinBox { border: 1px solid white; }"));
    focused = false;
    QDoubleSpinBox::focusOutEvent(event);
}
