#include "loadingview.h"

#include <QPainter>
#include <QTimer>

namespace {
// Shared by every spinner of the program: each paint continues the colour run of the last one,
// which makes the shades travel around the wheel. Red and green always move together.
quint8 g_red = 0;
quint8 g_green = 0;

constexpr int kBars = 20;
constexpr qreal kBarAngle = 360.0 / kBars;
constexpr quint8 kShadeStep = 12;
constexpr int kRepaintMs = 50;
}

LoadingView::LoadingView(QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(110, 110);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowOpacity(0.6);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { update(); });
}

void LoadingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.translate(width() / 2, height() / 2);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    for (int i = 0; i < kBars; ++i) {
        painter.fillRect(QRect(-50, -3, 20, 6), QColor(g_red, g_green, 200));
        painter.rotate(kBarAngle);
        g_red = quint8(g_red + kShadeStep);
        g_green = quint8(g_green + kShadeStep);
    }
}

void LoadingView::showEvent(QShowEvent*)
{
    m_timer->start(kRepaintMs);
}

void LoadingView::closeEvent(QCloseEvent*)
{
    m_timer->stop();
}
