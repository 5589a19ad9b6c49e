// The response plot: a black panel with a dB grid, logarithmic frequency lines and labels,
// curves, band markers, an optional large text and the selected band's overlay.
//
// Each screen region keeps its own cached page. Grid, curves and labels are drawn into the
// pages only when data or settings change; markers, the stored text and the translucent
// overlay are drawn over the cached plot page at every paint, so repeated page updates show
// exactly one layer of the overlay. Curves are drawn at screen resolution (CurveColumns) and
// handing over the points a plot already has changes nothing.
#pragma once

#include "FloatText.h"
#include "response/PlotSink.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPolygon>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace kv90 {

class LMyFFTDraw : public QWidget, public PlotSink {
    Q_OBJECT
  public:
    enum class TMyAxisStyle { Box, Centered, CenteredBox, LB, None };
    enum class TMyAxisFormat { Linear, Log };
    enum class TFFTNumber { n256, n512, n1024, n2048, n4096 };
    enum class TSampleRate { n48000, n96000, n192000 };
    // 0 line; 1 filled squares; 2 background squares; 3 line and filled; 4 line and background.
    enum TMyPlotStyle {
        psLine = 0,
        psSquares,
        psHollowSquares,
        psLineSquares,
        psLineHollowSquares
    };

    static constexpr int kBlockCount = 50;

    explicit LMyFFTDraw(QWidget* parent = nullptr);
    ~LMyFFTDraw() override;

    // --- data ---
    bool FFTDraw(const double* y, int n, int id, uint32_t colour, int style) override;
    bool FFTDraw(const double* x, const double* y, int n, int id, uint32_t colour, int style);
    bool FFTDrawRange(double xFirst, double xLast, const double* y, int n, int id, uint32_t colour,
                      int style);
    bool RemovePlot(int id);
    int PlotCount() const;
    void DrawBlock(double y, double x, uint32_t colour, int n, bool hidden,
                   BlockKind kind) override;
    void SetBlockParameter(int n, double frequency, double gain, double q, int typeCode) override;
    QPoint GetBlockPos(int n) const;
    int GetPlotWidth() const { return pages_[kPlotPage].rect.width(); }
    int GetPlotHeight() const { return pages_[kPlotPage].rect.height(); }
    QRect PlotRect() const { return pages_[kPlotPage].rect; }
    void DrawParam(int t, double gain, double x, float frequency, double q,
                   uint32_t colour) override;
    void DrawCurveFill(int t, const double* values, int count) override;
    void SetCurveDisplay(bool on) override { overlay_.shown = on; }
    void SetOverlaySlot(int slot) override { overlaySlot_ = slot; }
    bool CurveDisplay() const { return overlay_.shown; }
    void SetParameterDisplay(bool on) { showAllParams_ = on; }
    bool ParameterDisplay() const { return showAllParams_; }
    void DrawTextA(int x, int y, int size, uint32_t colour, const QString& fontName,
                   const QString& text);
    const QString& StoredText() const { return storedText_.text; }
    void UpdateCurvePage();
    // Lays out if needed and draws every page now (grid, curves, labels, titles).
    void Redraw();
    double ScreenX(double v) const;
    double ScreenY(double v) const;
    // Grid position of a frequency with this control's grid size and sampling rate.
    double FrequencyPosition(double hertz) const;

