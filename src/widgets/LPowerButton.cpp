/*
 * Paints a button by hand: a rounded face, a round lamp at its left and the text beside it. The
 * hover events and SetLampColour store a value and ask for a repaint, and paintEvent combines
 * those values with the checked, pressed, enabled and focus state that QAbstractButton keeps.
 * SetMomentary decides whether the lamp follows the checked or the pressed state.
 */
#include "widgets/LPowerButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace kv90 {

LPowerButton::LPowerButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void LPowerButton::SetLampColour(const QColor& c) {
    lamp_ = c;
    update();
}

void LPowerButton::SetMomentary(bool on) {
    // Qt clears the checked state when checkability changes, and SetActive has no effect while the
    // button is not checkable.
    setCheckable(!on);
}

QSize LPowerButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The 32 covers the 24 and 6 pixels that paintEvent keeps clear beside the text, plus 2 spare.
    return {fm.horizontalAdvance(text()) + 32, std::max(24, fm.height() + 10)};
}

QSize LPowerButton::minimumSizeHint() const {
    return sizeHint();
}

void LPowerButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LPowerButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LPowerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool lit = isCheckable() ? isChecked() : isDown();
    // Half a pixel inwards centres the 1-pixel outline on whole pixels, so antialiasing does not
    // blur it across two.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor face = pal.color(QPalette::Button);
    if (!isEnabled())
        face = face.darker(115);
    else if (isDown())
        face = face.darker(120);
    else if (hover_)
        face = face.lighter(118);
    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 4, 4);

    // The lamp.
    const double d = 9;
    const QRectF lampRect(9, (height() - d) / 2, d, d);
    QColor lampColour = lit ? lamp_ : pal.color(QPalette::Dark);
    if (!isEnabled()) lampColour = lampColour.darker(160);
    if (lit && isEnabled()) {
        // The glow is centred at x = 13.5 with radius 9, so it ends at 22.5, before the text area
        // at 24.
        QRadialGradient glow(lampRect.center(), d);
        QColor halo = lamp_;
        halo.setAlpha(110);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lampRect.center(), d, d);
    }
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.setBrush(lampColour);
    p.drawEllipse(lampRect);

    p.setPen(isEnabled() ? pal.color(QPalette::ButtonText)
                         : pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect().adjusted(24, 0, -6, 0), Qt::AlignCenter, text());
}

} // namespace kv90
