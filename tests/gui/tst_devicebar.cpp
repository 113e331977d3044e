/*
 * Checks the device bar's four tool buttons and how it sits in a panel layout. Each data row names
 * a button, the question it should ask, the answer BoxAnswerer gives and which of the four request
 * signals must fire once. Reboot and restore ask a Yes/No question only while the selection check
 * reports a device, and a No emits nothing. The second test places the bar under an expanding
 * widget and checks its height and width at three panel sizes.
 */
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "devicebar.h"
#include "panelfixture.h"

class tst_deviceBar : public QObject
{
    Q_OBJECT

private slots:
    void eachButtonEmitsItsOwnSignalOnce_data();
    void eachButtonEmitsItsOwnSignalOnce();
    void keepsItsHeightWhenThePanelGrows();
};

void tst_deviceBar::eachButtonEmitsItsOwnSignalOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question"); // empty: the button asks nothing
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("signalIndex"); // -1: no signal
    QTest::addColumn<bool>("selected");   // a device is selected in the panel
    const QString reboot = QStringLiteral("确定重启设备？主机与从机将同时重启。");
    const QString restore = QStringLiteral("确定恢复出厂设置？主机与从机都将恢复默认参数。");
    QTest::newRow("toolButton_3 reboot, Yes") << "toolButton_3" << reboot << int(QMessageBox::Yes) << 0 << true;
    QTest::newRow("toolButton_3 reboot, No") << "toolButton_3" << reboot << int(QMessageBox::No) << -1 << true;
    QTest::newRow("toolButton_4 restore, Yes") << "toolButton_4" << restore << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("toolButton_4 restore, No") << "toolButton_4" << restore << int(QMessageBox::No) << -1 << true;
    QTest::newRow("toolButton_negotiate") << "toolButton_negotiate" << QString() << int(QMessageBox::No) << 2 << true;
    QTest::newRow("toolButton_export") << "toolButton_export" << QString() << int(QMessageBox::No) << 3 << true;
    // Nothing selected: the request goes out unasked, for the panel to refuse.
    QTest::newRow("toolButton_3 reboot, nothing selected")
        << "toolButton_3" << QString() << int(QMessageBox::No) << 0 << false;
    QTest::newRow("toolButton_4 restore, nothing selected")
        << "toolButton_4" << QString() << int(QMessageBox::No) << 1 << false;
}

void tst_deviceBar::eachButtonEmitsItsOwnSignalOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(int, signalIndex);
    QFETCH(bool, selected);
    deviceBar bar;
    // The callback returns the row's flag, so the bar sees a selection, or none, without a device
    // panel behind it.
    bar.setSelectionCheck([selected] { return selected; });
    bar.show();
    QSignalSpy reboot(&bar, &deviceBar::signal_deviceRebootReq);
    QSignalSpy restore(&bar, &deviceBar::signal_deviceRestoreReq);
    QSignalSpy negotiate(&bar, &deviceBar::signal_devicenegotiateReq);
    QSignalSpy exportReq(&bar, &deviceBar::signal_devicenexportReq);
    // Listed in the order the signalIndex column counts: 0 reboot, 1 restore, 2 negotiate, 3
    // export.
    const QList<QSignalSpy*> spies{&reboot, &restore, &negotiate, &exportReq};

    auto* tool = bar.findChild<QToolButton*>(button);
    QVERIFY(tool);
    QVERIFY2(!tool->icon().isNull(), "the button's icon resource is not linked in");
    // Answers any message box with the row's button and records the box it met, for the checks
    // below.
    panelfixture::BoxAnswerer box{QMessageBox::StandardButton(answer)};
    QTest::mouseClick(tool, Qt::LeftButton); // returns once the question, if any, is answered
    // Exactly the spy at signalIndex counts one emission and every other spy stays at zero, so a
    // button never fires another button's signal; with -1 all four stay at zero.
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies[i]->count(), i == signalIndex ? 1 : 0);
    if (question.isEmpty()) {
        QCOMPARE(box.seen, 0);
        return;
    }
    // Asked once; a press of Enter on the box keeps the device as it is.
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.text, question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);
}

void tst_deviceBar::keepsItsHeightWhenThePanelGrows()
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* tree = new QWidget;
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* bar = new deviceBar;
    layout->addWidget(tree);
    layout->addWidget(bar);
    // The last size is smaller than the first, so shrinking is checked as well as growing.
    for (const QSize& size : {QSize(440, 446), QSize(600, 900), QSize(300, 200)}) {
        panel.resize(size);
        panel.show();
        // Lets the layout apply the new size before the bar is measured.
        QCoreApplication::processEvents();
        QCOMPARE(bar->height(), 65);
        // The bar spans the panel's contents less the layout's left and right margins.
        QCOMPARE(bar->width(), panel.contentsRect().width() - layout->contentsMargins().left()
                                   - layout->contentsMargins().right());
    }
}

QTEST_MAIN(tst_deviceBar)
#include "tst_devicebar.moc"
