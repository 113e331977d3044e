/*
 * Plots one temperature curve per channel on a QCustomPlot against a date-time axis, and mirrors
 * the readings into a value table and a colour table. bindUi attaches the tables and controls to a
 * plot set up by the constructor. createGraphs sizes the graph list to the channels.
 * appendSamplesAt is the per-sample path: it converts raw tenths from each channel's unit to the
 * display unit and hides channels that are invisible, disconnected or report a status code. It
 * then trims curves to the time window, fills the value table and, while following, moves both
 * axes. The visible and connected flags and m_channelCount are shared by these paths.
 */
#include "ctmctr_tempplot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "logcategories.h"
#include "logooutput.h"
#include "savefiledialog.h"

namespace {

// A raw sample as the integer register value it came from (truncated toward zero); values a
// register cannot hold count as 0 rather than overflow the conversion.
int rawToInt(double raw)
{
    // Both int limits are excluded, so a value equal to either also gives 0. Fractions truncate:
    // 251.9 gives 251.
    if (!std::isfinite(raw) || raw >= double(std::numeric_limits<int>::max()) ||
        raw <= double(std::numeric_limits<int>::min()))
        return 0;
    return static_cast<int>(raw);
}

bool isStatusCode(int raw)
{
    // A raw value that has a status text is a device status, not a temperature.
    return CtmCtr_TempPlot::statusText(raw, nullptr);
}

QString channelLabel(int row)
{
    return QObject::tr("通道%1").arg(row + 1);
}

// The name as typed when it ends in a picture suffix the plot writes; otherwise with the suffix
// of the filter chosen in the dialog ("PDF(*.pdf)" gives ".pdf"), as a user expects who picked
// PDF and typed a bare name.
QString withChosenSuffix(const QString& name, const QString& filter)
{
    static const QStringList written{"png", "jpg", "jpeg", "bmp", "pdf"};
    // The suffix is compared without regard to case, so "plot.PNG" is kept as typed.
    if (written.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive))
        return name;
    const QString suffix = nameFilterSuffix(filter);
    // With no suffix from the filter the name stays bare, and savePicture then appends ".png".
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

QString curveLabel(int row)
{
    return QStringLiteral("CH%1").arg(row + 1);
}

// Column 0 and column 1 of a value-table row get their items when they have none.
void fillValueRow(QTableWidget* table, int row)
{
    if (!table->item(row, 0))
        table->setItem(row, 0, new QTableWidgetItem(channelLabel(row)));
    if (!table->item(row, 1))
        table->setItem(row, 1, new QTableWidgetItem(QString::number(0.0, 'f', 1)));
}

// The colour cell of a curve: its colour as background, the caption readable on it.
void paintColourCell(QTableWidgetItem* item, const QColor& colour)
{
    item->setBackground(QBrush(colour));
    // Dark colours such as black get white text, and light ones black text.
    item->setForeground(QBrush(colour.lightness() < 140 ? QColor(Qt::white) : QColor(Qt::black)));
}

// Column 0 grows to show its channel labels whole (the width it was given is a minimum).
void fitLabelColumn(QTableWidget* table)
{
    const int before = table->columnWidth(0);
    table->resizeColumnToContents(0);
    // resizeColumnToContents can also shrink the column, so the earlier width is put back as a
    // floor.
    if (table->columnWidth(0) < before)
        table->setColumnWidth(0, before);
}

void setupTable(QTableWidget* table)
{
    // The tables are for display only: no editing, no selection, fixed column widths with the last
    // one stretching, and no row numbers.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setVisible(true);
}

// The channel count a table stands for: the given count, else its rows, else 8 new rows.
int tableChannelCount(QTableWidget* table, int channelCount)
{
    // A count of 0 on an empty table makes 8 rows, and the channel count becomes 8.
    if (channelCount >= 1)
        return channelCount;
    if (table->rowCount() >= 1)
        return table->rowCount();
    table->setRowCount(8);
    return 8;
}

} // namespace

