// The module information table: rows for a master and for a board, the channel texts from the
// descriptor, and the storage switch, also after its module was deleted by a new search.
#include <QComboBox>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>

#include "devicedescription.h"
#include "ecombobox.h"
#include "panelfixture.h"

using Groups = QList<QPair<int, int>>;

namespace {

using panelfixture::descriptor;
using panelfixture::setText;

// A master with one board per entry of boards (groups, model text).
SocketPellaxioMaster* makeMaster(const QString& model, const QList<QPair<QList<QPair<int, int>>, QString>>& boards)
{
    // The caller owns the master; entry i of boards becomes the board at slaveList index i.
    auto* master = new SocketPellaxioMaster;
    // masterRows expects these six bytes back in row 2 as 02-51-4C-00-0A-FF.
    const quint8 mac[6] = {0x02, 0x51, 0x4C, 0x00, 0x0A, 0xFF};
    master->setMac(mac);
    setText(master, "REG_MAP_KEY_MODULE_MODEL", model, 12);
    setText(master, "REG_MAP_KEY_FIRMWARE_STRING", "QM9100-V2.3", 8);
    for (int slot = 0; slot < boards.size(); ++slot) {
        master->addSlave(descriptor(slot, boards.at(slot).first), slot);
        PellaxioSlaveDeviceInfo* board = master->slaveList.last();
        setText(board, "REG_MAP_KEY_MODULE_MODEL", boards.at(slot).second, 8);
        setText(board, "REG_MAP_KEY_FIRMWARE_STRING", "V1.02", 8);
    }
    return master;
}

QString value(deviceDescription& table, int row)
{
    return table.findChild<QTableWidget*>("tableWidget")->item(row, 1)->text();
}

bool rowHidden(deviceDescription& table, int row)
{
    return table.findChild<QTableWidget*>("tableWidget")->isRowHidden(row);
}

EComboBox* storageSwitch(deviceDescription& table)
{
    // qobject_cast gives null when row 4 holds no switch, which is how the tests see it removed.
    return qobject_cast<EComboBox*>(table.findChild<QTableWidget*>("tableWidget")->cellWidget(4, 1));
}

void flushDeletes()
{
    // Several passes, so deletions queued while an earlier one runs can get a later pass.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_DeviceDescription : public QObject
{
    Q_OBJECT

private slots:
    void masterRows()
    {
        // Rows 5 to 8 should show the four ioDescription texts for this board, the DI and relay DO
        // row of ioTexts_data.
        QScopedPointer<SocketPellaxioMaster> master(makeMaster("QLT-QM9100-ETH", {{{{1, 8}, {2, 4}}, "QLT-DI8DO4R"}}));
        // 257 is 0x0101, so row 0 is expected to show 1.
        master->modbusAddr = 257;
        deviceDescription table;
        QSignalSpy spy(&table, &deviceDescription::signal_en_slave_para_store_clicked);
        table.showDescription(master.data());
        QCOMPARE(value(table, 0), QString("1")); // the low byte only
        QVERIFY(!rowHidden(table, 1));
        QCOMPARE(value(table, 1), QString("ETH+485"));
        QCOMPARE(value(table, 2), QString("02-51-4C-00-0A-FF"));
        QCOMPARE(value(table, 3), QString("QM9100-V2.3"));
        // The master got no storage support value, so the switch row is hidden and no store signal
        // is sent, as the final spy count checks.
        QVERIFY(rowHidden(table, 4));
        QCOMPARE(value(table, 5), QString("8*NPN/PNP"));
        QCOMPARE(value(table, 6), QString());
        QCOMPARE(value(table, 7), QString("4*继电器/常开+常闭触点"));
        QCOMPARE(value(table, 8), QString());
        QCOMPARE(spy.count(), 0);

        // A null module blanks all nine value cells, including those the master had filled.
        table.showDescription(nullptr);
        for (int row = 0; row < 9; ++row)
            QCOMPARE(value(table, row), QString());
    }

    void boardRowsAndSwitch()
    {
        QScopedPointer<SocketPellaxioMaster> master(
            makeMaster("QLT-QM9100-ETH", {{{{6, 4}, {8, 4}}, "QLT-AI8"}, {{{7, 2}, {9, 2}}, "QLT-AO4"}}));
        // The AO4 board at slot 1 is the only one given storage support and an enabled store.
        PellaxioSlaveDeviceInfo* board = master->slaveList.at(1);
        board->regMap["REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT"].values = {1};
        board->regMap["REG_MAP_KEY_SLAVE_STROE_ENABLE"].values = {1};
        deviceDescription table;
        QSignalSpy spy(&table, &deviceDescription::signal_en_slave_para_store_clicked);
        // Showing a board with storage support emits the store signal once with the current
        // setting, 1 here, before any user change.
        table.showDescription(board);
        // A board gets no interface or MAC row, so rows 1 and 2 are hidden.
        QVERIFY(rowHidden(table, 1));
        QVERIFY(rowHidden(table, 2));
        QCOMPARE(value(table, 3), QString("V1.02"));
        QCOMPARE(value(table, 8), QString("2*0-20mA/4-20mA"));
        QVERIFY(!rowHidden(table, 4));
        EComboBox* storage = storageSwitch(table);
        QVERIFY(storage);
        QCOMPARE(storage->currentText(), QString("开启"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), 1);

        // Picking index 0 reports 0 through the same signal, one emission more.
        storage->setCurrentIndex(0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), 0);

        // A board without storage support hides the row and says nothing.
        table.showDescription(master->slaveList.at(0));
        QVERIFY(rowHidden(table, 4));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(value(table, 6), QString("4*0-20mA/4-20mA"));
    }

    // A new search deletes the modules: the switch goes with its module, and nothing reads the
    // freed module afterwards (run under AddressSanitizer).
    void switchAfterDeviceDeleted()
    {
        auto* master = makeMaster("QLT-QM9100-ETH", {{{{1, 8}}, "QLT-DI8"}});
        PellaxioSlaveDeviceInfo* board = master->slaveList.first();
        board->regMap["REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT"].values = {1};
        deviceDescription table;
        table.showDescription(board);
        // QPointer follows the switch so its deletion can be checked without touching it.
        QPointer<EComboBox> storage = storageSwitch(table);
        QVERIFY(storage);
        // The spy starts after showDescription, so only emissions caused by the deletion would
        // count.
        QSignalSpy spy(&table, &deviceDescription::signal_en_slave_para_store_clicked);

        master->deleteLater(); // and its boards with it, as a search does
        flushDeletes();
        // After the flush the table has reacted to the board's destruction: switch row hidden and
        // the cell widget taken out.
        QVERIFY(rowHidden(table, 4));
        QVERIFY(!storageSwitch(table));
        // Another flush lets the removed switch be deleted; only then is the QPointer checked for
        // null.
        flushDeletes();
        QVERIFY(storage.isNull());
        // Neither the module's nor the switch's deletion makes the table report a store change.
        QCOMPARE(spy.count(), 0);
    }

    // The switch handler keeps no reference to its module: a switch that outlives its module's
    // selection still reports without touching it.
    void switchChangeUsesNoModule()
    {
        auto* master = makeMaster("QLT-QM9100-ETH", {{{{1, 8}}, "QLT-DI8"}});
        PellaxioSlaveDeviceInfo* board = master->slaveList.first();
        board->regMap["REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT"].values = {1};
        deviceDescription table;
        table.showDescription(board);
        EComboBox* storage = storageSwitch(table);
        // Stop the table from watching the module, so the switch stays while the module goes.
        QObject::disconnect(static_cast<QObject*>(board), SIGNAL(destroyed(QObject*)), &table, nullptr);
        // Deleted at once, boards included; the switch stays in its cell since the table no longer
        // hears of it.
        delete master;
        flushDeletes();
        // Created only now, so the one emission counted is the index change.
        QSignalSpy spy(&table, &deviceDescription::signal_en_slave_para_store_clicked);
        storage->setCurrentIndex(1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    }

    void ioTexts_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Groups>("groups");
        QTest::addColumn<QStringList>("texts");
        using G = Groups;
        // The second number of each pair reappears before the asterisk in every expected text.
        QTest::newRow("DI and relay DO") << "QLT-DI8DO4R" << G {{1, 8}, {2, 4}}
                                         << QStringList {"8*NPN/PNP", "", "4*继电器/常开+常闭触点", ""};
        QTest::newRow("bipolar AI") << "QLT-AI4B" << G {{3, 2}, {11, 2}} << QStringList {"", "2*±20mA", "", ""};
        QTest::newRow("voltage AI, first group wins") << "QLT-AI4V" << G {{8, 4}, {10, 4}}
                                                      << QStringList {"", "4*0-5V/0-10V", "", ""};
        // Groups whose first number is 5 follow the model text: the E in QLT-DOE8-DI8 gives PNP,
        // the H in QLT-DOH16-T1 and M1-H08DO-XYZ gives NPN, and QLT-DOE8TD and QLT-DO8TDI8 give no
        // text.
        QTest::newRow("PNP with series code") << "QLT-DOE8-DI8" << G {{5, 8}, {1, 8}}
                                              << QStringList {"8*NPN/PNP", "", "8*PNP", ""};
        QTest::newRow("NPN with series code") << "QLT-DOH16-T1" << G {{5, 16}} << QStringList {"", "", "16*NPN", ""};
        QTest::newRow("NPN at position 3") << "M1-H08DO-XYZ" << G {{5, 8}} << QStringList {"", "", "8*NPN", ""};
        QTest::newRow("short model undecided") << "QLT-DOE8TD" << G {{5, 8}} << QStringList {"", "", "", ""};
        QTest::newRow("other letter undecided") << "QLT-DO8TDI8" << G {{5, 8}} << QStringList {"", "", "", ""};
        QTest::newRow("later relay group decides") << "QLT-DO8TDI8" << G {{5, 8}, {2, 4}}
                                                   << QStringList {"", "", "4*继电器/常开+常闭触点", ""};
        // Group {9,2} reads 2*0-5V/0-10V under this model but 2*0-20mA/4-20mA under QLT-AO4 in
        // boardRowsAndSwitch; group {12,2} adds no text.
        QTest::newRow("voltage AO, temperature not described") << "QLT-T2AO2" << G {{12, 2}, {9, 2}}
                                                               << QStringList {"", "", "", "2*0-5V/0-10V"};
    }

    void ioTexts()
    {
        QFETCH(QString, model);
        QFETCH(Groups, groups);
        QFETCH(QStringList, texts);
        QScopedPointer<SocketPellaxioMaster> master(makeMaster("QLT-QM9100-ETH", {{groups, model}}));
        QCOMPARE(deviceDescription::ioDescription(master->slaveList.first()), texts);
    }

    // A master is described by its first board but read with its own model text.
    void masterUsesFirstBoard()
    {
        QScopedPointer<SocketPellaxioMaster> bare(makeMaster("QLT-QM9100-ETH", {}));
        // A master without boards gives four empty texts, as a null module does at the end.
        QCOMPARE(deviceDescription::ioDescription(bare.data()), (QStringList {"", "", "", ""}));
        QScopedPointer<SocketPellaxioMaster> master(makeMaster("QLT-QMH100-ETH", {{{{5, 8}}, "QLT-DOE8-DI8"}}));
        // The board alone, with QLT-DOE8-DI8, reads PNP in ioTexts_data; under the master's
        // QLT-QMH100-ETH the same {5,8} group reads 8*NPN.
        QCOMPARE(deviceDescription::ioDescription(master.data()), (QStringList {"", "", "8*NPN", ""}));
        QCOMPARE(deviceDescription::ioDescription(nullptr), (QStringList {"", "", "", ""}));
    }

    // A descriptor declaring more groups than it holds reads no further than its bytes.
    void oversizedGroupCount()
    {
        QScopedPointer<SocketPellaxioMaster> master(makeMaster("QLT-QM9100-ETH", {{{{1, 8}}, "QLT-DI8"}}));
        PellaxioSlaveDeviceInfo* board = master->slaveList.first();
        // Byte 3 is set to 255 while the bytes still hold the one group {1,8}; only that group's
        // text is expected.
        board->slaveDescriptor.bytes[3] = 255;
        QCOMPARE(deviceDescription::ioDescription(board), (QStringList {"8*NPN/PNP", "", "", ""}));
    }
};

QTEST_MAIN(tst_DeviceDescription)
#include "tst_devicedescription.moc"
