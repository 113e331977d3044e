#pragma once
// Helpers for the configuration page's tests (tests/gui and tests/net): what an editor of the
// parameter view shows, and the user's edit of it.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

namespace configpagefixture {

// What an editor shows, as the user reads it: a choice's text, a number (three decimals for
// thousandths) or a text.
inline QString shown(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return QString::number(spin->value());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w))
        return QString::number(spin->value(), 'f', 3);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return QStringLiteral("?");
}

// The user's edit: a choice by its text, a number or a text.
inline void edit(QWidget* w, const QString& value)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w))
        spin->setValue(value.toDouble());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
}

} // namespace configpagefixture
