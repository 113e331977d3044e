#pragma once

#include <QObject>

class QLineEdit;

// Holder of static input checks for line edits; never instantiated by the program.
class InputHelper : public QObject
{
    Q_OBJECT
public:
    explicit InputHelper(QObject* parent = nullptr);
    explicit InputHelper(QLineEdit* edit);

    // type: 1 decimal digits, 2 ASCII letters and digits, 3 printable ASCII, 4 IPv4 address,
    // 6 hexadecimal digits; any other type leaves the edit untouched. maxLen (1 or more) limits
    // types 2, 3 and 6 only.
    static void setLineEditType(QLineEdit* edit, int type, int maxLen);
    // True only when the whole text matches the pattern.
    static bool regexMatch(const QString& pattern, const QString& text);
    static bool isHexString(const QString& text);

private:
    QLineEdit* m_edit = nullptr;  // the edit a helper object was made for; no operation reads it
};
