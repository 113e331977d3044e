#pragma once

#include <QDoubleSpinBox>

// Double spin box that shows when it has the keyboard focus: a blue border and a grey
// background while focused, a plain white border after.
class UserDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit UserDoubleSpinBox(QWidget* parent = nullptr);

    bool isFocused() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool focused = false;
};
