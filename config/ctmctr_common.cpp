/*
 * Shared painting and mouse handling for the channel widgets: the background colour, a rounded
 * read button, captions held inside given bounds, the common layout of the two digital channels,
 * and the press and release of a read button. Channel pictures are loaded from a folder under
 * runtimeFilePath. The pressed mark lives in each widget and is passed in by pointer.
 */
#include "ctmctr_common.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "logcategories.h"
#include "runtimefiles.h"

namespace CtmCtr {

QColor background()
{
    return QColor(238, 242, 245);
}

void drawReadButton(QPainter& painter, const QRect& rect, bool pressed, const QString& caption, int baseline)
{
    // The painter state is saved and restored so that the pen and brush set here do not carry into
    // the caller's later drawing, such as the analog input's needle.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? QColor(135, 206, 250) : QColor(32, 144, 230));
    painter.drawRoundedRect(rect, 3.0, 3.0, Qt::AbsoluteSize);
    painter.setPen(Qt::black);
    // The caption is kept inside the button's own left and right edges.
    drawCentredText(painter, rect.left() + rect.width() / 2, baseline, caption, rect.left(), rect.left() + rect.width());
    painter.restore();
}

void drawCentredText(QPainter& painter, int centreX, int baseline, const QString& text, int left, int right)
{
    const int width = painter.fontMetrics().horizontalAdvance(text);
    int x = centreX - width / 2;
    // The right limit is applied before the left, so a text wider than the bounds starts at left
    // and overflows only to the right. Example: centre 0, width 100, left -50, right 30 gives -50,
    // then min(-50, -70) = -70, then max(-70, -50) = -50.
    x = qMin(x, right - width);
    x = qMax(x, left);
    painter.drawText(QPoint(x, baseline), text);
}

void paintDigital(QWidget* widget, const QPixmap& picture, const QRect& pictureRect, int captionBaseline,
                  const QRect& buttonRect, int buttonBaseline, bool pressed, const QString& buttonCaption)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), background());
    if (!picture.isNull())
        painter.drawPixmap(pictureRect, picture);
    drawCentredText(painter, widget->width() / 2, captionBaseline, widget->objectName(), 0, widget->width());
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawReadButton(painter, buttonRect, pressed, buttonCaption, buttonBaseline);
}

bool pressReadButton(QWidget* widget, QMouseEvent* event, const QRect& area, bool* pressed)
{
    // A press elsewhere, or with another button, returns false and leaves the mark as it was.
    if (event->button() != Qt::LeftButton || !area.contains(event->localPos().toPoint()))
        return false;
    *pressed = true;
    qCDebug(lcConfig) << "press!!!";
    widget->update();
    return true;
}

void releaseReadButton(QWidget* widget, QMouseEvent* event, const QRect& area, bool* pressed)
{
    *pressed = false;
    // The mark is cleared for any button before this test, but only a left release traces and
    // repaints.
    if (event->button() != Qt::LeftButton)
        return;
    if (area.contains(event->localPos().toPoint()))
        qCDebug(lcConfig) << "relese on btn!!!";
    else
        qCDebug(lcConfig) << "relese not on btn!!!";
    widget->update();
}

QPixmap loadPicture(const QString& fileName)
{
    QPixmap picture;
    // The name is resolved under rec/pictural/ through runtimeFilePath. A failed load leaves the
    // pixmap null.
    picture.load(runtimeFilePath(QStringLiteral("rec/pictural/") + fileName));
    return picture;
}

} // namespace CtmCtr
