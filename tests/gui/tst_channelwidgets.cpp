// The IO channel widgets: dial geometry, read-button hit areas, the DO click request, the AO
// slider and number box coupling with its hold-off, and the focus-marking spin box.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_coilcontrol.h"
#include "ctmctr_discreteinput.h"
#include "userdoublespinbox.h"
#include "userlineedit.h"

namespace {

// Sends the press synchronously, so a QSignalSpy can be checked on the next line; the pressed
// button is also reported as the only held button.
void press(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A release reports no buttons still held, as a real release does, while still naming the button
// that went up.
void release(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Any kind other than AI or DO, including "DI", yields a discrete input.
QWidget* makeChannel(const QString& kind)
{
    if (kind == QLatin1String("AI"))
        return new CtmCtr_AnalogInput;
    if (kind == QLatin1String("DO"))
        return new CtmCtr_CoilControl;
    return new CtmCtr_DiscreteInput;
}

// Looks the child up by its designer object name; tst_configforms checks that the form keeps this
// name and class.
QDoubleSpinBox* spinOf(CtmCtr_AnalogOutput& ao)
{
    return ao.findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBox"));
}

QSlider* sliderOf(CtmCtr_AnalogOutput& ao)
{
    return ao.findChild<QSlider*>(QStringLiteral("horizontalSlider"));
}

} // namespace

class tst_ChannelWidgets : public QObject
{
    Q_OBJECT

private slots:
    // The hold-off counter is static and shared by all analog outputs, so it is reset before every
    // test function; otherwise the hold-off left by outputHoldOff would swallow setValue calls in
    // later tests.
    void init() { CtmCtr_AnalogOutput::resetHoldOff(); }

    // The rows expect a 240-degree sweep. Unipolar types run from 0 to max, so 4 of 20 gives
    // 4/20*240 = 48. Bipolar types run from -max to max, so 0 of 20 gives (0+20)/40*240 = 120.
    void needleAngle_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("angle");
        QTest::newRow("current 0") << 0 << 20.0f << 0.0f << 0.0;
        QTest::newRow("current 4mA") << 0 << 20.0f << 4.0f << 48.0;
        QTest::newRow("current full") << 0 << 20.0f << 20.0f << 240.0;
        // 25 of 20 gives 25/20*240 = 300, which shows that values past full scale are not limited
        // to 240.
        QTest::newRow("current beyond, unclamped") << 0 << 20.0f << 25.0f << 300.0;
        QTest::newRow("bipolar -20") << 1 << 20.0f << -20.0f << 0.0;
        QTest::newRow("bipolar 0") << 1 << 20.0f << 0.0f << 120.0;
        QTest::newRow("bipolar 20") << 1 << 20.0f << 20.0f << 240.0;
        QTest::newRow("voltage 5V half") << 2 << 5.0f << 2.5f << 120.0;
        QTest::newRow("voltage bipolar -10") << 3 << 10.0f << -10.0f << 0.0;
        // With a full scale of 0 the rows expect 0 rather than a division by zero.
        QTest::newRow("zero full scale") << 0 << 0.0f << 3.0f << 0.0;
    }

    void needleAngle()
    {
        QFETCH(int, type);
        QFETCH(float, max);
        QFETCH(float, value);
        QFETCH(double, angle);
        QCOMPARE(CtmCtr_AnalogInput::needleAngle(type, max, value), angle);
    }

    // A type outside 0..3 turns from the start angle of the last valid type.
    void needleAngleUnknownType()
    {
        QCOMPARE(CtmCtr_AnalogInput::needleAngle(4, 20.0f, 10.0f, 120.0), 180.0);
        QCOMPARE(CtmCtr_AnalogInput::needleAngle(7, 20.0f, 10.0f, 0.0), 120.0);
    }

    // The expected lists are the low end, middle and high end of the scale. The middle has one
    // decimal, and the high end is written as an integer.
    void scaleLabels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("max");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("current 20") << 0 << 20.0f << QStringList {"0", "10.0", "20"};
        QTest::newRow("bipolar current 20") << 1 << 20.0f << QStringList {"-20", "0", "20"};
        QTest::newRow("voltage 5") << 2 << 5.0f << QStringList {"0", "2.5", "5"};
        QTest::newRow("bipolar voltage 10") << 3 << 10.0f << QStringList {"-10", "0", "10"};
        // 7.5 yields a middle of 3.75, shown as "3.8", and a high end shown as "7" because the
        // fraction is dropped. An unknown type yields no labels.
        QTest::newRow("fractional max truncated") << 0 << 7.5f << QStringList {"0", "3.8", "7"};
        QTest::newRow("unknown type") << 4 << 20.0f << QStringList {};
    }

