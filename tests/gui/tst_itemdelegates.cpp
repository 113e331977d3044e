/*
 * Tests two item delegates and one command row widget against a 3×2 QStandardItemModel whose cell
 * (2,1) holds the text under test. Each delegate case creates the editor through createEditor,
 * loads the cell with setEditorData and, where needed, writes back with setModelData, checking the
 * editor's type, parent, validator, combo contents and geometry on the way. A QSignalSpy on
 * editFinished records when a delegate announces a change: the line edit after a typed edit is
 * finished, the combo when its current index moves. The last case checks VModebusCmdItem's layout
 * and its id and text accessors.
 */
#include <QComboBox>
#include <QLabel>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

#include "comboboxdelegates.h"
#include "delelineedit.h"
#include "lineeditdelegates.h"
#include "vmodebuscmditem.h"

namespace {

// Only cell (2,1) gets text and the other five stay empty; the model is parented to the caller's
// widget, so it is destroyed with that widget at the end of each case.
QStandardItemModel* makeModel(QObject* parent, const QString& cellText)
{
    auto* model = new QStandardItemModel(3, 2, parent);
    model->setData(model->index(2, 1), cellText);
    return model;
}

// Each pair is a display text and its data value; the combo cases look up rows by the text and
// read the data back through itemData.
const QList<QPair<QString, QVariant>> kChoices {{"Off", 0}, {"On", 1}, {"Pulse", 2}};

} // namespace

class tst_ItemDelegates : public QObject
{
    Q_OBJECT
private slots:
    void lineEditEditor();
    void lineEditSignalsOnlyAfterUserEdit();
    void comboSetEditorData_data();
    void comboSetEditorData();
    void comboModelDataIsDisplayText();
    void comboWithoutChoices();
    void editorGeometry();
    void cmdItem();
};

void tst_ItemDelegates::lineEditEditor()
{
    QWidget parent;
    QStandardItemModel* model = makeModel(&parent, "15");
    const QModelIndex index = model->index(2, 1);
    // Digits only; the same pattern must come back from the editor's validator.
    LineEditDelegates delegate(QRegExp("[0-9]+"));

    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), index);
    auto* edit = qobject_cast<DeleLineEdit*>(editor);
    QVERIFY(edit);
    QCOMPARE(edit->parentWidget(), &parent);
    // A fresh editor shows "0", not the cell's "15"; the cell's value arrives only through
    // setEditorData.
    QCOMPARE(edit->text(), QStringLiteral("0"));
    auto* validator = qobject_cast<const QRegExpValidator*>(edit->validator());
    QVERIFY(validator);
    // The validator is parented to the edit, so it is destroyed with the editor.
    QCOMPARE(validator->parent(), edit);
    QCOMPARE(validator->regExp().pattern(), QStringLiteral("[0-9]+"));

    delegate.setEditorData(editor, index);
    QCOMPARE(edit->text(), QStringLiteral("15"));
    edit->setText("4711");
    // setModelData stores the edit's text unchanged, so "4711" reaches the cell as typed.
    delegate.setModelData(editor, model, index);
    QCOMPARE(model->data(index, Qt::EditRole).toString(), QStringLiteral("4711"));
}

void tst_ItemDelegates::lineEditSignalsOnlyAfterUserEdit()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QStandardItemModel* model = makeModel(&window, "15");
    LineEditDelegates delegate(QRegExp("[0-9]+"));
    QSignalSpy spy(&delegate, &LineEditDelegates::editFinished);

    QWidget* editor = delegate.createEditor(&window, QStyleOptionViewItem(), model->index(2, 1));
    auto* other = new QLineEdit(&window);
    layout->addWidget(editor);
    layout->addWidget(other);
    window.show();
    // Focus moves only take effect in an active window, so the case waits for activation before it
    // starts switching focus between the two edits.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    delegate.setEditorData(editor, model->index(2, 1));
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());

    // Return followed by leaving the editor, with nothing typed, must not emit editFinished.
    QTest::keyClick(editor, Qt::Key_Return);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spy.count(), 0);  // nothing typed

    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_End);
    // End puts the cursor after "15"; the validator accepts "7" and rejects "a", so the text
    // becomes "157".
    QTest::keyClicks(editor, "7a");  // the letter is refused by the validator
    QTest::keyClick(editor, Qt::Key_Return);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spy.count(), 1);
    // The first argument is the edited cell's row (2), and the second is the new text.
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("157"));
}

void tst_ItemDelegates::comboSetEditorData_data()
{
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<int>("current");
    // The trailing underscore is there because signals is a Qt keyword macro.
    QTest::addColumn<int>("signals_");  // editFinished while the editor takes the cell's value

    QTest::newRow("second item") << "On" << 1 << 1;
    QTest::newRow("third item") << "Pulse" << 2 << 1;
    // "Off" is already the current item after the list is filled, so the index does not change and
    // nothing is emitted.
    QTest::newRow("first item") << "Off" << 0 << 0;
    // Matching is exact: a different case, a prefix, an unknown word or an empty cell all leave
    // index 0 with no signal.
    QTest::newRow("case differs") << "on" << 0 << 0;
    QTest::newRow("partial text") << "Puls" << 0 << 0;
    QTest::newRow("no match") << "Toggle" << 0 << 0;
    QTest::newRow("empty cell") << "" << 0 << 0;
}

