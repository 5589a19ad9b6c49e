#include "widgets/CurveColumns.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace kv90 {

namespace {

// One column's points: the first and last in drawing order, and the extremes.
struct Column {
    int x = 0, first = 0, low = 0, high = 0, last = 0;
};

// Whether a segment between columns a and b lights a column the page shows. The wide line
// also lights the column right of each pixel, so column -1 counts.
bool Reaches(int a, int b, int width) {
    return std::max(a, b) >= -1 && std::min(a, b) <= width - 1;
}

} // namespace

void CurveColumns::Reduce(const QPolygon& run, int width, std::vector<QPolygon>& out) {
    std::vector<Column> columns;
    for (const QPoint& p : run) {
        if (columns.empty() || columns.back().x != p.x()) {
            columns.push_back({p.x(), p.y(), p.y(), p.y(), p.y()});
            continue;
        }
        Column& c = columns.back();
        c.low = std::min(c.low, p.y());
        c.high = std::max(c.high, p.y());
        c.last = p.y();
    }
    QPolygon line;
    auto flush = [&] {
        if (!line.isEmpty()) out.push_back(std::move(line));
        line = QPolygon();
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        // A column is kept when it or a segment to a neighbour can be seen.
        const bool seen = Reaches(c.x, c.x, width) ||
                          (i > 0 && Reaches(columns[i - 1].x, c.x, width)) ||
                          (i + 1 < columns.size() && Reaches(c.x, columns[i + 1].x, width));
        if (!seen) {
            flush();
            continue;
        }
        // The first point enters the column, the vertical strokes cover low .. high, the last
        // leaves it towards the next column.
        CurveColumns::Append(line, QPoint(c.x, c.first));
        if (c.low != c.high) {
            const bool downFirst = std::abs(c.first - c.low) <= std::abs(c.first - c.high);
            CurveColumns::Append(line, QPoint(c.x, downFirst ? c.low : c.high));
            CurveColumns::Append(line, QPoint(c.x, downFirst ? c.high : c.low));
        }
        CurveColumns::Append(line, QPoint(c.x, c.last));
    }
    flush();
}

void CurveColumns::DrawWide(QPainter& p, QPolygon& run, const QColor& colour) {
    // The one-pixel line and its copies light the pixels of the wide pen without the cost
    // of stroking its outline.
    const QPen pen = p.pen();
    p.setPen(QPen(colour, 1));
    for (const QPoint step : {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 1)}) {
        run.translate(step);
        p.drawPolyline(run);
    }
    run.translate(0, -1);
    p.setPen(pen);
}

} // namespace kv90
