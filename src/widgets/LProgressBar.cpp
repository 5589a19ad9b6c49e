/*
 * Shows a level as a column of coloured child shapes. Rebuild matches the number of shapes to the
 * zone sizes and paints them unlit, LayoutBlocks spreads them over the widget's height, and
 * SetPosition turns a level into a count and recolours the shapes that change. A shape's brush
 * colour is its only record of being lit, and SetPosition, SetLitColour and LitCount read it back.
 */
#include "LProgressBar.h"

#include "LShape.h"
#include "VclColor.h"

#include <QPalette>
#include <algorithm>

namespace kv90 {

LProgressBar::LProgressBar(QWidget* parent)
    : QFrame(parent), unlit_{Vcl::Maroon, Vcl::Olive, Vcl::Green}, lit_{Vcl::Red, Vcl::Yellow,
                                                                        Vcl::Lime} {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    resize(14, 132);
    laidOut_ = size();
    Rebuild();
}

int LProgressBar::ZoneOf(int k) const {
    if (k < zoneSize_[0]) return 0;
    if (k < zoneSize_[0] + zoneSize_[1]) return 1;
    return 2;
}

void LProgressBar::Rebuild() {
    const int n = std::max(0, zoneSize_[0]) + std::max(0, zoneSize_[1]) + std::max(0, zoneSize_[2]);
    while (int(blocks_.size()) > n) {
        delete blocks_.back();
        blocks_.pop_back();
    }
    while (int(blocks_.size()) < n) {
        auto* shape = new LShape(this);
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        shape->show();
        blocks_.push_back(shape);
    }
    for (int k = 0; k < n; ++k) {
        blocks_[size_t(k)]->setObjectName(QStringLiteral("shape%1").arg(k + 1));
        blocks_[size_t(k)]->SetBrushColor(unlit_[ZoneOf(k)]);
    }
    LayoutBlocks();
}

void LProgressBar::LayoutBlocks() {
    const int n = int(blocks_.size());
    if (n == 0) return;
    const int w = width(), h = height();
    for (int k = 0; k < n; ++k) {
        // Neighbours overlap by a pixel or two so no gap shows between blocks.
        const int top = int(double(h) / n * k) - 1;
        // At height 132 with 5 blocks the tops are -1, 25, 51, 78 and 104, each block 28 high, so
        // the last one ends on the bottom row. Multiplying before truncating keeps rounding errors
        // from adding up.
        blocks_[size_t(k)]->setGeometry(0, top, w, h / n + 2);
    }
    laidOut_ = size();
}

void LProgressBar::paintEvent(QPaintEvent* event) {
    if (size() != laidOut_) LayoutBlocks();
    QFrame::paintEvent(event);
}

void LProgressBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (size() != laidOut_) LayoutBlocks();
}

void LProgressBar::SetFirstNum(int n) {
    zoneSize_[0] = n;
    Rebuild();
}
void LProgressBar::SetSecondNum(int n) {
    zoneSize_[1] = n;
    Rebuild();
}
void LProgressBar::SetThirdNum(int n) {
    zoneSize_[2] = n;
    Rebuild();
}

void LProgressBar::SetPosition(int level) {
    if (level == position_) return;
    // std::clamp needs ordered bounds, so the lower one is never above max_.
    position_ = std::clamp(level, std::min(min_, max_), max_);
    const int n = int(blocks_.size());
    if (n == 0) return;
    // The count assumes a range starting at 0; the step is kept in single precision.
    const float step = float(max_) / float(n);
    // With max_ 100 and 5 blocks a step is 20, so position 50 gives 2.5 and lights 2 blocks. A
    // max_ of zero or below lights them all.
    int lit = step > 0 ? int(float(position_) / step) : n;
    lit = std::clamp(lit, 0, n);
    // Float rounding may leave a full level one block short, which this makes up.
    if (level >= max_ && lit < n) ++lit;
    for (int k = 0; k < n; ++k) {
        LShape* b = blocks_[size_t(k)];
        const uint32_t c = b->BrushColor();
        const bool on = k >= n - lit; // the bottom `lit` blocks
        for (int z = 0; z < 3; ++z) {
            // Only blocks in the opposite state change; anything else is left alone.
            if (on && c == unlit_[z]) {
                b->SetBrushColor(lit_[z]);
                break;
            }
            if (!on && c == lit_[z]) {
                b->SetBrushColor(unlit_[z]);
                break;
            }
        }
    }
}

void LProgressBar::SetUnlitColour(int zone, uint32_t c) {
    if (c == unlit_[zone]) return;
    unlit_[zone] = c;
    // Lit blocks of the zone are repainted too, and count as unlit until SetPosition lights them
    // again.
    for (int k = 0; k < int(blocks_.size()); ++k)
        if (ZoneOf(k) == zone) blocks_[size_t(k)]->SetBrushColor(c);
}

void LProgressBar::SetLitColour(int zone, uint32_t c) {
    if (c == lit_[zone]) return;
    // The old lit colour identifies the lit blocks, so the new one is stored only after the loop.
    for (int k = 0; k < int(blocks_.size()); ++k)
        if (ZoneOf(k) == zone && blocks_[size_t(k)]->BrushColor() == lit_[zone])
            blocks_[size_t(k)]->SetBrushColor(c);
    lit_[zone] = c;
}

int LProgressBar::LitCount() const {
    int lit = 0;
    for (size_t k = 0; k < blocks_.size(); ++k)
        for (int z = 0; z < 3; ++z)
            if (blocks_[k]->BrushColor() == lit_[z]) {
                ++lit;
                // Stops a block from counting twice when two zones share a lit colour.
                break;
            }
    return lit;
}

} // namespace kv90