CtmCtr_TempPlot::CtmCtr_TempPlot(QCustomPlot* plot, QWidget* parent)
    : QWidget(parent)
{
    // Without a plot, every plot operation below returns early; the tables can still be bound.
    initPlot(plot);
}

// The graphs belong to the plot; only the lists and the ticker reference go here.
CtmCtr_TempPlot::~CtmCtr_TempPlot() = default;

void CtmCtr_TempPlot::initPlot(QCustomPlot* plot)
{
    m_plot = plot;
    if (!m_plot)
        return;
    m_plot->legend->setVisible(legendVisible);
    // A new ticker is made on each call. Keys are seconds since the epoch, and the ticker shows
    // each one as time above date.
    dateTicker = QSharedPointer<QCPAxisTickerDateTime>(new QCPAxisTickerDateTime);
    dateTicker->setDateTimeFormat(QStringLiteral("hh:mm:ss\nyyyy-MM-dd"));
    m_plot->xAxis->setTicker(dateTicker);
    m_plot->xAxis->setTickLabels(true);
    m_plot->xAxis->setLabel(QStringLiteral("Time Axis (t/s)"));
    m_plot->yAxis->setLabel(QStringLiteral("Temperature (%1)").arg(unitText()));
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectLegend);
    // The y range stays fixed until following moves it.
    m_plot->yAxis->setRange(yLower, yUpper);
}

void CtmCtr_TempPlot::bindUi(QTableWidget* valueTable, QTableWidget* colourTable, QSpinBox* windowSpin,
                             QAbstractButton* saveButton, QAbstractButton* followButton, QComboBox* unitCombo,
                             int channelCount)
{
    // Binding again replaces the earlier reactions instead of doubling them.
    for (QObject* old : {static_cast<QObject*>(this->windowSpin), static_cast<QObject*>(this->saveButton),
                         static_cast<QObject*>(this->followButton), static_cast<QObject*>(this->unitCombo)}) {
        if (old)
            disconnect(old, nullptr, this, nullptr);
    }
    this->valueTable = valueTable;
    this->colourTable = colourTable;
    this->windowSpin = windowSpin;
    this->saveButton = saveButton;
    this->followButton = followButton;
    this->unitCombo = unitCombo;

    if (valueTable) {
        setupTable(valueTable);
        m_channelCount = tableChannelCount(valueTable, channelCount);
        valueTable->setColumnCount(2);
        valueTable->setColumnWidth(0, 45);
        valueTable->setColumnWidth(1, 95);
        valueTable->setHorizontalHeaderLabels({QObject::tr("通道"), QObject::tr("温度值(%1)").arg(unitText())});
        // Items are added only to rows that exist. Channels beyond the table's rows get rows when
        // samples arrive.
        for (int r = 0; r < m_channelCount && r < valueTable->rowCount(); ++r)
            fillValueRow(valueTable, r);
        fitLabelColumn(valueTable);
    }

    if (colourTable) {
        setupTable(colourTable);
        // When both tables are bound, this count, computed second, is the one kept.
        m_channelCount = tableChannelCount(colourTable, channelCount);
        colourTable->setColumnCount(3);
        colourTable->setColumnWidth(0, 40);
        colourTable->setColumnWidth(1, 42);
        colourTable->setColumnWidth(2, 75);
        colourTable->setHorizontalHeaderLabels({QObject::tr("通道"), QObject::tr("颜色"), QObject::tr("显示")});
        // Rows a little tighter than the style's default, so six channels fit without scrolling.
        colourTable->verticalHeader()->setDefaultSectionSize(colourTable->fontMetrics().height() + 10);
        for (int r = 0; r < m_channelCount && r < colourTable->rowCount(); ++r) {
            fillColourRow(r);
            // A box is added only to an empty cell, so binding again keeps the existing boxes and
            // their connections.
            if (!colourTable->cellWidget(r, 2))
                colourTable->setCellWidget(r, 2, makeVisibleBox(r, true));
        }
        fitLabelColumn(colourTable);
        // Graphs made before binding show their actual pen colours, which can differ from the
        // palette after setChannelColor.
        for (int i = 0; i < graphs.size() && i < m_channelCount; ++i) {
            if (QTableWidgetItem* item = colourTable->item(i, 1)) {
                paintColourCell(item, graphs.at(i)->pen().color());
                item->setText(curveLabel(i));
            }
        }
    }

    if (windowSpin) {
        windowSpin->setRange(1, 3600);
        windowSpin->setSingleStep(1);
        windowSpin->setSuffix(QObject::tr(" 秒"));
        windowSpin->setValue(window);
        // The spin range keeps the window between 1 and 3600 seconds, and the new value applies
        // from the next sample.
        connect(windowSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int seconds) {
            setTimeWindow(seconds);
        });
    }

    if (saveButton)
        connect(saveButton, &QAbstractButton::clicked, this, [this] { openSaveDialog(); });

    if (followButton) {
        // Follow on shows the caption for turning updates off, and follow off the one for turning
        // them on.
        auto caption = [](bool on) { return on ? QObject::tr("关闭坐标轴更新") : QObject::tr("开启坐标轴更新"); };
        followButton->setCheckable(true);
        followButton->setChecked(follow);
        followButton->setText(caption(follow));
        // A toggle sets the follow flag and the caption. setAxisFollow changes only the flag, not
        // the button.
        connect(followButton, &QAbstractButton::toggled, this, [this, caption](bool on) {
            follow = on;
            this->followButton->setText(caption(on));
        });
    }

    if (unitCombo) {
        unitCombo->clear();
        unitCombo->addItems({QStringLiteral("℃"), QStringLiteral("℉"), QStringLiteral("K")});
        unitCombo->setCurrentIndex(displayUnit);
        connect(unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
            displayUnit = index;
            updateUnitLabels();
            // Points already plotted are in the old unit, so the curves are cleared rather than
            // converted.
            clear();
        });
    }
}

