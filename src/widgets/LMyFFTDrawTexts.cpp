// Response plot: where the marker labels and the band readouts go, clear of each other.
#include "LMyFFTDraw.h"
#include "LabelPlacer.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>

namespace kv90 {

namespace {

QString FreqText(double hertz) {
    char buf[48];
    if (hertz >= 1000)
        std::snprintf(buf, sizeof buf, "%4.2fKHz", hertz * 0.001);
    else
        std::snprintf(buf, sizeof buf, "%4.1fHz", hertz);
    return QString::fromLatin1(buf);
}

// The ink of lines drawn `step` pixels apart from a top-left corner at (0, 0).
QRect InkRect(const QFontMetrics& fm, const QStringList& lines, int step) {
    QRect ink;
    for (int i = 0; i < lines.size(); ++i)
        ink |= fm.tightBoundingRect(lines[i]).translated(0, fm.ascent() + step * i);
    return ink;
}

QString Printf(const char* fmt, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, fmt, v);
    return QString::fromLatin1(buf);
}

} // namespace

const std::vector<LMyFFTDraw::PlacedText>& LMyFFTDraw::LaidOutTexts() const {
    // Laid out again only when a marker, the readout or the page changed: a drag changes
    // them at every step, a new curve alone does not.
    std::vector<double> key = {
        double(PlotWidth()),    double(PlotHeight()), xMin_, xMax_, yMin_, yMax_,
        double(showAllParams_), double(overlaySlot_)};
    const Overlay& o = overlay_;
    if (o.shown) key.insert(key.end(), {double(o.t), o.gain, o.x, double(o.frequency), o.q});
    for (int n = 0; n < kBlockCount; ++n) {
        const Block& b = blocks_[size_t(n)];
        if (!b.used || b.hidden) continue;
        key.insert(key.end(), {double(n), double(b.ix), double(b.iy), double(int(b.kind)),
                               b.frequency, b.gain, b.q, double(b.typeCode), b.x, b.y});
    }
    if (key != textsKey_) {
        texts_ = LayOutTexts();
        textsKey_ = std::move(key);
    }
    return texts_;
}

std::vector<LMyFFTDraw::PlacedText> LMyFFTDraw::LayOutTexts() const {
    std::vector<PlacedText> out;
    LabelPlacer placer(QRect(0, 0, PlotWidth(), PlotHeight()));
    const QFontMetrics numbers(numberFont_), cuts(cutFont_), params(paramFont_);
    std::vector<int> shown;
    for (int n = 0; n < kBlockCount; ++n)
        if (blocks_[size_t(n)].used && !blocks_[size_t(n)].hidden) {
            shown.push_back(n);
            placer.Reserve(MarkerBody(n));
        }
    // The marker labels: above the marker as usual, else the nearest clear place around it.
    for (int n : shown) {
        const Block& b = blocks_[size_t(n)];
        const bool cut = b.kind == BlockKind::LowPass || b.kind == BlockKind::HighPass;
        const QString label = BlockLabel(n);
        const QFontMetrics& fm = cut ? cuts : numbers;
        auto known = labelInk_.find(label);
        if (known == labelInk_.end())
            known = labelInk_.emplace(label, InkRect(fm, {label}, 0)).first;
        const QRect ink = known->second;
        const QSize size = ink.size();
        const int x = int(ScreenX(b.x)), y = int(ScreenY(b.y));
        // The usual place, as the panel draws it: its ink's corner.
        const int left = (cut ? x - 8 : x - 3) + ink.left(),
                  top = (cut ? y - 20 : y - 23) + ink.top();
        const int w = size.width(), h = size.height();
        const std::vector<QPoint> candidates = {
            {left, top},     {left, y + 8},     {x + 8, y - h / 2},     {x - 8 - w, y - h / 2},
            {x + 8, top},    {x - 8 - w, top},  {x + 8, y + 6},         {x - 8 - w, y + 6},
            {left, top - h}, {left, y + 8 + h}, {x + 8 + w, y - h / 2}, {x - 8 - 2 * w, y - h / 2}};
        if (const auto r = placer.Place(size, candidates, false))
            out.push_back({PlacedText::MarkerLabel, n, *r, r->topLeft() - ink.topLeft(), {label}});
    }
    auto place = [&](PlacedText::Role role, int slot, int t, double gain, double x,
                     double frequency, double q, bool overlayPlacement) {
        const QStringList lines = ParamLines(t, gain, frequency, q);
        const QRect ink = ParamInk(params, lines);
        const QSize size = ink.size();
        std::vector<QPoint> candidates = ParamCandidates(t, gain, x, size, overlayPlacement);
        for (QPoint& c : candidates)
            c += ink.topLeft();
        // The readout of the selected band is always shown; another band's values only
        // where they cover nothing (the band table has them all).
        if (const auto r = placer.Place(size, candidates, role == PlacedText::Parameters))
            out.push_back({role, slot, *r, r->topLeft() - ink.topLeft(), lines});
    };
    const Overlay& o = overlay_;
    if (o.shown) place(PlacedText::Readout, overlaySlot_, o.t, o.gain, o.x, o.frequency, o.q, true);
    if (showAllParams_) {
        for (int n : shown) {
            const Block& b = blocks_[size_t(n)];
            // The selected band shows its own readout.
            const bool own = overlaySlot_ >= 0 ? n == overlaySlot_ : b.x == o.x && b.y == o.gain;
            if (b.kind != BlockKind::NumberedCircle || (o.shown && own)) continue;
            place(PlacedText::Parameters, n, int(b.typeCode - 1.0), b.gain, b.x, b.frequency, b.q,
                  false);
        }
    }
    return out;
}

