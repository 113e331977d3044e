#include "edoublespinbox.h"

EDoubleSpinBox::EDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setStyleSheet(QStringLiteral("border:0px"));
}

void EDoubleSpinBox::wheelEvent(QWheelEvent*)
{
    // Scrolling a page must not silently change a parameter under the pointer.
}