// Empty cells of columns 0 and 1 of a colour-table row get their items (the colour cell in the
// palette colour of its row).
void CtmCtr_TempPlot::fillColourRow(int row)
{
    if (!colourTable->item(row, 0))
        colourTable->setItem(row, 0, new QTableWidgetItem(channelLabel(row)));
    if (!colourTable->item(row, 1)) {
        // Colours go by row modulo the eight palette entries: row 9 gets entry 1.
        const QVector<QColor> palette = channelColors();
        auto* item = new QTableWidgetItem(curveLabel(row));
        item->setTextAlignment(Qt::AlignCenter);
        // Only enabled: the cell can be neither selected nor edited.
        item->setFlags(Qt::ItemIsEnabled);
        paintColourCell(item, palette.at(row % palette.size()));
        colourTable->setItem(row, 1, item);
    }
}

QWidget* CtmCtr_TempPlot::makeVisibleBox(int row, bool checked)
{
    auto* box = new QCheckBox(QObject::tr("是否显示"), colourTable);
    box->setChecked(checked);
    // The row is captured by value, so each box drives its own channel. Rows with no graph are
    // ignored by setChannelVisible.
    connect(box, &QCheckBox::stateChanged, this, [this, row](int state) {
        setChannelVisible(row, state == Qt::Checked);
    });
    return box;
}

