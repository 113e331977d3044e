/*
 * Tests the socket device classes and the free helpers that format their data. createDevice is a
 * factory keyed by a type code: only 21 and 255 produce a device, and a produced device's defaults
 * are checked. The boot-only device answers fixed texts through a base-class reference. Other
 * cases cover MAC handling and the byte-to-text helpers (hex, dotted IP, NUL-terminated text) on
 * edge lengths such as zero and negative. The last cases cover the second constructor and the
 * setters.
 */
#include <QtTest>

#include <memory>

#include "abssocketdeviceinfo.h"
#include "socketbootonlydeviceinfo.h"
#include "socketpellaxiomaster.h"

namespace {

// Views a QByteArray's bytes as quint8 for the free functions; the pointer is valid only while the
// array lives unchanged.
const quint8* bytes(const QByteArray& data)
{
    return reinterpret_cast<const quint8*>(data.constData());
}

} // namespace

class tst_AbsSocketDeviceInfo : public QObject
{
    Q_OBJECT

private slots:
    void createDevice_data();
    void createDevice();
    void bootModeTexts();
    void macString_data();
    void macString();
    void isMacEqual_data();
    void isMacEqual();
    void bytesToHexString_data();
    void bytesToHexString();
    void ipBytesToString_data();
    void ipBytesToString();
    void bufferToString_data();
    void bufferToString();
    void secondConstructor_data();
    void secondConstructor();
    void setters();
};

// Only 21 makes a master and 255 a boot-only device; the neighbours 22 and 254, and -1 and 256
// outside the byte range, make nothing.
void tst_AbsSocketDeviceInfo::createDevice_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("made"); // "master", "boot" or "" for none

    QTest::newRow("21") << 21 << QString("master");
    QTest::newRow("255") << 255 << QString("boot");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("22") << 22 << QString();
    QTest::newRow("254") << 254 << QString();
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("256") << 256 << QString();
}

// The unique_ptr owns whatever the factory returns. The master's metaObject reports
// AbsSocketDeviceInfo while the boot device reports its own class name, so className alone cannot
// tell a master from the base class. A new device has type 0, address 0, a six-byte MAC length, no
// IP and the broadcast destination.
void tst_AbsSocketDeviceInfo::createDevice()
{
    QFETCH(int, code);
    QFETCH(QString, made);

    std::unique_ptr<AbsSocketDeviceInfo> dev(AbsSocketDeviceInfo::createDevice(code));
    if (made.isEmpty()) {
        QVERIFY(!dev);
        return;
    }
    QVERIFY(dev);
    QCOMPARE(dynamic_cast<SocketPellaxioMaster*>(dev.get()) != nullptr, made == "master");
    QCOMPARE(dynamic_cast<SocketBootOnlyDeviceInfo*>(dev.get()) != nullptr, made == "boot");
    QCOMPARE(dev->metaObject()->className(),
             made == "master" ? "AbsSocketDeviceInfo" : "SocketBootOnlyDeviceInfo");
    QVERIFY(dev->parent() == nullptr);
    // The factory leaves the type code to its caller.
    QCOMPARE(dev->devType(), 0);
    QCOMPARE(dev->devAddr(), 0);
    QCOMPARE(dev->macLength, 6);
    QVERIFY(dev->ip.isEmpty());
    QCOMPARE(dev->destination, QString("255.255.255.255"));
}

// Called through a base-class reference, so the answers are the ones seen by code that holds only
// the base type.
void tst_AbsSocketDeviceInfo::bootModeTexts()
{
    SocketBootOnlyDeviceInfo boot;
    const AbsSocketDeviceInfo& dev = boot;
    QCOMPARE(dev.ipAddress(), QString("boot"));
    QCOMPARE(dev.firmwareVersion(), QString("boot"));
    QCOMPARE(dev.gateway(), QString("boot"));
    QCOMPARE(dev.moduleModel(), QString("boot"));
    QCOMPARE(dev.seriesName(), QString("BOOT ONLY"));
    QCOMPARE(dev.auxQuery(1, 2), 0);
    QVERIFY(dev.cmd01Payloads().isEmpty());
}

// Upper-case hex pairs joined by '-', with leading zeros kept ("0F", not "F").
void tst_AbsSocketDeviceInfo::macString_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("text");

    QTest::newRow("001A2B3C4D5E") << QByteArray::fromHex("001A2B3C4D5E") << QString("00-1A-2B-3C-4D-5E");
    QTest::newRow("0F0F0F0F0F0F") << QByteArray::fromHex("0F0F0F0F0F0F") << QString("0F-0F-0F-0F-0F-0F");
    QTest::newRow("FFA0B1C2D3E4") << QByteArray::fromHex("FFA0B1C2D3E4") << QString("FF-A0-B1-C2-D3-E4");
}

void tst_AbsSocketDeviceInfo::macString()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, text);

    SocketBootOnlyDeviceInfo dev;
    dev.setMac(bytes(mac));
    QCOMPARE(dev.macString(), text);
}

void tst_AbsSocketDeviceInfo::isMacEqual_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << QByteArray::fromHex("001122334455") << QByteArray::fromHex("001122334455") << true;
    QTest::newRow("last byte differs")
        << QByteArray::fromHex("001122334455") << QByteArray::fromHex("001122334456") << false;
    QTest::newRow("first byte differs")
        << QByteArray::fromHex("001122334455") << QByteArray::fromHex("011122334455") << false;
    QTest::newRow("seventh byte not compared")
        << QByteArray::fromHex("00112233445566") << QByteArray::fromHex("00112233445577") << true;
}

