// The configuration page's IO view with every channel widget kind showing sample values and a
// running temperature plot, drawn with the pictures the build ships. With NETCFG_SHOT_DIR set
// it also saves what it drew (scripts/screenshots page), in the language of NETCFG_SHOT_LANG.
#include <QDateTime>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTranslator>
#include <QtTest>

#include <qcustomplot.h>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_coilcontrol.h"
#include "ctmctr_discreteinput.h"
#include "ctmctr_tempplot.h"
#include "deviceconfigmain.h"

namespace {

// Looks up a descendant by type and object name; a missing one ends the whole run through qFatal
// instead of failing one check, so callers use the pointer without testing it for null.
template <class T>
T* child(QWidget* page, const QString& name)
{
    T* found = page->findChild<T*>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

// Names run "AI_1" to "AI_16" through arg, except channel 9, which is looked up as "AI_09".
QString aiName(int n)
{
    return n == 9 ? QStringLiteral("AI_09") : QStringLiteral("AI_%1").arg(n);
}

} // namespace

class tst_IoPageView : public QObject
{
    Q_OBJECT

    QTranslator m_translator;
    // Folder for saved pictures; when it is empty, save() writes nothing.
    QString m_shots = qEnvironmentVariable("NETCFG_SHOT_DIR");
    // Goes into the file names and, only when it is "EN", selects the English translation;
    // defaults to "CN".
    QString m_lang = qEnvironmentVariable("NETCFG_SHOT_LANG", "CN");

