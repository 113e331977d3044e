/*
 * Sets and reads back a queued request's target, held as guarded QObject pointers that read as
 * null once deleted and are cast back on each read.
 */
#include "modbuscmdtask.h"

#include "absmodbusdeviceinfo.h"
#include "socketpellaxiomaster.h"

void ModbusCmdTask::reset()
{
    frames.clear();
    firstCallback = nullptr;
    completion = nullptr;
    startText.clear();
    successText.clear();
    failureText.clear();
    master.clear();
    module.clear();
}

SocketPellaxioMaster* ModbusCmdTask::targetMaster() const
{
    return master ? dynamic_cast<SocketPellaxioMaster*>(master.data()) : nullptr;
}

AbsModbusDeviceInfo* ModbusCmdTask::targetModule() const
{
    return module ? dynamic_cast<AbsModbusDeviceInfo*>(module.data()) : nullptr;
}

void ModbusCmdTask::setTarget(SocketPellaxioMaster* targetMaster, AbsModbusDeviceInfo* targetModule)
{
    // The master reaches QObject through its AbsModbusDeviceInfo base, so the dynamic_cast in
    // targetMaster can recover it.
    master = static_cast<QObject*>(static_cast<AbsModbusDeviceInfo*>(targetMaster));
    module = static_cast<QObject*>(targetModule);
}
