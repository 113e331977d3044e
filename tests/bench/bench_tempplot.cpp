// Benchmark of the temperature plot, run by scripts/bench (never by ctest), offscreen:
//  1. the time of one refresh at the fastest refresh period (100 ms) with 6 channels: a sample
//     appended and the queued redraw carried out and shown, beside the floor of a redraw of the
//     same plot with nothing appended;
//  2. the memory held after 30 minutes of samples (keys fast-forwarded) beside that after one
//     time window: points per curve and heap in use.
#include "benchsupport.h"
#include "ctmctr_tempplot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <qcustomplot.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

// Six curves, six value columns and six units per append: sample() fills one raw value per
// channel, and the points reported per curve in memoryBound divide the total by this count.
constexpr int kChannels = 6;
// Keys step by this many seconds, so a time window of W seconds holds W / kPeriod samples per
// curve; a 60 s window, for example, holds 600.
constexpr double kPeriod = 0.1; // seconds: the page's fastest refresh

// Builds the widgets CtmCtr_TempPlot binds to, with the value table, plot and colour table side by
// side, and counts finished redraws so settle() can tell when a queued one has run.
struct Page {
    QWidget window;
    QTableWidget* values = new QTableWidget;
    QCustomPlot* plot = new QCustomPlot;
    QTableWidget* colours = new QTableWidget;
    QSpinBox* span = new QSpinBox;
    QPushButton* follow = new QPushButton;
    QPushButton* save = new QPushButton;
    QComboBox* unit = new QComboBox;
    CtmCtr_TempPlot* temp = nullptr;
    // Incremented on each afterReplot of the plot; settle() compares it with its value on entry.
    int replots = 0;

    Page()
    {
        // The plot gets stretch factor 1, so the two tables keep their maximum widths and the plot
        // takes the rest of the 1000-pixel width.
        auto* layout = new QHBoxLayout(&window);
        values->setMaximumWidth(150);
        colours->setMaximumWidth(160);
        layout->addWidget(values);
        layout->addWidget(plot, 1);
        layout->addWidget(colours);
        // The spin box, the buttons and the combo box stay out of the layout; giving them window
        // as parent makes window own and delete them like the laid-out widgets.
        for (QWidget* w : {static_cast<QWidget*>(span), static_cast<QWidget*>(follow),
                           static_cast<QWidget*>(save), static_cast<QWidget*>(unit)})
            w->setParent(&window);
        window.resize(1000, 420);
        temp = new CtmCtr_TempPlot(plot, &window);
        temp->bindUi(values, colours, span, save, follow, unit, kChannels);
        temp->createGraphs(kChannels);
        temp->setYRange(-200.0, 200.0);
        // The connection has no context object, so it lasts as long as plot; plot dies with window
        // inside this Page, so the captured this stays valid for every call.
        QObject::connect(plot, &QCustomPlot::afterReplot, [this] { ++replots; });
        // Showing the window and handling pending events lets the first layout and paint happen
        // before any round is timed.
        window.show();
        QApplication::processEvents();
    }

    // Runs the queued redraw and puts it on the screen.
    void settle()
    {
        // The loop runs at most 100 passes, so a redraw that never comes ends the wait instead of
        // hanging. repaint() then paints the plot at once, so each timing includes putting the
        // image on screen.
        const int before = replots;
        for (int i = 0; i < 100 && replots == before; ++i)
            QApplication::processEvents();
        plot->repaint();
    }
};

// Each channel is centred on 250 + 40·c with a swing of 30 and a sine period of 2π·7, about 44 s
// of keys. At t = 0, channel 0 gives round(250 + 30·sin 0) = 250.
QVector<double> sample(double t)
{
    QVector<double> raw(kChannels);
    for (int c = 0; c < kChannels; ++c)
        raw[c] = std::round(250 + 40 * c + 30 * std::sin(t / 7.0 + c));
    return raw;
}

// With the 600 rounds of refreshCost, bench::quantile returns the sorted sample at index 594.
double percentile99(const std::vector<double>& v)
{
    return bench::quantile(v, 0.99);
}

