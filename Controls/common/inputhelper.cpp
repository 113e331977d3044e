/*
 * Restricts line edits to a kind of input by giving them a regular-expression validator. For IPv4
 * addresses it also sets an input mask, and for some kinds a maximum length. It also offers
 * whole-text matching of a string against a pattern.
 */
#include "inputhelper.h"

#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>

namespace {
const char* const kDigits = "[0-9]+$";
const char* const kAlnum = "^[A-Za-z0-9]+$";
const char* const kPrintable = "^[ -~]+$";
const char* const kIpv4 =
    "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)";
const char* const kHex = "^[0-9a-fA-F]+$";
const char* const kIpv4Mask = "000.000.000.000;";
}

InputHelper::InputHelper(QObject* parent)
    : QObject(parent)
{
}

// The edit is stored without becoming the helper's parent.
InputHelper::InputHelper(QLineEdit* edit)
    : QObject(nullptr)
    , m_edit(edit)
{
}

void InputHelper::setLineEditType(QLineEdit* edit, int type, int maxLen)
{
    if (!edit)
        return;

    const char* pattern = nullptr;
    bool limitLength = false;
    // An unknown type, 5 included, returns before any validator, mask or length is set.
    switch (type) {
    case 1:
        pattern = kDigits;
        break;
    case 2:
        pattern = kAlnum;
        limitLength = true;
        break;
    case 3:
        pattern = kPrintable;
        limitLength = true;
        break;
    case 4:
        pattern = kIpv4;
        break;
    case 6:
        pattern = kHex;
        limitLength = true;
        break;
    default:
        return;
    }

    const QRegExp rx(QString::fromLatin1(pattern), Qt::CaseSensitive, QRegExp::RegExp);
    // The validator is parented to the edit, so it is deleted with it.
    edit->setValidator(new QRegExpValidator(rx, edit));
    // For type 4 the mask shapes the dotted layout, while the validator limits each part.
    if (type == 4)
        edit->setInputMask(QString::fromLatin1(kIpv4Mask));
    // A maxLen below 1 leaves the edit's current maximum length in place.
    if (limitLength && maxLen >= 1)
        edit->setMaxLength(maxLen);
}

bool InputHelper::regexMatch(const QString& pattern, const QString& text)
{
    const QRegExp rx(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    const QRegExpValidator validator(rx, nullptr);
    QString input = text;
    int pos = 0;
    // Acceptable needs the whole input to match. A text that is only a possible start of a match
    // yields Intermediate, so the result is false. For example, isHexString("1aF") is true and
    // isHexString("0x1F") is false.
    return validator.validate(input, pos) == QValidator::Acceptable;
}

bool InputHelper::isHexString(const QString& text)
{
    return regexMatch(QString::fromLatin1(kHex), text);
}