void CtmCtr_TempPlot::createGraphs(int n)
{
    if (!m_plot)
        return;
    // A negative count acts as 0 and removes all graphs.
    n = qMax(n, 0);
    if (n >= graphs.size()) {
        const QVector<QColor> palette = channelColors();
        for (int i = graphs.size(); i < n; ++i) {
            QCPGraph* graph = m_plot->addGraph();
            graph->setPen(QPen(palette.at(i % palette.size()), 1));
            graph->setName(curveLabel(i));
            graphs.append(graph);
        }
        // When the sizes differ after growing, every flag is reset to true, so channels hidden
        // earlier show again.
        if (visibleFlags.size() != graphs.size())
            visibleFlags = QVector<bool>(graphs.size(), true);
        if (colourTable) {
            // The colour table grows to the graph count. Each row gets its items, its colour from
            // the graph pen, and a box set to its flag.
            if (colourTable->rowCount() < graphs.size())
                colourTable->setRowCount(graphs.size());
            for (int r = 0; r < graphs.size(); ++r) {
                fillColourRow(r);
                paintColourCell(colourTable->item(r, 1), graphs.at(r)->pen().color());
                if (auto* box = qobject_cast<QCheckBox*>(colourTable->cellWidget(r, 2)))
                    box->setChecked(visibleFlags.at(r));
                else if (!colourTable->cellWidget(r, 2))
                    colourTable->setCellWidget(r, 2, makeVisibleBox(r, true));
            }
            fitLabelColumn(colourTable);
        }
        replot();
        return;
    }
    // Shrinking removes graphs from the end. visibleFlags keeps its length, and appendSamplesAt
    // reads it only up to the graph count.
    while (graphs.size() > n) {
        m_plot->removeGraph(graphs.last());
        graphs.removeLast();
    }
    replot();
    if (colourTable) {
        // Colour-table rows from n on are removed; value-table rows are left.
        for (int r = colourTable->rowCount() - 1; r >= n; --r)
            colourTable->removeRow(r);
    }
}

void CtmCtr_TempPlot::setYRange(double lower, double upper)
{
    yLower = lower;
    yUpper = upper;
    if (m_plot)
        m_plot->yAxis->setRange(lower, upper);
}

void CtmCtr_TempPlot::appendSamples(const QVector<double>& raw, const QVector<int>& units)
{
    // Dividing by 1000.0 keeps milliseconds in the key's fraction.
    appendSamplesAt(QDateTime::currentMSecsSinceEpoch() / 1000.0, raw, units);
}

void CtmCtr_TempPlot::appendSamples(const QVector<double>& raw)
{
    // Every channel is taken as unit 0, Celsius.
    appendSamples(raw, QVector<int>(raw.size(), 0));
}

