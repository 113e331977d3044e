// The temperature plot on a real QCustomPlot with the page's kinds of tables and controls:
// units, status codes, the follow range, pausing, the curve count and saved pictures.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <qcustomplot.h>

#include "ctmctr_tempplot.h"
#include "filedialoganswerer.h"
#include "logooutput.h"

namespace {

// The page's temperature controls, bound as the page binds them.
struct PlotFixture {
    // Declared first, so it is built before the members that use it and destroyed after them;
    // every widget below is its child and is deleted with it.
    QWidget page;
    QCustomPlot* plot = new QCustomPlot(&page);
    QTableWidget* values = new QTableWidget(&page);
    QTableWidget* colours = new QTableWidget(&page);
    QSpinBox* window = new QSpinBox(&page);
    QPushButton* save = new QPushButton(&page);
    QPushButton* follow = new QPushButton(&page);
    QComboBox* unit = new QComboBox(&page);
    // Members are built in declaration order, so the plot exists before temp receives it; temp is
    // destroyed before page, while the plot is still there.
    CtmCtr_TempPlot temp {plot, &page};

    // The channel count goes to bindUi, which sizes the value table from it; 0 leaves the table's
    // own row count in charge, as bindDefaults shows.
    explicit PlotFixture(int channels = 6)
    {
        plot->resize(400, 300);
        temp.bindUi(values, colours, window, save, follow, unit, channels);
    }

    QString value(int row) const
    {
        const QTableWidgetItem* item = values->item(row, 1);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QCPGraph* graph(int i) const { return plot->graph(i); }
    int points(int i) const { return plot->graph(i)->data()->size(); }
    // Value of the newest point, one before constEnd(); the curve must hold at least one point,
    // which conversion checks first.
    double last(int i) const { return (plot->graph(i)->data()->constEnd() - 1)->value; }
};

// First n bytes of a file, enough for a format signature; a file that cannot be opened gives an
// empty array, and the comparison then fails.
QByteArray head(const QString& path, int n)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

} // namespace

class tst_CtmCtr_TempPlot : public QObject
{
    Q_OBJECT

private slots:
    // Raw tenths of a degree in the channel's unit, shown in the display unit.
    void conversion_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<int>("channelUnit");
        QTest::addColumn<int>("displayUnit");
        QTest::addColumn<double>("plotted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("C to C") << 253.0 << 0 << 0 << 25.3 << "25.3";
        // 25.3 °C in Fahrenheit is 25.3 × 1.8 + 32 = 77.54, shown to one decimal as 77.5.
        QTest::newRow("C to F") << 253.0 << 0 << 1 << 77.54 << "77.5";
        // 25.3 + 273.15 = 298.45 ends on a 5, so the empty text tells conversion to check only the
        // plotted value.
        QTest::newRow("C to K") << 253.0 << 0 << 2 << 298.45 << ""; // a tie at one decimal
        // 77.0 °F is (77 − 32) × 5/9 = 25.0 °C.
        QTest::newRow("F to C") << 770.0 << 1 << 0 << 25.0 << "25.0";
        // 273.1 K is 273.1 − 273.15 = −0.05 °C, and −0.05 × 1.8 + 32 = 31.91 °F.
        QTest::newRow("K to F") << 2731.0 << 2 << 1 << 31.91 << "31.9";
        // Unit code 7 is none of 0 to 2 and is read as Celsius: 100 tenths give 10.0.
        QTest::newRow("unknown unit is C") << 100.0 << 7 << 0 << 10.0 << "10.0";
        QTest::newRow("negative") << -125.0 << 0 << 0 << -12.5 << "-12.5";
        // 253.9 plots as 25.3, not 25.39: the raw value's fraction is dropped before the division
        // by ten.
        QTest::newRow("raw truncated") << 253.9 << 0 << 0 << 25.3 << "25.3";
    }

