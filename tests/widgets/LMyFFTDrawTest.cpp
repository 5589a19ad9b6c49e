// Response plot: labels and layout, grid colours, plot ids, markers and the overlay.
#include "widgets/LMyFFTDraw.h"

#include "response/Plot.h"
#include "widgets/VclColor.h"

#include <QApplication>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace kv90;

namespace {

struct PlotFixture : ::testing::Test {
    LMyFFTDraw draw;
    void SetUp() override {
        draw.resize(1030, 231);
        draw.ApplyChannelPlotSettings();
    }
    QImage Grab() {
        QApplication::processEvents();
        return draw.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A pixel of the plot page.
    static uint32_t At(const QImage& img, const QRect& plot, int x, int y) {
        return BgrOf(QColor(img.pixel(plot.left() + x, plot.top() + y)));
    }
    static int CountColour(const QImage& img, QRect area, uint32_t bgr) {
        int n = 0;
        area = area.intersected(img.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += BgrOf(QColor(img.pixel(x, y))) == bgr;
        return n;
    }
};

} // namespace

TEST_F(PlotFixture, LabelsOfWideAndNarrowPlots) {
    const QStringList wide = {"20Hz", "100Hz", "1KHz",  "10KHz", "20KHz",
                              "50Hz", "200Hz", "500Hz", "2KHz",  "5KHz"};
    EXPECT_EQ(draw.XLabelTexts(), wide);
    EXPECT_EQ(draw.YLabelTexts(),
              QStringList({"+18dB", "-18dB", "-12dB", "-6dB", "0dB", "+6dB", "+12dB"}));
    draw.resize(540, 231);
    EXPECT_EQ(draw.XLabelTexts(), QStringList({"20Hz", "100Hz", "1KHz", "10KHz"}));
}

TEST_F(PlotFixture, PlotAreaLeavesRoomForLabels) {
    Grab();
    const QRect plot = draw.PlotRect();
    EXPECT_EQ(plot.top(), 10);
    EXPECT_EQ(plot.right(), 1030 - 10 - 1);
    EXPECT_LT(plot.bottom(), 231 - 12);
    EXPECT_GT(plot.left(), 20); // the dB label column
    EXPECT_EQ(draw.GetPlotWidth(), plot.width());
}

TEST_F(PlotFixture, FrequencyLinesDecadesStandOut) {
    const QImage img = Grab();
    const QRect plot = draw.PlotRect();
    auto column = [&](double hz) { return int(draw.ScreenX(draw.FrequencyPosition(hz))); };
    const int y = int(draw.ScreenY(-16.5)); // between two dB lines
    EXPECT_LT(column(10), 0);               // the first visible line is 20 Hz
    EXPECT_GE(column(20), 0);
    EXPECT_EQ(At(img, plot, column(20), y), 18432u);
    for (double decade : {100.0, 1000.0, 10000.0})
        EXPECT_EQ(At(img, plot, column(decade), y), 35840u);
    EXPECT_EQ(At(img, plot, column(2000), y), 18432u);
    EXPECT_EQ(At(img, plot, column(20000) - 0, y), 18432u);
    EXPECT_LT(column(20000), plot.width());                        // 20KHz is inside
    EXPECT_EQ(At(img, plot, 300, int(draw.ScreenY(3.0))), 18432u); // a dB line every 3 dB
}

TEST_F(PlotFixture, SameIdKeepsItsFirstColour) {
    std::vector<double> y(4096, 7.5);
    EXPECT_FALSE(draw.FFTDraw(y.data(), 4096, 34, 0x0000FF, 0));
    EXPECT_TRUE(draw.FFTDraw(y.data(), 4096, 34, 0x00FF00, 0));
    EXPECT_EQ(draw.PlotCount(), 1);
    const QImage img = Grab();
    EXPECT_EQ(At(img, draw.PlotRect(), 500, int(draw.ScreenY(7.5))), 0x0000FFu);
    EXPECT_TRUE(draw.RemovePlot(34));
    EXPECT_FALSE(draw.RemovePlot(34));
}

// The selected band's translucent fill is drawn once per update: repeated page updates show
// the same picture instead of darkening it layer by layer.
TEST_F(PlotFixture, OverlayDoesNotDarkenOnRepeatedUpdates) {
    Plot plot(&draw);
    plot.SetSection(0, 9.0, 1000.0, 1.0, SectionType::Peak);
    plot.DrawTotal(0);
    const QImage bare = Grab();
    plot.ShowBandOverlay(0, 0, 9.0, 1.0);
    const QImage once = Grab();
    EXPECT_NE(once, bare);
    for (int i = 0; i < 8; ++i) {
        draw.UpdateCurvePage();
        QApplication::processEvents();
    }
    EXPECT_EQ(Grab(), once);
    plot.HideBandOverlay();
    draw.UpdateCurvePage();
    EXPECT_EQ(Grab(), bare);
}

// Each new set of curves is drawn over the grid alone, however the old ones lay: the plot
// shows what a plot given only the last curves shows.
TEST_F(PlotFixture, NewCurvesLeaveNoTraceOfOldOnes) {
    Plot plot(&draw);
    LMyFFTDraw fresh;
    fresh.resize(draw.size());
    fresh.ApplyChannelPlotSettings();
    Plot freshPlot(&fresh);
    auto same = [&] {
        QApplication::processEvents();
        return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32) == Grab();
    };
    struct Step {
        double gain, freq, q;
    };
    const Step steps[] = {{15, 60, 4}, {-15, 12000, 8}, {3, 1000, 0.5}, {0, 1000, 1}};
    for (const Step& s : steps) {
        plot.SetSection(0, s.gain, s.freq, s.q, SectionType::Peak);
        plot.DrawTotal(0);
        Grab();
        freshPlot.SetSection(0, s.gain, s.freq, s.q, SectionType::Peak);
        freshPlot.DrawTotal(0);
        EXPECT_TRUE(same()) << s.gain << " dB at " << s.freq << " Hz";
    }
    // A second curve, then both gone.
    std::vector<double> line(4096, -9.0);
    draw.FFTDraw(line.data(), 4096, 3, 0x00FFFF, 0);
    Grab();
    draw.RemovePlot(3);
    draw.RemovePlot(kTotalSlot);
    fresh.RemovePlot(kTotalSlot);
    EXPECT_TRUE(same());
}

TEST_F(PlotFixture, ParameterTextsSkipTheSelectedBand) {
    Plot plot(&draw);
    plot.SetSection(0, 6.0, 300.0, 2.0, SectionType::Peak);
    plot.SetSection(1, 6.0, 3000.0, 2.0, SectionType::Peak);
    plot.DrawBandMarker(0, 6.0, BlockKind::NumberedCircle);
    plot.DrawBandMarker(1, 6.0, BlockKind::NumberedCircle);
    plot.ShowBandOverlay(0, 0, 6.0, 2.0);
    draw.SetParameterDisplay(true);
    const QImage img = Grab();
    const QRect plotRect = draw.PlotRect();
    auto below = [&](int slot) {
        const QPoint p = draw.GetBlockPos(slot) + plotRect.topLeft();
        return QRect(p.x() - 22, p.y() + 18, 70, 45); // where the texts of a raised band go
    };
    EXPECT_EQ(CountColour(img, below(0), Vcl::White), 0);
    EXPECT_GT(CountColour(img, below(0), Vcl::Yellow), 0); // the overlay's own text
    EXPECT_GT(CountColour(img, below(1), Vcl::White), 0);
}

TEST_F(PlotFixture, BlockPositionsFollowTheAxes) {
    Grab();
    Plot plot(&draw);
    plot.SetSection(2, -6.0, 1000.0, 1.0, SectionType::Peak);
    plot.DrawBandMarker(2, -6.0, BlockKind::NumberedCircle);
    const QPoint p = draw.GetBlockPos(2);
    EXPECT_EQ(p.x(),
              int(draw.GetPlotWidth() * (ResponseGrid::Position(1000) - 966) / (3840 - 966)));
    EXPECT_EQ(p.y(), int(draw.GetPlotHeight() - draw.GetPlotHeight() * (12.0 / 36)));
}

TEST_F(PlotFixture, LabelsThatDoNotFitAreSwitchedOff) {
    draw.resize(30, 20);
    Grab();
    EXPECT_FALSE(draw.ShowXLabel());
    EXPECT_FALSE(draw.ShowYLabel());
    draw.resize(1030, 231);
    draw.SetShowXLabel(true);
    draw.SetShowYLabel(true);
    Grab();
    EXPECT_TRUE(draw.ShowXLabel());
    EXPECT_TRUE(draw.ShowYLabel());
}

// Crowded plots as the pages show them: no text covers another text or a marker, every marker
// keeps its label, the selected band's readout is shown (once: not again among the other
// bands' values) and all of it stays on the plot.
TEST_F(PlotFixture, TextsOfCrowdedPlotsCoverNothing) {
    struct Band {
        int slot;
        double hertz, gain;
        BlockKind kind;
    };
    const double isoThirds[] = {25,   40,   63,   100,  160,   250,   400,   630,   1000,  1600,
                                2500, 4000, 6300, 8000, 10000, 12500, 14000, 16000, 18000, 20000};
    std::vector<Band> mic;
    for (int b = 0; b < 20; ++b)
        mic.push_back({b, isoThirds[b],
                       b % 3 == 0   ? 3.0
                       : b % 3 == 1 ? -2.0
                                    : 0.5,
                       BlockKind::NumberedCircle});
    // A low cut where band L sits ("HPF" over "L"), a high cut near band H.
    const std::vector<Band> output = {{0, 100, 0, BlockKind::Low},
                                      {1, 1000, 4, BlockKind::Mid},
                                      {2, 8000, 0, BlockKind::High},
                                      {3, 100, 0, BlockKind::HighPass},
                                      {4, 9000, 0, BlockKind::LowPass}};
    // Five bands within an octave at nearly the same gain.
    std::vector<Band> cluster;
    for (int b = 0; b < 5; ++b)
        cluster.push_back(
            {b, 800.0 * std::pow(2.0, b / 5.0), 2.0 + 0.3 * b, BlockKind::NumberedCircle});
    const struct {
        const char* name;
        std::vector<Band> bands;
        int selected;
    } cases[] = {{"mic page, show all", mic, 4},
                 {"output page", output, 0},
                 {"cluster, show all", cluster, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LMyFFTDraw crowded;
        crowded.resize(1030, 231);
        crowded.ApplyChannelPlotSettings();
        crowded.grab();
        Plot plot(&crowded);
        for (const Band& b : c.bands) {
            plot.SetSection(b.slot, b.gain, b.hertz, 2.0, SectionType::Peak);
            if (b.kind == BlockKind::HighPass || b.kind == BlockKind::LowPass)
                crowded.DrawBlock(0.0, ResponseGrid::Position(b.hertz), Vcl::White, b.slot, false,
                                  b.kind);
            else
                plot.DrawBandMarker(b.slot, b.gain, b.kind);
        }
        const Band& selected = c.bands[size_t(c.selected)];
        plot.ShowBandOverlay(0, selected.slot, selected.gain, 2.0);
        crowded.SetParameterDisplay(true);

        const auto texts = crowded.LaidOutTexts();
        const QRect page(QPoint(0, 0), crowded.PlotRect().size());
        size_t labels = 0, readouts = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& t = texts[i];
            labels += t.role == LMyFFTDraw::PlacedText::MarkerLabel;
            readouts += t.role == LMyFFTDraw::PlacedText::Readout;
            EXPECT_TRUE(page.contains(t.rect)) << t.lines.join(' ').toStdString();
            for (int slot : crowded.MarkedBlocks())
                EXPECT_FALSE(t.rect.intersects(crowded.MarkerBody(slot)))
                    << t.lines.join(' ').toStdString() << " over marker " << slot;
            // Texts that touch read as one ("HLPF"): a pixel at least between them.
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(t.rect.adjusted(-1, -1, 1, 1).intersects(texts[j].rect))
                    << t.lines.join(' ').toStdString() << " over "
                    << texts[j].lines.join(' ').toStdString();
        }
        EXPECT_EQ(labels, c.bands.size());
        EXPECT_EQ(readouts, 1u);
    }
}
