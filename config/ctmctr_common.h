#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QMouseEvent;
class QPainter;
class QWidget;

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
// One digital channel (the DI lamp and the DO switch differ only in their places): background,
// the picture in its rectangle (nothing when it is null), the widget's name as caption and the
// read button.
void paintDigital(QWidget* widget, const QPixmap& picture, const QRect& pictureRect, int captionBaseline,
                  const QRect& buttonRect, int buttonBaseline, bool pressed, const QString& buttonCaption);
// A press of the left button on the read button's area: marks the button pressed and repaints;
// true when the widget should send its read signal.
bool pressReadButton(QWidget* widget, QMouseEvent* event, const QRect& area, bool* pressed);
// A release: clears the pressed mark; for the left button also a trace and a repaint.
void releaseReadButton(QWidget* widget, QMouseEvent* event, const QRect& area, bool* pressed);
// A channel picture from rec/pictural/ beside the program; null when the file is missing or
// unreadable (the widget then leaves that place blank).
QPixmap loadPicture(const QString& fileName);

} // namespace CtmCtr