    void conversion()
    {
        QFETCH(double, raw);
        QFETCH(int, channelUnit);
        QFETCH(int, displayUnit);
        QFETCH(double, plotted);
        QFETCH(QString, shown);
        // The display unit is chosen before the sample: a unit change empties the curves (see
        // unitChangeClears), so choosing it afterwards would leave no point to check.
        PlotFixture f(1);
        f.unit->setCurrentIndex(displayUnit);
        f.temp.appendSamples({raw}, {channelUnit});
        QCOMPARE(f.points(0), 1);
        // Compared within 1e-9 because values such as 77.54 come from floating-point arithmetic; a
        // failure prints the value to 17 significant digits.
        QVERIFY2(qAbs(f.last(0) - plotted) < 1e-9, qPrintable(QString::number(f.last(0), 'g', 17)));
        if (!shown.isEmpty())
            QCOMPARE(f.value(0), shown);
    }

    // A board may report fewer units than it has channels: those channels count as Celsius.
    void fewerUnitsThanChannels()
    {
        PlotFixture f(3);
        // Only channel 0 has a unit, 1 (Fahrenheit): its 77.0 °F shows as 25.0 °C, while channels
        // 1 and 2 read 770 tenths as Celsius and show 77.0.
        f.temp.appendSamples({770.0, 770.0, 770.0}, {1});
        QCOMPARE(f.value(0), QString("25.0"));
        QCOMPARE(f.value(1), QString("77.0"));
        QCOMPARE(f.value(2), QString("77.0"));
    }

    void statusCodes_data()
    {
        // Reserved raw values at the ends of the signed 16-bit range, each with the text shown in
        // its place.
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("overflow") << 32767 << "温度上溢";
        QTest::newRow("underflow") << -32768 << "温度下溢";
        QTest::newRow("no sensor") << 32766 << "无传感器";
        QTest::newRow("disabled") << -32767 << "通道禁用";
        QTest::newRow("short circuit") << -32766 << "短路状态";
        QTest::newRow("chip fault") << 32765 << "芯片故障";
    }

    // A status code hides its curve for that sample and shows its text; the next normal value
    // brings the curve back.
    void statusCodes()
    {
        QFETCH(int, raw);
        QFETCH(QString, text);
        QString got = "unchanged";
        // statusText is static: it returns true for a status code and writes the text through the
        // pointer; starting from "unchanged" proves the write happened.
        QVERIFY(CtmCtr_TempPlot::statusText(raw, &got));
        QCOMPARE(got, text);

        PlotFixture f(2);
        // A normal first sample gives each curve one point, so the status sample can be seen to
        // add none.
        f.temp.appendSamples({200.0, 210.0});
        f.temp.appendSamples({double(raw), 215.0});
        QVERIFY(!f.graph(0)->visible());
        QVERIFY(f.graph(1)->visible());
        // Still one point on curve 0, while curve 1 goes on plotting.
        QCOMPARE(f.points(0), 1);
        QCOMPARE(f.value(0), text);
        // 205 tenths, 20.5, shows curve 0 again and gives it a second point.
        f.temp.appendSamples({205.0, 216.0});
        QVERIFY(f.graph(0)->visible());
        QCOMPARE(f.points(0), 2);
        QCOMPARE(f.value(0), QString("20.5"));
    }

    void notAStatusCode()
    {
        QString text = "unchanged";
        // 100 is an ordinary reading: false comes back and the string is left as it was.
        QVERIFY(!CtmCtr_TempPlot::statusText(100, &text));
        QCOMPARE(text, QString("unchanged"));
    }

    void followRange_data()
    {
        // Readings in degrees and the value range expected for them, checked through the static
        // helper and through a real plot.
        QTest::addColumn<double>("smallest");
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::newRow("room temperature") << 20.0 << 25.0 << -10.0 << 40.0;
        QTest::newRow("small values") << 1.0 << 5.0 << -10.0 << 10.0;
        QTest::newRow("slightly negative") << -3.3 << 5.0 << -4.0 << 10.0;
        QTest::newRow("all negative") << -20.0 << -5.0 << -30.0 << 10.0;
        QTest::newRow("hot") << 100.0 << 180.5 << -10.0 << 288.0;
    }

