#pragma once

#include <QWidget>

namespace Ui {
class CtmCtr_AnalogOutput;
}

// One analog output channel of the IO view, built from its own form: caption, slider and number
// box for the set-point (the slider in thousandths of the number box's unit), and write, read
// and zero buttons. Type 0 is a current output (mA), any other type a voltage output (V).
class CtmCtr_AnalogOutput : public QWidget
{
    Q_OBJECT
public:
    explicit CtmCtr_AnalogOutput(QWidget* parent = nullptr);
    ~CtmCtr_AnalogOutput() override;

    // Number box range 0..max, slider 0..max in thousandths, unit "mA" (type 0) or "V".
    void setType(int type, float max);
    // Shows a value read from the device, unless the user is editing a set-point: while any
    // output's number box or slider has focus, and for the next kHoldOffCalls calls after it,
    // values are not shown (on any output).
    void setValue(float value);

    int type() const;
    float maxValue() const;
    // The value shown in the number box.
    double shownValue() const;

    // A value in thousandths of its unit, rounded to the nearest (2.01 gives 2010, not 2009).
    static int toThousandths(double value);
    // Calls of setValue still ignored after the last edit; shared by every output.
    static int holdOffCount();
    static void resetHoldOff();
    static constexpr int kHoldOffCalls = 300;

signals:
    void signal_valConfirmed(float val);
    void signal_valRequest();

private slots:
    void on_horizontalSlider_valueChanged(int value);
    void on_val_clear_clicked();
    void on_pushButton_read_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onSpinEditingFinished();
    void confirmShownValue();

    Ui::CtmCtr_AnalogOutput* ui;
    int m_type = 0;
    float max = 20.0f;
};
