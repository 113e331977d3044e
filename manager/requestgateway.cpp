// The device panel's request gateway: single requests, parameter saves, reboot and factory
// restore, run at once or queued for the IO monitor (iomonitor.cpp).
#include "vudpdevicemanager.h"

#include <QComboBox>

#include "absmodbusdeviceinfo.h"
#include "serialsocket.h"
#include "socketpellaxiomaster.h"
#include "udpdevctrunited.h"
#include "ui_vudpdevicemanager.h"

bool VUdpDeviceManager::writeAccepted(const QByteArray& request, const QByteArray& reply)
{
    // The device accepts a write by repeating the request's first six bytes: address, function,
    // then register and value (05, 06) or start and count (0F, 10). A late echo of another write
    // names another register and accepts nothing.
    constexpr int kEchoSize = 6;
    // Only an eight-byte reply can be an echo: six echoed bytes plus the two-byte CRC. A shorter
    // request is refused too. Example: 01 06 00 10 00 2A plus CRC must come back with the same
    // first six bytes.
    if (request.size() < kEchoSize + 2 || reply.size() != kEchoSize + 2)
        return false;
    // All three checks must pass: the write-reply shape, the CRC, then the six-byte comparison
    // that ties this reply to this request.
    return ModbusCmd::checkWriteReply(reply) && ModbusCmd::hasRightCrc(reply) && reply.left(kEchoSize) == request.left(kEchoSize);
}

bool VUdpDeviceManager::replyAccepted(const QByteArray& request, const QByteArray& reply)
{
    // Both frames need an address byte and a function byte before anything is compared.
    if (request.size() < 2 || reply.size() < 2)
        return false;
    // The request's function code picks the rule. Writes need the echo; reads need a well-formed
    // read reply with the same address and function.
    if (ModbusCmd::isWriteFunction(quint8(request.at(1))))
        return writeAccepted(request, reply);
    return ModbusCmd::checkReadReply(reply) && reply.at(0) == request.at(0) && reply.at(1) == request.at(1);
}

bool VUdpDeviceManager::openLink()
{
    // Combo index 0 is the serial port; any other index means the network.
    interfaceInUse = ui->comboBox->currentIndex() != 0 ? 1 : 0;
    const bool opened = interfaceInUse == 1 ? bindLocalNic() : openSerialPort();
    // On failure closeLinks also ends busy, so callers may return at once without releasing it.
    if (!opened)
        closeLinks();
    return opened;
}

void VUdpDeviceManager::closeLinks()
{
    // Both links are closed whichever one was opened, so callers need not know the interface;
    // releaseBusy then ends the busy state.
    closeSerialPort();
    closeUdpLink();
    releaseBusy();
}

bool VUdpDeviceManager::transfer(SocketPellaxioMaster* owner, const QByteArray& frame, QByteArray& reply,
                                 int networkSteps)
{
    reply.clear();
    // A request the frame builder refused is never sent.
    if (frame.isEmpty())
        return false;
    // Network: the owner supplies device type and address, cut to their low bytes, and
    // networkSteps bounds the wait. Without an owner nothing is sent.
    if (interfaceInUse != 0) {
        if (!owner)
            return false;
        return udpLink->modbusTransfer(owner, frame, quint8(owner->devType() & 0xFF), quint8(owner->devAddr() & 0xFF),
                                       reply, networkSteps);
    }
    // Serial: the timeout comes from the settings read by the last openSerialPort. Any status but
    // 2 counts as failure and leaves reply empty.
    const UdpRspPacket answer = serialLink->sendAndRecv(frame, serialSettings.timeoutMs, 0);
    if (answer.status != 2)
        return false;
    reply = answer.data;
    return true;
}

void VUdpDeviceManager::releaseBusy()
{
    // What kept the panel busy before a hold has ended: the hold ends on a free panel.
    m_busyUnderHold = false;
    // Busy stays set while holds are still counted above zero.
    busy = m_holds > 0;
}