    // --- properties ---
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    void SetColor(uint32_t c);
    void SetAxisColor(uint32_t c);
    void SetGridColor(uint32_t c);
    void SetAxisStyle(TMyAxisStyle s);
    void SetXAxisFormat(TMyAxisFormat f);
    void SetYAxisFormat(TMyAxisFormat f);
    void SetShowXLabel(bool on);
    void SetShowYLabel(bool on);
    void SetShowXTitle(bool on);
    void SetShowYTitle(bool on);
    void SetShowPlotTitle(bool on);
    bool ShowXLabel() const { return showXLabel_; }
    bool ShowYLabel() const { return showYLabel_; }
    bool ShowPlotTitle() const { return showPlotTitle_; }
    void SetXAutoScale(bool on);
    void SetYAutoScale(bool on);
    void SetXMin(double v);
    void SetXMax(double v);
    void SetYMin(double v);
    void SetYMax(double v);
    double XMin() const { return xMin_; }
    double XMax() const { return xMax_; }
    double YMin() const { return yMin_; }
    double YMax() const { return yMax_; }
    void SetXLabelPrecision(int v);
    void SetYLabelPrecision(int v);
    void SetXLabelDigits(int v);
    void SetYLabelDigits(int v);
    void SetXLabelFormat(TFloatFormat f);
    void SetYLabelFormat(TFloatFormat f);
    void SetPointSize(int v);
    void SetShowHorzGrid(bool on);
    void SetShowVertGrid(bool on);
    void SetShowHorzTicks(bool on);
    void SetShowVertTicks(bool on);
    void SetHorzTickLength(int v);
    void SetVertTickLength(int v);
    void SetNumHorzGrid(int v);
    void SetNumVertGrid(int v);
    void SetXTitle(const QString& t);
    void SetYTitle(const QString& t);
    void SetPlotTitle(const QString& t);
    void SetAxisLabelFont(const QFont& f);
    void SetAxisTitleFont(const QFont& f);
    void SetPlotTitleFont(const QFont& f);
    void SetFFTNuimber(TFFTNumber n);
    void SetSampleRate(TSampleRate r);
    // The settings every channel plot of the main window uses.
    void ApplyChannelPlotSettings();

    // The texts the x and y label pages show, in drawing order (for tests).
    QStringList XLabelTexts() const;
    QStringList YLabelTexts() const;

    // --- what a screen reader is told: the marked bands and cut filters as a list ---
    // Slots of the markers placed on the plot, in slot order.
    std::vector<int> MarkedBlocks() const;
    // The marker of the band shown as selected (-1: none).
    int CurrentBlock() const { return overlay_.shown ? overlaySlot_ : -1; }
    QString BlockLabel(int n) const; // "3", "L", "HPF"
    // The marker's band in words: label, frequency, Q and gain (a cut filter: its frequency).
    QString BlockText(int n) const;
    QRect BlockRect(int n) const; // in this control's coordinates
    // Where the texts go on the plot page (plot coordinates): marker labels, the selected
    // band's readout and, with the parameter display on, the other bands' values.
    struct PlacedText {
        enum Role { MarkerLabel, Readout, Parameters } role = MarkerLabel;
        int slot = -1;
        QRect rect;    // where the letters are (their ink), which no other text may cover
        QPoint origin; // the top-left corner of the first line as drawn
        QStringList lines;
    };
    const std::vector<PlacedText>& LaidOutTexts() const;
    // A marker's body on the plot page (plot coordinates).
    QRect MarkerBody(int n) const;
    // %1 the label, %2 the frequency, %3 the Q and %4 the gain; the cut format takes %1, %2.
    void SetBlockTextFormats(const QString& band, const QString& cut);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Whether x is 0, 1, .., n-1: the abscissae of a curve given by its values alone.
    static bool IsPointNumbers(const std::vector<double>& x, int n);
    // One entry of the plot list.
    struct PlotMember {
        std::vector<double> x, y;
        uint32_t colour = 0;
        int style = 0;
        int id = 0;
        // The line at screen resolution (CurveColumns), built once per change of the points
        // or of the page's size and scales.
        std::vector<QPolygon> line;
        bool lineCurrent = false;
        // The pixel column of each point: the x values rarely change, the y values often.
        std::vector<int> columns;
        bool columnsCurrent = false;
    };
    struct Block {
        double x = 0, y = 0;
        uint32_t colour = 0;
        BlockKind kind = BlockKind::NumberedSquare;
        bool hidden = false;
        bool used = false; // placed by DrawBlock
        double sx = 0, sy = 0;
        int ix = 0, iy = 0;
        double frequency = 0, gain = 0, q = 0;
        int typeCode = 0;
    };
    struct Overlay {
        bool shown = false;
        int t = 0;
        double gain = 0, x = 0, q = 0;
        float frequency = 0;
        uint32_t colour = 0;
        std::vector<double> curve;
        // The curve's pixel points, built once per change of the curve or the page.
        mutable QPolygonF points;
        mutable bool pointsCurrent = false;
    };
    struct Page {
        QImage image; // opaque RGB32, written directly where the curves are drawn
        QRect rect;
    };
    enum PageIndex {
        kPlotPage,
        kXLabelPage,
        kYLabelPage,
        kXTitlePage,
        kYTitlePage,
        kYTitleScratchPage,
        kTitlePage,
        kRightMarginPage,
        kCoordPage,
        kPageCount
    };
    // What changed: the curves alone, the plot page with its grid, or every page.
    enum class Dirty { None, Curves, Plot, All };

