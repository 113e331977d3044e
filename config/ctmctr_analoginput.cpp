/*
 * Draws one analog input channel as a dial. Static helpers work out what the dial shows (the
 * needle angle, the three scale labels and the value text) from the type, the full-scale value and
 * the reading. The widget keeps only the type, max, the last value and the two pictures that
 * setType loads; paintEvent calls the helpers again on every repaint. Press and release on the
 * read button go through the shared CtmCtr helpers, and a left press inside its area emits the
 * read signal.
 */
#include "ctmctr_analoginput.h"

#include <QPainter>

#include "ctmctr_common.h"

namespace {

// Only types 0 to 3 have a scale. For any other type, paintEvent draws no dial, labels or value
// text, only the button and the needle.
bool validType(int type)
{
    return type >= 0 && type <= 3;
}

// Types 1 and 3 are the bipolar ranges, whose zero sits mid-scale at 120 degrees.
bool bipolar(int type)
{
    return type == 1 || type == 3;
}

} // namespace

CtmCtr_AnalogInput::CtmCtr_AnalogInput(QWidget* parent, int type)
    : QWidget(parent)
    , m_type(type)
{
    // The constructor goes through setType so that the dial and needle pictures get loaded, with a
    // starting full scale of 20.
    setType(type, 20.0f);
}

CtmCtr_AnalogInput::~CtmCtr_AnalogInput() = default;

void CtmCtr_AnalogInput::setType(int type, float max)
{
    m_type = type;
    this->max = max;
    // The pictures are reloaded on every call. A missing file leaves a null pixmap, which
    // paintEvent skips.
    dialPicture = CtmCtr::loadPicture(QStringLiteral("aidatabord-2.png"));
    needlePicture = CtmCtr::loadPicture(QStringLiteral("aipointer.png"));
}

void CtmCtr_AnalogInput::setValue(float value)
{
    // A reading a hair below zero on a unipolar input is noise, not a negative value.
    m_value = (value > -0.009f && value < 0.0f) ? 0.0f : value;
    // Only setValue schedules a repaint; a type change shows at the next one.
    update();
}

int CtmCtr_AnalogInput::type() const
{
    return m_type;
}

float CtmCtr_AnalogInput::maxValue() const
{
    return max;
}

float CtmCtr_AnalogInput::value() const
{
    return m_value;
}

double CtmCtr_AnalogInput::needleAngle(int type, float max, float value, double startAngle)
{
    double start = startAngle;
    // For a valid type the start is fixed by the type, and the startAngle argument is ignored.
    if (validType(type))
        start = bipolar(type) ? 120.0 : 0.0;
    if (!(max > 0.0f))
        return start; // no scale to turn along
    // The angle is linear from start to the 240-degree end. With start 0 and max 20, a value of 10
    // gives 240/20*10 = 120. Bipolar with max 20 gives 120 + 120/20*20 = 240 for 20, and 0 for
    // -20. Values beyond the range are not clamped, so the needle turns past the scale ends.
    return start + (sweep - start) / max * value;
}

QStringList CtmCtr_AnalogInput::scaleLabels(int type, float max)
{
    if (!validType(type))
        return {};
    // The end labels are truncated to whole numbers: max 20.5 gives "20", or "-20" on the bipolar
    // left end.
    const QString full = QString::number(static_cast<int>(max));
    if (bipolar(type))
        return {QStringLiteral("-") + full, QStringLiteral("0"), full};
    // The unipolar middle label is half of max with one decimal: max 5 gives "0", "2.5", "5".
    return {QStringLiteral("0"), QString::number(max * 0.5, 'f', 1), full};
}

QString CtmCtr_AnalogInput::valueText(int type, float value)
{
    if (!validType(type))
        return {};
    // Types 0 and 1 are current, 2 and 3 voltage.
    const QString unit = type < 2 ? QStringLiteral("mA") : QStringLiteral("V");
    return QString::number(value, 'f', 2) + unit;
}

QRect CtmCtr_AnalogInput::readButtonArea(int width)
{
    const int cx = width / 2;
    // The rectangle is in widget coordinates with both corners included. It covers the painted
    // button, which paintEvent places 169 below the top (169 - cy after translating to the
    // centre).
    return QRect(QPoint(cx - 27, 169), QPoint(cx + 27, 191));
}

void CtmCtr_AnalogInput::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), CtmCtr::background());
    const int cx = width() / 2;
    const int cy = height() / 2;
    painter.translate(cx, cy);

    // startAngle is remembered only while the type is valid; for an invalid type needleAngle falls
    // back to the last stored start.
    if (validType(m_type)) {
        startAngle = bipolar(m_type) ? 120.0 : 0.0;
        const QString text = valueText(m_type, m_value);
        if (!dialPicture.isNull())
            painter.drawPixmap(QRect(-dialSize / 2, -dialSize / 2, dialSize, dialSize), dialPicture);
        // Texts are centred on their places and kept inside the widget.
        const int left = -cx;
        const int right = width() - cx;
        CtmCtr::drawCentredText(painter, 0, 20, text, left, right);
        CtmCtr::drawCentredText(painter, 0, 60, objectName(), left, right);
        const QStringList labels = scaleLabels(m_type, max);
        // scaleLabels returns three entries for every valid type, which this branch guarantees, so
        // indexes 0 to 2 are in range.
        CtmCtr::drawCentredText(painter, -47, 30, labels.at(0), left, right);
        CtmCtr::drawCentredText(painter, 0, -50, labels.at(1), left, right);
        CtmCtr::drawCentredText(painter, 48, 30, labels.at(2), left, right);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    // The painter's origin is the widget centre, so the button top (169) and caption baseline
    // (183), measured from the widget top, are shifted by -cy.
    CtmCtr::drawReadButton(painter, QRect(-27, 169 - cy, btnWidth, btnHeight), pressed, tr("读取"), 183 - cy);

    // Rotation comes last, so only the needle picture turns; everything drawn before it stays
    // upright.
    painter.rotate(needleAngle(m_type, max, m_value, startAngle));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!needlePicture.isNull())
        painter.drawPixmap(QRect(-needleSize / 2, -needleSize / 2, needleSize, needleSize), needlePicture);
}

void CtmCtr_AnalogInput::mousePressEvent(QMouseEvent* event)
{
    if (CtmCtr::pressReadButton(this, event, readButtonArea(width()), &pressed))
        emit signal_read_ai_btn_clicked();
}

void CtmCtr_AnalogInput::mouseReleaseEvent(QMouseEvent* event)
{
    CtmCtr::releaseReadButton(this, event, readButtonArea(width()), &pressed);
}
