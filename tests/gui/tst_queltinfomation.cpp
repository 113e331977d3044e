/*
 * Checks the about page without showing it. Its size stays 540 by 280 whichever way it is resized,
 * and it has a fixed title. The outer layout holds the logo, a framed text block and two footer
 * labels in that order, and the frame holds six non-empty labels. The logo pixmap and the
 * rich-text link survive ReTranslateLanguage. Widgets are found by object name, so those names are
 * part of what these tests hold fixed.
 */
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include "queltinfomation.h"

class tst_QueltInfomation : public QObject
{
    Q_OBJECT
private slots:
    void fixedSizeAndTitle();
    void layout();
    void logoAndLink();
};

void tst_QueltInfomation::fixedSizeAndTitle()
{
    QueltInfomation page;
    QCOMPARE(page.objectName(), QStringLiteral("QueltInfomation"));
    QCOMPARE(page.windowTitle(), QStringLiteral("关于软件"));
    QCOMPARE(page.size(), QSize(540, 280));
    // Both a larger and a smaller resize leave the page at 540 by 280.
    page.resize(800, 600);
    QCOMPARE(page.size(), QSize(540, 280));
    page.resize(100, 100);
    QCOMPARE(page.size(), QSize(540, 280));
}

void tst_QueltInfomation::layout()
{
    QueltInfomation page;
    auto* outer = page.findChild<QVBoxLayout*>("verticalLayout");
    auto* frame = page.findChild<QFrame*>("frame");
    QVERIFY(outer && frame);
    // Exactly four items, in order: logo, frame, label_2, label_3.
    QCOMPARE(outer->count(), 4);
    QCOMPARE(outer->itemAt(0)->widget()->objectName(), QStringLiteral("label"));
    QCOMPARE(outer->itemAt(1)->widget(), frame);
    QCOMPARE(outer->itemAt(2)->widget()->objectName(), QStringLiteral("label_2"));
    QCOMPARE(outer->itemAt(3)->widget()->objectName(), QStringLiteral("label_3"));
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);

    auto* inner = frame->findChild<QVBoxLayout*>("verticalLayout_2");
    QVERIFY(inner);
    QStringList names;
    // Each inner item must be a QLabel with text, so a spacer or an empty label fails here.
    for (int i = 0; i < inner->count(); ++i) {
        auto* label = qobject_cast<QLabel*>(inner->itemAt(i)->widget());
        QVERIFY(label && !label->text().isEmpty());
        names << label->objectName();
    }
    QCOMPARE(names, (QStringList {"label_4", "label_5", "label_6", "label_7", "label_8", "label_9"}));

    // Only placeholder contact data.
    QVERIFY(page.findChild<QLabel*>("label_7")->text().contains("@example.invalid"));

    // Both footer labels are at most 20 pixels high, centred, with a Minimum vertical policy.
    for (const char* name : {"label_2", "label_3"}) {
        auto* label = page.findChild<QLabel*>(name);
        QCOMPARE(label->maximumHeight(), 20);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
    QVERIFY(page.findChild<QLabel*>("label_3")->text().contains(QChar(0x00A9)));
}

void tst_QueltInfomation::logoAndLink()
{
    QueltInfomation page;
    auto* logo = page.findChild<QLabel*>("label");
    // The logo label carries only a 160 by 45 pixmap and no text.
    QVERIFY(logo->text().isEmpty());
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(160, 45));

    auto* link = page.findChild<QLabel*>("label_9");
    // Rich text is what turns the href into a link.
    QCOMPARE(link->textFormat(), Qt::RichText);
    QVERIFY(link->openExternalLinks());  // the browser opens it; the label never navigates
    QVERIFY(link->text().contains("href=\"https://www.example.invalid/\""));

    page.ReTranslateLanguage();  // texts set again; the logo stays
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(160, 45));
    QVERIFY(!link->text().isEmpty());
}

QTEST_MAIN(tst_QueltInfomation)
#include "tst_queltinfomation.moc"
