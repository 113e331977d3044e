#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "ctmctr_coilcontrol.h"

class AbsModbusDeviceInfo;
class CtmCtr_AnalogInput;
class CtmCtr_AnalogOutput;
class CtmCtr_DiscreteInput;
class CtmCtr_TempPlot;
class PellaxioSlaveDeviceInfo;
class QByteArray;
class QTimer;
class SocketPellaxioMaster;
struct ModbusCmdPacket;
struct RegEntry;

namespace Ui {
class deviceConfigMain;
}

// The configuration page on the right of the main window: shows the module selected in the
// device panel, with its live IO and its parameters.
//
// The widgets are the edit buffer and the devices' register maps the model: showing a module
// copies its maps into the widgets, saving copies the widgets back and has the device panel write
// both maps (the board first, then its master). The IO view only paints what the panel's monitor
// stored in the board; single-channel reads and writes go through the panel's request gateway.
class deviceConfigMain : public QWidget
{
    Q_OBJECT

public:
    explicit deviceConfigMain(QWidget* parent = nullptr);
    ~deviceConfigMain() override;

    // A null master clears the selection, unticks auto refresh and hides the page.
    bool setDevice(SocketPellaxioMaster* master, int slaveIndex);
    // Unticks auto refresh and asks the device panel to stop monitoring.
    void stopAutoRefresh();
    // The storage switch of the module description table (1 on, anything else off); the next
    // save writes it to the shown board.
    bool setSlaveParaStoreEnable(int sta);

    // One tick of the refresh timer: the values the monitor stored in the board into the channel
    // widgets and the temperature plot.
    void refreshIoView();
    // Every channel widget to zero.
    void refreshIoWidgets();

    // Parameter view: the maps of the current master and board into the widgets, and back.
    void showDevicePara();
    void collectPara();

    // Single-channel requests of the IO view, for the widget that asked.
    void readDi(CtmCtr_DiscreteInput* widget);
    void readDo(CtmCtr_CoilControl* widget);
    void writeDo(CtmCtr_CoilControl* widget, CoilStatus sta);
    void readAi(CtmCtr_AnalogInput* widget);
    void writeAo(CtmCtr_AnalogOutput* widget, float val);
    void readAo(CtmCtr_AnalogOutput* widget);
    // ch: row of the temperature table (0 is channel 1).
    void readTempChannel(int ch);

    // A value in thousandths of its unit, rounded to the nearest: 12.345 gives 12345, -1.5 gives
    // -1500 (the binary value of 12.345 lies just below it).
    static int toThousandths(double value);
    // The analog input dial (type, full scale) for a range code.
    static void aiScale(int rangeCode, int* type, float* max);
    // Bytes as upper-case hexadecimal pairs separated by blanks.
    static QString frameText(const QByteArray& frame);

    // Read access for the tests.
    int slaveParaStoreFlag() const { return slaveParaStoreEnable; }
    CtmCtr_TempPlot* tempPlot() const { return plot; }
    SocketPellaxioMaster* master() const { return currentMaster; }
    PellaxioSlaveDeviceInfo* board() const { return currentSlave; }

private slots:
    void on_btn_iocfgview_clicked();
    void on_btn_paracfgview_clicked();
    void on_btn_save_clicked();
    void on_cmbox_dhcp_2_currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onAutoRefreshStateChanged(int state);
    void initParaTables();
    void connectIoWidgets();
    void createTempPlot(int channels);
    void showBoardTabs();
    // False, with a warning in the log, unless every address field holds a whole IPv4 address.
    bool addressesComplete();

    // The read request for one channel of a board's IO block, to the current master's address.
    ModbusCmdPacket channelReadCmd(const RegEntry& block, int ch) const;
    // The write of one value to one channel of a board's IO block, likewise.
    ModbusCmdPacket channelWriteCmd(const RegEntry& block, int ch, quint16 value) const;
    // Sends one request of the IO view. True only when a reply came to show: false when it was
    // refused or unanswered (shortFailure logged with the sent frame unless monitoring) or when
    // it was only queued while monitoring (nothing logged: the monitor reports it).
    bool channelRequest(const QByteArray& frame, QByteArray* reply, const QString& shortFailure);
    // A read reply's value for one channel: false, with failure logged (channel and both frames),
    // for an exception reply or one that does not answer the request.
    bool channelValue(const ModbusCmdPacket& request, const QByteArray& reply, const QString& failure,
                      int ch, quint16* value);
    // A write of the IO view. True when the device accepted it; a refusal or no answer is logged
    // (failure with the sent frame, refused also with the reply) unless the write was queued while
    // monitoring, which gives false silently.
    bool channelWrite(const QByteArray& frame, QByteArray* reply, const QString& failure, const QString& refused);
    // The channel of a widget list index for the current board: -1 without a board or a master,
    // or beyond the channels the board has.
    int channelOf(int kind, int index) const;
    // A read of one channel: true with its value when the device answered it, false when there is
    // nothing to show (the failure logged with shownChannel, or ch when it is -1).
    bool readChannel(const RegEntry& block, int ch, const QString& shortFailure, const QString& failure,
                     ModbusCmdPacket* request, QByteArray* reply, quint16* value, int shownChannel = -1);
    // A read of the channel of a widget in its list: show(ch, value) puts the value into the
    // widget and gives the success text, whose last two places take the frames.
    template <typename Widget, typename Show>
    void readListed(Widget* widget, const QList<Widget*>& widgets, int kind, RegEntry PellaxioSlaveDeviceInfo::*block,
                    const QString& shortFailure, const QString& failure, Show show);
    // DI and DO reads alike: the state into the widget, and the log line.
    template <typename Widget>
    void readDigital(Widget* widget, const QList<Widget*>& widgets, int kind, RegEntry PellaxioSlaveDeviceInfo::*block,
                     const QString& shortFailure, const QString& failure, const QString& success);
    // AI and AO reads alike: the value in thousandths into the widget, and the log line.
    template <typename Widget>
    void readAnalog(Widget* widget, const QList<Widget*>& widgets, int kind, RegEntry PellaxioSlaveDeviceInfo::*block,
                    const QString& shortFailure, const QString& failure, const QString& success);

    int slaveParaStoreEnable = 0;
    Ui::deviceConfigMain* ui;
    QTimer* refreshTimer = nullptr;
    QList<CtmCtr_AnalogInput*> aiWidgets;
    QList<CtmCtr_AnalogOutput*> aoWidgets;
    QList<CtmCtr_CoilControl*> doWidgets;
    QList<CtmCtr_DiscreteInput*> diWidgets;
    CtmCtr_TempPlot* plot = nullptr;
    SocketPellaxioMaster* currentMaster = nullptr;
    PellaxioSlaveDeviceInfo* currentSlave = nullptr;

    // The board the plot last showed, by slot and by object: boards in the same slot of two
    // masters must not share curves. 255: none yet.
    quint8 lastRefreshedIndex = 255;
    QPointer<QObject> lastRefreshedBoard;
    bool clearPending = false;
    // The board's temperature values when the plot was last cleared for it.
    QList<quint16> tempsAtClear;
};
