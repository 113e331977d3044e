#pragma once

#include <QLineEdit>

// Borderless line edit whose background shows whether it has the focus.
class ELineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ELineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