QRect LMyFFTDraw::ParamInk(const QFontMetrics& fm, const QStringList& lines) const {
    // A drag shows a few new values at every step; the other readouts keep theirs, and each
    // line is measured once (measuring shapes the text).
    if (paramLineInk_.size() > 4096) paramLineInk_.clear();
    QRect ink;
    for (int i = 0; i < lines.size(); ++i) {
        auto known = paramLineInk_.find(lines[i]);
        if (known == paramLineInk_.end())
            known = paramLineInk_.emplace(lines[i], fm.tightBoundingRect(lines[i])).first;
        ink |= known->second.translated(0, fm.ascent() + 13 * i);
    }
    return ink;
}

QStringList LMyFFTDraw::ParamLines(int t, double gain, double frequency, double q) {
    const QString f = FreqText(frequency), g = Printf("%4.1fdB", gain);
    if (t == 0) return {Printf("Q:%4.2f", q), f, g};
    if (t == 1 || t == 2) return {f, g};
    return {f};
}

std::vector<QPoint> LMyFFTDraw::ParamCandidates(int t, double gain, double x, QSize size,
                                                bool overlayPlacement) const {
    const int sx = int(ScreenX(x)), sy = int(ScreenY(gain));
    const int w = size.width(), h = size.height();
    const int lines = t == 0 ? 3 : (t == 1 || t == 2) ? 2 : 1;
    // The usual places: below a raised band, above a lowered one.
    const int below = sy + 20;
    const int above =
        !overlayPlacement && (t == 1 || t == 2) ? sy - 46 : sy - 43 - 13 * (lines - 1);
    std::vector<QPoint> c;
    if (gain > 0)
        c = {{sx - 20, below}, {sx - 20, above}};
    else
        c = {{sx - 20, above}, {sx - 20, below}};
    // Then beside the marker, and step by step further off.
    for (int k = 0; k < 8; ++k) {
        const int dy = 13 * k, dx = 12 * k;
        c.insert(c.end(), {{sx + 10 + dx, sy - h / 2},
                           {sx - 10 - w - dx, sy - h / 2},
                           {sx - 20, below + 13 + dy},
                           {sx - 20, above - 13 - dy},
                           {sx + 10 + dx, below + dy},
                           {sx - 10 - w - dx, below + dy},
                           {sx + 10 + dx, above - dy},
                           {sx - 10 - w - dx, above - dy}});
    }
    return c;
}

} // namespace kv90
