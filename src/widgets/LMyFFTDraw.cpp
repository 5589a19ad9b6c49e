// Response plot: data, settings, coordinates and layout. Drawing is in LMyFFTDrawPaint.cpp.
#include "LMyFFTDraw.h"

#include "VclColor.h"
#include "model/ValueScales.h"

#include <QAccessible>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv90 {

namespace {
// Pixel sizes keep the text height independent of the DPI the screen reports, which point sizes
// would follow.
QFont PixelFont(const QString& family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}
} // namespace

LMyFFTDraw::LMyFFTDraw(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background of such a widget before a paint, so painting has to cover
    // its whole area or old pixels stay behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
    plotTitleFont_ = axisTitleFont_ = axisLabelFont_ = mouseCoordFont_ = PixelFont("Tahoma", 11);
    plotTitleColour_ = axisTitleColour_ = QColorOf(Vcl::Lime);
    axisLabelColour_ = QColorOf(Vcl::Yellow);
    // Marker numbers, cut filter names and readouts, sized as the panel's 11 and 8 point texts.
    numberFont_ = PixelFont("Tahoma", 15);
    cutFont_ = paramFont_ = PixelFont("Tahoma", 11);
    resize(500, 250);
    // The band keys work on the plot itself, also after a click on its background.
    setFocusPolicy(Qt::StrongFocus);
}

LMyFFTDraw::~LMyFFTDraw() = default;

// --- data ----------------------------------------------------------------------------------

bool LMyFFTDraw::StorePlot(std::vector<double> x, std::vector<double> y, int id, uint32_t colour,
                           int style) {
    // The result tells the two cases apart: true when the id was already known, even if nothing
    // changed, and false when a new plot was added.
    for (auto& p : plots_) {
        if (p->id != id) continue;
        // The same points again (a refresh redrawing an unchanged curve) need no drawing.
        if (p->x == x && p->y == y) return true;
        // Two caches with different needs: new y values alone leave columnsCurrent standing, while
        // any change ends lineCurrent. The comparison has to come before x is moved into the plot.
        if (p->x != x) p->columnsCurrent = false;
        p->x = std::move(x); // the colour and style stay as first given
        p->y = std::move(y);
        p->lineCurrent = false;
        DataChanged();
        return true;
    }
    auto p = std::make_unique<PlotMember>();
    p->x = std::move(x);
    p->y = std::move(y);
    p->colour = colour;
    p->style = style;
    p->id = id;
    // New plots go to the front, so plots_ runs from the newest to the oldest.
    plots_.insert(plots_.begin(), std::move(p));
    DataChanged();
    return false;
}

