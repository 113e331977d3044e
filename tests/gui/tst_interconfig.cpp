/*
 * Checks the device interface dialog, which edits serial and network search settings. The cases
 * cover its defaults with no settings file, what Confirm writes to m_config.json while Quit writes
 * nothing, and how stored values return on the next show. They also cover the timeout floor each
 * baud rate sets, the paired check boxes that exclude each other, and how serialSearchConfig and
 * netSearchConfig turn stored keys into search parameters, bounding bad values or falling back on
 * defaults. Each case starts without the file; rows that need it write "{}" and then single keys,
 * and a dialog built afterwards reads them even if it is never shown.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include "interconfig.h"
#include "settingsstore.h"

namespace {

// The relative name places the file in the working directory, so removing it resets what the
// dialog reads.
const QString kSettingsFile = QStringLiteral("m_config.json");

void writeSettingsFile(const QByteArray& json)
{
    QFile file(kSettingsFile);
    // Truncate drops any longer earlier content, so the file holds exactly the given JSON.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

QJsonObject settingsFileObject()
{
    QFile file(kSettingsFile);
    // A missing or unparsable file yields an empty object, so comparing with QJsonObject() means
    // nothing was stored.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    // A missing widget aborts the whole run at once instead of crashing later on a null pointer,
    // so callers can use the result without checking it.
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

void selectText(QComboBox* box, const QString& text)
{
    // findText matches the visible text exactly; a text the list lacks is reported with the text
    // itself.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

} // namespace

class tst_interConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstShowWithoutSettingsFile();
    void readersWithoutSettingsFile();
    void confirmStoresEveryKeyAndReadersFollow_data();
    void confirmStoresEveryKeyAndReadersFollow();
    void quitHidesWithoutStoring();
    void storedChoicesComeBackOnNextShow();
    void baudRateSetsTimeout_data();
    void baudRateSetsTimeout();
    void exclusiveChoices();
    void netSearchConfig_data();
    void netSearchConfig();
    void serialSearchConfigAddresses_data();
    void serialSearchConfigAddresses();
    void storedTimeoutIsBounded_data();
    void storedTimeoutIsBounded();
    void unicastTargetCheckedOnConfirm_data();
    void unicastTargetCheckedOnConfirm();
#ifndef Q_OS_WIN
    void typedPortPathIsKept();
#endif
};

void tst_interConfig::init()
{
    // Every case starts with no settings file at all.
    QFile::remove(kSettingsFile);
}

void tst_interConfig::firstShowWithoutSettingsFile()
{
    QWidget panel;
    interConfig dialog(&panel);
    QVERIFY(!dialog.isVisible());
    // The dialog is a tool window that blocks the whole application while it is shown.
    QVERIFY(dialog.windowFlags() & Qt::Tool);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设备接口配置"));
    dialog.setInterfacePage(0);
    dialog.show();
    // The size is compared only after show, once the serial page has been chosen.
    QCOMPARE(dialog.size(), QSize(569, 254));

    auto* port = child<QComboBox>(dialog, "comboBox_2");
    QStringList systemPorts;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        systemPorts << info.portName();
    QCOMPARE(port->count(), systemPorts.size());
    // The port list is filled from the system ports, with the first one selected, or with no
    // selection (-1) when there are none.
    QCOMPARE(port->currentIndex(), systemPorts.isEmpty() ? -1 : 0);
#ifndef Q_OS_WIN
    // Outside Windows the port box can be edited, so a device path can be typed, as
    // typedPortPathIsKept does.
    QVERIFY(port->isEditable());
#endif
    QCOMPARE(child<QComboBox>(dialog, "comboBox_4")->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(dialog, "comboBox_5")->currentText(), QStringLiteral("8"));
    QCOMPARE(child<QComboBox>(dialog, "comboBox_6")->currentText(), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(dialog, "comboBox_3")->currentText(), QStringLiteral("NONE"));
    auto* timeout = child<QSpinBox>(dialog, "spinBox_2");
    // The floor of 81 is the one baudRateSetsTimeout gives 9600, the default rate, and the value
    // starts at that floor.
    QCOMPARE(timeout->minimum(), 81);
    QCOMPARE(timeout->maximum(), 65535);
    QCOMPARE(timeout->value(), 81);
    // Range mode is checked at first, so the range list is enabled and the fixed-address spin box
    // is disabled.
    QVERIFY(child<QCheckBox>(dialog, "checkBox")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "checkBox_2")->isChecked());
    auto* range = child<QComboBox>(dialog, "comboBox_7");
    QCOMPARE(range->currentText(), QStringLiteral("1-32"));
    QVERIFY(range->isEnabled());
    auto* fixed = child<QSpinBox>(dialog, "spinBox");
    QCOMPARE(fixed->value(), 1);
    QVERIFY(!fixed->isEnabled());
    QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 0);

    dialog.setInterfacePage(1);
    QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 1);
    // Broadcast is checked at first, so the IP field is disabled even though it already holds
    // 192.168.3.7.
    QVERIFY(child<QCheckBox>(dialog, "checkBox_3")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "checkBox_4")->isChecked());
    auto* ip = child<QLineEdit>(dialog, "lineEdit");
    QVERIFY(!ip->isEnabled());
    QCOMPARE(ip->text(), QStringLiteral("192.168.3.7"));
    QVERIFY(!child<QPushButton>(dialog, "pushButton")->icon().isNull());
    QVERIFY(!child<QPushButton>(dialog, "pushButton_2")->icon().isNull());
}

void tst_interConfig::readersWithoutSettingsFile()
{
    // The search uses the readers' own defaults until the dialog was confirmed once.
    interConfig dialog;
    const SerialSearchSettings serial = dialog.serialSearchConfig();
    QCOMPARE(serial.portName, QString());
    // These are the readers' defaults: the timeout of 100 differs from the spin box floor of 81,
    // and addresses run from 1 to 255.
    QCOMPARE(serial.baud, 9600);
    QCOMPARE(serial.dataBits, 8);
    QCOMPARE(serial.stopBits, 1);
    QCOMPARE(serial.parity, 0);
    QCOMPARE(serial.timeoutMs, 100);
    QCOMPARE(serial.addrStart, 1u);
    QCOMPARE(serial.addrEnd, 255u);
    // An empty target stands for a broadcast search.
    QCOMPARE(dialog.netSearchConfig(), QString());
}

void tst_interConfig::confirmStoresEveryKeyAndReadersFollow_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<bool>("fixedAddress");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<bool>("unicast");
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QList<quint32>>("expected"); // baud, data, stop, parity, timeout, first, last

    // Stop bits "1.5" are stored as 3, EVEN as 2 and ODD as 3, and the timeout stored is the baud
    // rate's floor: 60 for 19200 and 373 for 1200.
    QTest::newRow("STATIC 17, stop 1.5, EVEN")
        << "19200" << "7" << "1.5" << "EVEN" << true << "1-32" << 17 << false
        << QJsonObject{{"ConfigBaudrate", 19200}, {"ConfigDatabits", 7}, {"ConfigStopbits", 3},
                       {"ConfigParity", 2}, {"ConfigPortTimeout", 60}, {"ConfigSerialSerchAddr_Range", "1-32"},
                       {"ConfigSerialSerchAddr_Static", 17}, {"ConfigSerialSerchMod", "STATIC"},
                       {"ConfigNetSerchMod", "BROADCAST"}, {"ConfigNetTarIP", "192.168.3.7"}}
        << QList<quint32>{19200, 7, 3, 2, 60, 17, 17};
    // In range mode the fixed value of 200 is still stored, but the addresses come from "129-160".
    QTest::newRow("RANGE 129-160, stop 2, ODD, unicast")
        << "1200" << "5" << "2" << "ODD" << false << "129-160" << 200 << true
        << QJsonObject{{"ConfigBaudrate", 1200}, {"ConfigDatabits", 5}, {"ConfigStopbits", 2},
                       {"ConfigParity", 3}, {"ConfigPortTimeout", 373}, {"ConfigSerialSerchAddr_Range", "129-160"},
                       {"ConfigSerialSerchAddr_Static", 200}, {"ConfigSerialSerchMod", "RANGE"},
                       {"ConfigNetSerchMod", "UNICAST"}, {"ConfigNetTarIP", "192.168.3.7"}}
        << QList<quint32>{1200, 5, 2, 3, 373, 129, 160};
}

void tst_interConfig::confirmStoresEveryKeyAndReadersFollow()
{
    QFETCH(QString, baud);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(QString, parity);
    QFETCH(bool, fixedAddress);
    QFETCH(QString, range);
    QFETCH(int, fixed);
    QFETCH(bool, unicast);
    QFETCH(QJsonObject, stored);
    QFETCH(QList<quint32>, expected);

    // Starting from an empty object means that all 11 keys present after Confirm were written by
    // the dialog.
    writeSettingsFile("{}");
    interConfig dialog;
    dialog.show();
    selectText(child<QComboBox>(dialog, "comboBox_4"), baud);
    selectText(child<QComboBox>(dialog, "comboBox_5"), dataBits);
    selectText(child<QComboBox>(dialog, "comboBox_6"), stopBits);
    selectText(child<QComboBox>(dialog, "comboBox_3"), parity);
    selectText(child<QComboBox>(dialog, "comboBox_7"), range);
    child<QCheckBox>(dialog, "checkBox_2")->setChecked(fixedAddress);
    child<QSpinBox>(dialog, "spinBox")->setValue(fixed);
    child<QCheckBox>(dialog, "checkBox_4")->setChecked(unicast);
    // pushButton_2 confirms and pushButton quits; the dialog is already hidden when the click
    // returns.
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());

    QJsonObject file = settingsFileObject();
    // The 11 keys are the ten in the row plus ConfigPortName.
    QCOMPARE(file.size(), 11);
    QVERIFY(file.contains("ConfigPortName"));
    file.remove("ConfigPortName"); // depends on the machine's ports
    QCOMPARE(file, stored);

    const SerialSearchSettings serial = dialog.serialSearchConfig();
    const QList<quint32> got{quint32(serial.baud),     quint32(serial.dataBits),  quint32(serial.stopBits),
                             quint32(serial.parity),   quint32(serial.timeoutMs), serial.addrStart,
                             serial.addrEnd};
    QCOMPARE(got, expected);
    // With unicast the reader returns the stored IP, and with broadcast an empty string.
    QCOMPARE(dialog.netSearchConfig(), unicast ? QStringLiteral("192.168.3.7") : QString());
}

void tst_interConfig::quitHidesWithoutStoring()
{
    writeSettingsFile("{}");
    interConfig dialog;
    dialog.show();
    selectText(child<QComboBox>(dialog, "comboBox_4"), "115200");
    child<QCheckBox>(dialog, "checkBox_2")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Quit leaves the file exactly as "{}", so both changes are discarded.
    QCOMPARE(settingsFileObject(), QJsonObject());

    // The next show loads the stored values (here the defaults) again.
    dialog.show();
    QCOMPARE(child<QComboBox>(dialog, "comboBox_4")->currentText(), QStringLiteral("9600"));
    QVERIFY(child<QCheckBox>(dialog, "checkBox")->isChecked());
}

void tst_interConfig::storedChoicesComeBackOnNextShow()
{
    writeSettingsFile("{}");
    {
        interConfig dialog;
        dialog.show();
        selectText(child<QComboBox>(dialog, "comboBox_7"), "129-160");
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
        // Showing the same dialog again reloads the stored range.
        dialog.show();
        QCOMPARE(child<QComboBox>(dialog, "comboBox_7")->currentText(), QStringLiteral("129-160"));
    }
    // After a restart too; a stored timeout below the baud rate's minimum is raised to it, and a
    // value that no list carries leaves the list's selection.
    writeJsonValue("ConfigPortTimeout", 30);
    // 9 is not among the data-bit entries, so the list keeps 8; likewise "abc" leaves the fixed
    // spin box at 1.
    writeJsonValue("ConfigDatabits", 9);
    writeJsonValue("ConfigSerialSerchAddr_Static", "abc");
    interConfig dialog;
    dialog.show();
    QCOMPARE(child<QComboBox>(dialog, "comboBox_7")->currentText(), QStringLiteral("129-160"));
    // The stored 30 is below 81, the floor for the default 9600, so the box shows 81.
    QCOMPARE(child<QSpinBox>(dialog, "spinBox_2")->value(), 81);
    QCOMPARE(child<QComboBox>(dialog, "comboBox_5")->currentText(), QStringLiteral("8"));
    QCOMPARE(child<QSpinBox>(dialog, "spinBox")->value(), 1);
}

void tst_interConfig::baudRateSetsTimeout_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("timeout");
    QTest::newRow("1200") << "1200" << 373;
    QTest::newRow("2400") << "2400" << 206;
    QTest::newRow("4800") << "4800" << 123;
    QTest::newRow("9600") << "9600" << 81;
    QTest::newRow("19200") << "19200" << 60;
    QTest::newRow("38400") << "38400" << 50;
    QTest::newRow("57600") << "57600" << 46;
    QTest::newRow("115200") << "115200" << 43;
}

void tst_interConfig::baudRateSetsTimeout()
{
    QFETCH(QString, baud);
    QFETCH(int, timeout);
    interConfig dialog;
    auto* baudBox = child<QComboBox>(dialog, "comboBox_4");
    auto* spin = child<QSpinBox>(dialog, "spinBox_2");
    // Before any baud change the floor is 50, the same lower bound the reader applies in
    // storedTimeoutIsBounded.
    QCOMPARE(spin->minimum(), 50); // until the baud rate first changes
    const int target = baudBox->findText(baud);
    // Moving to the next entry first makes the later setCurrentIndex(target) a real change, even
    // when target is already current, as 9600 is at start.
    baudBox->setCurrentIndex((target + 1) % baudBox->count());
    // The typed 5000 lies above the floor, yet the baud change replaces it with the floor instead
    // of only raising the minimum.
    spin->setValue(5000); // typed before: replaced
    baudBox->setCurrentIndex(target);
    QCOMPARE(spin->value(), timeout);
    QCOMPARE(spin->minimum(), timeout);
    QCOMPARE(spin->maximum(), 65535);
}

void tst_interConfig::exclusiveChoices()
{
    interConfig dialog;
    dialog.show();
    auto* range = child<QCheckBox>(dialog, "checkBox");
    auto* fixed = child<QCheckBox>(dialog, "checkBox_2");
    auto* rangeList = child<QComboBox>(dialog, "comboBox_7");
    auto* fixedSpin = child<QSpinBox>(dialog, "spinBox");
    fixed->setChecked(true);
    QVERIFY(!range->isChecked());
    QVERIFY(!rangeList->isEnabled());
    QVERIFY(fixedSpin->isEnabled());
    fixed->setChecked(false);
    // Unchecking fixed re-checks range, so exactly one of the two is always checked, and that
    // choice enables either the list or the spin box.
    QVERIFY(range->isChecked());
    QVERIFY(rangeList->isEnabled());
    QVERIFY(!fixedSpin->isEnabled());

    auto* unicast = child<QCheckBox>(dialog, "checkBox_4");
    auto* broadcast = child<QCheckBox>(dialog, "checkBox_3");
    auto* ip = child<QLineEdit>(dialog, "lineEdit");
    unicast->setChecked(true);
    QVERIFY(!broadcast->isChecked());
    // The IP field is enabled only while unicast is checked.
    QVERIFY(ip->isEnabled());
    broadcast->setChecked(true);
    QVERIFY(!unicast->isChecked());
    QVERIFY(!ip->isEnabled());
}

void tst_interConfig::netSearchConfig_data()
{
    QTest::addColumn<QVariant>("mode"); // invalid: key absent
    QTest::addColumn<QVariant>("ip");
    QTest::addColumn<QString>("target");
    QTest::newRow("no keys") << QVariant() << QVariant() << "";
    QTest::newRow("BROADCAST") << QVariant("BROADCAST") << QVariant("10.77.0.2") << "";
    QTest::newRow("UNICAST") << QVariant("UNICAST") << QVariant("10.77.0.2") << "10.77.0.2";
    // UNICAST without a stored address falls back to 192.168.3.7.
    QTest::newRow("UNICAST without address") << QVariant("UNICAST") << QVariant() << "192.168.3.7";
    // The mode is compared case-sensitively: lower-case "broadcast" is not BROADCAST, so the
    // stored IP is returned as for unicast.
    QTest::newRow("broadcast in lower case") << QVariant("broadcast") << QVariant("10.77.0.9") << "10.77.0.9";
}

void tst_interConfig::netSearchConfig()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, ip);
    QFETCH(QString, target);
    writeSettingsFile("{}");
    if (mode.isValid())
        writeJsonValue("ConfigNetSerchMod", mode);
    if (ip.isValid())
        writeJsonValue("ConfigNetTarIP", ip);
    // A temporary dialog that is never shown is enough, because the reader works from the stored
    // keys.
    QCOMPARE(interConfig().netSearchConfig(), target);
}

void tst_interConfig::serialSearchConfigAddresses_data()
{
    QTest::addColumn<QVariant>("mode"); // invalid: key absent
    QTest::addColumn<QVariant>("range");
    QTest::addColumn<QVariant>("fixed");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    const QVariant none;
    QTest::newRow("no keys: 1-255") << none << none << none << 1u << 255u;
    QTest::newRow("RANGE 129-160") << QVariant("RANGE") << QVariant("129-160") << none << 129u << 160u;
    // Blanks around the numbers and the dash are ignored.
    QTest::newRow("RANGE with blanks") << QVariant("RANGE") << QVariant(" 5 - 9 ") << none << 5u << 9u;
    // A reversed range is returned as stored, with the first address 200 above the last 100.
    QTest::newRow("RANGE end before start kept") << QVariant("RANGE") << QVariant("200-100") << none << 200u << 100u;
    QTest::newRow("RANGE end above 255") << QVariant("RANGE") << QVariant("250-300") << none << 250u << 255u;
    // The start 0 is raised to 1 and the end is capped at 255.
    QTest::newRow("RANGE end near 2^32") << QVariant("RANGE") << QVariant("0-4294967295") << none << 1u << 255u;
    // An end too large to parse counts as 1, giving first 3 and last 1.
    QTest::newRow("RANGE end beyond 64 bits") << QVariant("RANGE") << QVariant("3-99999999999999999999") << none
                                              << 3u << 1u;
    // Without a dash the one number serves as both ends.
    QTest::newRow("RANGE without dash") << QVariant("RANGE") << QVariant("17") << none << 17u << 17u;
    QTest::newRow("RANGE empty") << QVariant("RANGE") << QVariant("") << none << 1u << 1u;
    QTest::newRow("RANGE not numbers") << QVariant("RANGE") << QVariant("x-y") << none << 1u << 1u;
    // "-5" splits into an empty start, which becomes 1, and an end of 5.
    QTest::newRow("RANGE negative") << QVariant("RANGE") << QVariant("-5") << none << 1u << 5u;
    // STATIC ignores the stored range and uses the fixed address for both ends.
    QTest::newRow("STATIC 17") << QVariant("STATIC") << QVariant("1-32") << QVariant(17) << 17u << 17u;
    QTest::newRow("STATIC missing") << QVariant("STATIC") << none << none << 1u << 1u;
    // Fixed addresses are kept within 1 to 255: 0 and -5 become 1, and 300 becomes 255.
    QTest::newRow("STATIC 0") << QVariant("STATIC") << none << QVariant(0) << 1u << 1u;
    QTest::newRow("STATIC 300") << QVariant("STATIC") << none << QVariant(300) << 255u << 255u;
    QTest::newRow("STATIC -5") << QVariant("STATIC") << none << QVariant(-5) << 1u << 1u;
    // A fixed address stored as text is parsed as a number.
    QTest::newRow("STATIC as text") << QVariant("STATIC") << none << QVariant("42") << 42u << 42u;
    // Only the exact text RANGE selects range mode, so lower-case "range" reads the fixed address
    // 9.
    QTest::newRow("range in lower case is STATIC") << QVariant("range") << QVariant("33-64") << QVariant(9) << 9u
                                                   << 9u;
}

void tst_interConfig::serialSearchConfigAddresses()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, range);
    QFETCH(QVariant, fixed);
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    writeSettingsFile("{}");
    if (mode.isValid())
        writeJsonValue("ConfigSerialSerchMod", mode);
    if (range.isValid())
        writeJsonValue("ConfigSerialSerchAddr_Range", range);
    if (fixed.isValid())
        writeJsonValue("ConfigSerialSerchAddr_Static", fixed);
    const SerialSearchSettings serial = interConfig().serialSearchConfig();
    QCOMPARE(serial.addrStart, first);
    QCOMPARE(serial.addrEnd, last);
}

void tst_interConfig::storedTimeoutIsBounded_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("timeout");
    // An absent key gives 100; stored values are kept within 50 to 65535, and zero, negative
    // numbers and text fall to 50.
    QTest::newRow("absent") << QByteArray() << 100;
    QTest::newRow("inside") << QByteArray("300") << 300;
    QTest::newRow("days") << QByteArray("900000000") << 65535;
    QTest::newRow("INT_MAX") << QByteArray("2147483647") << 65535;
    QTest::newRow("beyond 64 bits") << QByteArray("1e30") << 65535;
    QTest::newRow("zero") << QByteArray("0") << 50;
    QTest::newRow("negative") << QByteArray("-20") << 50;
    QTest::newRow("text") << QByteArray("\"slow\"") << 50;
}

void tst_interConfig::storedTimeoutIsBounded()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, timeout);
    // The JSON is written by hand so values such as 1e30 reach the file exactly as given.
    writeSettingsFile(stored.isEmpty() ? QByteArray("{}") : "{\"ConfigPortTimeout\": " + stored + "}");
    QCOMPARE(interConfig().serialSearchConfig().timeoutMs, timeout);
}

void tst_interConfig::unicastTargetCheckedOnConfirm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused, nothing stored
    QTest::newRow("plain") << "10.77.0.2" << "10.77.0.2";
    QTest::newRow("leading zeros") << "192.168.001.010" << "192.168.1.10";
    QTest::newRow("octet above 255") << "300.1.2.3" << "";
    QTest::newRow("three parts") << "192.168.1" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_interConfig::unicastTargetCheckedOnConfirm()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    writeSettingsFile("{}");
    interConfig dialog;
    dialog.show();
    child<QCheckBox>(dialog, "checkBox_4")->setChecked(true);
    child<QLineEdit>(dialog, "lineEdit")->setText(typed);
    QString warned;
    // The zero-delay timer is queued before the click. A warning box's own event loop fires it, so
    // the lambda records the text and closes the box before it can block; when no box appears,
    // warned stays empty.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warned = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    if (stored.isEmpty()) {
        QVERIFY(warned.startsWith(QStringLiteral("目标IP地址无效")));
        // A refused address keeps the dialog open and stores nothing.
        QVERIFY(dialog.isVisible());
        QCOMPARE(settingsFileObject(), QJsonObject());
    } else {
        QVERIFY(warned.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.netSearchConfig(), stored);
    }
    // A broadcast search does not look at the field.
    if (stored.isEmpty()) {
        // Switching to broadcast lets Confirm pass with the same invalid text still in the field.
        child<QCheckBox>(dialog, "checkBox_3")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.netSearchConfig(), QString());
    }
}

#ifndef Q_OS_WIN
void tst_interConfig::typedPortPathIsKept()
{
    // ptys never appear in the system's port list; their path is typed.
    writeSettingsFile("{}");
    const QString path = QStringLiteral("/tmp/netcfg-pty/ttyA");
    {
        interConfig dialog;
        dialog.show();
        // setEditText puts the path into the editable box without adding a list entry.
        child<QComboBox>(dialog, "comboBox_2")->setEditText(path);
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
        QCOMPARE(dialog.serialSearchConfig().portName, path);
    }
    interConfig dialog;
    dialog.show();
    // A new dialog shows the stored path even though it is not in the system port list.
    QCOMPARE(child<QComboBox>(dialog, "comboBox_2")->currentText(), path);
}
#endif

// QTEST_MAIN supplies the QApplication the dialog and its message boxes need.
QTEST_MAIN(tst_interConfig)
#include "tst_interconfig.moc"
