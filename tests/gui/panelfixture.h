#pragma once
// Helpers for the device panel's tests (tests/gui and tests/net): masters built from the device
// classes, the log pane's rows, the settings file, the panel's signals in the order they came,
// and answering the modal boxes the panel runs.

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "logooutput.h"
#include "modbuscmd.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "vudpdevicemanager.h"

namespace panelfixture {

// One row of the log pane: its text and whether it is shown red (levels 0 and 1).
struct LogRow {
    QString text;
    bool red = false;
};

inline QTableWidget* logTable()
{
    return logoOutput::instance()->findChild<QTableWidget*>();
}

inline int logCount()
{
    return logTable()->rowCount();
}

// The rows added since the given count.
inline QList<LogRow> logSince(int first)
{
    QList<LogRow> rows;
    QTableWidget* table = logTable();
    for (int row = first; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 2);
        rows.append({item->text(), item->foreground().color() == Qt::red});
    }
    return rows;
}

inline QStringList textsSince(int first)
{
    QStringList texts;
    for (const LogRow& row : logSince(first))
        texts << row.text;
    return texts;
}

// The first row since first whose text starts with prefix; empty text when there is none.
inline LogRow findLog(int first, const QString& prefix)
{
    for (const LogRow& row : logSince(first)) {
        if (row.text.startsWith(prefix))
            return row;
    }
    return {};
}

// Keys merged into m_config.json in the working directory.
inline void writeConfig(const QJsonObject& keys, bool replace = false)
{
    QJsonObject object;
    QFile file(QStringLiteral("m_config.json"));
    if (!replace && file.open(QIODevice::ReadOnly)) {
        object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
    }
    for (auto it = keys.begin(); it != keys.end(); ++it)
        object.insert(it.key(), it.value());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

inline QJsonObject readConfig()
{
    QFile file(QStringLiteral("m_config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A board descriptor: 00 01 <slot>, the group count (group 0 included), group 0 empty, then
// [type code, 0, channels] per group.
inline QByteArray descriptor(int slot, const QList<QPair<int, int>>& groups)
{
    QByteArray bytes(36, '\0');
    bytes[1] = 1;
    bytes[2] = char(slot);
    bytes[3] = char(groups.size() + 1);
    for (int g = 0; g < groups.size(); ++g) {
        bytes[4 + 3 * (g + 1)] = char(groups.at(g).first);
        bytes[6 + 3 * (g + 1)] = char(groups.at(g).second);
    }
    return bytes;
}

inline void setText(AbsModbusDeviceInfo* module, const char* key, const QString& text, int regs)
{
    module->regMap[QLatin1String(key)].values = ModbusCmd::stringToRegs(text.toLatin1().constData(), regs);
}

// A master as a search leaves it: model and firmware texts, the IP of its search record and
// one DI board per entry of boardFirmware (model "QLT-DI8-<n>").
inline SocketPellaxioMaster* makeMaster(const QString& model, const QString& firmware, const QString& ip,
                                        const QStringList& boardFirmware = {})
{
    auto* master = new SocketPellaxioMaster;
    master->setDevType(21);
    master->ip = ip;
    setText(master, "REG_MAP_KEY_MODULE_MODEL", model, 12);
    setText(master, "REG_MAP_KEY_FIRMWARE_STRING", firmware, 8);
    master->regMap[QStringLiteral("REG_MAP_KEY_DEV_PEND_NEGOTIATED")].values = {0};
    for (int slot = 0; slot < boardFirmware.size(); ++slot) {
        master->addSlave(descriptor(slot, {{1, 8}}), slot);
        PellaxioSlaveDeviceInfo* board = master->slaveList.last();
        setText(board, "REG_MAP_KEY_MODULE_MODEL", QStringLiteral("QLT-DI8-%1").arg(slot), 8);
        setText(board, "REG_MAP_KEY_FIRMWARE_STRING", boardFirmware.at(slot), 8);
    }
    return master;
}

inline QTreeWidget* tree(VUdpDeviceManager* panel)
{
    return panel->findChild<QTreeWidget*>(QStringLiteral("udpDeviceList"));
}

inline QPushButton* rowButton(QTreeWidgetItem* item)
{
    return item->data(3, Qt::UserRole).value<QPushButton*>();
}

// Both deviceChanged signals, in the order they came: "master:<index>" with the master's model
// (or "null") and "module:<model>" (or "module:null").
class SignalLog : public QObject
{
public:
    QStringList events;
    QList<SocketPellaxioMaster*> masters;
    QList<AbsModbusDeviceInfo*> modules;

    explicit SignalLog(VUdpDeviceManager* panel)
    {
        connect(panel, QOverload<SocketPellaxioMaster*, int>::of(&VUdpDeviceManager::deviceChanged), this,
                [this](SocketPellaxioMaster* master, int index) {
                    masters << master;
                    events << QStringLiteral("master:%1:%2")
                                  .arg(master ? master->moduleModel() : QStringLiteral("null"))
                                  .arg(index);
                });
        connect(panel, QOverload<AbsModbusDeviceInfo*>::of(&VUdpDeviceManager::deviceChanged), this,
                [this](AbsModbusDeviceInfo* module) {
                    modules << module;
                    events << QStringLiteral("module:%1").arg(module ? module->moduleModel() : QStringLiteral("null"));
                });
    }
};

// Answers every modal message box that shows up with the given button, and counts them.
class BoxAnswerer : public QObject
{
public:
    int seen = 0;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons; // offered by the last box
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (box->isVisible() && box->property("answered").isNull()) {
                    box->setProperty("answered", true);
                    ++seen;
                    title = box->windowTitle();
                    text = box->text();
                    buttons = box->standardButtons();
                    defaultButton = box->standardButton(box->defaultButton());
                    if (QAbstractButton* button = box->button(answer))
                        button->click();
                }
            }
        });
        m_poll.start(20);
    }

private:
    QTimer m_poll;
};

} // namespace panelfixture
