/*
 * Exercises the search progress window: the texts and values of its three progress bars, its
 * window flags and modality, its cancelled flag and the rows it adds to the shared log table. Step
 * records one setter call with its argument, and run replays a list of them in order, so each data
 * row describes a sequence of calls rather than a final state. The log table belongs to the
 * logoOutput singleton and is shared by the whole test run, so log checks compare counts taken
 * before and after.
 */
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

#include "deviceserchprocessview.h"
#include "logooutput.h"

// One call of the window's setters: which one, and its argument.
struct Step {
    enum Setter { Device, TotalCount, TotalProgress, SlaveCount, SlaveProgress } setter;
    int arg;
};
using Steps = QVector<Step>;
Q_DECLARE_METATYPE(Steps)

namespace {

QTableWidget* logTable()
{
    return logoOutput::instance()->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
}

int logRowsWith(const QString& text)
{
    QTableWidget* table = logTable();
    int rows = 0;
    // A missing table counts 0; column 2 holds the message, and each match adds 1 as the bool
    // converts to int.
    for (int row = 0; table && row < table->rowCount(); ++row)
        rows += table->item(row, 2) && table->item(row, 2)->text() == text;
    return rows;
}

void run(deviceSerchProcessView& view, const Steps& steps)
{
    for (const Step& step : steps) {
        switch (step.setter) {
        case Step::Device: view.setDeviceProgress(step.arg); break;
        case Step::TotalCount: view.setTotalCount(step.arg); break;
        case Step::TotalProgress: view.setTotalProgress(step.arg); break;
        case Step::SlaveCount: view.setSlaveCount(step.arg); break;
        case Step::SlaveProgress: view.setSlaveProgress(step.arg); break;
        }
    }
}

} // namespace

class tst_deviceSerchProcessView : public QObject
{
    Q_OBJECT

private slots:
    void isAHiddenModalToolWindow();
    void barTextsAndValues_data();
    void barTextsAndValues();
    void negativeTotalEndsTheSearch();
    void closingCancelsAndShowingClears();
};

void tst_deviceSerchProcessView::isAHiddenModalToolWindow()
{
    QWidget panel;
    // Parented to panel yet its own window, so showing panel leaves it hidden.
    deviceSerchProcessView view(&panel);
    panel.show();
    QVERIFY(!view.isVisible());
    QVERIFY(view.isWindow());
    QVERIFY(view.windowFlags() & Qt::Tool);
    QCOMPARE(view.windowModality(), Qt::ApplicationModal);
    QCOMPARE(view.windowTitle(), QStringLiteral("搜索中..."));
    QCOMPARE(view.cancelled, quint8(0));
}

void tst_deviceSerchProcessView::barTextsAndValues_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // 2 of 5 sets 2*100/5 = 40.
    QTest::newRow("total 2 of 5") << Steps{{Step::TotalCount, 5}, {Step::TotalProgress, 2}}
                                  << "progressBar_2" << "总进度2/5" << 40;
    // 4 and 2 set 50; the new count 8 resets the shown index to 0 but leaves the value.
    QTest::newRow("new total count keeps the value")
        << Steps{{Step::TotalCount, 4}, {Step::TotalProgress, 2}, {Step::TotalCount, 8}}
        << "progressBar_2" << "总进度0/8" << 50;
    // With count 0 no percentage is taken: index 3 changes only the text and 50 stays.
    QTest::newRow("total count 0: text only")
        << Steps{{Step::TotalCount, 4}, {Step::TotalProgress, 2}, {Step::TotalCount, 0}, {Step::TotalProgress, 3}}
        << "progressBar_2" << "总进度3/0" << 50;
    // 3 of 2 would pass 100 percent, so only the text changes and the 50 from 1 of 2 stays.
    QTest::newRow("index above count: text only")
        << Steps{{Step::TotalCount, 2}, {Step::TotalProgress, 1}, {Step::TotalProgress, 3}}
        << "progressBar_2" << "总进度3/2" << 50;
    QTest::newRow("slave 1 of 3") << Steps{{Step::SlaveCount, 3}, {Step::SlaveProgress, 1}}
                                  << "progressBar_3" << "加载从站1/3" << 33;
    // 2 of 3 set 66, which neither count 0 nor index 0 then changes.
    QTest::newRow("slave count 0: value unchanged")
        << Steps{{Step::SlaveCount, 3}, {Step::SlaveProgress, 2}, {Step::SlaveCount, 0}, {Step::SlaveProgress, 0}}
        << "progressBar_3" << "加载从站0/0" << 66;
    // 1 of 4 sets 25; a negative count then changes only the text.
    QTest::newRow("slave count negative")
        << Steps{{Step::SlaveCount, 4}, {Step::SlaveProgress, 1}, {Step::SlaveCount, -1}, {Step::SlaveProgress, 1}}
        << "progressBar_3" << "加载从站1/-1" << 25;
    // 2147483647 times 100 does not fit in int; the 100 from 1 of 1 is expected to stay.
    QTest::newRow("huge quotient")
        << Steps{{Step::SlaveCount, 1}, {Step::SlaveProgress, 1}, {Step::SlaveProgress, 2147483647}}
        << "progressBar_3" << "加载从站2147483647/1" << 100;
    QTest::newRow("slave count only") << Steps{{Step::SlaveCount, 7}} << "progressBar_3" << "加载从站0/7" << 0;
    QTest::newRow("device 100") << Steps{{Step::Device, 100}} << "progressBar" << "当前设备参数上载进度100%" << 100;
    QTest::newRow("device 33") << Steps{{Step::Device, 33}} << "progressBar" << "当前设备参数上载进度33%" << 33;
    // 150 passes 100: the text follows, the value keeps the 50 set before.
    QTest::newRow("device 150: value unchanged") << Steps{{Step::Device, 50}, {Step::Device, 150}}
                                                 << "progressBar" << "当前设备参数上载进度150%" << 50;
}

