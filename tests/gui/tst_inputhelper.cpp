/*
 * Checks InputHelper::setLineEditType, which prepares a QLineEdit for a numbered input type. The
 * cases cover the regular-expression validator it installs and parents to the edit, the maximum
 * length it applies or leaves, the IPv4 input mask, and what it leaves alone for types it does not
 * handle; a null edit must not crash it. Types 1, 2, 3, 4 and 6 get a validator, while 0, 5, 7 and
 * -1 change nothing. The whole-string matching of regexMatch and isHexString is checked as well.
 * Each row builds its own QLineEdit, so only ipv4Mask sees two calls on one edit.
 */
#include <QLineEdit>
#include <QRegExpValidator>
#include <QtTest>

#include "inputhelper.h"

class tst_InputHelper : public QObject
{
    Q_OBJECT
private slots:
    void validator_data();
    void validator();
    void untouchedTypes_data();
    void untouchedTypes();
    void maxLength_data();
    void maxLength();
    void ipv4Mask();
    void nullEdit_data();
    void nullEdit();
    void regexMatch_data();
    void regexMatch();
};

// One row per (type, text): the state the installed validator gives the whole text.
void tst_InputHelper::validator_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");

    // The states are stored as plain ints so the table needs no registered enum type; the result
    // of validate is cast back to int to compare.
    const int ok = QValidator::Acceptable, part = QValidator::Intermediate, bad = QValidator::Invalid;
    QTest::newRow("digits 123") << 1 << "123" << ok;
    QTest::newRow("digits 12a") << 1 << "12a" << bad;
    // Empty text is Intermediate rather than Invalid, because typing digits can still make it
    // acceptable.
    QTest::newRow("digits empty") << 1 << "" << part;
    // Twenty digits are accepted: type 1 has no length limit, as the "digits 3" row in maxLength
    // also shows.
    QTest::newRow("digits long") << 1 << "12345678901234567890" << ok;
    QTest::newRow("alnum Ab9") << 2 << "Ab9" << ok;
    // Type 2 takes only ASCII letters and digits, so an underscore, a blank and Chinese characters
    // are each Invalid.
    QTest::newRow("alnum underscore") << 2 << "a_b" << bad;
    QTest::newRow("alnum blank") << 2 << "a b" << bad;
    QTest::newRow("alnum chinese") << 2 << QString::fromUtf8("模块") << bad;
    // Type 3 takes every character from blank to tilde, so a tab and any non-ASCII letter, even é,
    // are Invalid.
    QTest::newRow("printable blank tilde") << 3 << " ~" << ok;
    QTest::newRow("printable sentence") << 3 << "Room 4, rack #2!" << ok;
    QTest::newRow("printable tab") << 3 << "a\tb" << bad;
    QTest::newRow("printable chinese") << 3 << QString::fromUtf8("温度") << bad;
    QTest::newRow("printable e-acute") << 3 << QString::fromUtf8("caf\u00e9") << bad;
    QTest::newRow("ipv4 192.168.3.7") << 4 << "192.168.3.7" << ok;
    QTest::newRow("ipv4 10.0.0.1") << 4 << "10.0.0.1" << ok;
    QTest::newRow("ipv4 255.255.255.255") << 4 << "255.255.255.255" << ok;
    // Each group may have up to three digits whose value is at most 255, so leading zeros pass
    // while 256 and 1000 do not.
    QTest::newRow("ipv4 leading zeros") << 4 << "001.002.003.004" << ok;
    QTest::newRow("ipv4 256.1.1.1") << 4 << "256.1.1.1" << bad;
    // A trailing dot with the fourth group still missing can be completed, so it is Intermediate.
    QTest::newRow("ipv4 three groups") << 4 << "192.168.3." << part;
    QTest::newRow("ipv4 five groups") << 4 << "1.2.3.4.5" << bad;
    QTest::newRow("ipv4 four digits") << 4 << "1000.1.1.1" << bad;
    QTest::newRow("hex 0aF9") << 6 << "0aF9" << ok;
    // The x of a 0x prefix is not a hex digit, so the whole text is Invalid.
    QTest::newRow("hex 0x1F") << 6 << "0x1F" << bad;
    QTest::newRow("hex g") << 6 << "abcg" << bad;
}

void tst_InputHelper::validator()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, state);

    QLineEdit edit;
    // A maxLen of -1 asks for no limit, so only the validator is under test here.
    InputHelper::setLineEditType(&edit, type, -1);
    auto* validator = qobject_cast<const QRegExpValidator*>(edit.validator());
    QVERIFY(validator);
    // Because the validator's parent is the edit, it is deleted together with the edit.
    QCOMPARE(validator->parent(), &edit);
    // validate takes the cursor position by reference; 0 is simply a valid position for every
    // text.
    int pos = 0;
    QCOMPARE(int(validator->validate(text, pos)), state);
}

