#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class AbsModbusDeviceInfo;
class QObject;
class SocketPellaxioMaster;

// A device request made while the IO monitor runs: the monitor loop sends its frames between two
// polls and logs its texts. The task keeps the master and module it was made for, so that it
// reaches them even when the user has selected another module in the meantime, and fails when
// they are gone.
struct ModbusCmdTask {
    // Complete Modbus RTU frames (with CRC), sent in order; a frame is dropped once sent.
    QList<QByteArray> frames;
    // Run by the loop just before the first frame is sent; no builder sets it.
    std::function<void()> firstCallback;
    // Run after the last exchange with the task's module and the reply of that exchange (empty
    // when it failed or there was none).
    std::function<void(AbsModbusDeviceInfo* module, const QByteArray& reply)> completion;
    QString startText;   // level 2, before the first frame
    QString successText; // level 2, when every frame was answered and accepted
    QString failureText; // level 0, at the first frame that failed

    // Guarded: the objects belong to the search that found them.
    QPointer<QObject> master;
    QPointer<QObject> module;

    // Back to the empty task: no frames, no callbacks, no texts, no target.
    void reset();
    // The target as it is now: null when it was never set or has gone since.
    SocketPellaxioMaster* targetMaster() const;
    AbsModbusDeviceInfo* targetModule() const;
    void setTarget(SocketPellaxioMaster* targetMaster, AbsModbusDeviceInfo* targetModule);
};
