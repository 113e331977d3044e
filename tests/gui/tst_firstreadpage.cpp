/*
 * Checks the first-run dialog that shows the terms and asks whether updates are checked
 * automatically. It covers the dialog's fixed geometry and texts, the language of the terms as
 * chosen by the stored Language value, and what each way of closing it writes to the settings.
 * Every case rebuilds the settings file first, so nothing one case writes reaches the next. The
 * language is written before the page is built, and the text is read right after construction.
 */
#include <QDir>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "firstreadpage.h"
#include "settingsstore.h"

class tst_FirstReadPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void form();
    void termsLanguage_data();
    void termsLanguage();
    void choice_data();
    void choice();
};

// Every case starts from a fresh, empty settings file, as the main window makes it at start
// (tests run in their own working directory with their own settings store).
void tst_FirstReadPage::init()
{
    // Removing the file before createJsonFromSettings means no key written by an earlier case,
    // such as SoftAutoCheck, can survive into this one.
    QFile::remove(QDir::current().filePath("m_config.json"));
    createJsonFromSettings();
    QVERIFY(QFile::exists("m_config.json"));
}

void tst_FirstReadPage::form()
{
    firstReadPage page;
    QCOMPARE(page.objectName(), QStringLiteral("firstReadPage"));
    QCOMPARE(page.windowTitle(), QStringLiteral("自动更新"));
    // The page opens at 512 by 446 while its maximum is 512 by 520, so only the height can grow,
    // and only by 74 pixels.
    QCOMPARE(page.size(), QSize(512, 446));
    QCOMPARE(page.maximumSize(), QSize(512, 520));
    // Without close or help buttons in the title bar, the page can only be left through its two
    // buttons or the Escape key, which the choice rows exercise.
    QVERIFY(!page.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!page.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    auto* browser = page.findChild<QTextBrowser*>("textBrowser");
    auto* agree = page.findChild<QPushButton*>("pushButton");
    auto* refuse = page.findChild<QPushButton*>("pushButton_2");
    QVERIFY(browser && agree && refuse);
    QCOMPARE(browser->geometry(), QRect(40, 10, 441, 371));
    QCOMPARE(agree->geometry(), QRect(40, 390, 201, 41));
    QCOMPARE(refuse->geometry(), QRect(270, 390, 211, 41));
    QCOMPARE(agree->text(), QStringLiteral("同意自动更新"));
    QCOMPARE(refuse->text(), QStringLiteral("拒绝自动更新"));

    page.resize(700, 700);  // the user can enlarge it only this far
    // 700 by 700 is cut to the maximum in both directions: the width stays 512 and the height
    // stops at 520.
    QCOMPARE(page.size(), QSize(512, 520));
}

void tst_FirstReadPage::termsLanguage_data()
{
    QTest::addColumn<QVariant>("language");  // invalid: key missing
    QTest::addColumn<bool>("chinese");
    QTest::newRow("CN") << QVariant("CN") << true;
    QTest::newRow("EN") << QVariant("EN") << false;
    // The match is exact and case-sensitive, so lower-case "cn" gets the English text, as do any
    // other value and a missing key.
    QTest::newRow("cn lower case") << QVariant("cn") << false;
    QTest::newRow("other") << QVariant("DE") << false;
    QTest::newRow("missing") << QVariant() << false;
}

void tst_FirstReadPage::termsLanguage()
{
    QFETCH(QVariant, language);
    QFETCH(bool, chinese);
    if (language.isValid())
        writeJsonValue("Language", language);

    firstReadPage page;
    const QString text = page.findChild<QTextBrowser*>("textBrowser")->toPlainText();
    // The greeting of the other language must be absent, so a page that carried both texts would
    // fail.
    const QString other = chinese ? QStringLiteral("Welcome") : QStringLiteral("欢迎");
    QVERIFY2(!text.contains(other), qPrintable(text));
    const QStringList sections = chinese
        ? QStringList {"欢迎", "一、", "二、", "三、", "四、", "自动更新", "隐私", "免责声明"}
        : QStringList {"Welcome", "1. ", "2. ", "3. ", "4. ", "automatic updates", "Privacy", "Disclaimer"};
    // Each listed piece only has to appear somewhere in the plain text; the order is not checked.
    for (const QString& s : sections)
        QVERIFY2(text.contains(s), qPrintable(s));
}

void tst_FirstReadPage::choice_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("stored");  // "unset": neither key written
    QTest::newRow("agree") << "pushButton" << "OPEN";
    QTest::newRow("refuse") << "pushButton_2" << "CLOSE";
    // Escape closes the page without choosing, so neither key is written and the "unset" default
    // passed to readJsonValue comes back.
    QTest::newRow("escape") << "escape" << "unset";
}

void tst_FirstReadPage::choice()
{
    QFETCH(QString, action);
    QFETCH(QString, stored);
    firstReadPage page;
    // open() shows the page without waiting for it to close, so the test can go on to click or
    // press keys while it is visible.
    page.open();
    // Clicks and key presses are sent only once the window is really on screen, so they reach a
    // mapped widget.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    if (action == QLatin1String("escape"))
        QTest::keyClick(&page, Qt::Key_Escape);
    else
        QTest::mouseClick(page.findChild<QPushButton*>(action), Qt::LeftButton);
    // The page may hide only after the event has been handled, so visibility is polled, by default
    // for up to five seconds.
    QTRY_VERIFY(!page.isVisible());

    // Each choice stores the same value under both keys: OPEN for agree and CLOSE for refuse.
    QCOMPARE(readJsonValue("SoftAutoCheck", "unset").toString(), stored);
    QCOMPARE(readJsonValue("HardAutoCheck", "unset").toString(), stored);
}

// QTEST_MAIN creates a full QApplication, which these widget cases need.
QTEST_MAIN(tst_FirstReadPage)
#include "tst_firstreadpage.moc"
