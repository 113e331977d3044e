#include "ctmctr_common.h"

#include <QPainter>

#include "runtimefiles.h"

namespace CtmCtr {

QColor background()
{
    return QColor(238, 242, 245);
}

void drawReadButton(QPainter& painter, const QRect& rect, bool pressed, const QString& caption, int baseline)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? QColor(135, 206, 250) : QColor(32, 144, 230));
    painter.drawRoundedRect(rect, 3.0, 3.0, Qt::AbsoluteSize);
    painter.setPen(Qt::black);
    drawCentredText(painter, rect.left() + rect.width() / 2, baseline, caption, rect.left(), rect.left() + rect.width());
    painter.restore();
}

void drawCentredText(QPainter& painter, int centreX, int baseline, const QString& text, int left, int right)
{
    const int width = painter.fontMetrics().horizontalAdvance(text);
    int x = centreX - width / 2;
    x = qMin(x, right - width);
    x = qMax(x, left);
    painter.drawText(QPoint(x, baseline), text);
}

QPixmap loadPicture(const QString& fileName)
{
    QPixmap picture;
    picture.load(runtimeFilePath(QStringLiteral("rec/pictural/") + fileName));
    return picture;
}

} // namespace CtmCtr
