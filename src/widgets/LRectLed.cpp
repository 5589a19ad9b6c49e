/*
 * Paints a small fixed-size lamp whose lit and unlit shades both derive from one colour; the
 * setters store a new state or colour and ask for a repaint.
 */
#include "widgets/LRectLed.h"

#include <QPainter>

namespace kv90 {

LRectLed::LRectLed(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LRectLed::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
    update();
}

void LRectLed::SetActiveColour(const QColor& c) {
    on_ = c;
    update();
}

void LRectLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The unlit lamp keeps its hue: a factor of 420 divides the brightness by 4.2.
    const QColor off = on_.darker(420);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor face = active_ ? on_ : off;
    g.setColorAt(0, face.lighter(active_ ? 130 : 110));
    g.setColorAt(1, face);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 2, 2);
}

} // namespace kv90