    void save(QWidget* w, const QString& name)
    {
        if (m_shots.isEmpty())
            return;
        // For example NETCFG_SHOT_DIR=/tmp/s, language CN and name "page" give /tmp/s/CN-page.png;
        // a failed save fails the test and reports that path.
        const QString path = m_shots + "/" + m_lang + "-" + name + ".png";
        QVERIFY2(w->grab().save(path), qPrintable(path));
        qInfo("%s", qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        // The pictures ship beside the program; this test runs elsewhere.
        const QString runtime = qEnvironmentVariable("NETCFG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        // A "rec" already left in the working directory, where creating the link fails, is
        // accepted as well.
        QVERIFY(QFile::link(runtime + "/rec", "rec") || QFileInfo::exists("rec"));
        // With any other language the translator stays empty, and installing it changes no text.
        if (m_lang == QLatin1String("EN"))
            QVERIFY(m_translator.load(runtime + "/language/Language_EN.qm"));
        QCoreApplication::installTranslator(&m_translator);
    }

    void ioViewWithSamples()
    {
        // A fixed size makes every run lay out and save the page at the same dimensions.
        deviceConfigMain page;
        page.resize(1011, 789);
        child<QStackedWidget>(&page, "stackedWidget")->setCurrentIndex(0);
        for (const char* area : {"widget_DI", "widget_DO", "widget_AI", "widget_AO", "widget_MTEMP"})
            child<QWidget>(&page, area)->show();

        for (int n = 1; n <= 16; ++n) {
            // Mixed states: DI is lit for n = 1, 4, 7, 10, 13, 16 (n % 3 == 1), and DO is on when
            // n % 4 is 0 or 1, e.g. 1, 4, 5, 8.
            child<CtmCtr_DiscreteInput>(&page, QString("DI_%1").arg(n))->setStatus(n % 3 == 1 ? 1 : 0);
            child<CtmCtr_CoilControl>(&page, QString("DO_%1").arg(n))->setStatus(n % 4 < 2 ? 1 : 0);
        }
        // Every input range: 0-20 mA, +-20 mA, 0-10 V, 0-5 V, +-10 V, +-5 V.
        const struct {
            int type;
            float max;
            float value;
        } ai[16] = {{0, 20, 4.0f},  {0, 20, 12.5f}, {0, 20, 20.0f}, {0, 20, 0.0f},  {1, 20, -12.0f}, {1, 20, 6.0f},
                    {2, 10, 2.5f},  {2, 10, 7.8f},  {2, 5, 3.3f},   {2, 5, 0.0f},   {3, 10, -5.0f},  {3, 10, 9.0f},
                    {3, 5, -2.5f},  {3, 5, 4.2f},   {0, 20, 16.2f}, {1, 20, -20.0f}};
        for (int n = 1; n <= 16; ++n) {
            auto* w = child<CtmCtr_AnalogInput>(&page, aiName(n));
            w->setType(ai[n - 1].type, ai[n - 1].max);
            w->setValue(ai[n - 1].value);
        }
        CtmCtr_AnalogOutput::resetHoldOff();
        const float ao[8] = {4.0f, 12.0f, 20.0f, 0.0f, 2.5f, 7.5f, 10.0f, 3.3f};
        for (int n = 1; n <= 8; ++n) {
            auto* w = child<CtmCtr_AnalogOutput>(&page, QString("AO_%1").arg(n));
            // Outputs 1 to 4 keep their default type; 5 to 7 get type 1 with bound 10, and output
            // 8 gets bound 5, so its 3.3 lies inside its range.
            if (n > 4)
                w->setType(1, n == 8 ? 5.0f : 10.0f);
            w->setValue(ao[n - 1]);
        }

        // A running plot: 40 s of samples from six channels, one of them without a sensor.
        CtmCtr_TempPlot plot(child<QCustomPlot>(&page, "draw_widget"), &page);
        // The final 6 matches the six graphs created next and the six table rows checked later.
        plot.bindUi(child<QTableWidget>(&page, "temp_tableWidget"), child<QTableWidget>(&page, "chart_set_tableWidget"),
                    child<QSpinBox>(&page, "X_span_spinBox"), child<QPushButton>(&page, "save_buton"),
                    child<QPushButton>(&page, "stop_refresh"), child<QComboBox>(&page, "channle_Uint"), 6);
        plot.createGraphs(6);
        plot.setYRange(-200.0, 200.0);
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        // 81 samples, 0.5 s apart, from now − 40 s up to now.
        for (int i = 0; i <= 80; ++i) {
            const double t = now - 40.0 + i * 0.5;
            QVector<double> raw;
            for (int c = 0; c < 6; ++c)
                raw << (c == 4 ? 32766.0 : std::round(250 + 30 * c + 40 * std::sin(t / 6.0 + c * 1.3)));
            plot.appendSamplesAt(t, raw, {0, 0, 0, 0, 0, 0});
        }
        QCOMPARE(plot.graphCount(), 6);

        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Handles pending events so the page has painted before any pixels are grabbed.
        QCoreApplication::processEvents();

        // The shipped pictures are drawn: the first lamp is lit green, the second dark.
        auto* di1 = child<CtmCtr_DiscreteInput>(&page, "DI_1");
        const QImage lamps = di1->grab().toImage();
        // The sample point is the lamp's horizontal middle at y = 27; a lit lamp needs green more
        // than 60 above red.
        const QColor lit = lamps.pixelColor(di1->width() / 2, 27);
        QVERIFY2(lit.green() > lit.red() + 60, qPrintable(lit.name()));
        const QImage dark = child<CtmCtr_DiscreteInput>(&page, "DI_2")->grab().toImage();
        // DI_2 is off (2 % 3 != 1), so the same spot must show another colour.
        QVERIFY(dark.pixelColor(di1->width() / 2, 27) != lit);
        auto* temps = child<QTableWidget>(&page, "temp_tableWidget");
        QCOMPARE(temps->rowCount(), 6);
        // Row 4 is the constant channel; its second column must still show text.
        QVERIFY(!temps->item(4, 1)->text().isEmpty());

        // These three saves do nothing unless NETCFG_SHOT_DIR is set.
        save(&page, "page");
        save(child<QWidget>(&page, "scrollAreaWidgetContents"), "page-io");
        save(child<QWidget>(&page, "widget_MTEMP"), "page-plot");
    }
};

QTEST_MAIN(tst_IoPageView)
#include "tst_iopageview.moc"
