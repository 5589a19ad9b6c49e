// Places the texts of a plot so that none covers another or a marker.
//
// The markers are laid down first and stay where they are; each text is then given the first
// of its candidate places that lies inside the plot and clear of everything placed before it.
// Earlier texts win, so callers place the most important texts first.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kv90 {

class LabelPlacer {
  public:
    explicit LabelPlacer(const QRect& area) : area_(area) {}

    // A place nothing else may cover (a marker).
    void Reserve(const QRect& r) { taken_.push_back(r); }

    // The first candidate (top-left corners, in order of preference) where a box of `size`
    // lies inside the area and clear of all placed so far; the box is taken. Without a clear
    // place: nothing when `optional`, else the candidate that covers the least.
    std::optional<QRect> Place(QSize size, const std::vector<QPoint>& candidates, bool optional);

    // Pixels kept free between a text and anything else; more above and below than a
    // text's own lines have, so texts of two bands stacked do not read as one.
    static constexpr int kGapX = 3, kGapY = 5;

  private:
    // The area of r covered, counted up to `limit` at least.
    int Overlap(const QRect& r, int limit) const;

    QRect area_;
    std::vector<QRect> taken_;
};

} // namespace kv90