    void followRange()
    {
        QFETCH(double, smallest);
        QFETCH(double, largest);
        QFETCH(double, bottom);
        QFETCH(double, top);
        const QPair<double, double> range = CtmCtr_TempPlot::followRange(smallest, largest);
        QCOMPARE(range.first, bottom);
        QCOMPARE(range.second, top);
        PlotFixture f(2);
        // Samples are passed in tenths, hence the factor of ten; with follow on, the y axis takes
        // the helper's range.
        f.temp.appendSamples({smallest * 10, largest * 10});
        QCOMPARE(f.plot->yAxis->range().lower, bottom);
        QCOMPARE(f.plot->yAxis->range().upper, top);
        // The key axis spans 40, the time window bindUi starts with (bindDefaults sees 40 in the
        // spin box).
        QCOMPARE(f.plot->xAxis->range().size(), 40.0);
    }

    // With no curve shown the value range stays; with follow off neither range moves, and
    // points older than the window still go.
    void followAndWindow()
    {
        PlotFixture f(1);
        // A wide range set by hand, so any change made by follow would show.
        f.temp.setYRange(-200.0, 200.0);
        // The time key is given explicitly; 32766 is the no-sensor code, so no curve shows and the
        // y range stays, while the key axis still moves to end at 1000.
        f.temp.appendSamplesAt(1000.0, {32766.0}, {0});
        QCOMPARE(f.plot->yAxis->range().lower, -200.0);
        QCOMPARE(f.plot->xAxis->range().upper, 1000.0);

        f.follow->click(); // follow off
        QVERIFY(!f.temp.axisFollow());
        QCOMPARE(f.follow->text(), QString("开启坐标轴更新"));
        // A key range follow would never choose, to show that it stays put.
        f.plot->xAxis->setRange(5.0, 6.0);
        f.window->setValue(10);
        // 31 samples at keys 2000 to 2030 with a window of 10.
        for (int s = 0; s <= 30; ++s)
            f.temp.appendSamplesAt(2000.0 + s, {250.0}, {0});
        QCOMPARE(f.plot->xAxis->range().lower, 5.0);
        QCOMPARE(f.plot->yAxis->range().lower, -200.0);
        // 2030 − 10 = 2020, so the points before key 2020 are dropped even with follow off.
        QCOMPARE(f.points(0), 11); // keys 2020 to 2030
        // A window of 0 is refused and the earlier 10 stays.
        f.temp.setTimeWindow(0);
        QCOMPARE(f.temp.timeWindow(), 10);
    }

    // A paused plot drops samples whole; the shortest pause ends it.
    void pauseDropsSamples()
    {
        PlotFixture f(2);
        f.temp.appendSamples({100.0, 100.0});
        // Two pauses overlap; the 150 ms one ends the pause, not the 5000 ms one.
        f.temp.pauseFollow(5000);
        f.temp.pauseFollow(150);
        // Dropped whole: no point is added and the table's 10.0 is not replaced.
        f.temp.appendSamples({300.0, 300.0});
        QCOMPARE(f.points(0), 1);
        QCOMPARE(f.value(0), QString("10.0"));
        // Waits at most 3 s, well under 5000 ms, so an end in time shows that the shorter pause
        // won.
        QTRY_VERIFY_WITH_TIMEOUT(!f.temp.isPaused(), 3000);
        f.temp.appendSamples({300.0, 300.0});
        QCOMPARE(f.points(0), 2);
    }

