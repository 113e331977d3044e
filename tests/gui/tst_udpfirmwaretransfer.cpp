// Frames and reply check of the UDP firmware transfer (the exchange itself is tested against the
// simulator in tests/net/tst_updatetool.cpp and tst_updatebarshow.cpp). Expected frames were
// worked out with a bit-by-bit CRC-16/MODBUS, not with the program's table.
#include "udpfirmwaretransfer.h"

#include <QtTest>

namespace {
// The six MAC bytes used by every frame and reply check in this file.
const QByteArray kMac = QByteArray::fromHex("02514C000001");

const quint8* mac()
{
    // The pointer points into kMac's data, which lives for the whole run.
    return reinterpret_cast<const quint8*>(kMac.constData());
}
} // namespace

class tst_UdpFirmwareTransfer : public QObject
{
    Q_OBJECT

private slots:
    void blockFrame_data();
    void blockFrame();
    void endFrame();
    void replyCode_data();
    void replyCode();
};

void tst_UdpFirmwareTransfer::blockFrame_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");

    // Each row is named after its expected frame, so a failure names the frame that differs.
    QTest::newRow("fe0702514c0000010103000000ab7504")
        << 3 << QByteArray::fromHex("ab") << QByteArray::fromHex("fe0702514c0000010103000000ab7504");
    // A block with no data still yields a frame, and the block number is passed as an int.
    QTest::newRow("fe0702514c00000101040302015028")
        << 0x01020304 << QByteArray() << QByteArray::fromHex("fe0702514c00000101040302015028");
    QTest::newRow("fe0702514c0000010101000000313233343536373839fa94")
        << 1 << QByteArray("123456789")
        << QByteArray::fromHex("fe0702514c0000010101000000313233343536373839fa94");
}

void tst_UdpFirmwareTransfer::blockFrame()
{
    QFETCH(int, number);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);
    // Both sides are compared as hex text, so a mismatch prints readable bytes.
    QCOMPARE(UdpFirmwareTransfer::blockFrame(mac(), number, data).toHex(), frame.toHex());
}

void tst_UdpFirmwareTransfer::endFrame()
{
    // The end frame is built from the MAC alone, with no number and no data.
    QCOMPARE(UdpFirmwareTransfer::endFrame(mac()).toHex(), QByteArray("fe0702514c00000104"));
}

void tst_UdpFirmwareTransfer::replyCode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");

    // Each accepted code equals the reply's last byte: "15" gives 21, and "18" gives 24 two rows
    // down.
    QTest::newRow("fd0702514c00000115") << QByteArray::fromHex("fd0702514c00000115") << 21;
    QTest::newRow("fd0702514c00000106") << QByteArray::fromHex("fd0702514c00000106") << 6;
    QTest::newRow("fd0702514c00000107") << QByteArray::fromHex("fd0702514c00000107") << 7;
    QTest::newRow("fd0702514c00000118") << QByteArray::fromHex("fd0702514c00000118") << 24;
    // A different first two bytes still yields the code, so replyCode does not check them.
    QTest::newRow("other method 000002514c00000106") << QByteArray::fromHex("000002514c00000106") << 6;
    // A last byte outside the four accepted ones gives -1, as does a changed MAC byte in the next
    // row.
    QTest::newRow("other code fd0702514c00000142") << QByteArray::fromHex("fd0702514c00000142") << -1;
    QTest::newRow("other mac fd0702514c00000206") << QByteArray::fromHex("fd0702514c00000206") << -1;
    // The reply must be exactly this length: one byte short or one byte long gives -1.
    QTest::newRow("short fd0702514c000001") << QByteArray::fromHex("fd0702514c000001") << -1;
    QTest::newRow("long fd0702514c0000010600") << QByteArray::fromHex("fd0702514c0000010600") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void tst_UdpFirmwareTransfer::replyCode()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QCOMPARE(UdpFirmwareTransfer::replyCode(reply, mac()), code);
}

QTEST_GUILESS_MAIN(tst_UdpFirmwareTransfer)
#include "tst_udpfirmwaretransfer.moc"
