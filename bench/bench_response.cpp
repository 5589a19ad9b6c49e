// Response computation: one section update (cached grid) against the same section evaluated
// point by point, a cut-filter rebuild, and the channel total. Every figure changes its
// parameters at each step: unchanged sections and totals are kept and would cost nothing.
#include "model/LUnitControl.h"
#include "response/ChannelResponse.h"
#include "response/Plot.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace kv90;

namespace {

ResponseSection PeakSection() {
    ResponseSection s;
    s.type = SectionType::Peak;
    s.freq = 1000.0;
    s.gain = 6.0;
    s.q = 1.4;
    return s;
}

void BM_SectionUpdate(benchmark::State& state) {
    Plot plot;
    double gain = 6.0;
    for (auto _ : state) {
        gain = -gain; // a drag changes the band every time
        plot.SetSection(3, gain, 1000.0, 1.4, SectionType::Peak);
        benchmark::DoNotOptimize(plot.sections[3].curve.data());
    }
}
BENCHMARK(BM_SectionUpdate);

void BM_SectionPointByPoint(benchmark::State& state) {
    ResponseSection s = PeakSection();
    ResponseGrid::Column curve;
    for (auto _ : state) {
        s.gain = -s.gain;
        ComputeCurvePointByPoint(s, curve);
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_SectionPointByPoint);

void BM_CutCurveLinkwitz24(benchmark::State& state) {
    Plot plot;
    int k = 0;
    for (auto _ : state) {
        // A new corner every time, as a drag of the cut filter gives.
        plot.BuildCutCurve(true, 10, (k++ & 1) ? 80.0 : 81.0);
        benchmark::DoNotOptimize(plot.sections[32].curve.data());
    }
}
BENCHMARK(BM_CutCurveLinkwitz24);

// The sum after one curve changed, in a channel whose 20 bands and low cut all shape it
// (the curve of slot 0 replaced by turns with one of two others).
void BM_ChannelTotal(benchmark::State& state) {
    LUnitControl model;
    for (int b = 0; b < 20; ++b)
        model.image.inputs[0].slots[b].Set((uint32_t(60 + 10 * b) << 16) | uint32_t(100 + 3 * b),
                                           30);
    Plot plot, sources[2];
    BuildChannelResponse(model, 0, plot);
    sources[0].SetSection(0, 6.0, 1000.0, 1.4, SectionType::Peak);
    sources[1].SetSection(0, -6.0, 1000.0, 1.4, SectionType::Peak);
    for (Plot& s : sources)
        s.UpdateTotal();
    int k = 0;
    for (auto _ : state) {
        plot.CopyTotalFrom(sources[k++ & 1]);
        plot.UpdateTotal();
        benchmark::DoNotOptimize(plot.Total().data());
    }
}
BENCHMARK(BM_ChannelTotal);

// A whole microphone channel from the model: 20 bands, the low cut and the total, the model
// changing between two sets of bands every time.
void BM_ChannelFromModel(benchmark::State& state) {
    LUnitControl models[2];
    for (int b = 0; b < 20; ++b)
        models[1].image.inputs[0].slots[b].Set(
            (uint32_t(60 + 10 * b) << 16) | uint32_t(100 + 3 * b), 30);
    Plot plot;
    int k = 0;
    for (auto _ : state) {
        BuildChannelResponse(models[k++ & 1], 0, plot);
        benchmark::DoNotOptimize(plot.Total().data());
    }
}
BENCHMARK(BM_ChannelFromModel);

} // namespace

int main(int argc, char** argv) {
    setenv("KV90MIX_LOOPBACK_ONLY", "1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
