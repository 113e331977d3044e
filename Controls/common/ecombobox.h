#pragma once

#include <QComboBox>

// Combo box for parameter tables: the mouse wheel never changes the current item, and a
// left-button press is announced before the list opens so that a receiver can refill it first.
class EComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit EComboBox(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
