#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "devicebar.h"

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
    QTest::addColumn<int>("signalIndex");
    QTest::newRow("toolButton_3 reboot") << "toolButton_3" << 0;
    QTest::newRow("toolButton_4 restore") << "toolButton_4" << 1;
    QTest::newRow("toolButton_negotiate") << "toolButton_negotiate" << 2;
    QTest::newRow("toolButton_export") << "toolButton_export" << 3;
}

void tst_deviceBar::eachButtonEmitsItsOwnSignalOnce()
{
    QFETCH(QString, button);
    QFETCH(int, signalIndex);
    deviceBar bar;
    bar.show();
    QSignalSpy reboot(&bar, &deviceBar::signal_deviceRebootReq);
    QSignalSpy restore(&bar, &deviceBar::signal_deviceRestoreReq);
    QSignalSpy negotiate(&bar, &deviceBar::signal_devicenegotiateReq);
    QSignalSpy exportReq(&bar, &deviceBar::signal_devicenexportReq);
    const QList<QSignalSpy*> spies{&reboot, &restore, &negotiate, &exportReq};

    auto* tool = bar.findChild<QToolButton*>(button);
    QVERIFY(tool);
    QVERIFY2(!tool->icon().isNull(), "the button's icon resource is not linked in");
    QTest::mouseClick(tool, Qt::LeftButton);
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies[i]->count(), i == signalIndex ? 1 : 0);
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
    for (const QSize& size : {QSize(440, 446), QSize(600, 900), QSize(300, 200)}) {
        panel.resize(size);
        panel.show();
        QCoreApplication::processEvents();
        QCOMPARE(bar->height(), 65);
        QCOMPARE(bar->width(), panel.contentsRect().width() - layout->contentsMargins().left()
                                   - layout->contentsMargins().right());
    }
}

QTEST_MAIN(tst_deviceBar)
#include "tst_devicebar.moc"
