/*
 * Drives the three bars of the search progress window: the current device's upload in percent, the
 * slave boards loaded and the overall count. The counts given to setTotalCount and setSlaveCount
 * are kept, and later indices are turned into percentages against them, so a count must be set
 * before its progress calls. A negative total index resets and hides the window. Showing it zeroes
 * the bars and clears cancelled, and closing it sets cancelled and logs the cancel.
 */
#include "deviceserchprocessview.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "logooutput.h"
#include "ui_deviceserchprocessview.h"

namespace {

const char kBarStyle[] = "QProgressBar::chunk {background-color: green;width: 20px;}"
                         "QProgressBar {border: 2px solid grey;border-radius: 5px;text-align: center;color:red;}";

// index / count in percent, truncated toward zero; -1 when there is none (count 0) or it lies
// outside the bar's range 0..100, so the caller leaves the bar's value alone. The range is checked
// before the conversion to int, which would be undefined for huge or infinite quotients.
int percentOf(int index, int count)
{
    // Example: index 3 of count 8 gives 37.5, shown as 37.
    if (count == 0)
        return -1;
    const double percent = double(index) / double(count) * 100.0;
    // The open bounds let a quotient just past either end, such as -0.5 or 100.5, truncate into 0
    // or 100.
    if (!(percent > -1.0 && percent < 101.0))
        return -1;
    return int(percent);
}

} // namespace

deviceSerchProcessView::deviceSerchProcessView(QWidget* parent)
    : QWidget(parent), ui(new Ui::deviceSerchProcessView)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowModality(Qt::ApplicationModal);
    for (QProgressBar* bar : {ui->progressBar, ui->progressBar_2, ui->progressBar_3}) {
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        bar->setStyleSheet(QLatin1String(kBarStyle));
    }
    ui->progressBar->setRange(0, 100);
    setWindowTitle(tr("搜索中..."));
}

deviceSerchProcessView::~deviceSerchProcessView()
{
    delete ui;
}

void deviceSerchProcessView::setDeviceProgress(int percent)
{
    ui->progressBar->setFormat(tr("当前设备参数上载进度%1%").arg(percent));
    ui->progressBar->setValue(percent);
}

void deviceSerchProcessView::setTotalCount(int count)
{
    totalCount = count;
    ui->progressBar_2->setFormat(tr("总进度0/%1").arg(count));
}

void deviceSerchProcessView::setSlaveProgress(int index)
{
    // The text shows the raw index and count even when percentOf rejects them: index 5 of count 0
    // reads 5/0 while the bar keeps its last value.
    ui->progressBar_3->setFormat(tr("加载从站%1/%2").arg(index).arg(slaveCount));
    const int percent = percentOf(index, slaveCount);
    if (percent >= 0)
        ui->progressBar_3->setValue(percent);
}

void deviceSerchProcessView::setSlaveCount(int count)
{
    slaveCount = count;
    ui->progressBar_3->setFormat(tr("加载从站0/%1").arg(count));
}

void deviceSerchProcessView::setTotalProgress(int index)
{
    // The bars are zeroed and the window hidden first, then the texts are redrawn with zero
    // counts, so the lines below end with the text 总进度0/0 and a bar left at 0.
    if (index < 0) {
        ui->progressBar->setValue(0);
        ui->progressBar_2->setValue(0);
        ui->progressBar_3->setValue(0);
        hide();
        setDeviceProgress(0);
        setTotalCount(0);
        setSlaveProgress(0);
        setSlaveCount(0);
        index = 0;
    }
    ui->progressBar_2->setFormat(tr("总进度%1/%2").arg(index).arg(totalCount));
    const int percent = percentOf(index, totalCount);
    if (percent >= 0)
        ui->progressBar_2->setValue(percent);
}

void deviceSerchProcessView::closeEvent(QCloseEvent* event)
{
    // The search polls this flag, and the hide in setTotalProgress never reaches this handler.
    cancelled = 1;
    logoOutput::instance()->append(tr("用户取消操作"), 1);
    QWidget::closeEvent(event);
}

void deviceSerchProcessView::showEvent(QShowEvent* event)
{
    // Cleared on each show, so a close during an earlier search does not stop the next one.
    cancelled = 0;
    ui->progressBar->setValue(0);
    ui->progressBar_2->setValue(0);
    ui->progressBar_3->setValue(0);
    QWidget::showEvent(event);
}