// Both argument orders must agree, and a null second pointer compares unequal instead of being
// read.
void tst_AbsSocketDeviceInfo::isMacEqual()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);

    QCOMPARE(::isMacEqual(bytes(a), bytes(b)), equal);
    QCOMPARE(::isMacEqual(bytes(b), bytes(a)), equal);
    QVERIFY(!::isMacEqual(bytes(a), nullptr));
}

// Output is upper case even for lower-case input ("abcd" gives "ABCD"). The separator goes only
// between bytes, and a length of zero or below gives an empty string.
void tst_AbsSocketDeviceInfo::bytesToHexString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("0AFF07 with :") << QByteArray::fromHex("0AFF07") << 3 << QString(":") << QString("0A:FF:07");
    QTest::newRow("first two only") << QByteArray::fromHex("0AFF07") << 2 << QString(" ") << QString("0A FF");
    QTest::newRow("no separator") << QByteArray::fromHex("abcd") << 2 << QString() << QString("ABCD");
    QTest::newRow("len 0") << QByteArray::fromHex("01") << 0 << QString("-") << QString();
    QTest::newRow("len -1") << QByteArray::fromHex("01") << -1 << QString("-") << QString();
}

void tst_AbsSocketDeviceInfo::bytesToHexString()
{
    QFETCH(QByteArray, data);
    QFETCH(int, len);
    QFETCH(QString, separator);
    QFETCH(QString, text);

    QCOMPARE(::bytesToHexString(bytes(data), len, separator), text);
}

// Four bytes become dotted decimal: C0 A8 01 0A gives 192.168.1.10.
void tst_AbsSocketDeviceInfo::ipBytesToString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("C0A8010A") << QByteArray::fromHex("C0A8010A") << QString("192.168.1.10");
    QTest::newRow("00000000") << QByteArray::fromHex("00000000") << QString("0.0.0.0");
    QTest::newRow("FFFFFFFF") << QByteArray::fromHex("FFFFFFFF") << QString("255.255.255.255");
}

void tst_AbsSocketDeviceInfo::ipBytesToString()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    QCOMPARE(::ipBytesToString(bytes(data)), text);
}

// Conversion stops at the first NUL or after len bytes, whichever comes first. Each byte becomes
// the code point of the same value, so E9 becomes U+00E9, and a length of zero or below gives an
// empty string.
void tst_AbsSocketDeviceInfo::bufferToString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("text");

    QTest::newRow("stops at NUL") << QByteArray("AB\0CD", 5) << 5 << QString("AB");
    QTest::newRow("stops at len") << QByteArray("ABCD") << 2 << QString("AB");
    QTest::newRow("byte E9 is U+00E9") << QByteArray("x\xe9") << 2 << QString("x\u00e9");
    QTest::newRow("len 0") << QByteArray("AB") << 0 << QString();
    QTest::newRow("len -3") << QByteArray("AB") << -3 << QString();
}

void tst_AbsSocketDeviceInfo::bufferToString()
{
    QFETCH(QByteArray, data);
    QFETCH(int, len);
    QFETCH(QString, text);

    QCOMPARE(::bufferToString(data.constData(), len), text);
}

// The MAC argument is copied up to six bytes; a shorter one is padded with zeros, and an empty one
// gives an all-zero MAC.
void tst_AbsSocketDeviceInfo::secondConstructor_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("macText");

    QTest::newRow("six bytes") << QByteArray::fromHex("010203040506") << QString("01-02-03-04-05-06");
    QTest::newRow("longer: first six") << QByteArray::fromHex("01020304050607") << QString("01-02-03-04-05-06");
    QTest::newRow("shorter: rest 0") << QByteArray::fromHex("0102") << QString("01-02-00-00-00-00");
    QTest::newRow("empty") << QByteArray() << QString("00-00-00-00-00-00");
}

// The second constructor sets ip and auxValue but leaves the device address at 0 and the
// destination at broadcast, as the factory does.
void tst_AbsSocketDeviceInfo::secondConstructor()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, macText);

    SocketBootOnlyDeviceInfo dev(QStringLiteral("10.77.0.2"), 42u, mac);
    QCOMPARE(dev.ip, QString("10.77.0.2"));
    QCOMPARE(dev.auxValue, 42u);
    QCOMPARE(dev.macString(), macText);
    QCOMPARE(dev.devAddr(), 0);
    QCOMPARE(dev.destination, QString("255.255.255.255"));
}

// setDevType stores into m_devType, and setDevAddr keeps a negative address as given. setMac with
// a null pointer leaves the stored MAC as it was.
void tst_AbsSocketDeviceInfo::setters()
{
    SocketBootOnlyDeviceInfo dev;
    dev.setDevType(255);
    dev.setDevAddr(-5);
    QCOMPARE(dev.devType(), 255);
    QCOMPARE(dev.m_devType, 255);
    QCOMPARE(dev.devAddr(), -5);

    const QByteArray mac = QByteArray::fromHex("A1B2C3D4E5F6");
    dev.setMac(bytes(mac));
    QVERIFY(::isMacEqual(dev.mac, bytes(mac)));
    dev.setMac(nullptr); // ignored
    QVERIFY(::isMacEqual(dev.mac, bytes(mac)));
}

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(tst_AbsSocketDeviceInfo)
#include "tst_abssocketdeviceinfo.moc"