void CtmCtr_TempPlot::appendSamplesAt(double key, const QVector<double>& raw, const QVector<int>& units)
{
    // While paused, samples are dropped, not queued, and the value table is not updated either.
    if (paused || !m_plot)
        return;
    // The graph count follows each call's sample count: 6 values after 8 graphs removes two.
    if (raw.size() != graphs.size())
        createGraphs(raw.size());

    auto connectedAt = [&](int i) {
        // Without a connected flag for a channel, it counts as connected when this call has a
        // sample for it.
        return i < connectedFlags.size() ? connectedFlags.at(i) : i < raw.size();
    };
    // Tenths of a degree in the channel's unit, to the display unit. A board may report fewer
    // units than channels: those channels count as Celsius.
    auto converted = [&](int i, int r) {
        // Example: raw 253 in unit 1 is 25.3 °F, which is (25.3 - 32) * 5 / 9 ≈ -3.72 °C, shown as
        // -3.72 in Celsius or about 269.43 in K.
        double t = r / 10.0;
        if (i < units.size())
            t = toCelsius(t, units.at(i));
        return fromCelsius(t);
    };

    bool anyShown = false;
    double smallest = 0.0;
    double largest = 0.0;
    for (int i = 0; i < graphs.size(); ++i) {
        const bool visible = i < visibleFlags.size() ? visibleFlags.at(i) : true;
        const bool present = i < raw.size();
        const int r = present ? rawToInt(raw.at(i)) : 0;
        // A hidden channel gets no point this time; its earlier points stay.
        const bool shown = visible && connectedAt(i) && present && !isStatusCode(r);
        graphs.at(i)->setVisible(shown);
        if (!shown)
            continue;
        const double t = converted(i, r);
        graphs.at(i)->addData(key, t);
        // Points older than the window are dropped, so memory stays bounded by the window.
        graphs.at(i)->data()->removeBefore(key - window);
        // Both limits are seeded from the first shown channel, so zero is not assumed to lie in
        // the range.
        smallest = anyShown ? qMin(smallest, t) : t;
        largest = anyShown ? qMax(largest, t) : t;
        anyShown = true;
    }

    if (valueTable) {
        // Rows are filled up to the smaller of the sample count and the channel count; later rows
        // are blanked below.
        const int n = qMin(raw.size(), m_channelCount);
        for (int row = 0; row < n; ++row) {
            if (valueTable->rowCount() <= row)
                valueTable->setRowCount(row + 1);
            // Column 0 is widened only when a row gets its label for the first time.
            if (!valueTable->item(row, 0)) {
                fillValueRow(valueTable, row);
                fitLabelColumn(valueTable);
            }
            // Run again so that a row with a label but no value item gets one before item(row, 1)
            // is used.
            fillValueRow(valueTable, row);
            const int r = rawToInt(raw.at(row));
            QString status;
            // A disconnected channel gets an empty cell (updateTable writes a text instead). Its
            // visible flag is cleared, and later samples read that flag.
            if (!connectedAt(row)) {
                valueTable->item(row, 1)->setText(QString());
                setChannelVisible(row, false);
            } else if (statusText(r, &status)) {
                valueTable->item(row, 1)->setText(status);
            } else {
                valueTable->item(row, 1)->setText(QString::number(converted(row, r), 'f', 1));
            }
        }
        // Channels with no sample in this call get a blank cell, a cleared flag and a hidden
        // graph.
        for (int row = n; row < m_channelCount && row < valueTable->rowCount(); ++row) {
            fillValueRow(valueTable, row);
            valueTable->item(row, 1)->setText(QString());
            setChannelVisible(row, false);
            if (row < graphs.size())
                graphs.at(row)->setVisible(false);
        }
    }

    if (follow) {
        if (anyShown) {
            // The range comes from shown values only. With none shown, y stays as it was while x
            // still scrolls.
            const QPair<double, double> range = followRange(smallest, largest);
            m_plot->yAxis->setRange(range.first, range.second);
        }
        // The x axis spans the last window of seconds, ending at this sample.
        m_plot->xAxis->setRange(key - window, key);
    }
    replot();
}

void CtmCtr_TempPlot::updateTable(const QVector<double>& raw, const QVector<bool>& connected)
{
    if (!valueTable)
        return;
    // n below 1 covers empty samples and a channel count that was never set.
    const int n = qMin(raw.size(), m_channelCount);
    if (n < 1)
        return;
    if (valueTable->rowCount() < 1)
        valueTable->setRowCount(1);
    for (int row = 0; row < n; ++row) {
        if (valueTable->rowCount() <= row)
            valueTable->setRowCount(row + 1);
        fillValueRow(valueTable, row);
        const int r = rawToInt(raw.at(row));
        QString status;
        // Channels without an entry in connected count as connected.
        if (row < connected.size() && !connected.at(row)) {
            valueTable->item(row, 1)->setText(QObject::tr("未接入"));
            setChannelVisible(row, false);
        } else if (statusText(r, &status)) {
            valueTable->item(row, 1)->setText(status);
            setChannelVisible(row, false);
        } else {
            // No per-channel unit here: raw tenths are taken as Celsius. Unlike appendSamplesAt, a
            // valid reading sets the channel visible again.
            valueTable->item(row, 1)->setText(QString::number(fromCelsius(r / 10.0), 'f', 1));
            setChannelVisible(row, true);
        }
    }
}

void CtmCtr_TempPlot::clear()
{
    // Trace output only.
    for (int i = 0; i < 4; ++i)
        qCDebug(lcConfig) << "***************************";
    qCDebug(lcConfig) << "CtmCtr_TempPlot::clear";
    if (!m_plot)
        return;
    // Graphs and their pens stay; only the points go.
    for (QCPGraph* graph : qAsConst(graphs))
        graph->data()->clear();
    replot();
}

void CtmCtr_TempPlot::pauseFollow(int ms)
{
    paused = true;
    // Each call starts its own timer, and the first to fire clears the flag. pauseFollow(1000)
    // and, half a second later, pauseFollow(5000) resume after one second.
    QTimer::singleShot(ms, this, [this] { paused = false; });
}