// Each round times an append followed by the redraw it queues, then a redraw alone of the same
// plot, so both series see the same amount of data.
void refreshCost()
{
    Page page;
    const QVector<int> units(kChannels, 0);
    double key = 1.7e9;
    // A full window first, so every refresh also drops the oldest point.
    for (int i = 0; i < 400; ++i, key += kPeriod)
        page.temp->appendSamplesAt(key, sample(key), units);
    // Drawing the pre-filled plot here keeps that first, larger redraw out of the first timed
    // round.
    page.settle();

    constexpr int kRounds = 600;
    std::vector<double> refresh;
    std::vector<double> floor;
    QElapsedTimer timer;
    for (int i = 0; i < kRounds; ++i, key += kPeriod) {
        timer.start();
        page.temp->appendSamplesAt(key, sample(key), units);
        page.settle();
        refresh.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        // Queues a redraw with nothing appended; settle() below carries it out, which gives the
        // floor.
        page.plot->replot(QCustomPlot::rpQueuedReplot);
        page.settle();
        floor.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double m = median(refresh);
    const double f = median(floor);
    std::printf("1. refresh with %d channels, %d rounds at %.0f ms keys, plot %dx%d:\n", kChannels, kRounds,
                kPeriod * 1000, page.plot->width(), page.plot->height());
    std::printf("   append + queued redraw: median %.3f ms, 99th percentile %.3f ms (target: median at most 5 ms)\n", m,
                percentile99(refresh));
    std::printf("   floor, redraw alone:    median %.3f ms, 99th percentile %.3f ms\n", f, percentile99(floor));
    // A zero floor median prints ratio 0 instead of dividing by zero; the point count is read from
    // the first graph only.
    std::printf("   ratio to the floor: %.2f; points per curve %d\n", f > 0 ? m / f : 0.0,
                page.plot->graph(0)->data()->size());
}

// Appends samples in stages up to 30 minutes of keys and reads the point count and heap use at
// fixed marks, calling malloc_trim before each reading.
void memoryBound()
{
    Page page;
    const QVector<int> units(kChannels, 0);
    const double start = 1.7e9;
    const int window = page.temp->timeWindow();
    const int perWindow = int(std::lround(window / kPeriod));
    auto points = [&] {
        int n = 0;
        for (int g = 0; g < page.plot->graphCount(); ++g)
            n += page.plot->graph(g)->data()->size();
        return n;
    };
    // Allocated heap bytes as reported by glibc's mallinfo2, in KiB.
    auto heap = [] { return double(mallinfo2().uordblks) / 1024.0; };

    // step is shared by every runUntil call, so each call continues where the last stopped.
    // lastStep is inclusive, so runUntil(perWindow + 1) appends perWindow + 2 samples, steps 0
    // through perWindow + 1.
    int step = 0;
    auto runUntil = [&](int lastStep) {
        for (; step <= lastStep; ++step) {
            const double key = start + step * kPeriod;
            page.temp->appendSamplesAt(key, sample(key), units);
        }
        page.settle();
    };
    // "One window": the first refresh at which points start to be dropped.
    runUntil(perWindow + 1);
    malloc_trim(0);
    const int pointsWindow = points();
    const double heapWindow = heap();
    runUntil(2 * perWindow + 1);
    malloc_trim(0);
    const double heapTwo = heap();
    // The step number of the 10-minute mark, 600 s / 0.1 s; the 30-minute mark below is computed
    // the same way.
    runUntil(int(10 * 60 / kPeriod));
    malloc_trim(0);
    const double heap10 = heap();
    runUntil(int(30 * 60 / kPeriod));
    malloc_trim(0);
    const int points30 = points();
    const double heap30 = heap();
    std::printf("2. memory, %d channels, %d s window, one sample every %.0f ms:\n", kChannels, window, kPeriod * 1000);
    // The total is divided by kChannels, which equals the count per curve when every curve holds
    // the same number of points.
    std::printf("   points held: after one window %d, after 30 minutes %d (%d per curve)\n", pointsWindow, points30,
                points30 / kChannels);
    std::printf("   heap in use: after one window %.1f KiB, two windows %.1f KiB, 10 minutes %.1f KiB, "
                "30 minutes %.1f KiB\n",
                heapWindow, heapTwo, heap10, heap30);
    std::printf("   (the curves' containers keep spare room once they drop points: heap after 30 minutes %+.1f KiB "
                "to one window, %+.1f KiB to two)\n",
                heap30 - heapWindow, heap30 - heapTwo);
}

} // namespace

// Falls back to the offscreen platform only when none is set, then runs both measurements in turn.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    refreshCost();
    memoryBound();
    return 0;
}
