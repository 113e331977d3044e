#pragma once

#include <QColor>
#include <QSharedPointer>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QCPAxisTickerDateTime;
class QCPGraph;
class QCustomPlot;
class QSpinBox;
class QTableWidget;

// Drives the temperature display of the IO view on widgets the page's form owns: one curve per
// channel on a QCustomPlot, a table of the newest values, a table of curve colours and
// visibility, and the time-window, axis-follow, unit and save controls. It draws nothing itself;
// it is a QWidget only to have the page as parent and to parent its file dialog.
//
// Raw samples are signed 16-bit register values in tenths of a degree, in the channel's own
// unit; six values are status codes (statusText) and are never plotted. Unit codes: 0 Celsius,
// 1 Fahrenheit, 2 Kelvin; any other code counts as Celsius.
class CtmCtr_TempPlot : public QWidget
{
public:
    CtmCtr_TempPlot(QCustomPlot* plot, QWidget* parent = nullptr);
    ~CtmCtr_TempPlot() override;

    // Any pointer may be null: that part is skipped. channelCount < 1 takes the value table's
    // row count (8 rows when it has none).
    void bindUi(QTableWidget* valueTable, QTableWidget* colourTable, QSpinBox* windowSpin,
                QAbstractButton* saveButton, QAbstractButton* followButton, QComboBox* unitCombo,
                int channelCount);
    // Makes the number of curves n (negative counts as 0).
    void createGraphs(int n);
    void setYRange(double lower, double upper);

    // Adds one point per channel at the current time and drops points older than the window.
    // Dropped whole while a pause runs.
    void appendSamples(const QVector<double>& raw, const QVector<int>& units);
    void appendSamples(const QVector<double>& raw);
    // The same with the time of the sample given, in seconds since the epoch.
    void appendSamplesAt(double key, const QVector<double>& raw, const QVector<int>& units);
    // Refreshes the value table and the curves' visibility without adding points.
    void updateTable(const QVector<double>& raw, const QVector<bool>& connected);
    // Empties every curve (curves, colours and tables stay).
    void clear();
    // Drops samples for ms milliseconds; the first pause to run out ends it.
    void pauseFollow(int ms);
    // PNG, JPG, BMP or PDF by the name's ending (any other name gets ".png"); false without a
    // plot, with an empty name or when writing fails.
    bool savePicture(const QString& fileName);

    void setChannelVisible(int ch, bool visible);
    void setChannelColor(int ch, const QColor& colour);
    void setChannelCount(int n);
    void setVisibleChannels(const QVector<bool>& flags);
    void setConnectedChannels(const QVector<bool>& flags);
    void setTimeWindow(int seconds);
    void setAxisFollow(bool on);
    void setUnit(int unit);
    void setLegendVisible(bool on);
    void updateUnitLabels();

    QString unitText() const;
    double fromCelsius(double celsius) const;
    static double toCelsius(double value, int unit);
    static QVector<QColor> channelColors();
    // True with the status text when raw is one of the six status codes.
    static bool statusText(int raw, QString* text);

    // Read access for the page and the tests.
    QCustomPlot* plot() const;
    int graphCount() const;
    int timeWindow() const;
    bool axisFollow() const;
    int unit() const;
    bool isPaused() const;
    int channelCount() const;

    // The value-axis range that follows the shown values: lower, upper.
    static QPair<double, double> followRange(double smallest, double largest);

private:
    void initPlot(QCustomPlot* plot);
    void openSaveDialog();
    void fillColourRow(int row);
    QWidget* makeVisibleBox(int row, bool checked);
    void replot();

    QCustomPlot* m_plot = nullptr;
    QVector<QCPGraph*> graphs;
    double yLower = -200.0;
    double yUpper = 200.0;
    int window = 40;
    QVector<bool> visibleFlags;
    QVector<bool> connectedFlags;
    bool follow = true;
    QSharedPointer<QCPAxisTickerDateTime> dateTicker;
    QTableWidget* valueTable = nullptr;
    QTableWidget* colourTable = nullptr;
    QSpinBox* windowSpin = nullptr;
    QAbstractButton* saveButton = nullptr;
    QAbstractButton* followButton = nullptr;
    QComboBox* unitCombo = nullptr;
    int displayUnit = 0;
    int m_channelCount = 0;
    bool legendVisible = false;
    bool paused = false;
};
