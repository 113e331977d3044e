/*
 * Shows one module's facts in a two-column caption and value table that the constructor builds
 * with nine fixed rows. showDescription writes the value cells by row number and hides the
 * interface and MAC rows for non-masters. For an extension board with storage support it places an
 * on/off combo in row 4, whose changes are re-emitted as signal_en_slave_para_store_clicked.
 * ioDescription turns the board descriptor into the four channel texts of rows 5 to 8. The
 * deviceGone connection ties the switch to the shown module, so it goes when that module is
 * destroyed.
 */
#include "devicedescription.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

#include "ecombobox.h"
#include "logcategories.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"

deviceDescription::deviceDescription(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("deviceDescription"));
    resize(400, 300);
    setWindowTitle(tr("Form"));

    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setMinimumSize(0, 26);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(99,184,255);}"));
    label->setText(tr("模块信息"));
    gridLayout->addWidget(label, 0, 0);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    gridLayout->addWidget(tableWidget, 1, 0);

    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setColumnCount(2);
    tableWidget->setColumnWidth(0, 120);
    // The row order is fixed: address, interface, MAC, firmware, storage, then DI, AI, DO, AO;
    // showDescription addresses cells by these row numbers.
    const QStringList captions = {tr("modbus地址"), tr("接口信息"), tr("MAC地址"), tr("固件版本"), tr("存储功能使能"),
                                  tr("DI"),         tr("AI"),       tr("DO"),      tr("AO")};
    tableWidget->setRowCount(captions.size());
    for (int row = 0; row < captions.size(); ++row) {
        tableWidget->setItem(row, 0, new QTableWidgetItem(captions.at(row)));
        // Every value cell gets an item here, so item(row, 1) is never null when the values are
        // written.
        tableWidget->setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

void deviceDescription::showDescription(AbsModbusDeviceInfo* dev)
{
    // Drops the watch on the previously shown module first, so its later destruction cannot remove
    // the switch of the module shown now.
    QObject::disconnect(deviceGone);
    if (!dev) {
        for (int row = 0; row < tableWidget->rowCount(); ++row)
            tableWidget->item(row, 1)->setText(QString());
        // The selection is cleared before a search deletes the modules: the switch of one of
        // them must not outlive it.
        removeStorageSwitch();
        return;
    }

    // Only the low byte is shown: an address of 0x0105 reads as 5.
    tableWidget->item(0, 1)->setText(QString::number(dev->modbusAddress() & 0xFF));

    // An isSlave() of 0 marks a master; only then are the interface and MAC rows shown.
    const bool master = dev->isSlave() == 0;
    tableWidget->setRowHidden(1, !master);
    tableWidget->setRowHidden(2, !master);
    if (master) {
        tableWidget->item(1, 1)->setText(QStringLiteral("ETH+485"));
        // The MAC text is written only for a socket device; otherwise the cell keeps what it had.
        if (auto* socketDevice = dynamic_cast<AbsSocketDeviceInfo*>(dev))
            tableWidget->item(2, 1)->setText(socketDevice->macString());
    }

    tableWidget->item(3, 1)->setText(dev->firmwareVersion());

    auto firstValue = [dev](const char* key) {
        // A missing key yields an empty entry, so an absent or empty register reads as 0.
        const RegEntry entry = dev->regMap.value(QLatin1String(key));
        return entry.values.isEmpty() ? 0 : entry.values.first();
    };
    // The switch appears only when isSlave() is 1 and the support register's first value is
    // nonzero.
    if (dev->isSlave() != 1 || firstValue("REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT") == 0) {
        removeStorageSwitch(); // an earlier module's switch goes with the row
    } else {
        tableWidget->setRowHidden(4, false);
        // A new combo is made on each call; setCellWidget deletes the one it replaces.
        auto* storage = new EComboBox(tableWidget);
        storage->addItem(tr("关闭"), 0);
        storage->addItem(tr("开启"), 1);
        // The index is set and the stored state emitted before the change handler is connected, so
        // listeners learn the module's state once and setCurrentIndex causes no second emission.
        if (firstValue("REG_MAP_KEY_SLAVE_STROE_ENABLE") != 0) {
            storage->setCurrentIndex(1);
            emit signal_en_slave_para_store_clicked(1);
        } else {
            storage->setCurrentIndex(0);
            emit signal_en_slave_para_store_clicked(0);
        }
        tableWidget->setCellWidget(4, 1, storage);
        // Only the address is kept, by value: the module may be gone when the user switches.
        const quint16 address = dev->modbusAddress();
        // Each user change re-emits the signal, with 1 for the second item and 0 for the first.
        connect(storage, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, storage, address] {
            const int on = storage->currentIndex() != 0 ? 1 : 0;
            qCDebug(lcConfig).noquote() << QStringLiteral("en_slave_para_store set %1 , modbus_addr: ").arg(on)
                                        << address;
            emit signal_en_slave_para_store_clicked(on);
        });
        // Kept so that the next showDescription or removeStorageSwitch can break it; the module's
        // destruction hides row 4 and removes its switch.
        deviceGone = connect(static_cast<QObject*>(dev), &QObject::destroyed, this,
                             &deviceDescription::removeStorageSwitch);
    }

    const QStringList io = ioDescription(dev);
    for (int i = 0; i < io.size(); ++i)
        tableWidget->item(5 + i, 1)->setText(io.at(i));
}

