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
    columns.reserve(size_t(run.size()));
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
    // Gathered in a plain vector (no shared-data checks at every point), then handed over.
    std::vector<QPoint> line;
    line.reserve(4 * columns.size());
    auto flush = [&] {
        if (!line.empty()) out.emplace_back(line.begin(), line.end());
        line.clear();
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

void CurveColumns::DrawWide(QImage& page, const std::vector<QPolygon>& runs, QRgb colour,
                            QImage& mask) {
    if (runs.empty() || page.isNull()) return;
    const int maskW = page.width() + 2, maskH = page.height() + 2;
    // One mask serves pages of any size: it only grows, and the part beyond this page is
    // clipped off.
    if (mask.width() < maskW || mask.height() < maskH || mask.format() != QImage::Format_RGB32) {
        mask = QImage(std::max(mask.width(), maskW), std::max(mask.height(), maskH),
                      QImage::Format_RGB32);
        mask.fill(Qt::black);
    }
    // Per mask column, the rows the line can light there: a segment lights nothing further
    // than a pixel (the pen's square cap) outside its points' box.
    std::vector<int> low(size_t(maskW), maskH), high(size_t(maskW), -1);
    for (const QPolygon& run : runs)
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QPoint a = run[i], b = run[i + 1 < run.size() ? i + 1 : i];
            const int left = std::max(std::min(a.x(), b.x()), 0);
            const int right = std::min(std::max(a.x(), b.x()) + 2, maskW - 1);
            const int top = std::max(std::min(a.y(), b.y()), 0);
            const int bottom = std::min(std::max(a.y(), b.y()) + 2, maskH - 1);
            for (int x = left; x <= right; ++x) {
                low[size_t(x)] = std::min(low[size_t(x)], top);
                high[size_t(x)] = std::max(high[size_t(x)], bottom);
            }
        }
    {
        // Mask pixel (x + 1, y + 1) is page pixel (x, y): the row and column before the page
        // are kept, as the copies moved right and down bring them in.
        QPainter m(&mask);
        m.setClipRect(0, 0, maskW, maskH);
        m.translate(1, 1);
        m.setPen(QPen(QColor(255, 255, 255), 1));
        for (const QPolygon& run : runs)
            m.drawPolyline(run);
    }
    constexpr QRgb kClear = 0xFF000000; // black, as an RGB32 image holds it
    const uchar* bits = mask.constBits();
    const qsizetype stride = mask.bytesPerLine();
    auto lit = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(bits + y * stride)[x] != kClear;
    };
    // Page pixel (x, y) takes the colour where the line lights it, the pixel left of it or the
    // pixel above it.
    uchar* out = page.bits();
    const qsizetype outStride = page.bytesPerLine();
    for (int x = 0; x < page.width(); ++x) {
        const int from = std::max(std::min(low[size_t(x)], low[size_t(x) + 1]) - 1, 0);
        const int to = std::min(std::max(high[size_t(x)], high[size_t(x) + 1]), page.height() - 1);
        for (int y = from; y <= to; ++y)
            if (lit(x + 1, y + 1) || lit(x, y + 1) || lit(x + 1, y))
                reinterpret_cast<QRgb*>(out + y * outStride)[x] = colour;
    }
    // Cleared for the next call where the line went.
    uchar* clear = mask.bits();
    for (int x = 0; x < maskW; ++x)
        for (int y = low[size_t(x)]; y <= high[size_t(x)]; ++y)
            reinterpret_cast<QRgb*>(clear + y * stride)[x] = kClear;
}

} // namespace kv90
