// The shared serial-port naming rule and the port hot-plug watcher.
#include "serialportnames.h"
#include "serialportwatcher.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

class tst_serialPorts : public QObject
{
    Q_OBJECT

private slots:
    void listedPortsFollowTheSystem();
    void chosenPort_data();
    void chosenPort();
    void watcherTellsAppearingAndVanishingPorts();
};

// The rule differs by platform. On Windows names are judged one at a time and typed paths are
// refused. Elsewhere the listed names are exactly those of QSerialPortInfo, in its order, and
// typed paths are taken.
void tst_serialPorts::listedPortsFollowTheSystem()
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system << info.portName();
#ifdef Q_OS_WIN
    QVERIFY(SerialPortNames::isListed(QStringLiteral("COM3")));
    QVERIFY(!SerialPortNames::isListed(QStringLiteral("CNCA0")));
    QVERIFY(!SerialPortNames::acceptsTypedPath());
#else
    QCOMPARE(SerialPortNames::listedNames(), system);
    QVERIFY(SerialPortNames::isListed(QStringLiteral("ttyUSB0")));
    QVERIFY(SerialPortNames::acceptsTypedPath());
#endif
}

void tst_serialPorts::chosenPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("port");
    // Item data wins over the shown text, so "ttyS0:16550A" with data "ttyS0" gives ttyS0. An item
    // without data gives its text, a typed path is trimmed, and no current item gives an empty
    // string.
    QTest::newRow("an item with its name as data") << QString() << 0 << "ttyS0";
    QTest::newRow("an item without data") << QString() << 1 << "ttyUSB1";
    QTest::newRow("a typed path") << " /tmp/x/ttyA " << 0 << "/tmp/x/ttyA";
    QTest::newRow("no item") << QString() << -1 << "";
}

void tst_serialPorts::chosenPort()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, port);
    QComboBox box;
    SerialPortNames::preparePortField(&box);
    box.addItem(QStringLiteral("ttyS0:16550A"), QStringLiteral("ttyS0"));
    box.addItem(QStringLiteral("ttyUSB1"));
    box.setCurrentIndex(index);
    if (!typed.isEmpty())
        box.setEditText(typed);
    // The skip comes after setup and only for typed rows, so the other rows still run where paths
    // cannot be typed.
    if (!SerialPortNames::acceptsTypedPath() && !typed.isEmpty())
        QSKIP("ports are only chosen from the list here");
    QCOMPARE(SerialPortNames::chosenPort(&box), port);
}

void tst_serialPorts::watcherTellsAppearingAndVanishingPorts()
{
#ifdef Q_OS_WIN
    QSKIP("the system announces device changes itself");
#endif
    QStringList ports{QStringLiteral("ttyS0")};
    // The lambda reads ports by reference, so each edit to the list is what the watcher sees at
    // its next poll.
    SerialPortWatcher watcher(nullptr, [&ports] { return ports; });
    // With a 10 ms poll, each 60 ms wait covers several polls.
    watcher.setPollInterval(10);
    QSignalSpy changed(&watcher, &SerialPortWatcher::portsChanged);

    ports << QStringLiteral("ttyUSB0"); // before start: the starting list is the reference
    watcher.start();
    QTest::qWait(60);
    QCOMPARE(changed.count(), 0);

    ports << QStringLiteral("ttyACM0");
    // One added port gives exactly one signal; QTRY waits for the poll that sees it.
    QTRY_COMPARE(changed.count(), 1);
    // A port that vanishes is a change as well.
    ports.removeAll(QStringLiteral("ttyUSB0"));
    QTRY_COMPARE(changed.count(), 2);
    QTest::qWait(60);
    QCOMPARE(changed.count(), 2);

    // After stop, even emptying the list sends nothing, and the watcher reports that it is not
    // running.
    watcher.stop();
    ports.clear();
    QTest::qWait(60);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!watcher.isRunning());
}

QTEST_MAIN(tst_serialPorts)
#include "tst_serialports.moc"