QStringList deviceDescription::ioDescription(AbsModbusDeviceInfo* dev)
{
    // Four empty texts are the answer for null, for a master without boards and for a device that
    // is not a board.
    QStringList texts = {QString(), QString(), QString(), QString()};
    if (!dev)
        return texts;
    const PellaxioSlaveDeviceInfo* board = nullptr;
    if (dev->isSlave() == 0) {
        auto* master = dynamic_cast<SocketPellaxioMaster*>(dev);
        if (!master || master->slaveList.isEmpty())
            return texts;
        board = master->slaveList.first();
    } else {
        board = dynamic_cast<PellaxioSlaveDeviceInfo*>(dev);
    }
    if (!board)
        return texts;
    const SlaveDescriptor descriptor = board->descriptor();
    // Byte 3 counts the groups; group g keeps its type at byte 4 + 3g and its channel count at 6 +
    // 3g, so group 1 uses bytes 7 and 9.
    const int groups = descriptor.byteAt(3);
    const QString model = dev->moduleModel();

    // The DO suffix of a transistor group comes from a letter of the model text; a model that
    // does not say leaves the group undecided.
    auto transistorSuffix = [&model]() -> QString {
        // Models shorter than 11 characters are not inspected; otherwise the letter sits at
        // position 6 when the model contains kSeriesCode, else at 3, and 'E' gives PNP, 'H' NPN.
        if (model.size() < 11)
            return QString();
        const int position = model.contains(QLatin1String(kSeriesCode)) ? 6 : 3;
        if (model.at(position) == QLatin1Char('E'))
            return tr("*PNP");
        if (model.at(position) == QLatin1Char('H'))
            return tr("*NPN");
        return QString();
    };
    // Kind follows the output order: 0 DI, 1 AI, 2 DO, 3 AO. A type code that does not belong to
    // the kind gives an empty suffix, so that group is skipped.
    auto suffixFor = [&](int kind, int type) -> QString {
        switch (kind) {
        case 0:
            return type == 1 ? tr("*NPN/PNP") : QString();
        case 1:
            if (type == 3 || type == 10)
                return tr("*±20mA");
            if (type == 6)
                return tr("*0-20mA/4-20mA");
            if (type == 11)
                return tr("*±10V");
            if (type == 8)
                return tr("*0-5V/0-10V");
            return QString();
        case 2:
            if (type == 2)
                return tr("*继电器/常开+常闭触点");
            if (type == 5)
                return transistorSuffix();
            return QString();
        default:
            if (type == 4 || type == 7)
                return tr("*0-20mA/4-20mA");
            if (type == 9)
                return tr("*0-5V/0-10V");
            return QString();
        }
    };
    // Group 0 is never a channel group; the first group that decides a kind wins.
    for (int kind = 0; kind < 4; ++kind) {
        // Example: groups 3, group 1 of type 1 with 8 channels, group 2 of type 6 with 4 channels.
        // DI becomes "8*NPN/PNP", AI "4*0-20mA/4-20mA", and DO and AO stay empty.
        for (int g = 1; g < groups; ++g) {
            const int type = descriptor.byteAt(4 + 3 * g);
            const QString suffix = suffixFor(kind, type);
            if (suffix.isEmpty())
                continue;
            texts[kind] = QString::number(descriptor.byteAt(6 + 3 * g)) + suffix;
            break;
        }
    }
    return texts;
}

void deviceDescription::removeStorageSwitch()
{
    // Also breaks the destroyed watch, so calling it again has no further effect and the row stays
    // hidden until a supporting module is shown.
    QObject::disconnect(deviceGone);
    tableWidget->setRowHidden(4, true);
    tableWidget->removeCellWidget(4, 1);
}

void deviceDescription::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Fills the widget white before the base class paints.
    painter.fillRect(rect(), QColor(255, 255, 255));
    QWidget::paintEvent(event);
}