bool LMyFFTDraw::FFTDraw(const double* y, int n, int id, uint32_t colour, int style) {
    n = std::max(n, 0);
    // A curve drawn before over the same point numbers (every drag step, every refresh)
    // takes the new values in place: no copies of its points to compare and move.
    for (auto& p : plots_) {
        if (p->id != id) continue;
        // Other x values or another point count leave the quick path; the code below then builds
        // the numbers 0 .. n-1 and StorePlot replaces the points under the same id.
        if (!IsPointNumbers(p->x, n)) break;
        // The form with four iterators compares the lengths too, so a stored y of another length
        // counts as different and is not read past its end.
        if (std::equal(y, y + n, p->y.begin(), p->y.end())) return true;
        p->y.assign(y, y + n);
        p->lineCurrent = false;
        DataChanged();
        return true;
    }
    std::vector<double> xs(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        xs[size_t(i)] = i;
    return StorePlot(std::move(xs), std::vector<double>(y, y + n), id, colour, style);
}

bool LMyFFTDraw::IsPointNumbers(const std::vector<double>& x, int n) {
    if (int(x.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (x[size_t(i)] != i) return false;
    return true;
}

bool LMyFFTDraw::FFTDraw(const double* x, const double* y, int n, int id, uint32_t colour,
                         int style) {
    n = std::max(n, 0);
    return StorePlot(std::vector<double>(x, x + n), std::vector<double>(y, y + n), id, colour,
                     style);
}

bool LMyFFTDraw::FFTDrawRange(double xFirst, double xLast, const double* y, int n, int id,
                              uint32_t colour, int style) {
    n = std::max(n, 0);
    std::vector<double> xs(static_cast<size_t>(n));
    // Spreads n points evenly with both ends included: five points from 0 to 100 give 0, 25, 50,
    // 75, 100. A single point sits at xFirst, which avoids dividing by n - 1 = 0.
    for (int i = 0; i < n; ++i)
        xs[size_t(i)] = n > 1 ? xFirst + (xLast - xFirst) * i / (n - 1) : xFirst;
    return StorePlot(std::move(xs), std::vector<double>(y, y + n), id, colour, style);
}

bool LMyFFTDraw::RemovePlot(int id) {
    const auto it =
        std::find_if(plots_.begin(), plots_.end(), [id](const auto& p) { return p->id == id; });
    if (it == plots_.end()) return false;
    plots_.erase(it);
    DataChanged();
    return true;
}

int LMyFFTDraw::PlotCount() const {
    return int(plots_.size());
}

void LMyFFTDraw::DataChanged() {
    AutoScale();
    // The plot page reaches the screen with the next page update; labels follow the ranges,
    // which only auto-scaling moves.
    Invalidate(xAutoScale_ || yAutoScale_ ? Dirty::All : Dirty::Curves);
}

// Keeps the marker in plot units and derives its pixel position at once. A slot number out of
// range is ignored. No repaint is asked for here; UpdateCurvePage does that for the plot area.
void LMyFFTDraw::DrawBlock(double y, double x, uint32_t colour, int n, bool hidden,
                           BlockKind kind) {
    if (n < 0 || n >= kBlockCount) return;
    Block& b = blocks_[size_t(n)];
    b.x = x;
    b.y = y;
    b.colour = colour;
    b.hidden = hidden;
    b.kind = kind;
    b.used = true;
    SetBlockPosition(n);
}

// Leaves the marker's x and y alone, so it does not move. BlockText reads the frequency and Q
// stored here, but takes the gain from the marker's y.
void LMyFFTDraw::SetBlockParameter(int n, double frequency, double gain, double q, int typeCode) {
    if (n < 0 || n >= kBlockCount) return;
    Block& b = blocks_[size_t(n)];
    b.frequency = frequency;
    b.gain = gain;
    b.q = q;
    b.typeCode = typeCode;
}

QPoint LMyFFTDraw::GetBlockPos(int n) const {
    if (n < 0 || n >= kBlockCount) return {};
    return {blocks_[size_t(n)].ix, blocks_[size_t(n)].iy};
}

// Needs a valid slot: DrawBlock checks it first and Layout loops over the valid ones. x and y stay
// in plot units so that Layout can work out the pixels again after a resize. The integer position
// drops the fraction, 12.9 becoming 12.
void LMyFFTDraw::SetBlockPosition(int n) {
    Block& b = blocks_[size_t(n)];
    b.sx = ScreenX(b.x);
    b.sy = ScreenY(b.y);
    b.ix = int(b.sx);
    b.iy = int(b.sy);
}

void LMyFFTDraw::DrawParam(int t, double gain, double x, float frequency, double q,
                           uint32_t colour) {
    overlay_.t = t;
    overlay_.gain = gain;
    overlay_.x = x;
    overlay_.frequency = frequency;
    overlay_.q = q;
    overlay_.colour = colour;
    update(PlotRect());
}

void LMyFFTDraw::DrawCurveFill(int t, const double* values, int count) {
    // The same field DrawParam sets, so the later of the two calls decides t for the whole
    // overlay.
    overlay_.t = t;
    // Copied, so the caller's array may go after the call; a negative count gives an empty curve.
    overlay_.curve.assign(values, values + std::max(count, 0));
    overlay_.pointsCurrent = false;
    update(PlotRect());
}

void LMyFFTDraw::DrawTextA(int x, int y, int size, uint32_t colour, const QString& fontName,
                           const QString& text) {
    // There is room for one text, and each call replaces the one before.
    storedText_.x = x;
    storedText_.y = y;
    storedText_.size = size;
    storedText_.colour = colour;
    storedText_.font = fontName;
    storedText_.text = text;
    update(PlotRect());
}

void LMyFFTDraw::UpdateCurvePage() {
    update(PlotRect());
    NotifyReaders(false);
}

// --- assistive technology ------------------------------------------------------------------

std::vector<int> LMyFFTDraw::MarkedBlocks() const {
    // Slots in rising order. A slot's place in this list is the child index NotifyReaders asks
    // for: with slots 0 and 2 marked, slot 2 is child 1.
    std::vector<int> slots;
    for (int n = 0; n < kBlockCount; ++n)
        if (blocks_[size_t(n)].used && !blocks_[size_t(n)].hidden) slots.push_back(n);
    return slots;
}

QString LMyFFTDraw::BlockLabel(int n) const {
    if (n < 0 || n >= kBlockCount) return {};
    switch (blocks_[size_t(n)].kind) {
    case BlockKind::LowPass:
        return "LPF";
    case BlockKind::HighPass:
        return "HPF";
    case BlockKind::Low:
    case BlockKind::Mid:
    case BlockKind::High:
        // The letter is picked by the distance from Low, so Low, Mid and High must stay next to
        // each other and in this order in BlockKind.
        return QString("LMH"[int(blocks_[size_t(n)].kind) - int(BlockKind::Low)]);
    default:
        // Slots count from 0 and labels from 1, so slot 0 reads "1".
        return QString::number(n + 1);
    }
}

QString LMyFFTDraw::BlockText(int n) const {
    if (n < 0 || n >= kBlockCount || !blocks_[size_t(n)].used) return {};
    const Block& b = blocks_[size_t(n)];
    // The texts the band table shows; the gain is the marker's, which a bypass leaves alone.
    const QString freq = QString::fromStdString(FreqText(IndexOfFreq(b.frequency))).trimmed();
    // Cut filters fill two places, label and frequency; bands fill four, with Q third and gain
    // last. Formats given to SetBlockTextFormats must number their places to match.
    if (b.kind == BlockKind::LowPass || b.kind == BlockKind::HighPass)
        return cutFormat_.arg(BlockLabel(n), freq);
    return bandFormat_.arg(BlockLabel(n), freq, QString::fromStdString(QText(IndexOfQ(b.q))),
                           QString::fromStdString(GainText(IndexOfGainDb(b.y))));
}

QRect LMyFFTDraw::BlockRect(int n) const {
    if (n < 0 || n >= kBlockCount) return {};
    const QPoint c = PlotRect().topLeft() + GetBlockPos(n);
    // Eight pixels to each side of the marker's centre pixel: 8 + 1 + 8 = 17. The block position
    // is relative to the plot page, hence the offset by its corner.
    return {c.x() - 8, c.y() - 8, 17, 17};
}

void LMyFFTDraw::SetBlockTextFormats(const QString& band, const QString& cut) {
    bandFormat_ = band;
    cutFormat_ = cut;
    // Forgetting the last text makes the next NotifyReaders see the reworded one as changed, even
    // when the current block is the same.
    announcedText_.clear();
}

void LMyFFTDraw::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Passing true gets the block announced even though neither its slot nor its text has changed
    // since the last time.
    NotifyReaders(true);
}

void LMyFFTDraw::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Tells assistive technology about the current block, but only when the focus came in, another
// block became current or its text changed. Repeated calls with the same state stay silent, so
// UpdateCurvePage can call this on every update.
void LMyFFTDraw::NotifyReaders(bool focusMoved) {
    if (!QAccessible::isActive()) return;
    const int current = CurrentBlock();
    const QString text = BlockText(current);
    const bool moved = current != announcedSlot_;
    if (!focusMoved && !moved && text == announcedText_) return;
    // Stored before the lookups below, which may find no item. Such a block is then not tried
    // again until its slot or text changes or the focus returns.
    announcedSlot_ = current;
    announcedText_ = text;
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(this);
    const std::vector<int> slots = MarkedBlocks();
    const auto at = std::find(slots.begin(), slots.end(), current);
    if (!plot || at == slots.end()) return;
    // The child index is the place among the marked blocks, not the slot number, so the accessible
    // interface has to list its children in the order of MarkedBlocks.
    QAccessibleInterface* item = plot->child(int(at - slots.begin()));
    if (!item) return;
    // A focus event is sent only while the plot has the keyboard focus; otherwise a block changed
    // from elsewhere would pull the reader away. The selection and name events below do not depend
    // on it.
    if ((moved || focusMoved) && hasFocus()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    if (moved) {
        QAccessibleEvent selection(item, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
    }
    QAccessibleEvent name(item, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

// Renders the pages at once and regardless of autoRedraw_, where Invalidate only marks them and
// leaves the rendering for later.
void LMyFFTDraw::Redraw() {
    if (size() != laidOut_) needLayout_ = true;
    dirty_ = Dirty::All;
    RenderPages();
    update();
}

void LMyFFTDraw::Invalidate(Dirty what) {
    // The mark only rises here, so a small change after a large one does not lose the larger
    // redraw.
    if (what > dirty_) dirty_ = what;
    // With automatic redraw off the marks still gather; SetAutoRedraw(true) or Redraw brings them
    // to the screen.
    if (!autoRedraw_) return;
    // A plot page change repaints the plot area alone.
    if (dirty_ <= Dirty::Plot && !needLayout_ && size() == laidOut_)
        update(PlotRect());
    else
        update();
}

// --- coordinates ---------------------------------------------------------------------------

double LMyFFTDraw::FrequencyPosition(double hertz) const {
    // Places a frequency on a logarithmic scale of n points that ends at the Nyquist frequency.
    // With n = 4096 and 48000 Hz at the top, 1000 Hz lands at 4096 * 3 / 4.681, about 2625, and 1
    // Hz at 0. The frequency must be above zero for the logarithm.
    const double n = 256.0 * std::pow(2.0, int(fftNumber_));
    const double nyquist = 24000.0 * (int(sampleRate_) + 1);
    return n * std::log10(hertz) / std::log10(nyquist);
}

// Opens a range of no width by moving its upper end: 5 .. 5 becomes 5 .. 6 on a linear axis and 5
// .. 50 on a logarithmic one.
void LMyFFTDraw::EqualRange(double& min, double& max, TMyAxisFormat format) const {
    if (max == min) max = format == TMyAxisFormat::Log ? min * 10 : min + 1;
}

void LMyFFTDraw::AutoScale() {
    if (!xAutoScale_ && !yAutoScale_) return;
    // The range when no plot has any points.
    double x0 = -1, x1 = 1, y0 = -1, y1 = 1;
    bool any = false;
    for (const auto& p : plots_) {
        for (size_t i = 0; i < p->y.size(); ++i) {
            // The first point replaces the default range instead of widening it; otherwise curves
            // between 10 and 20 would be scaled from -1 to 20. x is read by y's index, which holds
            // because the drawing calls store both with the same count.
            if (!any) {
                x0 = x1 = p->x[i];
                y0 = y1 = p->y[i];
                any = true;
            }
            x0 = std::min(x0, p->x[i]);
            x1 = std::max(x1, p->x[i]);
            y0 = std::min(y0, p->y[i]);
            y1 = std::max(y1, p->y[i]);
        }
    }
    if (xAutoScale_) {
        xMin_ = x0;
        xMax_ = x1;
        EqualRange(xMin_, xMax_, xFormat_);
    }
    if (yAutoScale_) {
        yMin_ = y0;
        yMax_ = y1;
        EqualRange(yMin_, yMax_, yFormat_);
    }
}

// --- layout --------------------------------------------------------------------------------

void LMyFFTDraw::Layout() {
    needLayout_ = false;
    laidOut_ = size();
    const int W = width(), H = height();
    const QFontMetrics labelMetrics(axisLabelFont_), titleMetrics(axisTitleFont_);
    // Ends after at most three passes: each retry switches off the very parts its condition asks
    // for, so neither retry can happen twice.
    for (;;) {
        // B is the bottom of the plot and Bt the bottom of the X label strip. With a height of 250
        // and both fonts 13 high, the labels bring B to 234 and the title takes 26 off each,
        // leaving the plot down to 208, labels to 224 and the title to 250.
        int B = H, Bt = H;
        if (showXLabel_) B = int(H - 1.2 * labelMetrics.height());
        if (showXTitle_) {
            B -= 2 * titleMetrics.height();
            Bt -= 2 * titleMetrics.height();
        }
        // The left edge starts at -30, so a widest label of 80 pixels puts the plot at -30 + 80 +
        // 4 = 54, before any Y title is added.
        int L = -30, Wt = 0;
        if (showYLabel_) {
            // Room for the widest number the label format can produce.
            int widest = 0;
            // The larger setting of the two axes counts, so a change to the X labels can move the
            // plot's left edge too.
            const int precision = std::max(xLabelPrecision_, yLabelPrecision_);
            const int digits = std::max(xLabelDigits_, yLabelDigits_);
            // Pi has no trailing zeros for the General format to trim, so each sample keeps its
            // full count of digits.
            for (int i = -100; i <= 100; ++i)
                widest = std::max(widest, labelMetrics.horizontalAdvance(
                                              FloatText(std::numbers::pi * std::pow(10.0, i),
                                                        xLabelFormat_, precision, digits)));
            L += widest + 4;
        }
        if (showYTitle_) {
            L += 2 * titleMetrics.height();
            Wt += 2 * titleMetrics.height();
        }
        const int T = showPlotTitle_ ? 2 * QFontMetrics(plotTitleFont_).height() : 10;
        if (T < B && L < W) {
            // Takes the right and bottom edges as exclusive, while QRect built from two corners
            // includes both, hence the - 1. Pages that share an edge then meet without overlap:
            // with W = 500 the plot ends at column 489 and the right margin begins at 490.
            auto set = [&](PageIndex i, int l, int t, int r, int b) {
                pages_[i].rect = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
            };
            set(kPlotPage, L, T, W - 10, B);
            set(kXLabelPage, L, B, W - 10, Bt);
            set(kXTitlePage, L, Bt, W - 10, H);
            set(kYLabelPage, Wt, T, L, H);
            set(kYTitlePage, 0, T, Wt, H);
            set(kYTitleScratchPage, 0, 0, titleMetrics.horizontalAdvance(yTitle_),
                titleMetrics.height());
            set(kTitlePage, 0, 0, W - 10, T);
            set(kRightMarginPage, W - 10, 0, W, H);
            set(kCoordPage, W - 5, T + 4, W - 5, T + 4); // laid out, never drawn
        }
        // Whatever does not fit is switched off, and the layout tried again.
        if (T > B && (showPlotTitle_ || showXLabel_ || showXTitle_)) {
            showPlotTitle_ = showXLabel_ = showXTitle_ = false;
            continue;
        }
        if (L > W && (showYLabel_ || showYTitle_)) {
            showYLabel_ = showYTitle_ = false;
            continue;
        }
        break;
    }
    // The pages hold device pixels: on a scaled screen the grid, curves and labels are drawn
    // at its resolution, not enlarged from the logical size.
    const qreal ratio = devicePixelRatioF();
    for (Page& page : pages_) {
        // A part that is switched off can have an empty rectangle; one pixel keeps its image valid
        // to paint on.
        const QSize s = page.rect.isValid() ? page.rect.size() : QSize(1, 1);
        // At a ratio of 1.5 a page of 446 x 198 gets an image of 669 x 297.
        const QSize device = (QSizeF(s) * ratio).toSize();
        // The ratio is compared as well as the size, since painting into the image in logical
        // units depends on it. Images that still match are kept with their content.
        if (page.image.size() != device || page.image.devicePixelRatio() != ratio) {
            page.image = QImage(device, QImage::Format_RGB32);
            page.image.setDevicePixelRatio(ratio);
            curvesInk_.reset();
        }
    }
    // Done last, as the markers' pixel positions follow the new plot rectangle.
    for (int n = 0; n < kBlockCount; ++n)
        SetBlockPosition(n);
}

// --- properties ----------------------------------------------------------------------------

void LMyFFTDraw::SetAutoRedraw(bool on) {
    autoRedraw_ = on;
    if (on) Invalidate(Dirty::All);
}
void LMyFFTDraw::SetColor(uint32_t c) {
    color_ = c;
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetAxisColor(uint32_t c) {
    axisColor_ = c;
    Invalidate(Dirty::Plot);
}
void LMyFFTDraw::SetGridColor(uint32_t c) {
    gridColor_ = c;
    Invalidate(Dirty::Plot);
}
void LMyFFTDraw::SetAxisStyle(TMyAxisStyle s) {
    axisStyle_ = s;
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetXAxisFormat(TMyAxisFormat f) {
    xFormat_ = f;
    if (f == TMyAxisFormat::Log) {
        // A logarithmic axis needs positive limits. The maximum is repaired first because the
        // minimum is derived from it: -5 .. 200 becomes 20 .. 200, one decade, and -5 .. -1
        // becomes 1 .. 10.
        if (xMax_ <= 0) xMin_ = 1, xMax_ = 10;
        if (xMin_ <= 0) xMin_ = xMax_ * 0.1;
    }
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetYAxisFormat(TMyAxisFormat f) {
    yFormat_ = f;
    if (f == TMyAxisFormat::Log) {
        if (yMax_ <= 0) yMin_ = 1, yMax_ = 10;
        // Two decades here, against one on the X axis: -18 .. 18 becomes 0.18 .. 18.
        if (yMin_ <= 0) yMin_ = yMax_ * 0.01;
    }
    Invalidate(Dirty::All);
}

// For settings that change the room the labels and titles take: they need the page rectangles
// worked out again as well as a redraw. Settings that leave the rectangles alone use the page
// setter below.
#define KV90_LAYOUT_SETTER(Name, field, Type)                                                      \
    void LMyFFTDraw::Set##Name(Type v) {                                                           \
        field = v;                                                                                 \
        needLayout_ = true;                                                                        \
        Invalidate(Dirty::All);                                                                    \
    }
KV90_LAYOUT_SETTER(ShowXLabel, showXLabel_, bool)
KV90_LAYOUT_SETTER(ShowYLabel, showYLabel_, bool)
KV90_LAYOUT_SETTER(ShowXTitle, showXTitle_, bool)
KV90_LAYOUT_SETTER(ShowYTitle, showYTitle_, bool)
KV90_LAYOUT_SETTER(ShowPlotTitle, showPlotTitle_, bool)
KV90_LAYOUT_SETTER(XLabelPrecision, xLabelPrecision_, int)
KV90_LAYOUT_SETTER(YLabelPrecision, yLabelPrecision_, int)
KV90_LAYOUT_SETTER(XLabelDigits, xLabelDigits_, int)
KV90_LAYOUT_SETTER(YLabelDigits, yLabelDigits_, int)
KV90_LAYOUT_SETTER(XLabelFormat, xLabelFormat_, TFloatFormat)
KV90_LAYOUT_SETTER(YLabelFormat, yLabelFormat_, TFloatFormat)
KV90_LAYOUT_SETTER(YTitle, yTitle_, const QString&)
KV90_LAYOUT_SETTER(AxisLabelFont, axisLabelFont_, const QFont&)
KV90_LAYOUT_SETTER(AxisTitleFont, axisTitleFont_, const QFont&)
KV90_LAYOUT_SETTER(PlotTitleFont, plotTitleFont_, const QFont&)
#undef KV90_LAYOUT_SETTER

#define KV90_PAGE_SETTER(Name, field, Type, what)                                                  \
    void LMyFFTDraw::Set##Name(Type v) {                                                           \
        field = v;                                                                                 \
        Invalidate(what);                                                                          \
    }
KV90_PAGE_SETTER(ShowHorzGrid, showHorzGrid_, bool, Dirty::Plot)
KV90_PAGE_SETTER(ShowVertGrid, showVertGrid_, bool, Dirty::Plot)
KV90_PAGE_SETTER(ShowHorzTicks, showHorzTicks_, bool, Dirty::Plot)
KV90_PAGE_SETTER(ShowVertTicks, showVertTicks_, bool, Dirty::Plot)
KV90_PAGE_SETTER(PointSize, pointSize_, int, Dirty::Plot)
KV90_PAGE_SETTER(XTitle, xTitle_, const QString&, Dirty::All)
KV90_PAGE_SETTER(PlotTitle, plotTitle_, const QString&, Dirty::All)
KV90_PAGE_SETTER(FFTNuimber, fftNumber_, TFFTNumber, Dirty::All)
KV90_PAGE_SETTER(SampleRate, sampleRate_, TSampleRate, Dirty::All)
#undef KV90_PAGE_SETTER

void LMyFFTDraw::SetHorzTickLength(int v) {
    // Limited by the widget's width at the time of the call; a later resize does not adjust the
    // stored length.
    horzTickLength_ = std::clamp(v, 0, std::max(0, width()));
    Invalidate(Dirty::Plot);
}
void LMyFFTDraw::SetVertTickLength(int v) {
    vertTickLength_ = std::clamp(v, 0, std::max(0, height()));
    Invalidate(Dirty::Plot);
}
void LMyFFTDraw::SetNumHorzGrid(int v) {
    numHorzGrid_ = std::max(v, 0);
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetNumVertGrid(int v) {
    numVertGrid_ = std::max(v, 0);
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetXAutoScale(bool on) {
    // Switching on fits the range to the curves at once. Switching off keeps the last range, as
    // AutoScale leaves an axis without its flag untouched.
    xAutoScale_ = on;
    AutoScale();
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetYAutoScale(bool on) {
    yAutoScale_ = on;
    AutoScale();
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetXMin(double v) {
    xMin_ = v;
    // When v equals the maximum, the maximum gives way and v stays: a minimum of 18 under a
    // maximum of 18 becomes 18 .. 19 on a linear axis.
    EqualRange(xMin_, xMax_, xFormat_);
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetXMax(double v) {
    xMax_ = v;
    // Here the end that gives way is the one just set, so a maximum equal to the minimum is stored
    // one higher, or tenfold on a logarithmic axis.
    EqualRange(xMin_, xMax_, xFormat_);
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetYMin(double v) {
    yMin_ = v;
    EqualRange(yMin_, yMax_, yFormat_);
    Invalidate(Dirty::All);
}
void LMyFFTDraw::SetYMax(double v) {
    yMax_ = v;
    EqualRange(yMin_, yMax_, yFormat_);
    Invalidate(Dirty::All);
}

void LMyFFTDraw::ApplyChannelPlotSettings() {
    SetAxisColor(35840);
    // Both go off before the limits below are set; with auto-scaling on, the next curve would
    // replace them by its own extremes.
    SetYAutoScale(false);
    SetXAutoScale(false);
    SetYMax(18.0);
    SetYMin(-18.0);
    SetYLabelPrecision(5);
    SetVertTickLength(0);
    SetHorzTickLength(0);
    SetNumVertGrid(10);
    SetNumHorzGrid(11);
    SetGridColor(18432);
    SetShowXTitle(false);
    SetShowYTitle(false);
    SetShowPlotTitle(false);
    SetAxisLabelFont(PixelFont("Tahoma", 11));
    // Set directly, without a redraw of its own; the font setter that follows marks everything
    // dirty.
    axisLabelColour_ = QColor(0xB4, 0xB4, 0xB4); // the system's active-border grey
    SetAxisTitleFont(PixelFont("Tahoma", 11));
    SetPlotTitleFont(PixelFont("Tahoma", 11));
    SetFFTNuimber(TFFTNumber::n4096);
    SetSampleRate(TSampleRate::n96000);
    SetColor(Vcl::Black);
    SetXMin(966.0);
    SetXMax(3840.0);
}

} // namespace kv90