    // More values than table rows: one curve per value, no table row past the channel count.
    // Fewer values: the rows without one go blank.
    void channelCountGrowsAndShrinks()
    {
        PlotFixture f(6);
        // Eight values against six channels.
        f.temp.appendSamples({10, 20, 30, 40, 50, 60, 70, 80});
        QCOMPARE(f.temp.graphCount(), 8);
        QCOMPARE(f.plot->graphCount(), 8);
        QCOMPARE(f.values->rowCount(), 6);
        // The colour table grows with the curves to eight rows; the value table stays at the six
        // channels.
        QCOMPARE(f.colours->rowCount(), 8);

        // Four values shrink the curves and the colour table to four.
        f.temp.appendSamples({11, 21, 31, 41});
        QCOMPARE(f.temp.graphCount(), 4);
        QCOMPARE(f.plot->graphCount(), 4);
        QCOMPARE(f.colours->rowCount(), 4);
        QCOMPARE(f.value(3), QString("4.1"));
        QCOMPARE(f.value(4), QString());
        QCOMPARE(f.value(5), QString());
        QCOMPARE(f.values->rowCount(), 6);

        // The user hides channel 1; growing again shows every channel.
        qobject_cast<QCheckBox*>(f.colours->cellWidget(1, 2))->setChecked(false);
        QVERIFY(!f.graph(1)->visible());
        // Rebuilding the curves checks every box again, so the earlier hide is forgotten.
        f.temp.createGraphs(6);
        for (int r = 0; r < 6; ++r)
            QVERIFY(qobject_cast<QCheckBox*>(f.colours->cellWidget(r, 2))->isChecked());
        f.temp.appendSamples({1, 2, 3, 4, 5, 6});
        QVERIFY(f.graph(1)->visible());
        // The sixth row of the colour table is labelled CH6 and coloured dark yellow.
        QCOMPARE(f.colours->item(5, 1)->text(), QString("CH6"));
        QCOMPARE(f.colours->item(5, 1)->background().color(), QColor(Qt::darkYellow));

        // A negative count leaves no curves rather than failing.
        f.temp.createGraphs(-1);
        QCOMPARE(f.plot->graphCount(), 0);
    }

    // Out-of-range channels and a hidden user choice are respected.
    void visibilityAndColours()
    {
        PlotFixture f(3);
        f.temp.createGraphs(3);
        // Channel 7 and channel −1 lie outside the three curves and are ignored; only the call for
        // channel 2 changes anything.
        f.temp.setChannelVisible(7, false);
        f.temp.setChannelColor(-1, Qt::cyan);
        f.temp.setChannelColor(2, Qt::cyan);
        // The colour reaches both the curve's pen and the colour table's cell.
        QCOMPARE(f.graph(2)->pen().color(), QColor(Qt::cyan));
        QCOMPARE(f.colours->item(2, 1)->background().color(), QColor(Qt::cyan));
        // A curve the user hid takes no points, but its value still goes into the table.
        f.temp.setChannelVisible(0, false);
        f.temp.appendSamples({100, 100, 100});
        QVERIFY(!f.graph(0)->visible());
        QCOMPARE(f.points(0), 0);
        QCOMPARE(f.value(0), QString("10.0")); // the table still shows the value

        // Two flags for three channels: 0 connected, 1 not, 2 without a flag.
        f.temp.setConnectedChannels({true, false});
        f.temp.appendSamples({100, 100, 100});
        QVERIFY(!f.graph(1)->visible());
        // A channel that is not connected is hidden and its table cell left blank.
        QCOMPARE(f.value(1), QString());
    }

    // A change of display unit relabels and empties the curves.
    void unitChangeClears()
    {
        PlotFixture f(1);
        f.temp.appendSamples({250.0});
        // Index 2 is Kelvin.
        f.unit->setCurrentIndex(2);
        QCOMPARE(f.temp.unitText(), QString("K"));
        QCOMPARE(f.plot->yAxis->label(), QString("Temperature (K)"));
        QCOMPARE(f.values->horizontalHeaderItem(1)->text(), QString("温度值(K)"));
        QCOMPARE(f.points(0), 0);
        // 0 °C is 273.15 K, the offset the conversions use.
        QCOMPARE(f.temp.fromCelsius(0.0), 273.15);
    }

