// The log pane: one instance, coloured rows, read-only table, texts in the installed language.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include "logooutput.h"

// The pane is one instance shared by every case, and rows from earlier cases would stay in it, so
// init's retranslate empties the table before each case.
class tst_LogoOutput : public QObject
{
    Q_OBJECT

    QTableWidget* table() { return logoOutput::instance()->findChild<QTableWidget*>("tableWidget"); }
    // The whole of the last row is in view.
    bool newestInView()
    {
        // An empty table gives a null item, and the answer is then false.
        QTableWidget* t = table();
        const QTableWidgetItem* last = t->item(t->rowCount() - 1, 2);
        return last && t->viewport()->rect().contains(t->visualItemRect(last));
    }

private slots:
    void initTestCase()
    {
        // The first call with a parent sets that parent; later calls with another parent or with
        // none return the same pane and leave the parent as it was.
        QWidget first;
        logoOutput* pane = logoOutput::instance(&first);
        QCOMPARE(pane->parentWidget(), &first);
        QWidget other;
        QCOMPARE(logoOutput::instance(&other), pane);
        QCOMPARE(logoOutput::instance(), pane);
        QCOMPARE(pane->parentWidget(), &first); // later parents are ignored
        // Without this, the pane would be destroyed along with the local widget at the end of this
        // function.
        pane->setParent(nullptr);               // keep it beyond this scope
        pane->resize(500, 200);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
    }

    // Runs before each case; retranslate empties the rows, so row counts start at zero.
    void init() { logoOutput::instance()->retranslate(); }

