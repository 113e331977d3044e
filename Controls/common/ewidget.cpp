/*
 * Only forwards the parent; the class adds no behaviour.
 */
#include "ewidget.h"

eWidget::eWidget(QWidget* parent)
    : QWidget(parent)
{
}