void tst_ItemDelegates::comboSetEditorData()
{
    QFETCH(QString, cellText);
    QFETCH(int, current);
    QFETCH(int, signals_);

    QWidget parent;
    QStandardItemModel* model = makeModel(&parent, cellText);
    const QModelIndex index = model->index(2, 1);
    ComboBoxDelegates delegate(kChoices);
    QSignalSpy spy(&delegate, &ComboBoxDelegates::editFinished);

    auto* combo = qobject_cast<QComboBox*>(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    QVERIFY(combo);
    QCOMPARE(combo->parentWidget(), &parent);
    QCOMPARE(combo->count(), 3);
    // The third item carries the data value 2 from kChoices.
    QCOMPARE(combo->itemData(2), QVariant(2));
    QCOMPARE(spy.count(), 0);  // filling the list announces nothing

    delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentIndex(), current);
    QCOMPARE(spy.count(), signals_);
    if (signals_) {
        // The spy sees the cell's row and then the chosen position, which in kChoices also equals
        // the item's data value.
        QCOMPARE(spy.at(0).at(0).toInt(), 2);
        QCOMPARE(spy.at(0).at(1), QVariant(current));
    }
}

void tst_ItemDelegates::comboModelDataIsDisplayText()
{
    QWidget parent;
    QStandardItemModel* model = makeModel(&parent, "Off");
    const QModelIndex index = model->index(2, 1);
    ComboBoxDelegates delegate(kChoices);
    QSignalSpy spy(&delegate, &ComboBoxDelegates::editFinished);

    auto* combo = qobject_cast<QComboBox*>(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    delegate.setEditorData(combo, index);
    // A change of index made by code also emits editFinished, and it carries the new index 2.
    combo->setCurrentIndex(2);  // the user picks "Pulse"
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1), QVariant(2));
    delegate.setModelData(combo, model, index);
    // The cell receives the display text "Pulse", not the data value 2.
    QCOMPARE(model->data(index, Qt::EditRole), QVariant(QStringLiteral("Pulse")));
}

void tst_ItemDelegates::comboWithoutChoices()
{
    QWidget parent;
    QStandardItemModel* model = makeModel(&parent, "On");
    // With an empty choice list the combo has no items: setEditorData finds no match, so the index
    // stays at -1, and setModelData leaves the cell's text empty.
    ComboBoxDelegates delegate({});
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model->index(2, 1));
    delegate.setEditorData(editor, model->index(2, 1));
    QCOMPARE(qobject_cast<QComboBox*>(editor)->currentIndex(), -1);
    delegate.setModelData(editor, model, model->index(2, 1));
    QCOMPARE(model->data(model->index(2, 1)).toString(), QString());
}

void tst_ItemDelegates::editorGeometry()
{
    QWidget parent;
    QStandardItemModel* model = makeModel(&parent, "1");
    LineEditDelegates lineDelegate(QRegExp("[0-9]+"));
    ComboBoxDelegates comboDelegate(kChoices);
    QStyleOptionViewItem option;
    // An offset rectangle shows that updateEditorGeometry copies option.rect exactly, for each of
    // the two delegates.
    option.rect = QRect(7, 9, 55, 21);
    for (QStyledItemDelegate* delegate : {static_cast<QStyledItemDelegate*>(&lineDelegate),
                                          static_cast<QStyledItemDelegate*>(&comboDelegate)}) {
        QWidget* editor = delegate->createEditor(&parent, option, model->index(0, 0));
        delegate->updateEditorGeometry(editor, option, model->index(0, 0));
        QCOMPARE(editor->geometry(), option.rect);
    }
}

void tst_ItemDelegates::cmdItem()
{
    // The constructor's string becomes cmdInfo, and the id label starts out as "0".
    VModebusCmdItem item("01 03 00 00 00 0A C5 CD");
    QCOMPARE(item.objectName(), QStringLiteral("VModebusCmdItem"));
    QVERIFY(!item.parent());
    QCOMPARE(item.size(), QSize(116, 16));
    QCOMPARE(item.windowTitle(), QStringLiteral("Form"));
    auto* id = item.findChild<QLabel*>("cmdId");
    QVERIFY(id);
    QCOMPARE(id->text(), QStringLiteral("0"));
    QCOMPARE(item.cmdInfo(), QStringLiteral("01 03 00 00 00 0A C5 CD"));

    auto* layout = item.findChild<QHBoxLayout*>("horizontalLayout");
    QVERIFY(layout);
    // One pixel of margin above and below; the id label sits first, and the item at position 1
    // takes the stretch.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 1, 0, 1));
    QCOMPARE(layout->itemAt(0)->widget(), id);
    QCOMPARE(layout->stretch(1), 1);

    // setCmdId writes the number into the label, and setCmdInfo replaces the text.
    item.setCmdId(42);
    item.setCmdInfo("01 06");
    QCOMPARE(id->text(), QStringLiteral("42"));
    QCOMPARE(item.cmdInfo(), QStringLiteral("01 06"));
}

QTEST_MAIN(tst_ItemDelegates)
#include "tst_itemdelegates.moc"
