/*
 * Holds one analog output's set-point in a slider and a number box kept in step, the slider
 * counting thousandths. The write button, the zero button and a slider release all send the number
 * box value through signal_valConfirmed. Values read from the device arrive through setValue,
 * which a hold-off counter shared by all outputs suppresses while, and shortly after, the user
 * edits.
 */
#include "ctmctr_analogoutput.h"

#include <QPainter>

#include "ctmctr_common.h"
#include "ui_ctmctr_analogoutput.h"

namespace {
// Shared by every output: while the user edits one set-point, read-backs are shown on none.
int holdOffCounter = 0;
} // namespace

CtmCtr_AnalogOutput::CtmCtr_AnalogOutput(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CtmCtr_AnalogOutput)
{
    ui->setupUi(this); // connects the on_* slots by name, before the connections below
    ui->horizontalSlider->setValue(0);
    ui->doubleSpinBox->setValue(0.0);
    // val_clear is also joined by name to on_val_clear_clicked in setupUi. That connection comes
    // first, so Qt zeroes the controls before this one sends the now-zero value.
    connect(ui->pushButton, &QPushButton::clicked, this, &CtmCtr_AnalogOutput::confirmShownValue);
    connect(ui->val_clear, &QPushButton::clicked, this, &CtmCtr_AnalogOutput::confirmShownValue);
    connect(ui->horizontalSlider, &QSlider::sliderReleased, this, &CtmCtr_AnalogOutput::confirmShownValue);
    connect(ui->doubleSpinBox, &QDoubleSpinBox::editingFinished, this, &CtmCtr_AnalogOutput::onSpinEditingFinished);
    setType(0, 20.0f);
}

CtmCtr_AnalogOutput::~CtmCtr_AnalogOutput()
{
    delete ui;
}

void CtmCtr_AnalogOutput::setType(int type, float max)
{
    m_type = type;
    this->max = max;
    // The range makes the number box clamp any later value, whether set by setValue or typed, to
    // 0..max.
    ui->doubleSpinBox->setRange(0.0, max);
    ui->horizontalSlider->setMaximum(toThousandths(max));
    ui->doubleSpinBox->setSuffix(type == 0 ? QStringLiteral("mA") : QStringLiteral("V"));
}

void CtmCtr_AnalogOutput::setValue(float value)
{
    // Focus on either control means an edit is under way. The hold-off restarts at kHoldOffCalls
    // and the read-back is not shown.
    if (ui->doubleSpinBox->hasFocus() || ui->horizontalSlider->hasFocus()) {
        holdOffCounter = kHoldOffCalls;
        return;
    }
    // Each later call only counts down. With 300, the 300 calls after focus leaves are ignored on
    // every output, and the 301st is shown.
    if (holdOffCounter != 0) {
        --holdOffCounter;
        return;
    }
    // Setting the slider triggers on_horizontalSlider_valueChanged, which writes the rounded
    // thousandths back into the number box.
    ui->doubleSpinBox->setValue(value);
    ui->horizontalSlider->setValue(toThousandths(value));
}

int CtmCtr_AnalogOutput::type() const
{
    return m_type;
}

float CtmCtr_AnalogOutput::maxValue() const
{
    return max;
}

double CtmCtr_AnalogOutput::shownValue() const
{
    return ui->doubleSpinBox->value();
}

int CtmCtr_AnalogOutput::toThousandths(double value)
{
    // The shown value is a decimal that binary floating point cannot hold exactly (2.01 is
    // 2.00999...): truncating would lose a thousandth.
    return qRound(value * 1000.0);
}

int CtmCtr_AnalogOutput::holdOffCount()
{
    return holdOffCounter;
}

void CtmCtr_AnalogOutput::resetHoldOff()
{
    holdOffCounter = 0;
}

void CtmCtr_AnalogOutput::on_horizontalSlider_valueChanged(int value)
{
    // Every slider change, including those from setValue and zeroing, sets the number box: 2010
    // gives 2.01.
    ui->doubleSpinBox->setValue(value / 1000.0);
}

void CtmCtr_AnalogOutput::on_val_clear_clicked()
{
    ui->horizontalSlider->setValue(0);
    ui->doubleSpinBox->setValue(0.0);
}

void CtmCtr_AnalogOutput::on_pushButton_read_clicked()
{
    emit signal_valRequest();
}

void CtmCtr_AnalogOutput::onSpinEditingFinished()
{
    // Moving the slider here in turn rewrites the number box with the value rounded to
    // thousandths.
    ui->horizontalSlider->setValue(toThousandths(ui->doubleSpinBox->value()));
}

void CtmCtr_AnalogOutput::confirmShownValue()
{
    emit signal_valConfirmed(static_cast<float>(ui->doubleSpinBox->value()));
}

void CtmCtr_AnalogOutput::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    ui->label->setText(objectName());
    QPainter painter(this);
    painter.fillRect(rect(), CtmCtr::background());
}
