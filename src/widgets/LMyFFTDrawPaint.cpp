// Response plot: the cached pages and what is painted over the plot page at every update.
#include "CurveColumns.h"
#include "LMyFFTDraw.h"
#include "VclColor.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv90 {

namespace {

// log10 of the frequencies labelled below the plot; a narrow plot shows the first four.
constexpr double kXLabelLogs[] = {1.301029996, 2.0,         3.0,         4.0,         4.301029996,
                                  1.698970004, 2.301029996, 2.698970004, 3.301029996, 3.698970004};
constexpr int kWideLabelWidth = 800;
constexpr uint32_t kOverlayGrey = 0x808080;
constexpr int kOverlayAlpha = 30;

// Font sizes are given in points at 96 dpi, as the panel's texts were laid out.
QFont SizedFont(const QString& family, int points) {
    QFont f(family.isEmpty() ? QStringLiteral("Tahoma") : family);
    f.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    return f;
}

// Text with its top-left corner at (x, y).
void TextAt(QPainter& p, int x, int y, const QString& text) {
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

} // namespace

void LMyFFTDraw::paintEvent(QPaintEvent* event) {
    // A new size, or a screen of another resolution.
    if (size() != laidOut_ || pages_[kPlotPage].image.devicePixelRatio() != devicePixelRatioF())
        needLayout_ = true;
    if (needLayout_) dirty_ = Dirty::All;
    if (dirty_ != Dirty::None) RenderPages();
    QPainter p(this);
    for (int i = 0; i < kPageCount; ++i) {
        if (i == kCoordPage || !pages_[size_t(i)].rect.isValid()) continue;
        if (pages_[size_t(i)].rect.intersects(event->rect()))
            p.drawImage(pages_[size_t(i)].rect.topLeft(), pages_[size_t(i)].image);
    }
    const QRect plot = PlotRect();
    if (!plot.isValid()) return;
    if (hasFocus()) {
        // Where the band keys go: a dotted frame inside the plot's edge.
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    p.setClipRect(plot);
    p.translate(plot.topLeft());
    PaintDecorations(p);
}

void LMyFFTDraw::RenderPages() {
    if (needLayout_) Layout();
    const bool all = dirty_ == Dirty::All;
    const bool grid = dirty_ != Dirty::Curves;
    dirty_ = Dirty::None;
    if (width() <= 0 || height() <= 0) return;
    RenderPlotPage(grid);
    if (!all) return;
    RenderXLabels();
    RenderYLabels();
    RenderTitles();
}

std::vector<double> LMyFFTDraw::GridValues(bool xAxis) const {
    std::vector<double> out;
    if (xAxis && xFormat_ == TMyAxisFormat::Linear) {
        return out; // the linear frequency grid is drawn by decades below
    }
    const TMyAxisFormat format = xAxis ? xFormat_ : yFormat_;
    const double lo = xAxis ? xMin_ : yMin_, hi = xAxis ? xMax_ : yMax_;
    const int between = xAxis ? numVertGrid_ : numHorzGrid_;
    if (format == TMyAxisFormat::Linear) {
        for (int k = 1; k <= between; ++k)
            out.push_back(lo + k * (hi - lo) / (between + 1));
        return out;
    }
    // Log: every power of ten in range and evenly spaced lines between.
    if (lo <= 0 || hi <= 0) return out;
    for (int e = int(std::floor(std::log10(lo))); e <= int(std::ceil(std::log10(hi))); ++e) {
        const double d = std::pow(10.0, e);
        for (int k = 0; k <= between; ++k) {
            const double v = d + k * (d * 10 - d) / (between + 1);
            if (v >= lo && v <= hi) out.push_back(v);
        }
    }
    return out;
}

void LMyFFTDraw::RenderPlotPage(bool grid) {
    Page& page = pages_[kPlotPage];
    const int W = page.rect.width(), H = page.rect.height();
    if (W <= 0 || H <= 0) return;
    // The grid and axes change with the settings only; new curves start from a copy of them,
    // drawn into the page's own pixels (no new image at every change).
    if (grid || gridPage_.size() != page.image.size()) {
        gridPage_ = QImage(page.image.size(), QImage::Format_RGB32);
        gridPage_.setDevicePixelRatio(page.image.devicePixelRatio());
        gridPage_.fill(QColorOf(color_));
        QPainter g(&gridPage_);
        RenderGrid(g, W, H);
        // Sizes and scales change with the grid: the lines are built again.
        for (auto& plot : plots_)
            plot->lineCurrent = plot->columnsCurrent = false;
        overlay_.pointsCurrent = false;
        curvesInk_.reset();
    }
    QPainter p(&page.image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Away from the curves drawn last the page holds the grid alone: only their ink is put
    // back, not every pixel of the page at every drag step.
    if (!curvesInk_ || page.image.devicePixelRatio() != 1.0)
        p.drawImage(0, 0, gridPage_);
    else
        for (const QRect& strip : *curvesInk_)
            if (!strip.isEmpty()) p.drawImage(strip.topLeft(), gridPage_, strip);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    curvesInk_ = RenderCurves(p, W, H);
}

void LMyFFTDraw::RenderGrid(QPainter& p, int W, int H) {
    const QColor axis = QColorOf(axisColor_), grid = QColorOf(gridColor_);

    const std::vector<double> horz = GridValues(false);
    if (showHorzGrid_) {
        p.setPen(grid);
        for (double v : horz)
            p.drawLine(0, int(ScreenY(v)), W, int(ScreenY(v)));
    }
    // Frequency lines: decades in the axis colour, the lines between in the grid colour.
    std::vector<std::pair<int, bool>> vert; // pixel, is a decade
    if (xFormat_ == TMyAxisFormat::Linear) {
        for (int d = 1; d <= 14; ++d)
            for (int m = 1; m <= 10; ++m)
                vert.emplace_back(int(ScreenX(FrequencyPosition(m * std::pow(10.0, d)))), m == 1);
    } else {
        for (double v : GridValues(true)) {
            const double l = std::log10(v);
            vert.emplace_back(int(ScreenX(v)), std::abs(l - std::round(l)) < 1e-9);
        }
    }
    if (showVertGrid_) {
        for (const auto& [x, decade] : vert) {
            if (x < -1 || x > W) continue;
            p.setPen(decade ? axis : grid);
            p.drawLine(x, 0, x, H);
        }
    }
    p.setPen(axis);
    if (showHorzTicks_)
        for (double v : horz)
            p.drawLine(0, int(ScreenY(v)), horzTickLength_, int(ScreenY(v)));
    if (showVertTicks_)
        for (const auto& [x, decade] : vert)
            if (x >= -1 && x <= W) p.drawLine(x, H, x, H - vertTickLength_ - 2);
    const bool box = axisStyle_ == TMyAxisStyle::Box || axisStyle_ == TMyAxisStyle::CenteredBox;
    const bool centred =
        axisStyle_ == TMyAxisStyle::Centered || axisStyle_ == TMyAxisStyle::CenteredBox;
    if (box) p.drawRect(0, 0, W - 1, H - 1);
    if (centred) {
        if (yMax_ != yMin_) p.drawLine(0, int(ScreenY(0)), W, int(ScreenY(0)));
        if (xMax_ != xMin_) p.drawLine(int(ScreenX(0)), 0, int(ScreenX(0)), H);
    }
    if (axisStyle_ == TMyAxisStyle::LB) {
        p.drawLine(0, 0, 0, H - 1);
        p.drawLine(0, H - 1, W, H - 1);
    }
}

void LMyFFTDraw::BuildLine(PlotMember& plot, int W, int H) const {
    const size_t n = plot.y.size();
    if (!plot.columnsCurrent) {
        plot.columns.resize(n);
        for (size_t i = 0; i < n; ++i)
            plot.columns[i] = int(ScreenX(plot.x[i]));
        plot.columnsCurrent = true;
    }
    // Points far outside the page are only moved to: they end a run.
    plot.line.clear();
    QPolygon run(static_cast<qsizetype>(n));
    QPoint* out = run.data();
    qsizetype count = 0;
    auto flush = [&] {
        if (count > 1) {
            run.resize(count);
            CurveColumns::Reduce(run, W, plot.line);
            run.resize(qsizetype(n));
            out = run.data();
        }
        count = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        const int x = plot.columns[i], y = int(ScreenY(plot.y[i]));
        if (x < -2 * W || x >= 3 * W || y < -2 * H || y >= 3 * H) {
            flush();
            continue;
        }
        // Consecutive points on the same pixel add nothing to the line.
        if (count == 0 || out[count - 1] != QPoint(x, y)) out[count++] = QPoint(x, y);
    }
    flush();
    plot.lineCurrent = true;
}

std::vector<QRect> LMyFFTDraw::RenderCurves(QPainter& p, int W, int H) {
    // Curves, newest first; a curve's squares lie under its line. On a page of device pixels
    // the lines are set in the page's pixels (the painter has no drawing waiting).
    QImage& page = pages_[kPlotPage].image;
    const bool direct = page.devicePixelRatio() == 1.0 && page.format() == QImage::Format_RGB32;
    // The ink strip by strip: a steep cut at one end leaves the rest of the page's strips short.
    std::vector<QRect> ink(size_t((W + kInkStrip - 1) / kInkStrip));
    const QRect pageRect(0, 0, W, H);
    auto addInk = [&](const QRect& r) {
        // The wide line reaches a pixel right of and below its points; a margin for the pens.
        const QRect reach = r.adjusted(-2, -2, 3, 3).intersected(pageRect);
        if (reach.isEmpty()) return;
        for (int s = reach.left() / kInkStrip; s <= reach.right() / kInkStrip; ++s)
            ink[size_t(s)] |= reach.intersected(QRect(s * kInkStrip, 0, kInkStrip, H));
    };
    auto addRuns = [&](const std::vector<QPolygon>& runs) {
        for (const QPolygon& run : runs)
            for (qsizetype i = 0; i < run.size(); ++i)
                addInk(QRect(run[i], run[i + 1 < run.size() ? i + 1 : i]).normalized());
    };
    for (const auto& plot : plots_) {
        const QColor c = QColorOf(plot->colour);
        if (plot->style != psLine) {
            p.setPen(QPen(c, 1));
            p.setBrush(plot->style == psSquares || plot->style == psLineSquares
                           ? QBrush(c)
                           : QBrush(QColorOf(color_)));
            for (size_t i = 0; i < plot->y.size(); ++i) {
                const int x = int(ScreenX(plot->x[i])), y = int(ScreenY(plot->y[i]));
                if (x < -2 * W || x >= 3 * W || y < -2 * H || y >= 3 * H) continue;
                const QRect square(QPoint(x - pointSize_, y - pointSize_),
                                   QPoint(x + pointSize_, y + pointSize_));
                p.drawRect(square);
                addInk(square);
            }
            p.setBrush(Qt::NoBrush);
        }
        const bool lines = plot->style == psLine || plot->style == psLineSquares ||
                           plot->style == psLineHollowSquares;
        if (!lines) continue;
        if (!plot->lineCurrent) BuildLine(*plot, W, H);
        addRuns(plot->line);
        if (direct && c.alpha() == 255) {
            // One mask for every plot of the window (they paint in turn, on this thread).
            static QImage mask;
            CurveColumns::DrawWide(page, plot->line, c.rgb(), mask);
            continue;
        }
        for (QPolygon& run : plot->line)
            CurveColumns::DrawWide(p, run, c);
    }
    return ink;
}

QString LMyFFTDraw::XLabelText(double hertz) const {
    if (hertz < 1000)
        return FloatText(hertz, xLabelFormat_, xLabelPrecision_, xLabelDigits_) + "Hz";
    return FloatText(hertz * 0.001, xLabelFormat_, xLabelPrecision_, xLabelDigits_) + "K" + "Hz";
}

QStringList LMyFFTDraw::XLabelTexts() const {
    QStringList out;
    if (!showXLabel_) return out;
    const int count = width() >= kWideLabelWidth ? 10 : 4;
    for (int i = 0; i < count; ++i)
        out << XLabelText(std::pow(10.0, kXLabelLogs[i]));
    return out;
}

QStringList LMyFFTDraw::YLabelTexts() const {
    QStringList out;
    if (!showYLabel_) return out;
    auto text = [&](double v) {
        return FloatText(v, yLabelFormat_, yLabelPrecision_, yLabelDigits_);
    };
    if (yFormat_ == TMyAxisFormat::Log) {
        for (int e = int(std::ceil(std::log10(yMin_))); e <= int(std::floor(std::log10(yMax_)));
             ++e)
            out << text(std::pow(10.0, e));
        return out;
    }
    out << "+" + text(yMax_) + "dB" << text(yMin_) + "dB";
    for (int k = 2, previous = 0; previous < numHorzGrid_ - 1; previous = k, k += 2) {
        const double v = yMin_ + k * (yMax_ - yMin_) / (numHorzGrid_ + 1);
        out << (v > 0 ? "+" : "") + text(v) + "dB";
    }
    return out;
}

void LMyFFTDraw::RenderXLabels() {
    Page& page = pages_[kXLabelPage];
    if (!page.rect.isValid()) return;
    page.image.fill(QColorOf(color_));
    if (!showXLabel_) return;
    QPainter p(&page.image);
    p.setFont(axisLabelFont_);
    p.setPen(axisLabelColour_);
    const QStringList texts = XLabelTexts();
    for (int i = 0; i < texts.size(); ++i) {
        const double x = ScreenX(FrequencyPosition(std::pow(10.0, kXLabelLogs[i])));
        TextAt(p, int(x - p.fontMetrics().horizontalAdvance(texts[i]) / 2.0), 1, texts[i]);
    }
}

void LMyFFTDraw::RenderYLabels() {
    Page& page = pages_[kYLabelPage];
    if (!page.rect.isValid()) return;
    page.image.fill(QColorOf(color_));
    if (!showYLabel_) return;
    QPainter p(&page.image);
    p.setFont(axisLabelFont_);
    p.setPen(axisLabelColour_);
    const QFontMetrics fm = p.fontMetrics();
    const int w = page.rect.width(), th = fm.height();
    const QStringList texts = YLabelTexts();
    auto right = [&](const QString& t, int y) { TextAt(p, w - fm.horizontalAdvance(t) - 2, y, t); };
    if (yFormat_ == TMyAxisFormat::Log) {
        int e = int(std::ceil(std::log10(yMin_)));
        for (const QString& t : texts)
            right(t, int(ScreenY(std::pow(10.0, e++)) - th / 2));
        return;
    }
    right(texts[0], 0);
    right(texts[1], int(ScreenY(yMin_) - th));
    for (int i = 2, k = 2; i < texts.size(); ++i, k += 2)
        right(texts[i], int(ScreenY(yMin_ + k * (yMax_ - yMin_) / (numHorzGrid_ + 1)) - th / 2));
}

void LMyFFTDraw::RenderTitles() {
    const QColor back = QColorOf(color_);
    for (PageIndex i : {kTitlePage, kXTitlePage, kYTitlePage, kYTitleScratchPage, kRightMarginPage})
        if (pages_[i].rect.isValid()) pages_[i].image.fill(back);
    const int plotW = PlotWidth(), plotH = PlotHeight();
    if (showPlotTitle_ && pages_[kTitlePage].rect.isValid()) {
        QPainter p(&pages_[kTitlePage].image);
        p.setFont(plotTitleFont_);
        p.setPen(plotTitleColour_);
        const QFontMetrics fm = p.fontMetrics();
        const int x =
            pages_[kPlotPage].rect.left() + (plotW - fm.horizontalAdvance(plotTitle_)) / 2;
        TextAt(p, x, pages_[kTitlePage].rect.height() - 3 * fm.height() / 2, plotTitle_);
    }
    if (showXTitle_ && pages_[kXTitlePage].rect.isValid()) {
        QPainter p(&pages_[kXTitlePage].image);
        p.setFont(axisTitleFont_);
        p.setPen(axisTitleColour_);
        const QFontMetrics fm = p.fontMetrics();
        TextAt(p, (plotW - fm.horizontalAdvance(xTitle_)) / 2,
               pages_[kXTitlePage].rect.height() - 3 * fm.height() / 2, xTitle_);
    }
    if (showYTitle_ && pages_[kYTitlePage].rect.isValid()) {
        QPainter p(&pages_[kYTitlePage].image);
        p.setFont(axisTitleFont_);
        p.setPen(axisTitleColour_);
        const QFontMetrics fm = p.fontMetrics();
        TextAt(p, fm.height() / 2, (plotH - fm.horizontalAdvance(yTitle_)) / 2, yTitle_);
    }
}

// --- painted over the plot page at every update --------------------------------------------

void LMyFFTDraw::PaintDecorations(QPainter& p) const {
    PaintBlocks(p);
    PaintStoredText(p);
    if (overlay_.shown) PaintOverlay(p);
    PaintTexts(p, LaidOutTexts());
}

QRect LMyFFTDraw::MarkerBody(int n) const {
    if (n < 0 || n >= kBlockCount) return {};
    const Block& b = blocks_[size_t(n)];
    return {int(ScreenX(b.x)) - 6, int(ScreenY(b.y)) - 6, 13, 13};
}

const QPixmap& LMyFFTDraw::MarkerSprite(bool round, uint32_t colour, qreal ratio) const {
    const auto key = std::make_tuple(round, colour, ratio);
    auto it = markerSprites_.find(key);
    if (it != markerSprites_.end()) return it->second;
    // The 7-pixel box drawn with a pen 5 pixels wide covers a 12-pixel circle or square (the
    // hatched inside is all but hidden by the pen): filled at once, not stroked. Drawn at a
    // whole-pixel offset, the sprite lights the pixels the shape itself would.
    QPixmap sprite((QSizeF(13, 13) * ratio).toSize());
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    QPainter s(&sprite);
    s.setPen(Qt::NoPen);
    s.setBrush(QColorOf(colour));
    const QRectF outer(0.5, 0.5, 12, 12);
    if (round)
        s.drawEllipse(outer);
    else
        s.drawRect(outer);
    return markerSprites_.emplace(key, std::move(sprite)).first->second;
}

void LMyFFTDraw::PaintBlocks(QPainter& p) const {
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int n = 0; n < kBlockCount; ++n) {
        const Block& b = blocks_[size_t(n)];
        if (!b.used || b.hidden) continue;
        const int kind = int(b.kind);
        const bool round = !(kind == 0 || kind == 2 || kind == 3);
        p.drawPixmap(MarkerBody(n).topLeft(), MarkerSprite(round, b.colour, ratio));
    }
}

void LMyFFTDraw::PaintTexts(QPainter& p, const std::vector<PlacedText>& texts) const {
    for (const PlacedText& t : texts) {
        if (t.role == PlacedText::MarkerLabel) {
            const BlockKind kind = blocks_[size_t(t.slot)].kind;
            const QFont& font =
                kind == BlockKind::LowPass || kind == BlockKind::HighPass ? cutFont_ : numberFont_;
            p.setPen(Qt::white);
            p.setFont(font);
            p.drawStaticText(t.origin, LabelText(t.lines.front(), font));
            continue;
        }
        p.setPen(QColorOf(t.role == PlacedText::Readout ? overlay_.colour : Vcl::White));
        p.setFont(paramFont_);
        for (int i = 0; i < t.lines.size(); ++i)
            TextAt(p, t.origin.x(), t.origin.y() + 13 * i, t.lines[i]);
    }
}

const QStaticText& LMyFFTDraw::LabelText(const QString& text, const QFont& font) const {
    // The marker labels are laid out once; only their places change.
    auto it = labelCache_.find(text);
    if (it == labelCache_.end()) {
        QStaticText label(text);
        label.setTextFormat(Qt::PlainText);
        label.prepare(QTransform(), font);
        it = labelCache_.emplace(text, std::move(label)).first;
    }
    return it->second;
}

void LMyFFTDraw::PaintStoredText(QPainter& p) const {
    if (storedText_.text.isEmpty()) return;
    p.setFont(SizedFont(storedText_.font, storedText_.size));
    p.setPen(QColorOf(storedText_.colour));
    TextAt(p, storedText_.x, storedText_.y, storedText_.text);
}

void LMyFFTDraw::PaintOverlay(QPainter& p) const {
    const Overlay& o = overlay_;
    if (o.curve.empty()) return;
    const double W = PlotWidth(), H = PlotHeight();
    // The band's own curve through its integer pixels. Neighbouring points lie a pixel or so
    // apart, where a cardinal spline and the straight segments light the same pixels; the
    // segments cost a fraction of the spline. (Merging flat stretches would blend a few joint
    // pixels of the translucent pen once instead of twice: the points stay as they are.)
    if (!o.pointsCurrent) {
        QPolygonF& pts = o.points;
        pts.clear();
        pts.reserve(qsizetype(o.curve.size()));
        const double sx = W / (xMax_ - xMin_), sy = H / (yMax_ - yMin_);
        // Only the points over the page and one beyond each edge: the closing segments run
        // outside the page either way, so the same pixels are lit.
        const double end = double(o.curve.size() - 1);
        const size_t first = size_t(std::clamp(std::floor(std::min(xMin_, xMax_)) - 1, 0.0, end));
        const size_t last = size_t(std::clamp(std::ceil(std::max(xMin_, xMax_)) + 1, 0.0, end));
        for (size_t i = first; i <= last; ++i) {
            const QPointF pt(std::trunc(sx * (double(i) - xMin_)),
                             std::trunc(H - sy * (o.curve[i] - yMin_)));
            if (pts.empty() || pts.back() != pt) pts.push_back(pt);
        }
        o.pointsCurrent = true;
    }
    QPolygonF pts = o.points;
    const QColor grey = QColorOf(kOverlayGrey, kOverlayAlpha);
    p.setPen(QPen(grey, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts);
    const double left = ScreenX(10.0), rightX = ScreenX(20000.0), zero = ScreenY(0);
    const double shelfEdge = o.gain >= 0 ? ScreenY(yMax_) : ScreenY(yMin_);
    if (o.t == 0) {
        pts << QPointF(left, zero) << QPointF(rightX, zero);
    } else if (o.t == 1) {
        pts << QPointF(rightX, zero) << QPointF(left, zero) << QPointF(left, shelfEdge);
    } else if (o.t == 2) {
        pts << QPointF(rightX, shelfEdge) << QPointF(rightX, zero) << QPointF(left, zero);
    } else {
        pts << QPointF(rightX, zero) << QPointF(rightX, ScreenY(yMin_))
            << QPointF(left, ScreenY(yMin_));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    p.drawPolygon(pts, Qt::OddEvenFill);
    p.setBrush(Qt::NoBrush);
}

} // namespace kv90
