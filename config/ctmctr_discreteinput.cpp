#include "ctmctr_discreteinput.h"

#include <QMouseEvent>
#include <QPainter>

#include "ctmctr_common.h"
#include "logcategories.h"

CtmCtr_DiscreteInput::CtmCtr_DiscreteInput(QWidget* parent)
    : QWidget(parent)
    , onPicture(CtmCtr::loadPicture(QStringLiteral("dion.png")))
    , offPicture(CtmCtr::loadPicture(QStringLiteral("dioff.png")))
{
}

CtmCtr_DiscreteInput::~CtmCtr_DiscreteInput() = default;

void CtmCtr_DiscreteInput::setStatus(int sta)
{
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
    QPainter painter(this);
    painter.fillRect(rect(), CtmCtr::background());
    const int cx = width() / 2;
    const QPixmap& picture = state ? onPicture : offPicture;
    if (!picture.isNull())
        painter.drawPixmap(QRect(cx - 17, 10, lampSize, lampSize), picture);
    CtmCtr::drawCentredText(painter, cx, 63, objectName(), 0, width());
    painter.setRenderHint(QPainter::Antialiasing, true);
    CtmCtr::drawReadButton(painter, QRect(cx - 22, 75, btnWidth, btnHeight), pressed, tr("读取"), 89);
}

void CtmCtr_DiscreteInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!readButtonArea(width()).contains(event->localPos().toPoint()))
        return;
    pressed = true;
    qCDebug(lcConfig) << "press!!!";
    update();
    emit signal_read_di_btn_clicked();
}

void CtmCtr_DiscreteInput::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    if (event->button() != Qt::LeftButton)
        return;
    if (readButtonArea(width()).contains(event->localPos().toPoint()))
        qCDebug(lcConfig) << "relese on btn!!!";
    else
        qCDebug(lcConfig) << "relese not on btn!!!";
    update();
}