    bool StorePlot(std::vector<double> x, std::vector<double> y, int id, uint32_t colour,
                   int style);
    void DataChanged();
    void AutoScale();
    void EqualRange(double& min, double& max, TMyAxisFormat format) const;
    void Invalidate(Dirty what);
    void Layout();
    void RenderPages();
    void RenderPlotPage(bool grid);
    void RenderGrid(QPainter& p, int W, int H);
    // Draws the curves; returns the part of the page their pixels lie in, strip by strip.
    std::vector<QRect> RenderCurves(QPainter& p, int W, int H);
    void BuildLine(PlotMember& plot, int W, int H) const;
    void RenderXLabels();
    void RenderYLabels();
    void RenderTitles();
    void SetBlockPosition(int n);
    // Tells assistive technology about a change of the selected band or of its values.
    void NotifyReaders(bool focusMoved);
    void PaintDecorations(QPainter& p) const;
    void PaintBlocks(QPainter& p) const;
    // A marker label laid out once in `font` (each label has one font).
    const QStaticText& LabelText(const QString& text, const QFont& font) const;
    void PaintStoredText(QPainter& p) const;
    void PaintOverlay(QPainter& p) const;
    // The lines of a band's readout: Q, frequency and gain as its type has them.
    static QStringList ParamLines(int t, double gain, double frequency, double q);
    // The ink of a readout's lines (paramFont_, 13 pixels apart) from a top-left at (0, 0).
    QRect ParamInk(const QFontMetrics& fm, const QStringList& lines) const;
    // Where a band's readout may go, best first: the usual place beside its marker, then
    // further away above, below and to the sides.
    std::vector<QPoint> ParamCandidates(int t, double gain, double x, QSize size,
                                        bool overlayPlacement) const;
    std::vector<PlacedText> LayOutTexts() const;
    void PaintTexts(QPainter& p, const std::vector<PlacedText>& texts) const;
    // A marker's body drawn once per shape, colour and resolution.
    const QPixmap& MarkerSprite(bool round, uint32_t colour, qreal ratio) const;
    std::vector<double> GridValues(bool xAxis) const;
    QString XLabelText(double hertz) const;
    int PlotWidth() const { return pages_[kPlotPage].rect.width(); }
    int PlotHeight() const { return pages_[kPlotPage].rect.height(); }
    double MapX(double v, double w) const;
    double MapY(double v, double h) const;

