#pragma once

#include <QLineEdit>

// Line edit that records whether it has the keyboard focus (no style change). It swallows its
// focus events, so it shows no text cursor; no form places it today.
class UserLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UserLineEdit(QWidget* parent = nullptr);

    bool isFocused() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool focused = false;
};