void tst_deviceSerchProcessView::barTextsAndValues()
{
    QFETCH(Steps, steps);
    QFETCH(QString, bar);
    QFETCH(QString, text);
    QFETCH(int, value);
    deviceSerchProcessView view;
    // Shown before the setters run, since show zeroes the bars, as the last test checks.
    view.show();
    run(view, steps);
    auto* progress = view.findChild<QProgressBar*>(bar);
    QVERIFY(progress);
    QCOMPARE(progress->text(), text);
    QCOMPARE(progress->value(), value);
}

void tst_deviceSerchProcessView::negativeTotalEndsTheSearch()
{
    deviceSerchProcessView view;
    view.show();
    run(view, {{Step::TotalCount, 4}, {Step::TotalProgress, 2}, {Step::SlaveCount, 2}, {Step::SlaveProgress, 1},
               {Step::Device, 80}});
    // Set beforehand to check that ending the search through -1 neither clears the flag nor logs a
    // cancel.
    view.cancelled = 1;
    const int logRows = logTable()->rowCount();

    view.setTotalProgress(-1);
    QVERIFY(!view.isVisible());
    QCOMPARE(view.cancelled, quint8(1));
    QCOMPARE(logTable()->rowCount(), logRows);
    const QStringList bars{"progressBar", "progressBar_3", "progressBar_2"};
    const QStringList texts{"当前设备参数上载进度0%", "加载从站0/0", "总进度0/0"};
    for (int i = 0; i < bars.size(); ++i) {
        auto* progress = view.findChild<QProgressBar*>(bars[i]);
        QCOMPARE(progress->text(), texts[i]);
        QCOMPARE(progress->value(), 0);
    }
}

void tst_deviceSerchProcessView::closingCancelsAndShowingClears()
{
    const QString cancelText = QStringLiteral("用户取消操作");
    deviceSerchProcessView view;
    view.show();
    QCOMPARE(view.cancelled, quint8(0));
    const int before = logRowsWith(cancelText);

    // Closing by the user is a cancel: the flag becomes 1 and one red row with the cancel text is
    // logged.
    QVERIFY(view.close());
    QVERIFY(!view.isVisible());
    QCOMPARE(view.cancelled, quint8(1));
    QCOMPARE(logRowsWith(cancelText), before + 1);
    QTableWidget* table = logTable();
    QCOMPARE(table->item(table->rowCount() - 1, 2)->foreground().color(), QColor(Qt::red));

    // The next search shows the window again: flag cleared, bars at 0, texts kept.
    view.setTotalCount(5);
    // Setters work while hidden; show then zeroes the value but keeps the 2/5 text.
    view.setTotalProgress(2);
    view.show();
    QCOMPARE(view.cancelled, quint8(0));
    auto* total = view.findChild<QProgressBar*>(QStringLiteral("progressBar_2"));
    QCOMPARE(total->value(), 0);
    QCOMPARE(total->text(), QStringLiteral("总进度2/5"));
    QCOMPARE(logRowsWith(cancelText), before + 1);
}

QTEST_MAIN(tst_deviceSerchProcessView)
#include "tst_deviceserchprocessview.moc"
