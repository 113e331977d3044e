// The main window's size and splitter sizes across restarts: a size saved on a larger screen
// fits this one, and the stored sizes come back exactly, start after start.
// The offscreen screen is 800 x 600 pixels, less than the window's minimum width; at a scale
// factor of 0.5 it offers 1600 x 1200 logical pixels, room for the window.
#include <QScreen>
#include <QSplitter>

#include "logooutput.h"
#include "windowfixture.h"
#include "toolmainwindow.h"
#include "vudpdevicemanager.h"

using namespace fixture;

namespace {

// Sizes holds a splitter's sizes as shown, or as stored. The stored main list holds only the left
// column's width under MANNGERWIDTH.
struct Sizes {
    QList<int> main;
    QList<int> left;
    QList<int> right;
};

// The device panel sits in the left splitter, and that splitter sits in the main splitter, so the
// main splitter is the panel's grandparent.
QSplitter* mainSplitter()
{
    return qobject_cast<QSplitter*>(VUdpDeviceManager::instance()->parentWidget()->parentWidget());
}

// The main splitter (left column | right column), the left (device panel over module
// information) and the right (pages over log) splitter, as they are shown.
Sizes shownSizes()
{
    return {mainSplitter()->sizes(), qobject_cast<QSplitter*>(VUdpDeviceManager::instance()->parentWidget())->sizes(),
            qobject_cast<QSplitter*>(logoOutput::instance()->parentWidget())->sizes()};
}

Sizes storedSizes()
{
    // A key that is missing from the stored config reads as 0 through toInt.
    const QJsonObject c = readConfig();
    const auto at = [&c](const char* key) { return c.value(key).toInt(); };
    return {{at("MANNGERWIDTH")}, {at("leftspliterh0"), at("leftspliterh1")}, {at("rightspliterh0"), at("rightspliterh1")}};
}

} // namespace

class tst_WindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This confirms that the scale factor set in main took effect before any window is built.
        QVERIFY(provideTranslations());
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1600, 1200));
    }

    // Each test starts from empty stores, so no sizes carry over from an earlier test.
    void init() { resetStores(); }

    // The panel singleton is deleted so the next window builds a new one.
    void cleanup() { delete VUdpDeviceManager::instance(); }

    void sizesComeBackExactlyStartAfterStart()
    {
        {
            ToolMainWindow window;
            // The window is put in the normal state and sized explicitly, so a known size gets
            // stored on close.
            window.setWindowState(Qt::WindowNoState);
            window.resize(1400, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const Sizes now = shownSizes();
            // Each splitter keeps its current total: the first pane takes a fixed size and the
            // second pane takes the rest. With a left total of 700, for example, the panes become
            // 300 and 400.
            qobject_cast<QSplitter*>(VUdpDeviceManager::instance()->parentWidget())->setSizes({300, now.left.at(0) + now.left.at(1) - 300});
            qobject_cast<QSplitter*>(logoOutput::instance()->parentWidget())->setSizes({350, now.right.at(0) + now.right.at(1) - 350});
            mainSplitter()->setSizes({500, now.main.at(0) + now.main.at(1) - 500});
            // The event loop runs briefly so the new splitter sizes are applied before closing
            // stores them.
            QTest::qWait(50);
            QVERIFY(window.close());
        }
        // Closing the window wrote the sizes; the window's own width and height are stored as
        // USERAPPWIDTH and USERAPPHEIGHT.
        const Sizes first = storedSizes();
        QCOMPARE(first.main, QList<int>{500});
        QCOMPARE(first.left.at(0), 300);
        QCOMPARE(first.right.at(0), 350);
        QCOMPARE(readConfig().value("USERAPPWIDTH").toInt(), 1400);
        QCOMPARE(readConfig().value("USERAPPHEIGHT").toInt(), 800);

        // Three starts in a row, each reading and then rewriting the stores, show that the sizes
        // don't drift from one start to the next.
        for (int start = 0; start < 3; ++start) {
            ToolMainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(50);
            QCOMPARE(window.size(), QSize(1400, 800));
            QVERIFY(!(window.windowState() & Qt::WindowMaximized));
            const Sizes shown = shownSizes();
            // Only the left column's width is compared, since the right column fills whatever
            // width remains.
            QCOMPARE(shown.main.at(0), 500);
            QCOMPARE(shown.left, first.left);
            QCOMPARE(shown.right, first.right);
            QVERIFY(window.close());
            const Sizes again = storedSizes();
            QCOMPARE(again.main, first.main);
            QCOMPARE(again.left, first.left);
            QCOMPARE(again.right, first.right);
        }
    }

    // Without a stored size the window opens maximised; the device panel still gets its width.
    void maximisedWindowKeepsThePanelWidth()
    {
        // MANNGERWIDTH is stored without USERAPPWIDTH or USERAPPHEIGHT.
        writeConfig({{"PACTREAD", "YES"}, {"MANNGERWIDTH", 533}});
        ToolMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QCOMPARE(shownSizes().main.at(0), 533);
    }

    void sizeFromALargerScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("maximised");
        // A stored size is kept only when both the width is at most 1600 and the height at most
        // 1200. One pixel over in either direction leads to maximising.
        QTest::newRow("1150x650 fits") << 1150 << 650 << false;
        QTest::newRow("the whole screen fits") << 1600 << 1200 << false;
        QTest::newRow("too wide") << 1601 << 650 << true;
        QTest::newRow("too high") << 1150 << 1201 << true;
        QTest::newRow("1920x1080 on a smaller screen") << 3840 << 2160 << true;
    }

    void sizeFromALargerScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, maximised);
        writeConfig({{"PACTREAD", "YES"}, {"USERAPPWIDTH", width}, {"USERAPPHEIGHT", height}});
        ToolMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bool(window.windowState() & Qt::WindowMaximized), maximised);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Maximised or not, the window must end up within the available area.
        QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
                 qPrintable(QString("%1x%2").arg(window.width()).arg(window.height())));
        if (!maximised)
            QCOMPARE(window.size(), QSize(width, height));
    }
};

int main(int argc, char** argv)
{
    // The scale factor goes into the environment before QApplication is built, which is why main
    // is written by hand instead of using a test macro.
    qputenv("QT_SCALE_FACTOR", "0.5");
    QApplication app(argc, argv);
    tst_WindowGeometry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowgeometry.moc"
