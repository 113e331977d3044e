/*
 * Draws one digital output as an on or off switch picture with a read button, through
 * CtmCtr::paintDigital. A left press on the read button emits the read signal. A left release on
 * the picture asks for the opposite of the shown state. The shown state itself changes only
 * through setStatus.
 */
#include "ctmctr_coilcontrol.h"

#include <QMouseEvent>

#include "ctmctr_common.h"

CtmCtr_CoilControl::CtmCtr_CoilControl(QWidget* parent, int mode)
    : QWidget(parent)
    , onPicture(CtmCtr::loadPicture(QStringLiteral("doon.png")))
    , offPicture(CtmCtr::loadPicture(QStringLiteral("doof.png")))
    , workMode(mode)
{
    // Registering the type under the name used in the signal lets CoilStatus travel through queued
    // connections.
    qRegisterMetaType<CoilStatus>("CoilStatus");
}

CtmCtr_CoilControl::~CtmCtr_CoilControl() = default;

void CtmCtr_CoilControl::setStatus(int sta)
{
    // The state is normalised to 0 or 1, so status() returns only these and 2 shows the switch
    // off.
    const int next = sta == 1 ? 1 : 0;
    if (next == state)
        return;
    state = next;
    update();
}

void CtmCtr_CoilControl::setOn()
{
    setStatus(1);
}

void CtmCtr_CoilControl::setOff()
{
    setStatus(0);
}

int CtmCtr_CoilControl::status() const
{
    return state;
}

void CtmCtr_CoilControl::setMode(int mode)
{
    workMode = mode;
}

int CtmCtr_CoilControl::mode() const
{
    return workMode;
}

QRect CtmCtr_CoilControl::readButtonArea(int width)
{
    const int cx = width / 2;
    return QRect(QPoint(cx - 22, 105), QPoint(cx + 22, 127));
}

QRect CtmCtr_CoilControl::pictureArea(int width)
{
    const int cx = width / 2;
    return QRect(QPoint(cx - 17, 10), QPoint(cx + 17, 77));
}

void CtmCtr_CoilControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const int cx = width() / 2;
    // Picture and button are placed relative to the centre, so they stay centred at any width. The
    // caption baseline is 95 and the button caption's is 119.
    CtmCtr::paintDigital(this, state ? onPicture : offPicture, QRect(cx - 17, 10, picWidth, picHeight), 95,
                         QRect(cx - 22, 105, btnWidth, btnHeight), 119, pressed, tr("读取"));
}

void CtmCtr_CoilControl::mousePressEvent(QMouseEvent* event)
{
    if (CtmCtr::pressReadButton(this, event, readButtonArea(width()), &pressed))
        emit signal_read_do_btn_clicked();
}

void CtmCtr_CoilControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed look is cleared on a release of any button anywhere, not only over the read
    // button.
    pressed = false;
    update();
    if (event->button() != Qt::LeftButton)
        return;
    // Only a request: the picture follows the state the page reads back from the device.
    if (pictureArea(width()).contains(event->localPos().toPoint()))
        emit signal_clicked(state != 1 ? COIL_ON : COIL_OFF);
}