void tst_InputHelper::untouchedTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void tst_InputHelper::untouchedTypes()
{
    QFETCH(int, type);
    QLineEdit edit;
    // The default is captured rather than written out, so the check holds whatever the edit starts
    // with.
    const int defaultMax = edit.maxLength();
    InputHelper::setLineEditType(&edit, type, 5);
    QVERIFY(!edit.validator());
    QCOMPARE(edit.maxLength(), defaultMax);
    QVERIFY(edit.inputMask().isEmpty());
}

// maxLen limits types 2, 3 and 6 when it is 1 or more; type 1 and type 4 are never limited.
void tst_InputHelper::maxLength_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<int>("expected"); // -1: the edit's default stays

    QTest::newRow("digits 3") << 1 << 3 << -1;
    QTest::newRow("alnum 4") << 2 << 4 << 4;
    // A maxLen of 0 or below leaves the edit's own default in place.
    QTest::newRow("alnum 0") << 2 << 0 << -1;
    QTest::newRow("alnum -1") << 2 << -1 << -1;
    QTest::newRow("printable 10") << 3 << 10 << 10;
    QTest::newRow("printable 6") << 3 << 6 << 6;
    QTest::newRow("printable 128") << 3 << 128 << 128;
    QTest::newRow("printable 1") << 3 << 1 << 1;
    QTest::newRow("printable 0") << 3 << 0 << -1;
    // The input mask fixes the length (15 characters); the given maximum is not applied.
    QTest::newRow("ipv4 5") << 4 << 5 << 15;
    QTest::newRow("hex 8") << 6 << 8 << 8;
    QTest::newRow("hex -1") << 6 << -1 << -1;
}

void tst_InputHelper::maxLength()
{
    QFETCH(int, type);
    QFETCH(int, maxLen);
    QFETCH(int, expected);

    QLineEdit edit;
    const int defaultMax = edit.maxLength();
    InputHelper::setLineEditType(&edit, type, maxLen);
    // An expected value of -1 maps to the captured default; any other value is the exact maximum.
    QCOMPARE(edit.maxLength(), expected < 0 ? defaultMax : expected);
}

void tst_InputHelper::ipv4Mask()
{
    QLineEdit edit;
    InputHelper::setLineEditType(&edit, 4, -1);
    // In a Qt input mask, 0 allows an optional ASCII digit, so each group takes up to three
    // digits.
    QCOMPARE(edit.inputMask(), QStringLiteral("000.000.000.000"));
    QCOMPARE(edit.displayText(), QStringLiteral("   .   .   .   "));  // blanks shown as spaces

    // A second call installs a further validator; the first stays owned by the edit.
    InputHelper::setLineEditType(&edit, 6, -1);
    // Two validators are counted as children, which shows that the first one was not deleted when
    // the second replaced it.
    QCOMPARE(edit.findChildren<QRegExpValidator*>().size(), 2);
}

void tst_InputHelper::nullEdit_data()
{
    QTest::addColumn<int>("type");
    // Types 0 to 7 take in every handled type and the unhandled ones between them.
    for (int type = 0; type <= 7; ++type)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
}

// A null edit is refused before anything is set, whatever the type (each type sets other
// things: validator, input mask, maximum length). A missing check fails the row by a crash
// (the sanitizer build names the access).
void tst_InputHelper::nullEdit()
{
    QFETCH(int, type);
    // The row has no check: it passes when the call returns.
    InputHelper::setLineEditType(nullptr, type, 10);
}

void tst_InputHelper::regexMatch_data()
{
    QTest::addColumn<QString>("pattern");  // empty: InputHelper::isHexString
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");

    // An empty string is not hex: at least one digit is required.
    QTest::newRow("hex empty") << QString() << "" << false;
    QTest::newRow("hex 0aF9") << QString() << "0aF9" << true;
    QTest::newRow("hex 0x1F") << QString() << "0x1F" << false;
    QTest::newRow("hex DEADbeef") << QString() << "DEADbeef" << true;
    QTest::newRow("hex blank") << QString() << "0a F9" << false;
    QTest::newRow("digits partial") << "[0-9]+" << "" << false;
    QTest::newRow("digits whole") << "[0-9]+" << "42" << true;
    // Matching already spans the whole text, so adding anchors does not change the result for
    // "12a".
    QTest::newRow("anchors change nothing") << "^[0-9]+$" << "12a" << false;
    QTest::newRow("case-sensitive") << "[a-f]+" << "ABC" << false;
    // "ab" is only a prefix of what "abc" needs, and a partial match counts as no match.
    QTest::newRow("prefix is not a match") << "abc" << "ab" << false;
}

void tst_InputHelper::regexMatch()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // An empty pattern in the table selects isHexString, so one table covers both helpers.
    if (pattern.isEmpty())
        QCOMPARE(InputHelper::isHexString(text), match);
    else
        QCOMPARE(InputHelper::regexMatch(pattern, text), match);
}

// QTEST_MAIN supplies the QApplication that the QLineEdit widgets require.
QTEST_MAIN(tst_InputHelper)
#include "tst_inputhelper.moc"
