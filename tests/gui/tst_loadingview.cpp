#include <QPointer>
#include <QTimer>
#include <QtMath>
#include <QtTest>

#include "loadingview.h"

namespace {

// Colour at the middle of bar i (bars are 20 px long, 6 px wide, 31 to 50 px from the centre,
// turned by 18 degrees each, clockwise on screen).
QColor barColour(const QImage& image, int i)
{
    const qreal a = qDegreesToRadians(18.0 * i);
    const int x = int(55 - 40 * qCos(a));
    const int y = int(55 - 40 * qSin(a));
    return image.pixelColor(x, y);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class tst_LoadingView : public QObject
{
    Q_OBJECT
private slots:
    // Must stay the first test: the shade state is shared by the whole program.
    void barShadesContinueAcrossPaints();
    void frameAndModality();
    void timerRunsWhileShown();
    void deleteLaterWithoutClose();
};

void tst_LoadingView::barShadesContinueAcrossPaints()
{
    LoadingView first;
    const QImage one = first.grab().toImage();
    QCOMPARE(one.size(), QSize(110, 110));
    QCOMPARE(one.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(one.pixelColor(55, 55), QColor(Qt::white));  // the hub stays empty
    const int firstShades[][2] = {{0, 0}, {1, 12}, {5, 60}, {10, 120}, {15, 180}, {19, 228}};
    for (const auto& bar : firstShades)
        QCOMPARE(barColour(one, bar[0]), QColor(bar[1], bar[1], 200));

    // A second spinner continues where the first one stopped, wrapping past 255.
    LoadingView second;
    const QImage two = second.grab().toImage();
    const int secondShades[][2] = {{0, 240}, {1, 252}, {2, 8}, {5, 44}, {19, 212}};
    for (const auto& bar : secondShades)
        QCOMPARE(barColour(two, bar[0]), QColor(bar[1], bar[1], 200));
}

void tst_LoadingView::frameAndModality()
{
    LoadingView view;
    QCOMPARE(view.minimumSize(), QSize(110, 110));
    QCOMPARE(view.maximumSize(), QSize(110, 110));
    QVERIFY(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(view.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(view.windowModality(), Qt::ApplicationModal);
    QVERIFY(qAbs(view.windowOpacity() - 0.6) < 0.01);
    QVERIFY(!view.isVisible());
}

void tst_LoadingView::timerRunsWhileShown()
{
    LoadingView view;
    auto* timer = view.findChild<QTimer*>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());

    PaintCounter counter;
    view.installEventFilter(&counter);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    QCOMPARE(QApplication::activeModalWidget(), &view);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 4, 5000);  // the wheel keeps being redrawn

    view.close();
    QVERIFY(!timer->isActive());
    QVERIFY(!view.isVisible());
}

void tst_LoadingView::deleteLaterWithoutClose()
{
    QPointer<LoadingView> view = new LoadingView;
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    view->deleteLater();
    QTRY_VERIFY(view.isNull());
    QTest::qWait(120);  // a timer tick after the dialog is gone must not reach it
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(tst_LoadingView)
#include "tst_loadingview.moc"
