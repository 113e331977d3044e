#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// What the painted channel widgets share: their background, their painted read button and the
// loading of their pictures.
namespace CtmCtr {

QColor background();
// A borderless rounded button, light blue while pressed, with its caption in black at the
// given baseline point.
void drawReadButton(QPainter& painter, const QRect& rect, bool pressed, const QString& caption,
                    const QPoint& captionAt);
// A channel picture from rec/pictural/ beside the program; null when the file is missing or
// unreadable (the widget then leaves that place blank).
QPixmap loadPicture(const QString& fileName);

} // namespace CtmCtr
