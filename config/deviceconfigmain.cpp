// The configuration page itself: construction, the selection of the module shown, the auto
// refresh and the IO view it paints from the values the device panel's monitor stores, and the
// switch between the IO and the parameter view. The single-channel requests of the IO view, the
// parameter tables and their load and save live beside it in deviceconfigmain_*.cpp.
#include "deviceconfigmain.h"

#include <QPainter>
#include <QTimer>

#include "ctmctr_analoginput.h"
#include "ctmctr_analogoutput.h"
#include "ctmctr_discreteinput.h"
#include "ctmctr_tempplot.h"
#include "deviceconfigmain_p.h"
#include "logcategories.h"
#include "pellaxioslavedeviceinfo.h"
#include "socketpellaxiomaster.h"
#include "ui_deviceconfigmain.h"
#include "vudpdevicemanager.h"

using namespace ConfigPage;

namespace {

// Channels the plot and the temperature tables are made for.
constexpr int kTempChannels = 6;

} // namespace

deviceConfigMain::deviceConfigMain(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::deviceConfigMain)
{
    ui->setupUi(this);
    initParaTables();
    refreshIoWidgets();
    connectIoWidgets();
    refreshTimer = new QTimer(this);
    connect(refreshTimer, &QTimer::timeout, this, &deviceConfigMain::refreshIoView);
    connect(ui->checkBox_iofresh, &QCheckBox::stateChanged, this, &deviceConfigMain::onAutoRefreshStateChanged);
    on_btn_iocfgview_clicked();
    ui->para_Widget->setCurrentIndex(0);
}

deviceConfigMain::~deviceConfigMain()
{
    delete ui;
}

bool deviceConfigMain::setDevice(SocketPellaxioMaster* master, int slaveIndex)
{
    if (!master) {
        // The board goes first, so the unticked box does not stop anything from here.
        currentSlave = nullptr;
        currentMaster = nullptr;
        ui->checkBox_iofresh->setChecked(false);
        hide();
        return true;
    }
    qCDebug(lcConfig) << "step 1";
    if (slaveIndex == -1 && master->slaveList.isEmpty()) {
        currentSlave = nullptr;
        stopAutoRefresh();
    } else {
        if (slaveIndex == -1)
            slaveIndex = 0;
        PellaxioSlaveDeviceInfo* candidate = master->slaveList.value(slaveIndex, nullptr);
        if (candidate == currentSlave)
            return true;
        currentSlave = candidate;
        ui->checkBox_iofresh->setChecked(true); // starts monitoring when it was unticked
    }
    qCDebug(lcConfig) << "step 2";
    qCDebug(lcConfig) << "step 4";
    currentMaster = master;
    showDevicePara();
    qCDebug(lcConfig) << "step 5";
    show();
    return true;
}

void deviceConfigMain::stopAutoRefresh()
{
    ui->checkBox_iofresh->setChecked(false);
    VUdpDeviceManager::instance()->stopMonitor();
}

bool deviceConfigMain::setSlaveParaStoreEnable(int sta)
{
    qCDebug(lcConfig) << "************************************************************* set value : " << sta;
    slaveParaStoreEnable = sta == 1 ? 1 : 0;
    return sta == 1;
}

void deviceConfigMain::onAutoRefreshStateChanged(int state)
{
    Q_UNUSED(state)
    if (!currentSlave)
        return;
    if (ui->checkBox_iofresh->isChecked()) {
        refreshTimer->start(ui->ledit_refreshPerid->value() * 100);
        VUdpDeviceManager::instance()->startMonitor();
    } else {
        refreshTimer->stop();
        VUdpDeviceManager::instance()->stopMonitor();
    }
}

void deviceConfigMain::refreshIoWidgets()
{
    for (CtmCtr_DiscreteInput* w : qAsConst(diWidgets))
        w->setStatus(0);
    for (CtmCtr_CoilControl* w : qAsConst(doWidgets))
        w->setStatus(0);
    for (CtmCtr_AnalogInput* w : qAsConst(aiWidgets))
        w->setValue(0.0f);
    for (CtmCtr_AnalogOutput* w : qAsConst(aoWidgets))
        w->setValue(0.0f);
}

