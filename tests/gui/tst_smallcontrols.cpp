/*
 * Drives the custom input controls with synthetic events and compares them with stock Qt controls.
 * ESpinBox, EDoubleSpinBox and EComboBox ignore the mouse wheel. EComboBox emits clicked on a left
 * press before its popup opens, so a receiver can refill the list. DeleLineEdit signals once for
 * each edit the user typed, and ELineEdit colours its base while it has focus. makeControl and
 * valueOf give every kind the same start and a comparable value, so one wheel test covers custom
 * and stock classes alike.
 */
#include <QAbstractItemView>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "delelineedit.h"
#include "ecombobox.h"
#include "edoublespinbox.h"
#include "elineedit.h"
#include "espinbox.h"

namespace {

QWidget* makeControl(const QString& kind)
{
    if (kind == QLatin1String("ESpinBox") || kind == QLatin1String("QSpinBox")) {
        // Both spin kinds get range 0 to 10 and value 5, so one wheel step has room to move.
        QSpinBox* box = kind == QLatin1String("ESpinBox") ? new ESpinBox : new QSpinBox;
        box->setRange(0, 10);
        box->setValue(5);
        return box;
    }
    if (kind == QLatin1String("EDoubleSpinBox")) {
        auto* box = new EDoubleSpinBox;
        box->setRange(0.0, 10.0);
        box->setValue(5.0);
        return box;
    }
    // Any kind not matched above, QComboBox included, becomes a combo with "b" current, between
    // "a" and "c", so a step either way changes it.
    auto* combo = kind == QLatin1String("EComboBox") ? new EComboBox : new QComboBox;
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(1);
    return combo;
}

QVariant valueOf(QWidget* w)
{
    // Spin boxes give their value and combos their current index; the test only compares these for
    // inequality.
    if (auto* box = qobject_cast<QSpinBox*>(w))
        return box->value();
    if (auto* box = qobject_cast<QDoubleSpinBox*>(w))
        return box->value();
    return qobject_cast<QComboBox*>(w)->currentIndex();
}

void sendWheel(QWidget* w, int delta)
{
    // The event lands at the widget's centre, with global coordinates mapped from that point.
    const QPointF pos(w->width() / 2, w->height() / 2);
    // An angle delta of (0, 120) is one notch of a vertical wheel; the pixel delta stays empty.
    QWheelEvent event(pos, QPointF(w->mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

class tst_SmallControls : public QObject
{
    Q_OBJECT
private slots:
    void wheelIgnored_data();
    void wheelIgnored();
    void comboClickedBeforePopup();
    void comboRightButtonNoSignal();
    void deleLineEdit_data();
    void deleLineEdit();
    void eLineEditFocusColour();
};

// The plain Qt rows prove that the same wheel event does change an ordinary control.
void tst_SmallControls::wheelIgnored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("changes");
    QTest::newRow("ESpinBox") << "ESpinBox" << false;
    QTest::newRow("EDoubleSpinBox") << "EDoubleSpinBox" << false;
    QTest::newRow("EComboBox") << "EComboBox" << false;
    QTest::newRow("QSpinBox") << "QSpinBox" << true;
    QTest::newRow("QComboBox") << "QComboBox" << true;
}

void tst_SmallControls::wheelIgnored()
{
    QFETCH(QString, kind);
    QFETCH(bool, changes);
    QScopedPointer<QWidget> w(makeControl(kind));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    const QVariant before = valueOf(w.data());
    sendWheel(w.data(), 120);
    // The value must change exactly when the row says so: stock controls move, custom ones stay.
    QCOMPARE(valueOf(w.data()) != before, changes);
}

void tst_SmallControls::comboClickedBeforePopup()
{
    EComboBox combo;
    combo.addItem("COM1");
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));

    int clicks = 0;
    // It starts true so the check fails if the slot never ran.
    bool popupOpenAtSignal = true;
    connect(&combo, &EComboBox::clicked, &combo, [&] {
        ++clicks;
        popupOpenAtSignal = combo.view()->isVisible();
        // A receiver refills the list, as the port lists do.
        combo.clear();
        combo.addItems({"COM3", "COM4"});
    });
    // Only a press is sent, no release: both the signal and the popup follow the press.
    QTest::mousePress(&combo, Qt::LeftButton, Qt::NoModifier, combo.rect().center());
    QCOMPARE(clicks, 1);
    // The signal came while the popup was still hidden.
    QVERIFY(!popupOpenAtSignal);
    QTRY_VERIFY(combo.view()->isVisible());
    // The popup that opens shows the refilled two items, not COM1.
    QCOMPARE(combo.view()->model()->rowCount(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("COM3"));
    // Closes the popup before the combo is destroyed.
    combo.hidePopup();
}

void tst_SmallControls::comboRightButtonNoSignal()
{
    EComboBox combo;
    combo.addItem("COM1");
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy spy(&combo, &EComboBox::clicked);
    // A right press and release, then a middle press; none of them emits clicked.
    QTest::mousePress(&combo, Qt::RightButton, Qt::NoModifier, combo.rect().center());
    QTest::mouseRelease(&combo, Qt::RightButton, Qt::NoModifier, combo.rect().center());
    QTest::mousePress(&combo, Qt::MiddleButton, Qt::NoModifier, combo.rect().center());
    QCOMPARE(spy.count(), 0);
    combo.hidePopup();
}

// Steps separated by blanks: t<text> the user types, s<text> the program sets the text,
// r Return, o the focus moves away and back.
void tst_SmallControls::deleLineEdit_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("expected");
    // From the rows: the signal counts user-typed edits, once each when Return or leaving the
    // field ends them. A further Return or leave without new typing adds nothing, setText alone
    // never counts, and setText after typing does not cancel the pending edit.
    QTest::newRow("leave untouched") << "o" << 0;
    QTest::newRow("return untouched") << "r r" << 0;
    QTest::newRow("setText only") << "sabc r o" << 0;
    QTest::newRow("type, return twice, leave") << "t12 r r o" << 1;
    QTest::newRow("type, leave") << "t12 o o" << 1;
    QTest::newRow("setText after typing clears nothing") << "t1 s9 r" << 1;
    QTest::newRow("two edits") << "t1 r t2 o" << 2;
}

void tst_SmallControls::deleLineEdit()
{
    QFETCH(QString, steps);
    QFETCH(int, expected);

    QWidget window;
    auto* edit = new DeleLineEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    // The active window lets setFocus give real focus, so focus-in and focus-out events reach the
    // edit.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QSignalSpy spy(edit, &DeleLineEdit::signal_editFinshedwithTextChanged);
    for (const QString& step : steps.split(' ')) {
        const QString arg = step.mid(1);
        // The first character picks the action; the rest of the step is its text.
        switch (step.at(0).toLatin1()) {
        case 't': QTest::keyClicks(edit, arg); break;
        case 's': edit->setText(arg); break;
        case 'r': QTest::keyClick(edit, Qt::Key_Return); break;
        // Focus goes to the other field and back, each move waited on, so each o gives the edit
        // one focus-out.
        case 'o':
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            break;
        default: QFAIL("bad step");
        }
    }
    QCOMPARE(spy.count(), expected);
}

void tst_SmallControls::eLineEditFocusColour()
{
    QWidget window;
    auto* edit = new ELineEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Before it has focus the edit is borderless.
    QCOMPARE(edit->styleSheet(), QStringLiteral("border:0px"));

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // With focus, Base is 23, 165, 230 in both the Active and the Inactive groups.
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Base), QColor(23, 165, 230));
    QCOMPARE(edit->palette().color(QPalette::Inactive, QPalette::Base), QColor(23, 165, 230));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Losing focus turns the Active Base back to white.
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

QTEST_MAIN(tst_SmallControls)
#include "tst_smallcontrols.moc"
