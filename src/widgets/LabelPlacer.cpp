#include "widgets/LabelPlacer.h"

#include <limits>

namespace kv90 {

int LabelPlacer::Overlap(const QRect& r, int limit) const {
    // Outside the plot counts as covered: such a text would be cut.
    const QRect inside = r.intersected(area_);
    int covered =
        r.width() * r.height() - (inside.isEmpty() ? 0 : inside.width() * inside.height());
    // Texts that touch read as one ("HLPF"): each keeps a little room around it.
    const QRect padded = r.adjusted(-kGapX, -kGapY, kGapX, kGapY);
    for (const QRect& t : taken_) {
        if (covered >= limit) break; // a place no better than one found: no need to count on
        const QRect i = padded.intersected(t);
        if (!i.isEmpty()) covered += i.width() * i.height();
    }
    return covered;
}

std::optional<QRect> LabelPlacer::Place(QSize size, const std::vector<QPoint>& candidates,
                                        bool optional) {
    std::optional<QRect> best;
    int bestOverlap = std::numeric_limits<int>::max();
    for (const QPoint& c : candidates) {
        const QRect r(c, size);
        const int overlap = Overlap(r, bestOverlap);
        if (overlap < bestOverlap) {
            best = r;
            bestOverlap = overlap;
            if (overlap == 0) break;
        }
    }
    if (!best || (optional && bestOverlap > 0)) return std::nullopt;
    taken_.push_back(*best);
    return best;
}

} // namespace kv90
