#pragma once

#include <QSpinBox>

// Borderless spin box for table cells; ignores the mouse wheel.
class ESpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit ESpinBox(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
};