    void appendColoursRowByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        // Errors and warnings share red, and information is black.
        QTest::newRow("error") << 0 << QColor(Qt::red);
        QTest::newRow("warning") << 1 << QColor(Qt::red);
        QTest::newRow("information") << 2 << QColor(Qt::black);
    }
    void appendColoursRowByLevel()
    {
        QFETCH(int, level);
        QFETCH(QColor, colour);
        // One millisecond of margin on each side absorbs rounding of the shown millisecond stamp.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        logoOutput::instance()->append(QStringLiteral("设备 %1").arg(level), level);
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

        QCOMPARE(table()->rowCount(), 1);
        for (int column = 0; column < 3; ++column) {
            const QBrush brush = table()->item(0, column)->foreground();
            QCOMPARE(brush.color(), colour);
            QCOMPARE(brush.style(), Qt::SolidPattern);
        }
        const QString date = table()->item(0, 0)->text();
        const QString time = table()->item(0, 1)->text();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d$").match(date).hasMatch(), qPrintable(date));
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(time).hasMatch(), qPrintable(time));
        // The date and time columns are joined again and parsed, and the result must fall between
        // the two readings taken around append.
        const QDateTime stamp = QDateTime::fromString(date + ' ' + time, "yyyy-MM-dd hh:mm:ss.zzz");
        QVERIFY(stamp >= before && stamp <= after);
        QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("设备 %1").arg(level));
    }

    void longLogKeepsEveryRowAndShowsNewest()
    {
        // 500 rows plus an empty level-0 message: every row is kept, and empty text still makes a
        // row.
        for (int i = 0; i < 500; ++i)
            logoOutput::instance()->append(QString::number(i), 2);
        logoOutput::instance()->append(QString(), 0);
        QCOMPARE(table()->rowCount(), 501);
        QCOMPARE(table()->item(499, 2)->text(), QString("499"));
        QCOMPARE(table()->item(500, 2)->text(), QString());
        QScrollBar* bar = table()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolling may follow a little later, so the check waits until the bar reaches its
        // maximum.
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // The program logs before its window shows and the user drags the splitter: the newest line
    // stays in view all the same.
    void followsTheNewestLine_data()
    {
        QTest::addColumn<bool>("hiddenWhileLogging");
        QTest::addColumn<int>("heightAfter");
        QTest::newRow("shown") << false << 200;
        // Rows added while the pane is hidden must still bring the last row into view once it is
        // shown at 120 pixels.
        QTest::newRow("logged while hidden, then shown smaller") << true << 120;
        QTest::newRow("shown, then shrunk") << false << 120;
    }
    void followsTheNewestLine()
    {
        QFETCH(bool, hiddenWhileLogging);
        QFETCH(int, heightAfter);
        logoOutput* pane = logoOutput::instance();
        if (hiddenWhileLogging)
            pane->hide();
        for (int i = 0; i < 60; ++i) {
            pane->append(QString::number(i), 2);
            // While the pane is visible, each new row must be fully in view before the next one is
            // added.
            if (!hiddenWhileLogging)
                QTRY_VERIFY2(newestInView(), qPrintable(QString::number(i)));
        }
        // Changing the height and then restoring it checks that the pane keeps following through
        // both changes.
        pane->resize(500, heightAfter);
        pane->show();
        QTRY_VERIFY(newestInView());
        pane->resize(500, 200);
        QTRY_VERIFY(newestInView());
    }

    // A user who scrolled up to read keeps the place; back at the bottom, the pane follows again.
    void keepsThePlaceTheUserScrolledTo()
    {
        logoOutput* pane = logoOutput::instance();
        QTableWidget* t = table();
        QScrollBar* bar = t->verticalScrollBar();
        for (int i = 0; i < 60; ++i)
            pane->append(QString::number(i), 2);
        QTRY_VERIFY(newestInView());

        // At the top, ten more rows raise the maximum by exactly 10, one step per row, while the
        // value stays 0 and row 0 stays first.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        const int range = bar->maximum();
        for (int i = 0; i < 10; ++i)
            pane->append(QStringLiteral("later"), 0);
        QTRY_COMPARE(bar->maximum(), range + 10);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(t->rowAt(0), 0);

        // Once the user is back at the bottom, the next row is followed again.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        pane->append(QStringLiteral("newest"), 2);
        QTRY_VERIFY(newestInView());
    }

    void tableIsReadOnlyWithWholeRowSelection()
    {
        QTableWidget* t = table();
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(t->columnCount(), 3);
        // At least 90 pixels, and never narrower than a whole date or time with milliseconds.
        const QFontMetrics metrics(t->font());
        // Each column must be at least 90 pixels and wider than a full date or a time with
        // milliseconds in the table's font.
        QVERIFY(t->columnWidth(0) >= 90);
        QVERIFY(t->columnWidth(1) >= 90);
        QVERIFY(t->columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("2026-12-31")));
        QVERIFY(t->columnWidth(1) > metrics.horizontalAdvance(QStringLiteral("23:59:59.999")));
        QVERIFY(t->horizontalHeader()->stretchLastSection());
        QVERIFY(t->verticalHeader()->isVisible());
    }

    void retranslateEmptiesAndRelabels_data()
    {
        QTest::addColumn<QString>("qm");
        QTest::addColumn<QStringList>("texts"); // three headers, label, title
        QTest::newRow("EN") << "Language_EN.qm" << QStringList {"Date", "Time", "Message", "Log output", "Form"};
        QTest::newRow("CN") << "Language_CN.qm" << QStringList {"日期", "时间", "信息", "日志输出", "Form"};
        // Without a translator the texts are the Chinese ones, the same as CN, and the window
        // title stays "Form" in every row.
        QTest::newRow("none") << "" << QStringList {"日期", "时间", "信息", "日志输出", "Form"};
    }
    void retranslateEmptiesAndRelabels()
    {
        QFETCH(QString, qm);
        QFETCH(QStringList, texts);
        logoOutput::instance()->append("row", 2);
        QTranslator translator;
        if (!qm.isEmpty()) {
            // The .qm files are read from the language folder of NETCFG_RUNTIME_DIR.
            QVERIFY(translator.load(qEnvironmentVariable("NETCFG_RUNTIME_DIR") + "/language/" + qm));
            qApp->installTranslator(&translator);
        }
        logoOutput::instance()->retranslate();
        // The translator is removed right after use, so the next init's retranslate goes back to
        // the untranslated texts.
        qApp->removeTranslator(&translator);

        // retranslate also removed the row appended at the start of the case.
        QCOMPARE(table()->rowCount(), 0);
        QStringList shown;
        for (int column = 0; column < 3; ++column)
            shown << table()->horizontalHeaderItem(column)->text();
        shown << logoOutput::instance()->findChild<QLabel*>("label")->text()
              << logoOutput::instance()->windowTitle();
        QCOMPARE(shown, texts);
    }
};

QTEST_MAIN(tst_LogoOutput)
#include "tst_logooutput.moc"
