// A curve's line reduced to what the screen can show.
//
// A response curve has 4096 points and its plot about 1000 pixel columns. Within one column
// every segment of the line is vertical, so the pixels it lights there are the span from the
// column's lowest to its highest point, whatever order the points come in: the first, lowest,
// highest and last point of each column light exactly the pixels all of them light, and the
// segments between columns stay as they were. Peaks and notches narrower than a pixel keep
// their full height.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <vector>

class QPainter;

namespace kv90 {

class CurveColumns {
  public:
    // One run of the line (pixel points in drawing order) reduced to at most four points a
    // column, without the parts that cannot reach a page `width` pixels wide (columns 0 ..
    // width-1; the wide line reaches a column to the right). Appends the runs left to `out`.
    static void Reduce(const QPolygon& run, int width, std::vector<QPolygon>& out);

    // Appends p to a line of pixel points: a repeat of the last point is left out, and a
    // point that carries a row further along (the last two points on its row, it beyond
    // them) replaces the last point, so flat stretches of a curve become one segment. The
    // same pixels are lit (with an opaque pen: a translucent one blends some joints twice
    // when drawn point by point).
    template <class Line, class Point> static void Append(Line& line, const Point& p) {
        const auto n = line.size();
        if (n > 0 && line[n - 1] == p) return;
        if (n > 1) {
            const Point& a = line[n - 2];
            const Point& b = line[n - 1];
            if (a.y() == b.y() && b.y() == p.y() && (a.x() < b.x()) == (b.x() < p.x())) {
                line[n - 1] = p;
                return;
            }
        }
        line.push_back(p);
    }

    // The line two pixels wide, as every curve is drawn: the one-pixel line and its copies a
    // pixel to the right and a pixel down. `run` is moved and moved back.
    static void DrawWide(QPainter& p, QPolygon& run, const QColor& colour);

    // The same pixels set straight in an opaque RGB32 page of device pixels (no scaling), for
    // an opaque colour: the one-pixel line is stroked once into `mask` (RGB32, at least a
    // pixel larger than the page on every side, all clear between calls and shared by pages
    // of any size), and every pixel it lights, with its neighbours to the right and below,
    // takes the colour.
    static void DrawWide(QImage& page, const std::vector<QPolygon>& runs, QRgb colour,
                         QImage& mask);
};

} // namespace kv90
