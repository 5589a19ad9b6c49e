// Curves at screen resolution: the reduced line lights exactly the pixels of the full line,
// at the plot's width and at twice it, for curves with detail far narrower than a pixel.
#include "widgets/CurveColumns.h"

#include "response/Plot.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace kv90;

namespace {

constexpr int kHeight = 210;

// The grid points as a channel plot maps them (x = grid index 966 .. 3840 over the width,
// y = +18 .. -18 dB over the height), in one run.
QPolygon ScreenRun(const std::vector<double>& db, int width) {
    QPolygon run;
    for (size_t i = 0; i < db.size(); ++i) {
        const int x = int(std::trunc(width * (double(i) - 966.0) / (3840.0 - 966.0)));
        const int y = int(std::trunc(kHeight - kHeight * (db[i] + 18.0) / 36.0));
        if (run.isEmpty() || run.last() != QPoint(x, y)) run.append(QPoint(x, y));
    }
    return run;
}

QImage Draw(std::vector<QPolygon> runs, int width) {
    QImage image(width, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    for (QPolygon& run : runs)
        CurveColumns::DrawWide(p, run, Qt::yellow);
    return image;
}

// Per column, the lowest and highest lit row (-1 when none).
std::vector<std::pair<int, int>> Spans(const QImage& image) {
    std::vector<std::pair<int, int>> spans(size_t(image.width()), {-1, -1});
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != QColor(Qt::black).rgb()) {
                if (spans[size_t(x)].first < 0) spans[size_t(x)].first = y;
                spans[size_t(x)].second = y;
            }
    return spans;
}

std::vector<double> Curve(const Plot& plot) {
    return std::vector<double>(plot.Total().begin(), plot.Total().end());
}

} // namespace

TEST(CurveColumns, ReducedLineLightsThePixelsOfTheFullLine) {
    // A channel with a notch and a peak far narrower than a pixel, a shelf and steep cuts.
    Plot channel;
    channel.SetSection(0, -12.0, 1000.0, 128.0, SectionType::Peak);
    channel.SetSection(1, 12.0, 5123.0, 128.0, SectionType::Peak);
    channel.SetSection(2, 6.0, 200.0, 0.7, SectionType::LowShelf);
    channel.BuildCutCurve(true, 10, 40.0);
    channel.BuildCutCurve(false, 9, 15000.0);
    channel.UpdateTotal();
    // Noise from one point to the next over the whole dB range.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> jump(-17.9, 17.9);
    std::vector<double> noise(kGridPoints);
    for (double& v : noise)
        v = jump(random);
    const std::vector<double> curves[] = {Curve(channel), noise};

    for (const std::vector<double>& db : curves) {
        for (const int width : {1010, 2020}) {
            const QPolygon full = ScreenRun(db, width);
            std::vector<QPolygon> reduced;
            CurveColumns::Reduce(full, width, reduced);
            int points = 0;
            for (const QPolygon& r : reduced)
                points += int(r.size());
            EXPECT_LE(points, 4 * (width + 2)) << width;
            const QImage fullImage = Draw({full}, width), reducedImage = Draw(reduced, width);
            const auto fullSpans = Spans(fullImage), reducedSpans = Spans(reducedImage);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(reducedSpans[size_t(x)], fullSpans[size_t(x)]) << width << " " << x;
            EXPECT_EQ(reducedImage, fullImage) << width;
        }
    }
}

// The wide line set straight in the page's pixels lights what the painter lights: reduced runs
// crossing the page's edges, runs far off it and a second curve over the first, with the
// mask reused between them.
TEST(CurveColumns, LineSetInThePageMatchesThePainter) {
    Plot channel;
    channel.SetSection(0, 15.0, 40.0, 4.0, SectionType::Peak);
    channel.SetSection(1, -15.0, 9000.0, 16.0, SectionType::Peak);
    channel.BuildCutCurve(true, 10, 60.0);
    channel.UpdateTotal();
    std::vector<double> offPage(kGridPoints, 30.0); // above the page
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jump(-25.0, 25.0);
    std::vector<double> noise(kGridPoints);
    for (double& v : noise)
        v = jump(random);
    const int width = 1010;
    QImage painted(width, kHeight, QImage::Format_RGB32), set = painted, mask;
    painted.fill(Qt::black);
    set.fill(Qt::black);
    {
        // The mask first serves a larger page, as plots of several sizes share it.
        QImage larger(2 * width, 2 * kHeight, QImage::Format_RGB32);
        std::vector<QPolygon> runs;
        CurveColumns::Reduce(ScreenRun(noise, 2 * width), 2 * width, runs);
        CurveColumns::DrawWide(larger, runs, qRgb(255, 255, 255), mask);
    }
    const std::pair<std::vector<double>, QColor> curves[] = {{Curve(channel), Qt::yellow},
                                                             {offPage, Qt::green},
                                                             {noise, Qt::cyan},
                                                             {Curve(channel), Qt::red}};
    for (const auto& [db, colour] : curves) {
        std::vector<QPolygon> runs;
        CurveColumns::Reduce(ScreenRun(db, width), width, runs);
        {
            QPainter p(&painted);
            for (QPolygon& run : runs)
                CurveColumns::DrawWide(p, run, colour);
        }
        CurveColumns::DrawWide(set, runs, colour.rgb(), mask);
        ASSERT_EQ(set, painted) << colour.name().toStdString();
    }
}

TEST(CurveColumns, PartsThatCannotReachThePageAreLeftOut) {
    // Off the page on the left, across it, off it on the right, and a jump over the page.
    const QPolygon run({QPoint(-50, 5), QPoint(-40, 6), QPoint(-3, 7), QPoint(-2, 8), QPoint(0, 9),
                        QPoint(9, 10), QPoint(10, 11), QPoint(30, 12), QPoint(60, 13),
                        QPoint(-20, 14), QPoint(80, 15)});
    std::vector<QPolygon> out;
    CurveColumns::Reduce(run, 10, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], QPolygon({QPoint(-2, 8), QPoint(0, 9), QPoint(9, 10), QPoint(10, 11)}));
    EXPECT_EQ(out[1], QPolygon({QPoint(60, 13), QPoint(-20, 14), QPoint(80, 15)}));
}