    void scaleLabels()
    {
        QFETCH(int, type);
        QFETCH(float, max);
        QFETCH(QStringList, labels);
        QCOMPARE(CtmCtr_AnalogInput::scaleLabels(type, max), labels);
    }

    void valueNearZero_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        // The rows expect a value just below zero to lose its minus sign: -0.005 shows as "0.00",
        // while -0.009 rounds to "-0.01" and keeps it. Types 0 and 1 are shown in mA; types 2 and
        // 3 in V.
        QTest::newRow("-0.005 is noise") << 0 << -0.005f << "0.00mA";
        QTest::newRow("-0.009 stays") << 1 << -0.009f << "-0.01mA";
        QTest::newRow("-5 stays") << 3 << -5.0f << "-5.00V";
        QTest::newRow("4 on current") << 0 << 4.0f << "4.00mA";
        QTest::newRow("2.5 on voltage") << 2 << 2.5f << "2.50V";
    }

    void valueNearZero()
    {
        QFETCH(int, type);
        QFETCH(float, value);
        QFETCH(QString, text);
        // The type goes through the constructor and is read back through type(), so this row also
        // checks that the constructor's second argument is kept.
        CtmCtr_AnalogInput ai(nullptr, type);
        ai.setValue(value);
        QCOMPARE(CtmCtr_AnalogInput::valueText(ai.type(), ai.value()), text);
    }

    // The read signals come on the press, only for the left button, only on the button area
    // (inclusive edges), whatever the widget's width.
    void readButtonHitArea_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("emits");
        // Half of the width of 110 that readButtonHitArea resizes to. The x offsets are measured
        // from the centre, and so follow the button if the width changes.
        const int cx = 55; // widgets of width 110
        // The AI button covers y 169 to 191 inclusive, and x at least from cx-27 to just short of
        // cx+28.
        QTest::newRow("AI top edge") << "AI" << QPoint(cx, 169) << true;
        QTest::newRow("AI bottom edge") << "AI" << QPoint(cx, 191) << true;
        QTest::newRow("AI above") << "AI" << QPoint(cx, 168) << false;
        QTest::newRow("AI below") << "AI" << QPoint(cx, 192) << false;
        QTest::newRow("AI left edge") << "AI" << QPoint(cx - 27, 180) << true;
        QTest::newRow("AI right outside") << "AI" << QPoint(cx + 28, 180) << false;
        // DI accepts y up to 97 and x up to cx+22. DO accepts y 105 to 127 and x down to cx-22. A
        // point on the DO switch picture is not a read press.
        QTest::newRow("DI inside") << "DI" << QPoint(cx, 75) << true;
        QTest::newRow("DI bottom edge") << "DI" << QPoint(cx + 22, 97) << true;
        QTest::newRow("DI below") << "DI" << QPoint(cx, 98) << false;
        QTest::newRow("DI left outside") << "DI" << QPoint(cx - 23, 80) << false;
        QTest::newRow("DO inside") << "DO" << QPoint(cx - 22, 105) << true;
        QTest::newRow("DO bottom edge") << "DO" << QPoint(cx, 127) << true;
        QTest::newRow("DO above") << "DO" << QPoint(cx, 104) << false;
        QTest::newRow("DO on the picture") << "DO" << QPoint(cx, 40) << false;
    }

    void readButtonHitArea()
    {
        QFETCH(QString, kind);
        QFETCH(QPoint, at);
        QFETCH(bool, emits);
        QScopedPointer<QWidget> w(makeChannel(kind));
        w->resize(110, 200);
        // The widget is held as a plain QWidget, so the signal is named by string, and the string
        // must match the kind that makeChannel built.
        const char* signal = kind == QLatin1String("AI")   ? SIGNAL(signal_read_ai_btn_clicked())
                             : kind == QLatin1String("DO") ? SIGNAL(signal_read_do_btn_clicked())
                                                           : SIGNAL(signal_read_di_btn_clicked());
        QSignalSpy spy(w.data(), signal);
        // The right-button press comes first at the same point, so a hit area that ignored the
        // button would show up here with a count of 1.
        press(w.data(), at, Qt::RightButton);
        QCOMPARE(spy.count(), 0);
        press(w.data(), at);
        QCOMPARE(spy.count(), emits ? 1 : 0);
        // The count must not change on release, which shows that the signal fires on the press
        // alone.
        release(w.data(), at);
        QCOMPARE(spy.count(), emits ? 1 : 0);
    }

    // A click on the switch picture asks for the other state and leaves the picture alone.
    void coilClickRequestsWithoutSwitching()
    {
        CtmCtr_CoilControl coil;
        // The same size as the DO minimum size on the configuration page, so the picture sits
        // where it does there.
        coil.resize(56, 135);
        QSignalSpy spy(&coil, &CtmCtr_CoilControl::signal_clicked);
        const QPoint picture(28, 40);
        press(&coil, picture);
        release(&coil, picture);
        QCOMPARE(spy.count(), 1);
        // Status 0 requests COIL_ON. The widget's own status stays unchanged until setStatus is
        // called.
        QCOMPARE(spy.takeFirst().at(0).value<CoilStatus>(), COIL_ON);
        QCOMPARE(coil.status(), 0);

        coil.setStatus(1);
        // A release alone, with no press before it, is enough to send the request. The point (11,
        // 77) is still inside the picture.
        release(&coil, QPoint(28 - 17, 77)); // the picture's corner
        QCOMPARE(spy.takeFirst().at(0).value<CoilStatus>(), COIL_OFF);
        QCOMPARE(coil.status(), 1);

        // Neither of these two releases may emit, and takeFirst has already emptied the spy, so a
        // count of 0 covers both.
        release(&coil, QPoint(28, 78));                    // just below the picture
        release(&coil, picture, Qt::RightButton);          // not the left button
        QCOMPARE(spy.count(), 0);
    }

    void statusSetters()
    {
        CtmCtr_CoilControl coil;
        // The coil stores only 0 or 1, so 2 becomes 0. The discrete input stores whatever integer
        // it is given.
        coil.setStatus(2);
        QCOMPARE(coil.status(), 0);
        coil.setOn();
        QCOMPARE(coil.status(), 1);
        coil.setStatus(2); // anything but 1 is off
        QCOMPARE(coil.status(), 0);
        CtmCtr_DiscreteInput di;
        di.setStatus(2); // kept as given, shown on
        QCOMPARE(di.status(), 2);
    }

    // Painting with the pictures missing leaves their places blank and raises nothing.
    void paintsWithoutPictures()
    {
        for (const QString& kind : {QString("AI"), QString("DO"), QString("DI")}) {
            QScopedPointer<QWidget> w(makeChannel(kind));
            w->setObjectName(kind + "_1");
            w->resize(110, 200);
            const QImage shot = w->grab().toImage();
            // Pixel (2, 2) must be the plain background colour 238, 242, 245. The same colour
            // marks an empty picture place in drawsPicture.
            QCOMPARE(shot.pixelColor(2, 2), QColor(238, 242, 245));
        }
        CtmCtr_AnalogOutput ao;
        ao.setObjectName("AO_7");
        ao.resize(110, 160);
        // Grabbing paints the widget. By then the label must show the widget's object name.
        ao.grab();
        QCOMPARE(ao.findChild<QLabel*>("label")->text(), QString("AO_7"));
    }

    // The pictures are found beside the program or, failing that, in the working directory.
    void drawsPicture()
    {
        // The path is relative, so it is resolved against the working directory. The file is
        // removed at the end of the test.
        QVERIFY(QDir().mkpath("rec/pictural"));
        QImage lamp(35, 35, QImage::Format_RGB32);
        lamp.fill(Qt::red);
        QVERIFY(lamp.save("rec/pictural/dion.png"));
        CtmCtr_DiscreteInput di;
        di.resize(56, 105);
        // While the input is off, the red file is not drawn at the picture point, so the off state
        // uses a different picture file.
        QCOMPARE(di.grab().toImage().pixelColor(28, 27), QColor(238, 242, 245)); // off: no picture
        di.setStatus(1);
        QCOMPARE(di.grab().toImage().pixelColor(28, 27), QColor(Qt::red));
        QVERIFY(QFile::remove("rec/pictural/dion.png"));
    }

    // Slider and number box show one set-point; turning it into thousandths rounds.
    void outputCoupling_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("slider");
        // These values catch truncation. float(0.29)*1000 comes to just under 290 and would cut to
        // 289, so the expected 290 shows that the conversion rounds.
        QTest::newRow("2.01") << 2.01 << 2010;
        QTest::newRow("0.01") << 0.01 << 10;
        QTest::newRow("0.29") << 0.29 << 290;
        QTest::newRow("19.99") << 19.99 << 19990;
        QTest::newRow("20") << 20.0 << 20000;
    }

    void outputCoupling()
    {
        QFETCH(double, typed);
        QFETCH(int, slider);
        CtmCtr_AnalogOutput ao;
        spinOf(ao)->setValue(typed);
        // setValue alone does not emit editingFinished, and the slider follows the box only on
        // that signal, so the signal is sent by hand.
        emit spinOf(ao)->editingFinished();
        QCOMPARE(sliderOf(ao)->value(), slider);
        QCOMPARE(CtmCtr_AnalogOutput::toThousandths(float(typed)), slider);

        // The other direction: one slider step of 10 thousandths moves the box by 0.01, and the
        // update follows at once without any editing signal.
        sliderOf(ao)->setValue(slider - 10);
        QCOMPARE(spinOf(ao)->value(), (slider - 10) / 1000.0);
    }

    void outputSignals()
    {
        CtmCtr_AnalogOutput ao;
        QSignalSpy confirmed(&ao, &CtmCtr_AnalogOutput::signal_valConfirmed);
        QSignalSpy requested(&ao, &CtmCtr_AnalogOutput::signal_valRequest);
        spinOf(ao)->setValue(12.34);
        // "pushButton" confirms the box's current value. Releasing the slider confirms the same
        // value again.
        ao.findChild<QPushButton*>("pushButton")->click();
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(confirmed.takeFirst().at(0).toFloat(), 12.34f);

        emit sliderOf(ao)->sliderReleased();
        QCOMPARE(confirmed.takeFirst().at(0).toFloat(), 12.34f);

        // Zero first clears both controls, then sends the 0.
        ao.findChild<QPushButton*>("val_clear")->click();
        QCOMPARE(confirmed.takeFirst().at(0).toFloat(), 0.0f);
        QCOMPARE(sliderOf(ao)->value(), 0);

        // Read asks for the device value and confirms nothing. Because the spy is empty here, each
        // earlier action emitted exactly one confirmation.
        ao.findChild<QPushButton*>("pushButton_read")->click();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(confirmed.count(), 0);
    }

    void outputType()
    {
        CtmCtr_AnalogOutput ao;
        QCOMPARE(spinOf(ao)->suffix(), QString("mA"));
        QCOMPARE(sliderOf(ao)->maximum(), 20000);
        // Type 1 on an output switches to volts with the given maximum. The slider range follows
        // in thousandths, so 10 gives 10000.
        ao.setType(1, 10.0f);
        QCOMPARE(spinOf(ao)->maximum(), 10.0);
        QCOMPARE(sliderOf(ao)->maximum(), 10000);
        QCOMPARE(spinOf(ao)->suffix(), QString("V"));
        ao.setValue(2.5f);
        QCOMPARE(spinOf(ao)->value(), 2.5);
        QCOMPARE(sliderOf(ao)->value(), 2500);
        // 2.01 passes through the same rounding as in outputCoupling and reaches 2010, not 2009.
        ao.setValue(2.01f);
        QCOMPARE(sliderOf(ao)->value(), 2010);
    }

    // While one output's set-point is being edited, read-backs are shown on none, and 300
    // more calls (on any output) are ignored after the edit.
    void outputHoldOff()
    {
        QWidget window;
        // Both outputs are shown in an active window, because the hold-off depends on real
        // keyboard focus.
        auto* edited = new CtmCtr_AnalogOutput(&window);
        auto* other = new CtmCtr_AnalogOutput(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        spinOf(*edited)->setFocus();
        QTRY_VERIFY(spinOf(*edited)->hasFocus());
        // While the box has focus, the read-back is not shown, and the shared counter is loaded
        // with the full hold-off.
        edited->setValue(5.0f);
        QCOMPARE(spinOf(*edited)->value(), 0.0);
        QCOMPARE(CtmCtr_AnalogOutput::holdOffCount(), CtmCtr_AnalogOutput::kHoldOffCalls);

        spinOf(*edited)->clearFocus();
        // The calls alternate between the two outputs, which shows that one shared counter is
        // spent rather than one per widget.
        for (int i = 0; i < CtmCtr_AnalogOutput::kHoldOffCalls; ++i)
            (i % 2 ? edited : other)->setValue(7.0f);
        QCOMPARE(spinOf(*other)->value(), 0.0);
        // The first call after the hold-off is shown, and it reaches both the box and the slider.
        other->setValue(7.0f);
        QCOMPARE(spinOf(*other)->value(), 7.0);
        QCOMPARE(sliderOf(*other)->value(), 7000);
    }

    void focusStyles()
    {
        QWidget window;
        auto* box = new UserDoubleSpinBox(&window);
        auto* line = new UserLineEdit(&window);
        // A plain spin box used only as a place to move focus to.
        auto* elsewhere = new QDoubleSpinBox(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->isFocused());
        // Focus gives the box a 2 px blue border. Losing focus replaces the whole style sheet with
        // a 1 px white border.
        QVERIFY(box->styleSheet().contains("border: 2px solid #3C6CFE"));
        elsewhere->setFocus();
        QTRY_VERIFY(!box->isFocused());
        QCOMPARE(box->styleSheet(), QString("QDoubleSpinBox { border: 1px solid white; }"));
        line->setFocus();
        QTRY_VERIFY(line->isFocused());
        // The line edit tracks focus through isFocused but sets no style sheet.
        QVERIFY(line->styleSheet().isEmpty());
        elsewhere->setFocus();
        QTRY_VERIFY(!line->isFocused());
    }
};

QTEST_MAIN(tst_ChannelWidgets)
#include "tst_channelwidgets.moc"
