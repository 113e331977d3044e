#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

// One analog input channel of the IO view, drawn as a dial: scale picture, needle, value text,
// scale labels, the channel caption (the widget's object name) and a painted read button.
// Types: 0 current 0..max, 1 current -max..max, 2 voltage 0..max, 3 voltage -max..max.
class CtmCtr_AnalogInput : public QWidget
{
    Q_OBJECT
public:
    explicit CtmCtr_AnalogInput(QWidget* parent = nullptr, int type = 0);
    ~CtmCtr_AnalogInput() override;

    // max must be positive: the needle angle divides by it. No repaint.
    void setType(int type, float max);
    // Values just below zero (above -0.009) are shown as 0; the rest as given, unclamped.
    void setValue(float value);

    int type() const;
    float maxValue() const;
    float value() const;

    // Needle angle in degrees, clockwise from the low end of the scale. Types outside 0..3 keep
    // the start angle of the last valid type (startAngle).
    static double needleAngle(int type, float max, float value, double startAngle = 0.0);
    // The scale's left, top and right labels; empty for types outside 0..3.
    static QStringList scaleLabels(int type, float max);
    // The value with two decimals and its unit ("4.00mA", "2.50V"); empty outside 0..3.
    static QString valueText(int type, float value);
    // The read button's hit area for a widget of the given width (inclusive bounds).
    static QRect readButtonArea(int width);

signals:
    void signal_read_ai_btn_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Degrees the scale covers, from its low end to its high end.
    static constexpr double sweep = 240.0;

    int m_type = 0;
    bool pressed = false;
    int dialSize = 118;
    int needleSize = 56;
    QPixmap dialPicture;
    QPixmap needlePicture;
    float max = 20.0f;
    double startAngle = 0.0;
    int btnWidth = 54;
    int btnHeight = 22;
    float m_value = 0.0f;
};
