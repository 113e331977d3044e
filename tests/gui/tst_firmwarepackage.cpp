// The firmware package: packets cut from a file, failed loads, and the 8-bit sum.
#include "firmwarepackage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include "../net/firmwarefixture.h"

using firmwarefixture::writeFile;

namespace {

// Bytes 0, 1, 2, ... wrapping at 251 (a prime, so no packet repeats another's pattern).
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace

class tst_FirmwarePackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packets_data();
    void packets();
    void failedLoad_data();
    void failedLoad();
    void failedReloadKeepsData();
    void packetSizeChangeRecounts();
    void checkSum8_data();
    void checkSum8();

private:
    QTemporaryDir m_dir;
};

void tst_FirmwarePackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The load diagnostics are part of what is checked.
    QLoggingCategory::setFilterRules(QStringLiteral("netcfg.update.debug=true"));
}

void tst_FirmwarePackage::packets_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("2049 bytes by 1024") << 2049 << 1024 << QList<int>{1024, 1024, 1};
    QTest::newRow("2048 bytes by 1024") << 2048 << 1024 << QList<int>{1024, 1024};
    QTest::newRow("1 byte by 1024") << 1 << 1024 << QList<int>{1};
    QTest::newRow("1000 bytes by default 512") << 1000 << 0 << QList<int>{512, 488};
    QTest::newRow("packet size 0") << 100 << -1 << QList<int>{};
    QTest::newRow("packet size below 0") << 100 << -5 << QList<int>{};
    QTest::newRow("packet size above the file") << 10 << 0x7FFFFFFF << QList<int>{10};
}

void tst_FirmwarePackage::packets()
{
    QFETCH(int, fileSize);
    QFETCH(int, packetSize);
    QFETCH(QList<int>, sizes);

    const QByteArray bytes = pattern(fileSize);
    FirmwarePackage package(writeFile(m_dir, QStringLiteral("fw.qbin"), bytes));
    QCOMPARE(package.size(), fileSize);
    QCOMPARE(package.packetSize(), 512);
    // 0 in the table keeps the default, -1 stands for a size of 0.
    if (packetSize != 0)
        package.setPacketSize(packetSize == -1 ? 0 : packetSize);

    QCOMPARE(package.packetCount(), sizes.size());
    QByteArray joined;
    for (int n = 1; n <= sizes.size(); ++n) {
        const QByteArray packet = package.packet(n);
        QCOMPARE(packet.size(), sizes.at(n - 1));
        joined += packet;
    }
    if (!sizes.isEmpty())
        QCOMPARE(joined, bytes);
    QVERIFY(package.packet(0).isEmpty());
    QVERIFY(package.packet(-1).isEmpty());
    QVERIFY(package.packet(sizes.size() + 1).isEmpty());
}

void tst_FirmwarePackage::failedLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("diagnostic");

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("absent.qbin")) << QStringLiteral("文件不存在");
    QTest::newRow("empty") << writeFile(m_dir, QStringLiteral("empty.qbin"), QByteArray())
                           << QStringLiteral("空文件");
    // A directory exists but reads as no bytes.
    QTest::newRow("directory") << m_dir.path() << QStringLiteral("空文件");
}

void tst_FirmwarePackage::failedLoad()
{
    QFETCH(QString, path);
    QFETCH(QString, diagnostic);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("\"%1\" %2").arg(path, diagnostic)));
    FirmwarePackage package(path);
    QCOMPARE(package.filePath(), path);
    QCOMPARE(package.size(), 0);
    package.setPacketSize(1024);
    QCOMPARE(package.packetCount(), 0);
    QVERIFY(package.packet(1).isEmpty());
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("\"%1\" %2").arg(path, diagnostic)));
    QVERIFY(!package.load(path));
}

void tst_FirmwarePackage::failedReloadKeepsData()
{
    const QByteArray bytes = pattern(300);
    FirmwarePackage package(writeFile(m_dir, QStringLiteral("keep.qbin"), bytes));
    const QString empty = writeFile(m_dir, QStringLiteral("keep-empty.qbin"), QByteArray());
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("\"%1\" 空文件").arg(empty)));
    QVERIFY(!package.load(empty));
    QCOMPARE(package.filePath(), empty);
    QCOMPARE(package.size(), 300);
    QCOMPARE(package.packet(1), bytes.left(300));
}

void tst_FirmwarePackage::packetSizeChangeRecounts()
{
    const QByteArray bytes = pattern(3000);
    FirmwarePackage package(writeFile(m_dir, QStringLiteral("resize.qbin"), bytes));
    package.setPacketSize(1024);
    QCOMPARE(package.packetCount(), 3);
    QCOMPARE(package.packet(3), bytes.mid(2048));
    package.setPacketSize(1000);
    QCOMPARE(package.packet(3), bytes.mid(2000));
    QVERIFY(package.packet(4).isEmpty());
    QCOMPARE(package.packetCount(), 3);
    package.setPacketSize(999);
    QCOMPARE(package.packetCount(), 4);
    QCOMPARE(package.packet(4), bytes.mid(2997));
}

void tst_FirmwarePackage::checkSum8_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("sum");

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("616263") << QByteArray("abc") << 0x26;
    QTest::newRow("ffff") << QByteArray::fromHex("ffff") << 0xFE;
    QTest::newRow("256 x 01") << QByteArray(256, '\x01') << 0;
    QTest::newRow("1024 x 80 then 7f") << (QByteArray(1024, '\x80') + '\x7f') << 0x7F;
}

void tst_FirmwarePackage::checkSum8()
{
    QFETCH(QByteArray, data);
    QFETCH(int, sum);
    QCOMPARE(::checkSum8(data), sum);
}

QTEST_GUILESS_MAIN(tst_FirmwarePackage)
#include "tst_firmwarepackage.moc"
