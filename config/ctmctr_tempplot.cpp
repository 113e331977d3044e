#include "ctmctr_tempplot.h"

#include <qcustomplot.h>

CtmCtr_TempPlot::CtmCtr_TempPlot(QCustomPlot* plot, QWidget* parent)
    : QWidget(parent)
{
    initPlot(plot);
}

CtmCtr_TempPlot::~CtmCtr_TempPlot() = default;

void CtmCtr_TempPlot::initPlot(QCustomPlot* plot)
{
    m_plot = plot;
}

void CtmCtr_TempPlot::bindUi(QTableWidget* valueTable, QTableWidget* colourTable, QSpinBox* windowSpin,
                             QAbstractButton* saveButton, QAbstractButton* followButton, QComboBox* unitCombo,
                             int channelCount)
{
    this->valueTable = valueTable;
    this->colourTable = colourTable;
    this->windowSpin = windowSpin;
    this->saveButton = saveButton;
    this->followButton = followButton;
    this->unitCombo = unitCombo;
    m_channelCount = channelCount;
}

void CtmCtr_TempPlot::createGraphs(int n)
{
    Q_UNUSED(n)
}

void CtmCtr_TempPlot::setYRange(double lower, double upper)
{
    yLower = lower;
    yUpper = upper;
}

void CtmCtr_TempPlot::appendSamples(const QVector<double>& raw, const QVector<int>& units)
{
    Q_UNUSED(raw)
    Q_UNUSED(units)
}

void CtmCtr_TempPlot::appendSamples(const QVector<double>& raw)
{
    appendSamples(raw, QVector<int>(raw.size(), 0));
}

void CtmCtr_TempPlot::updateTable(const QVector<double>& raw, const QVector<bool>& connected)
{
    Q_UNUSED(raw)
    Q_UNUSED(connected)
}

void CtmCtr_TempPlot::clear() {}

void CtmCtr_TempPlot::pauseFollow(int ms)
{
    Q_UNUSED(ms)
}

bool CtmCtr_TempPlot::savePicture(const QString& fileName)
{
    Q_UNUSED(fileName)
    return false;
}

void CtmCtr_TempPlot::setChannelVisible(int ch, bool visible)
{
    Q_UNUSED(ch)
    Q_UNUSED(visible)
}

void CtmCtr_TempPlot::setChannelColor(int ch, const QColor& colour)
{
    Q_UNUSED(ch)
    Q_UNUSED(colour)
}

void CtmCtr_TempPlot::setChannelCount(int n)
{
    Q_UNUSED(n)
}

void CtmCtr_TempPlot::setVisibleChannels(const QVector<bool>& flags)
{
    visibleFlags = flags;
}

void CtmCtr_TempPlot::setConnectedChannels(const QVector<bool>& flags)
{
    connectedFlags = flags;
}

void CtmCtr_TempPlot::setTimeWindow(int seconds)
{
    if (seconds > 0)
        window = seconds;
}

void CtmCtr_TempPlot::setAxisFollow(bool on)
{
    follow = on;
}

void CtmCtr_TempPlot::setUnit(int unit)
{
    displayUnit = unit;
}

void CtmCtr_TempPlot::setLegendVisible(bool on)
{
    legendVisible = on;
}

void CtmCtr_TempPlot::updateUnitLabels() {}

QString CtmCtr_TempPlot::unitText() const
{
    return QString();
}

double CtmCtr_TempPlot::fromCelsius(double celsius) const
{
    return celsius;
}

double CtmCtr_TempPlot::toCelsius(double value, int unit)
{
    Q_UNUSED(unit)
    return value;
}

QVector<QColor> CtmCtr_TempPlot::channelColors()
{
    return {};
}

bool CtmCtr_TempPlot::statusText(int raw, QString* text)
{
    Q_UNUSED(raw)
    Q_UNUSED(text)
    return false;
}

QCustomPlot* CtmCtr_TempPlot::plot() const
{
    return m_plot;
}

int CtmCtr_TempPlot::graphCount() const
{
    return graphs.size();
}

int CtmCtr_TempPlot::timeWindow() const
{
    return window;
}

bool CtmCtr_TempPlot::axisFollow() const
{
    return follow;
}

int CtmCtr_TempPlot::unit() const
{
    return displayUnit;
}

bool CtmCtr_TempPlot::isPaused() const
{
    return paused;
}

int CtmCtr_TempPlot::channelCount() const
{
    return m_channelCount;
}

QPair<double, double> CtmCtr_TempPlot::followRange(double smallest, double largest)
{
    Q_UNUSED(smallest)
    Q_UNUSED(largest)
    return {-10.0, 10.0};
}