bool VUdpDeviceManager::sendModbusRequest(const QByteArray& request, QByteArray* reply)
{
    if (!selectedModule) {
        logLine(tr("请先选择从机"), LogWarning);
        return false;
    }
    if (monitoring) {
        // While monitoring, the request is queued with empty texts. True then means queued, not
        // answered, and reply stays untouched.
        queueTask({request}, selectedModule->owner, selectedModule, {});
        return true;
    }
    if (busy) {
        logLine(tr("忙"), LogWarning);
        return false;
    }
    busy = true;
    if (!openLink())
        return false;
    QByteArray answer;
    bool ok = transfer(selectedModule->owner, request, answer, kNetworkWaitSteps);
    // The raw answer is copied out before the echo check, so a caller sees the reply even when the
    // write is then refused. Reads are returned without a check here.
    if (ok && reply)
        *reply = answer;
    if (ok && request.size() >= 2 && ModbusCmd::isWriteFunction(quint8(request.at(1))))
        ok = writeAccepted(request, answer);
    closeLinks();
    return ok;
}

void VUdpDeviceManager::runWrites(SocketPellaxioMaster* owner, const QList<ModbusCmdPacket>& requests,
                                  const WriteAction& texts)
{
    bool ok = true;
    // Frames go in order; the first one that fails or is refused stops the run, and later frames
    // are never sent.
    for (const ModbusCmdPacket& request : requests) {
        QByteArray reply;
        if (!transfer(owner, request.frame, reply, kNetworkWaitSteps) || !writeAccepted(request.frame, reply)) {
            ok = false;
            break;
        }
    }
    if (ok)
        logLine(texts.successText, LogInfo);
    else
        logLine(texts.failureText, LogError);
    // The caller set busy and opened the link; this ends both, whatever the outcome.
    closeLinks();
}

void VUdpDeviceManager::queueTask(const QList<QByteArray>& frames, SocketPellaxioMaster* master,
                                  AbsModbusDeviceInfo* module, const WriteAction& texts)
{
    ModbusCmdTask task;
    // reset leaves both callbacks empty, so tasks queued here carry only frames, texts and target.
    task.reset();
    task.frames = frames;
    task.startText = texts.startText;
    task.failureText = texts.failureText;
    task.successText = texts.successText;
    task.setTarget(master, module);
    requestQueue.append(task);
}

void VUdpDeviceManager::writeOrQueue(SocketPellaxioMaster* master, AbsModbusDeviceInfo* module,
                                     const QList<ModbusCmdPacket>& requests, const WriteAction& texts)
{
    if (monitoring) {
        // Only the raw frames are queued; the packet wrappers are dropped.
        QList<QByteArray> frames;
        for (const ModbusCmdPacket& request : requests)
            frames.append(request.frame);
        queueTask(frames, master, module, texts);
        return;
    }
    if (busy) {
        logLine(tr("忙"), LogWarning);
        return;
    }
    busy = true;
    // The start text is logged here only when the writes run now; a queued task logs its own from
    // the monitor loop.
    logLine(texts.startText, LogInfo);
    if (!openLink())
        return;
    runWrites(master, requests, texts);
}

void VUdpDeviceManager::saveParams(AbsModbusDeviceInfo* dev)
{
    if (!dev)
        return;
    // The module's owner is the master whose link carries the frames. The texts go in start,
    // failure, success order.
    writeOrQueue(dev->owner, dev, dev->writeCmdList(), {tr("开始保存参数"), tr("参数保存失败"), tr("参数保存成功")});
}

void VUdpDeviceManager::rebootOrRestore(bool reboot)
{
    if (!selectedMaster) {
        logLine(tr("请先选择设备"), LogWarning);
        return;
    }
    const WriteAction texts = reboot ? WriteAction {tr("正在重启设备"), tr("重启设备失败"), tr("重启设备成功")}
                                     : WriteAction {tr("正在恢复出厂设置"), tr("恢复出厂设置失败"),
                                                    tr("恢复出厂设置成功")};
    const ModbusCmdPacket request = reboot ? selectedMaster->rebootCmd() : selectedMaster->restoreCmd();
    // The master is passed as both link owner and target module, since it is itself an
    // AbsModbusDeviceInfo.
    writeOrQueue(selectedMaster, selectedMaster, {request}, texts);
}

void VUdpDeviceManager::rebootDevice()
{
    rebootOrRestore(true);
}

void VUdpDeviceManager::restoreDevice()
{
    rebootOrRestore(false);
}
