#pragma once

#include <QDoubleSpinBox>

// Borderless double spin box for table cells; ignores the mouse wheel.
class EDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit EDoubleSpinBox(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
};
