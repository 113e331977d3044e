/*
 * Gives the edit a blue background while it has the focus and a white one after, by setting a new
 * palette on every focus change.
 */
#include "elineedit.h"

#include <QPalette>

ELineEdit::ELineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setStyleSheet(QStringLiteral("border:0px"));
}

void ELineEdit::focusInEvent(QFocusEvent* event)
{
    // A default palette resets every other role to the application's palette before the base brush
    // is set.
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(23, 165, 230)));
    setPalette(palette);
    QLineEdit::focusInEvent(event);
}

void ELineEdit::focusOutEvent(QFocusEvent* event)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::white));
    setPalette(palette);
    QLineEdit::focusOutEvent(event);
}
