#include "espinbox.h"

ESpinBox::ESpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setStyleSheet(QStringLiteral("border:0px"));
}

void ESpinBox::wheelEvent(QWheelEvent*)
{
    // Scrolling a page must not silently change a parameter under the pointer.
}
