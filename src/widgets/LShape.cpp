/*
 * Fills its rectangle with one colour, given as a BGR number, and draws a black frame over the
 * edge.
 */
#include "LShape.h"

#include "VclColor.h"

#include <QPainter>

namespace kv90 {

LShape::LShape(QWidget* parent) : QWidget(parent) {
    // Each paint covers the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LShape::SetBrushColor(uint32_t bgr) {
    if (bgr == colour_) return;
    colour_ = bgr;
    update();
}

void LShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColorOf(colour_));
    p.setPen(QColorOf(Vcl::Black));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kv90