void CtmCtr_TempPlot::openSaveDialog()
{
    // withChosenSuffix fixes the typed name against the chosen filter before it is returned.
    const QString name = askSaveFileName(this, QObject::tr("Save Picture"), QStringLiteral("Picture"),
                                         QStringLiteral("PNG(*.png);;JPG(*.jpg);;BMP(*.bmp);;PDF(*.pdf)"),
                                         withChosenSuffix);
    if (name.isEmpty())
        return;
    // A failure is reported in the log output with the path in native separators.
    if (!savePicture(name))
        logoOutput::instance()->append(QObject::tr("曲线图像保存失败：%1").arg(QDir::toNativeSeparators(name)), 0);
}

bool CtmCtr_TempPlot::savePicture(const QString& fileName)
{
    if (!m_plot || fileName.isEmpty())
        return false;
    // The picture is saved at the plot widget's current size.
    const int w = m_plot->width();
    const int h = m_plot->height();
    // The suffix picks the format, without regard to case. Any other name is saved as PNG with
    // ".png" appended: "plot.gif" becomes "plot.gif.png".
    if (fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return m_plot->savePng(fileName, w, h, 1.0, -1, 96);
    if (fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
        fileName.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        return m_plot->saveJpg(fileName, w, h, 1.0, -1, 96);
    if (fileName.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return m_plot->saveBmp(fileName, w, h, 1.0, 96);
    if (fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return m_plot->savePdf(fileName, w, h, QCP::epAllowCosmetic, QString(), QString());
    return m_plot->savePng(fileName + QStringLiteral(".png"), w, h, 1.0, -1, 96);
}

void CtmCtr_TempPlot::setChannelVisible(int ch, bool visible)
{
    if (ch < 0 || ch >= graphs.size())
        return;
    // Resizing to the graph count pads missing flags with false.
    visibleFlags.resize(graphs.size());
    visibleFlags[ch] = visible;
    graphs.at(ch)->setVisible(visible);
}

void CtmCtr_TempPlot::setChannelColor(int ch, const QColor& colour)
{
    if (ch < 0 || ch >= graphs.size())
        return;
    // Only the colour changes; the pen's width and style stay.
    QPen pen = graphs.at(ch)->pen();
    pen.setColor(colour);
    graphs.at(ch)->setPen(pen);
    if (colourTable) {
        if (QTableWidgetItem* item = colourTable->item(ch, 1)) {
            paintColourCell(item, colour);
            item->setText(curveLabel(ch));
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
    replot();
}

void CtmCtr_TempPlot::setChannelCount(int n)
{
    // Both tables and a known count are needed. Rows are hidden, not removed, and graphs are
    // untouched.
    if (!valueTable || !colourTable || m_channelCount < 1)
        return;
    // Rows at n and beyond are hidden: n = 4 with 8 channels hides rows 4 to 7, and n above the
    // count shows them all.
    for (int r = 0; r < m_channelCount; ++r) {
        for (QTableWidget* table : {valueTable, colourTable}) {
            if (r < table->rowCount())
                table->setRowHidden(r, r >= n);
        }
    }
}

void CtmCtr_TempPlot::setVisibleChannels(const QVector<bool>& flags)
{
    visibleFlags = flags;
    // Extra flags are dropped and missing ones become false. Before any graph exists, the list
    // ends up empty, which appendSamplesAt reads as all visible.
    visibleFlags.resize(graphs.size());
}

void CtmCtr_TempPlot::setConnectedChannels(const QVector<bool>& flags)
{
    // Kept as given; channels past the list's end fall back to having a sample in the call.
    connectedFlags = flags;
}

void CtmCtr_TempPlot::setTimeWindow(int seconds)
{
    // Non-positive values are ignored. The window applies to trimming and to the x range from the
    // next sample.
    if (seconds > 0)
        window = seconds;
}

void CtmCtr_TempPlot::setAxisFollow(bool on)
{
    follow = on;
}

void CtmCtr_TempPlot::setUnit(int unit)
{
    // Only the value is stored. Unlike the unit box, this neither relabels nor clears, so the
    // labels keep the old unit until updateUnitLabels runs.
    displayUnit = unit;
}

void CtmCtr_TempPlot::setLegendVisible(bool on)
{
    legendVisible = on;
    if (m_plot)
        m_plot->legend->setVisible(on);
}

void CtmCtr_TempPlot::updateUnitLabels()
{
    if (m_plot)
        m_plot->yAxis->setLabel(QStringLiteral("Temperature (%1)").arg(unitText()));
    if (valueTable)
        valueTable->setHorizontalHeaderLabels({QObject::tr("通道"), QObject::tr("温度值(%1)").arg(unitText())});
}

QString CtmCtr_TempPlot::unitText() const
{
    // Any value other than 1 or 2 is shown as Celsius.
    switch (displayUnit) {
    case 1:
        return QStringLiteral("℉");
    case 2:
        return QStringLiteral("K");
    default:
        return QStringLiteral("℃");
    }
}

double CtmCtr_TempPlot::fromCelsius(double celsius) const
{
    switch (displayUnit) {
    case 1:
        // 25 °C gives 77 °F in unit 1 and 298.15 K in unit 2.
        return celsius * 9 / 5 + 32;
    case 2:
        return celsius + 273.15;
    default:
        return celsius;
    }
}

double CtmCtr_TempPlot::toCelsius(double value, int unit)
{
    // The units follow the unit box order: 1 Fahrenheit, 2 Kelvin, any other value Celsius.
    switch (unit) {
    case 1:
        return (value - 32) * 5 / 9;
    case 2:
        return value - 273.15;
    default:
        return value;
    }
}

QVector<QColor> CtmCtr_TempPlot::channelColors()
{
    // Eight colours, so channels from the ninth on reuse them in order.
    return {QColor(Qt::black),   QColor(Qt::red),        QColor(Qt::blue),    QColor(Qt::darkGreen),
            QColor(Qt::magenta), QColor(Qt::darkYellow), QColor(Qt::darkRed), QColor(Qt::green)};
}

bool CtmCtr_TempPlot::statusText(int raw, QString* text)
{
    QString status;
    // Six fixed raw values carry status texts instead of temperatures; any other value is a
    // reading. text may be null for a plain test, as isStatusCode uses it.
    switch (raw) {
    case 32767:
        status = QObject::tr("温度上溢");
        break;
    case -32768:
        status = QObject::tr("温度下溢");
        break;
    case 32766:
        status = QObject::tr("无传感器");
        break;
    case -32767:
        status = QObject::tr("通道禁用");
        break;
    case -32766:
        status = QObject::tr("短路状态");
        break;
    case 32765:
        status = QObject::tr("芯片故障");
        break;
    default:
        return false;
    }
    if (text)
        *text = status;
    return true;
}

QPair<double, double> CtmCtr_TempPlot::followRange(double smallest, double largest)
{
    // Example: largest 25 and smallest 18 give top max(10, trunc(40)) = 40 and bottom -10.
    // Smallest -12.3 gives trunc(-18.45) = -18. A negative largest keeps top at 10, and largest 5
    // gives trunc(8) = 8, raised to 10.
    double top = 10.0;
    if (largest >= 0.0)
        top = qMax(10.0, std::trunc(largest * 1.6));
    const double bottom = smallest < 0.0 ? std::trunc(smallest * 1.5) : -10.0;
    return {bottom, top};
}

void CtmCtr_TempPlot::replot()
{
    // Queued: several changes in one pass of the event loop are drawn once.
    if (m_plot)
        m_plot->replot(QCustomPlot::rpQueuedReplot);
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

// True from pauseFollow until the first of its timers fires.
bool CtmCtr_TempPlot::isPaused() const
{
    return paused;
}

int CtmCtr_TempPlot::channelCount() const
{
    // Set by bindUi from the table it binds last.
    return m_channelCount;
}
