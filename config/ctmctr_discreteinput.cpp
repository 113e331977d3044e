/*
 * Draws one digital input as an on or off lamp with a read button through CtmCtr::paintDigital.
 * setStatus stores the polled state and repaints only on a change, and a left press on the read
 * button emits the read signal.
 */
#include "ctmctr_discreteinput.h"

#include "ctmctr_common.h"

CtmCtr_DiscreteInput::CtmCtr_DiscreteInput(QWidget* parent)
    : QWidget(parent)
    , onPicture(CtmCtr::loadPicture(QStringLiteral("dion.png")))
    , offPicture(CtmCtr::loadPicture(QStringLiteral("dioff.png")))
{
}

CtmCtr_DiscreteInput::~CtmCtr_DiscreteInput() = default;

void CtmCtr_DiscreteInput::setStatus(int sta)
{
    // The state is stored as given, so status() returns it unchanged: 2 shows the lamp on and
    // reads back as 2.
    if (sta == state)
        return;
    state = sta;
    update();
}

int CtmCtr_DiscreteInput::status() const
{
    return state;
}

QRect CtmCtr_DiscreteInput::readButtonArea(int width)
{
    const int cx = width / 2;
    return QRect(QPoint(cx - 22, 75), QPoint(cx + 22, 97));
}

void CtmCtr_DiscreteInput::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const int cx = width() / 2;
    // The lamp is a 35-pixel square at y 10 with its caption baseline at 63. The button at y 75
    // matches readButtonArea.
    CtmCtr::paintDigital(this, state ? onPicture : offPicture, QRect(cx - 17, 10, lampSize, lampSize), 63,
                         QRect(cx - 22, 75, btnWidth, btnHeight), 89, pressed, tr("读取"));
}

void CtmCtr_DiscreteInput::mousePressEvent(QMouseEvent* event)
{
    if (CtmCtr::pressReadButton(this, event, readButtonArea(width()), &pressed))
        emit signal_read_di_btn_clicked();
}

void CtmCtr_DiscreteInput::mouseReleaseEvent(QMouseEvent* event)
{
    CtmCtr::releaseReadButton(this, event, readButtonArea(width()), &pressed);
}
