#include "ecombobox.h"

#include <QMouseEvent>

EComboBox::EComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void EComboBox::wheelEvent(QWheelEvent*)
{
    // Scrolling a page must not silently change a parameter under the pointer.
}

void EComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QComboBox::mousePressEvent(event);
}