    void savePicture_data()
    {
        // The name passed to savePicture, the file actually written and the format signature its
        // first bytes must hold.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "trend.png" << "trend.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
        // A name without a suffix is written as PNG.
        QTest::newRow("no suffix") << "trend" << "trend.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
        // The suffix is matched without regard to case, and both JPEG and jpg are accepted.
        QTest::newRow("JPEG upper case") << "A.JPEG" << "A.JPEG" << QByteArray("\xff\xd8\xff", 3);
        QTest::newRow("jpg") << "b.jpg" << "b.jpg" << QByteArray("\xff\xd8\xff", 3);
        QTest::newRow("bmp") << "c.bmp" << "c.bmp" << QByteArray("BM");
        QTest::newRow("pdf") << "d.pdf" << "d.pdf" << QByteArray("%PDF-");
    }

    void savePicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        PlotFixture f(2);
        f.temp.appendSamples({250.0, 300.0});
        // A relative name is written in the working directory; the file is removed afterwards so
        // later rows and runs do not find it.
        QVERIFY(f.temp.savePicture(name));
        QCOMPARE(head(written, magic.size()), magic);
        QVERIFY(QFile::remove(written));
    }

    // A name typed without a picture suffix gets the chosen filter's; a typed suffix decides.
    void saveDialogAddsTheChosenSuffix_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        const QByteArray pdf("%PDF-");
        // With no suffix typed, the chosen filter's suffix is appended: run becomes run.pdf.
        QTest::newRow("PDF, no suffix") << "PDF(*.pdf)" << "run" << "run.pdf" << pdf;
        QTest::newRow("JPG, no suffix") << "JPG(*.jpg)" << "run" << "run.jpg" << QByteArray("\xff\xd8\xff", 3);
        QTest::newRow("BMP, no suffix") << "BMP(*.bmp)" << "run" << "run.bmp" << QByteArray("BM");
        QTest::newRow("PNG, no suffix") << "PNG(*.png)" << "run" << "run.png" << png;
        // .v2 is not a picture suffix, so .pdf is appended after it.
        QTest::newRow("PDF, dotted name") << "PDF(*.pdf)" << "run.v2" << "run.v2.pdf" << pdf;
        // A typed picture suffix overrules the filter: run.png is written as PNG under the PDF
        // filter.
        QTest::newRow("PDF, typed .png") << "PDF(*.pdf)" << "run.png" << "run.png" << png;
        // Typed suffixes are compared without regard to case: Run.PDF is a PDF under the BMP
        // filter.
        QTest::newRow("BMP, typed .PDF") << "BMP(*.bmp)" << "Run.PDF" << "Run.PDF" << pdf;
    }

    void saveDialogAddsTheChosenSuffix()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        // A new directory for each row, so the entry list can hold exactly one file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PlotFixture f(2);
        f.temp.appendSamples({250.0, 300.0});
        FileDialogAnswerer answer(filter, dir.filePath(typed));
        f.save->click(); // returns once the dialog is answered and the picture written
        QCOMPARE(answer.seen, 1);
        QCOMPARE(answer.questions, 0);
        // Only the expected name is there, with no second file under the typed name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {written});
        QCOMPARE(head(dir.filePath(written), magic.size()), magic);
    }

    // A picture beside one of the same name: the question names the file that is written, and
    // No leaves the old file and the dialog open. The bare name gets its suffix in the dialog;
    // the dotted name gets it afterwards, with our own question.
    void saveDialogAsksBeforeReplacing_data()
    {
        // Declares the typed, existing and reply columns fetched below.
        addReplaceColumns();
        QTest::newRow("bare name, No") << "Picture" << "Picture.pdf" << int(QMessageBox::No);
        QTest::newRow("bare name, Yes") << "Picture" << "Picture.pdf" << int(QMessageBox::Yes);
        QTest::newRow("dotted name, No") << "run.v2" << "run.v2.pdf" << int(QMessageBox::No);
        QTest::newRow("dotted name, Yes") << "run.v2" << "run.v2.pdf" << int(QMessageBox::Yes);
    }

    void saveDialogAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(int, reply);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Plain text in the old file, so an overwrite shows by its PDF signature.
        QVERIFY(writeFile(dir.filePath(existing), "old picture"));
        PlotFixture f(2);
        f.temp.appendSamples({250.0, 300.0});
        FileDialogAnswerer answer(QStringLiteral("PDF(*.pdf)"), typed, QMessageBox::StandardButton(reply), dir.path());
        f.save->click(); // returns once the dialog is answered, or cancelled after No
        // An empty string passes; any other text is printed as the failure message.
        const QString mismatch = answer.replaceMismatch(existing, QMessageBox::StandardButton(reply));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Either way there is one file: No leaves it, Yes replaces it under the same name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {existing});
        if (reply == QMessageBox::No) {
            QCOMPARE(head(dir.filePath(existing), 100), QByteArray("old picture"));
        } else {
            QCOMPARE(head(dir.filePath(existing), 5), QByteArray("%PDF-"));
        }
    }

    void failedSaveIsLoggedAsAnError()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PlotFixture f(1);
        f.temp.appendSamples({250.0});
        // The rows already in the log are counted, so the new row is the one at index rows.
        auto* log = logoOutput::instance()->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        const int rows = log->rowCount();
        // The missing subdirectory is never created, so the write fails.
        const QString missing = dir.filePath(QStringLiteral("missing/run"));
        FileDialogAnswerer answer(QStringLiteral("PNG(*.png)"), missing);
        f.save->click();
        QCOMPARE(answer.seen, 1);
        QCOMPARE(log->rowCount(), rows + 1);
        // Column 2 holds the message with the path in native separators and the .png that the PNG
        // filter added.
        QCOMPARE(log->item(rows, 2)->text(), QStringLiteral("曲线图像保存失败：%1").arg(QDir::toNativeSeparators(missing + ".png")));
        QCOMPARE(log->item(rows, 2)->foreground().color(), QColor(Qt::red));
    }

    void saveRefused()
    {
        PlotFixture f(1);
        QVERIFY(!f.temp.savePicture(QString()));
        // Without a plot every call returns without drawing: save gives false and no curves are
        // made.
        CtmCtr_TempPlot noPlot(nullptr);
        QVERIFY(!noPlot.savePicture("x.png"));
        noPlot.appendSamples({1.0}); // nothing to draw on: nothing happens
        noPlot.createGraphs(3);
        QCOMPARE(noPlot.graphCount(), 0);
    }

    // Without a channel count the value table decides, and an empty one gets 8 rows.
    void bindDefaults()
    {
        QWidget page;
        auto* plot = new QCustomPlot(&page);
        auto* values = new QTableWidget(&page);
        auto* window = new QSpinBox(&page);
        CtmCtr_TempPlot temp(plot, &page);
        // All optional controls are null and the channel count is 0, so the value table decides,
        // and it starts with no rows.
        temp.bindUi(values, nullptr, window, nullptr, nullptr, nullptr, 0);
        QCOMPARE(values->rowCount(), 8);
        QCOMPARE(temp.channelCount(), 8);
        // Rows are labelled from 1: row 7 is channel 8.
        QCOMPARE(values->item(7, 0)->text(), QString("通道8"));
        QCOMPARE(window->maximum(), 3600);
        QCOMPARE(window->value(), 40);
        // A change in the spin box reaches the plot's time window without any further call.
        window->setValue(120);
        QCOMPARE(temp.timeWindow(), 120);
    }

    void updateTableWithoutSamples()
    {
        PlotFixture f(3);
        f.temp.createGraphs(3);
        // updateTable writes the table and the curves' visibility only; no point is added.
        f.temp.updateTable({250.0, 32767.0, 100.0}, {true, true, false});
        QCOMPARE(f.value(0), QString("25.0"));
        // 32767 shows its status text and hides curve 1.
        QCOMPARE(f.value(1), QString("温度上溢"));
        // Channel 2 is not connected: its own text is shown and its curve hidden.
        QCOMPARE(f.value(2), QString("未接入"));
        QVERIFY(f.graph(0)->visible());
        QVERIFY(!f.graph(1)->visible());
        QVERIFY(!f.graph(2)->visible());
        QCOMPARE(f.points(0), 0);
    }
};

QTEST_MAIN(tst_CtmCtr_TempPlot)
#include "tst_ctmctr_tempplot.moc"
