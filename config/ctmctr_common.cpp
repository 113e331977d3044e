#include "ctmctr_common.h"

#include <QPainter>

#include "runtimefiles.h"

namespace CtmCtr {

QColor background()
{
    return QColor(238, 242, 245);
}

void drawReadButton(QPainter& painter, const QRect& rect, bool pressed, const QString& caption,
                    const QPoint& captionAt)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? QColor(135, 206, 250) : QColor(32, 144, 230));
    painter.drawRoundedRect(rect, 3.0, 3.0, Qt::AbsoluteSize);
    painter.setPen(Qt::black);
    painter.drawText(captionAt, caption);
    painter.restore();
}

QPixmap loadPicture(const QString& fileName)
{
    QPixmap picture;
    picture.load(runtimeFilePath(QStringLiteral("rec/pictural/") + fileName));
    return picture;
}

} // namespace CtmCtr