void deviceConfigMain::refreshIoView()
{
    PellaxioSlaveDeviceInfo* board = currentSlave;
    if (!board)
        return;
    // The device reports the channel counts: a board may declare more channels than there are
    // widgets, and a block may hold fewer values than the count (value() gives 0 then).
    const int* count = board->channelCount;
    for (int i = 0; i < rowsFor(count[IO_KIND_DI], diWidgets.size()); ++i)
        diWidgets.at(i)->setStatus(board->diData.values.value(i) != 0 ? 1 : 0);
    for (int i = 0; i < rowsFor(count[IO_KIND_DO], doWidgets.size()); ++i)
        doWidgets.at(i)->setStatus(board->doData.values.value(i) != 0 ? 1 : 0);
    for (int i = 0; i < rowsFor(count[IO_KIND_AI], aiWidgets.size()); ++i)
        aiWidgets.at(i)->setValue(float(qint16(board->aiData.values.value(i)) / 1000.0));
    for (int i = 0; i < rowsFor(count[IO_KIND_AO], aoWidgets.size()); ++i)
        aoWidgets.at(i)->setValue(float(qint16(board->aoData.values.value(i)) / 1000.0));

    // Boards in the same slot of two masters are different boards: compare the object too.
    if (board->slaveIndex() != lastRefreshedIndex || lastRefreshedBoard.data() != static_cast<QObject*>(board)) {
        clearPending = true;
        lastRefreshedIndex = quint8(board->slaveIndex());
        lastRefreshedBoard = static_cast<QObject*>(board);
    }

    const int temps = rowsFor(count[IO_KIND_TEMP], kTempChannels);
    if (temps < 1)
        return;
    if (!plot)
        createTempPlot(temps);

    QVector<double> samples;
    QVector<int> units;
    const RegEntry unitEntry = board->regMap.value(QStringLiteral("REG_MAP_KEY_TEMP_UINT"));
    for (int i = 0; i < temps; ++i) {
        samples.append(qint16(board->tempData.values.value(i)));
        // A unit the search did not read counts as Celsius.
        units.append(unitEntry.values.value(i, 0));
    }
    if (clearPending) {
        plot->clear();
        // One curve per channel of the board now shown.
        if (plot->graphCount() != temps)
            plot->createGraphs(temps);
        clearPending = false;
        tempsAtClear = board->tempData.values;
    }
    // The curves start with the first values the monitor stores for this board, not with what
    // the block held before: zeros for a board never polled, or an earlier session's values.
    // The monitor replaces the whole list, so a list still shared with the copy is not yet polled.
    if (board->tempData.values.isSharedWith(tempsAtClear))
        return;
    qCDebug(lcConfig) << "appendSamples:" << samples.first();
    plot->appendSamples(samples, units);
}

void deviceConfigMain::createTempPlot(int channels)
{
    connect(ui->btn_save, &QPushButton::clicked, this, [this] {
        if (plot)
            plot->pauseFollow(150);
    });
    plot = new CtmCtr_TempPlot(ui->draw_widget, this);
    // It draws on the form's widgets; left visible, the bare widget would cover the page's corner.
    plot->hide();
    plot->bindUi(ui->temp_tableWidget, ui->chart_set_tableWidget, ui->X_span_spinBox, ui->save_buton,
                 ui->stop_refresh, ui->channle_Uint, kTempChannels);
    plot->createGraphs(channels);
    plot->setYRange(-200.0, 200.0);
    connect(ui->temp_tableWidget, &QTableWidget::cellClicked, this,
            [this](int row, int column) {
                Q_UNUSED(column)
                readTempChannel(row);
            });
}

void deviceConfigMain::on_btn_iocfgview_clicked()
{
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kInactiveStyle));
    ui->stackedWidget->setCurrentIndex(0);
    ui->btn_save->hide();
    ui->widget->show();
}

void deviceConfigMain::on_btn_paracfgview_clicked()
{
    ui->btn_paracfgview->setStyleSheet(QLatin1String(kActiveStyle));
    ui->btn_iocfgview->setStyleSheet(QLatin1String(kInactiveStyle));
    ui->stackedWidget->setCurrentIndex(1);
    ui->btn_save->show();
    ui->widget->hide();
}

void deviceConfigMain::on_cmbox_dhcp_2_currentIndexChanged(int index)
{
    const bool manual = index == 0;
    for (QLineEdit* edit : {ui->lineEdit__mask_2, ui->lineEdit_gateway_2, ui->lineEdit_localip_2,
                            ui->lineEdit_dnsserver_2, ui->lineEdit_dnsserver_3})
        edit->setEnabled(manual);
}

void deviceConfigMain::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
}

