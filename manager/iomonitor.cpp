// The device panel's IO monitor loop: polls the selected board's IO blocks pass after pass, serves
// the queued requests between the polls and ends on a stop request or a deferred action.
#include "vudpdevicemanager.h"

#include <QPointer>
#include <QTimer>

#include "common.h"
#include "logcategories.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"

void VUdpDeviceManager::startMonitor()
{
    if (!selectedModule) {
        logLine(tr("请先选择从机"), LogWarning);
        return;
    }
    if (monitoring && stopRequested && !pendingNegotiation && !pendingSearch) {
        // Started again before monitoring has ended, in the stopping pass or while the last
        // queued requests go out (auto refresh ticked off and on, or another board selected):
        // keep monitoring rather than refuse and leave nothing polling under a ticked box. The
        // next pass takes the module selected now.
        stopRequested = false;
        logLine(tr("正在监视设备"), LogInfo);
        return;
    }
    if (busy) {
        logLine(tr("忙"), LogWarning);
        return;
    }
    busy = true;
    requestQueue.clear();
    if (!openLink())
        return;
    logLine(tr("正在监视设备"), LogInfo);
    monitoring = true;
    monitorTimer->start(1);
}

void VUdpDeviceManager::stopMonitor()
{
    if (monitoring)
        stopRequested = true;
}

void VUdpDeviceManager::serveQueue(int n)
{
    for (int i = 0; i < n && !requestQueue.isEmpty(); ++i) {
        // Requests made during its exchanges are appended behind it.
        ModbusCmdTask task = requestQueue.takeFirst();
        serveTask(task);
    }
}

void VUdpDeviceManager::serveTask(ModbusCmdTask& task)
{
    if (!task.startText.isEmpty())
        logLine(task.startText, LogInfo);
    if (task.firstCallback)
        task.firstCallback();
    // A task goes to the master it was made for, whatever is selected now; when that master has
    // gone, nothing is sent.
    SocketPellaxioMaster* master = task.targetMaster();
    bool ok = master != nullptr;
    QByteArray reply;
    while (ok && !task.frames.isEmpty()) {
        const QByteArray frame = task.frames.takeFirst();
        ok = transfer(task.targetMaster(), frame, reply, kNetworkWaitSteps) && replyAccepted(frame, reply);
        if (!ok)
            reply.clear();
    }
    task.frames.clear();
    if (task.completion)
        task.completion(task.targetModule(), reply);
    if (!ok && !task.failureText.isEmpty())
        logLine(task.failureText, LogError);
    else if (ok && !task.successText.isEmpty())
        logLine(task.successText, LogInfo);
}

void VUdpDeviceManager::monitorCycle()
{
    if (!selectedModule) {
        // Nothing to poll; a stop or a deferred action still ends monitoring.
        if (stopRequested || pendingNegotiation || pendingSearch) {
            monitorTimer->stop();
            endMonitoring();
        }
        return;
    }
    monitorTimer->stop();

    // The module and its master are taken once: a pass stores every reply where it polled.
    auto* board = dynamic_cast<PellaxioSlaveDeviceInfo*>(selectedModule);
    SocketPellaxioMaster* master = selectedModule->owner;
    const QPointer<QObject> boardAlive(static_cast<QObject*>(selectedModule));
    const QPointer<QObject> masterAlive(static_cast<QObject*>(static_cast<AbsModbusDeviceInfo*>(master)));
    const QList<ModbusCmdPacket> polls = board ? board->ioReadCmdList() : QList<ModbusCmdPacket>();

    if (polls.isEmpty()) {
        // Nothing to read: the queue is still served, and the gap keeps the loop from spinning.
        serveQueue(requestQueue.size());
        Common::delayMs(pollGapMs);
    }
    for (const ModbusCmdPacket& poll : polls) {
        if (stopRequested)
            break;
        serveQueue(requestQueue.size());
        QByteArray reply;
        const bool answered = boardAlive && masterAlive && transfer(master, poll.frame, reply, kNetworkWaitSteps);
        if (!answered)
            logLine(tr("访问超时"), LogError);
        const ModbusCmdPacket values = ModbusCmd::parseReadReply(poll, reply);
        if (boardAlive) {
            const int code = board->updateIoData(values);
            if (interfaceInUse != 0 && code != 0)
                qCDebug(lcManager) << "modbusReadIOHander ret" << code;
        }
        Common::delayMs(pollGapMs);
    }

    if (!stopRequested && !pendingNegotiation && !pendingSearch)
        monitorTimer->start(1);
    else
        endMonitoring();
}

void VUdpDeviceManager::endMonitoring()
{
    // Requests accepted while monitoring are sent before the link closes, also those that come
    // while these are served. The stop stays asked for meanwhile: a start now takes it back, a
    // further stop changes nothing.
    while (!requestQueue.isEmpty())
        serveQueue(requestQueue.size());
    if (!stopRequested && !pendingNegotiation && !pendingSearch) {
        monitorTimer->start(1);
        return;
    }
    stopRequested = false;
    closeSerialPort();
    closeUdpLink();
    releaseBusy();
    logLine(tr("已退出监视"), LogInfo);
    monitoring = false;
    requestQueue.clear();
    if (m_holds == 0)
        runPendingActions();
}

void VUdpDeviceManager::runPendingActions()
{
    const bool negotiate = pendingNegotiation;
    const bool search = pendingSearch;
    pendingNegotiation = false;
    pendingSearch = false;
    if (negotiate)
        autoNegotiate();
    if (search)
        onSearchClicked();
}

void VUdpDeviceManager::holdPanel()
{
    if (m_holds++ == 0)
        m_busyUnderHold = busy;
    busy = true;
}

void VUdpDeviceManager::releasePanel()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    busy = m_busyUnderHold || monitoring;
    if (!busy)
        runPendingActions();
}
