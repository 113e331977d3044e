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
// A borderless rounded button, light blue while pressed, with its caption in black centred on
// it at the given baseline.
void drawReadButton(QPainter& painter, const QRect& rect, bool pressed, const QString& caption, int baseline);
// Text centred on centreX at the given baseline, moved sideways as little as needed to stay
// between left and right (painter coordinates), so that long names and translations are not cut.
void drawCentredText(QPainter& painter, int centreX, int baseline, const QString& text, int left, int right);
// A channel picture from rec/pictural/ beside the program; null when the file is missing or
// unreadable (the widget then leaves that place blank).
QPixmap loadPicture(const QString& fileName);

} // namespace CtmCtr