    // Plots, newest first.
    std::vector<std::unique_ptr<PlotMember>> plots_;
    std::array<Block, kBlockCount> blocks_{};
    mutable std::map<QString, QStaticText> labelCache_; // marker labels, laid out once
    mutable std::map<std::tuple<bool, uint32_t, qreal>, QPixmap> markerSprites_;
    QFont numberFont_, cutFont_, paramFont_;
    mutable std::map<QString, QRect> labelInk_;     // the marker labels' ink, measured once
    mutable std::map<QString, QRect> paramLineInk_; // readout lines' ink, in paramFont_
    // The texts as last laid out, and what they were laid out from.
    mutable std::vector<PlacedText> texts_;
    mutable std::vector<double> textsKey_;
    Overlay overlay_;
    int overlaySlot_ = -1;
    QString bandFormat_ = "Band %1: %2, Q %3, %4", cutFormat_ = "%1: %2";
    int announcedSlot_ = -1;
    QString announcedText_;
    bool showAllParams_ = false;
    struct {
        int x = 0, y = 0, size = 0;
        uint32_t colour = 0;
        QString font, text;
    } storedText_;
    std::array<Page, kPageCount> pages_{};
    QImage gridPage_; // the plot page's grid and axes, without curves
    // Where the plot page differs from gridPage_ (the last curves' pixels), per strip of
    // kInkStrip columns; unknown: all.
    std::optional<std::vector<QRect>> curvesInk_;
    static constexpr int kInkStrip = 32;
    QSize laidOut_;
    bool needLayout_ = true;
    Dirty dirty_ = Dirty::All;

    bool autoRedraw_ = true;
    uint32_t color_ = 0x000000;
    uint32_t axisColor_ = 35840;
    uint32_t gridColor_ = 0x004800;
    TMyAxisStyle axisStyle_ = TMyAxisStyle::CenteredBox;
    TMyAxisFormat xFormat_ = TMyAxisFormat::Linear, yFormat_ = TMyAxisFormat::Linear;
    bool showXLabel_ = true, showYLabel_ = true;
    bool showXTitle_ = false, showYTitle_ = false, showPlotTitle_ = false;
    bool xAutoScale_ = true, yAutoScale_ = true;
    double yMax_ = 18.0, yMin_ = -18.0, xMax_ = 4130.0, xMin_ = 1030.0;
    int xLabelPrecision_ = 4, yLabelPrecision_ = 5, xLabelDigits_ = 4, yLabelDigits_ = 4;
    TFloatFormat xLabelFormat_ = TFloatFormat::General, yLabelFormat_ = TFloatFormat::General;
    int pointSize_ = 2;
    bool showHorzGrid_ = true, showVertGrid_ = true, showHorzTicks_ = true, showVertTicks_ = true;
    int horzTickLength_ = 0, vertTickLength_ = 0;
    int numHorzGrid_ = 11, numVertGrid_ = 10;
    QString xTitle_ = "Frequency ", yTitle_ = "dB", plotTitle_ = "Frequency Response";
    QFont plotTitleFont_, axisTitleFont_, axisLabelFont_, mouseCoordFont_;
    QColor plotTitleColour_, axisTitleColour_, axisLabelColour_;
    TFFTNumber fftNumber_ = TFFTNumber::n4096;
    TSampleRate sampleRate_ = TSampleRate::n48000;
};

// The coordinate maps are inline: a curve maps thousands of points each time it changes.
inline double LMyFFTDraw::MapX(double v, double w) const {
    if (xFormat_ == TMyAxisFormat::Log) {
        const double lv = v > 0 ? std::log10(v) : std::log10(xMin_ * 0.1);
        const double lo = std::log10(xMin_), hi = std::log10(xMax_);
        return w * (lv - lo) / (hi - lo);
    }
    return w * (v - xMin_) / (xMax_ - xMin_);
}

inline double LMyFFTDraw::MapY(double v, double h) const {
    if (yFormat_ == TMyAxisFormat::Log) {
        const double lv = v > 0 ? std::log10(v) : std::log10(yMin_ * 0.1);
        const double lo = std::log10(yMin_), hi = std::log10(yMax_);
        return h - h * (lv - lo) / (hi - lo);
    }
    return h - h * (v - yMin_) / (yMax_ - yMin_);
}

inline double LMyFFTDraw::ScreenX(double v) const {
    return std::trunc(MapX(v, PlotWidth()));
}
inline double LMyFFTDraw::ScreenY(double v) const {
    return std::trunc(MapY(v, PlotHeight()));
}

} // namespace kv90
