// Response plot drawing at the channel plot size (1030 x 231): a full redraw of the cached
// pages, and one page update (pages copied, markers, texts and the band overlay on top).
#include "model/LUnitControl.h"
#include "response/ChannelResponse.h"
#include "widgets/LMyFFTDraw.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace kv90;

namespace {

struct ChannelPlot {
    LMyFFTDraw draw;
    LUnitControl model;
    Plot plot{&draw};
    ChannelPlot() {
        draw.resize(1030, 231);
        draw.ApplyChannelPlotSettings();
        model.image.inputs[0].slots[2].Set((200u << 16) | 180u, 20); // +6 dB at 2 kHz
        BuildChannelResponse(model, 0, plot);
        plot.ShowBandOverlay(0, 2, 6.0, 1.26);
        draw.SetParameterDisplay(true);
    }
};

void BM_PlotFullRedraw(benchmark::State& state) {
    ChannelPlot c;
    for (auto _ : state)
        c.draw.Redraw();
}
BENCHMARK(BM_PlotFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_PlotPageUpdate(benchmark::State& state) {
    ChannelPlot c;
    c.draw.Redraw();
    QImage target(c.draw.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        c.draw.render(&p);
    }
}
BENCHMARK(BM_PlotPageUpdate)->Unit(benchmark::kMicrosecond);

// A band drag step: one section, the total, its curve handed over, the pages redrawn.
void BM_BandEditRedraw(benchmark::State& state) {
    ChannelPlot c;
    double gain = 6.0;
    for (auto _ : state) {
        gain = -gain;
        c.plot.SetSection(2, gain, 2000.0, 1.26, SectionType::Peak);
        c.plot.DrawTotal(0);
        c.plot.ShowBandOverlay(0, 2, gain, 1.26);
        c.draw.Redraw();
    }
}
BENCHMARK(BM_BandEditRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("KV90MIX_LOOPBACK_ONLY", "1", 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
