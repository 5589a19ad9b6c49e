// Response computation: one section update (cached grid) against the same section evaluated
// point by point, a cut-filter rebuild, and the channel total.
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
    for (auto _ : state) {
        plot.BuildCutCurve(true, 10, 80.0);
        benchmark::DoNotOptimize(plot.sections[32].curve.data());
    }
}
BENCHMARK(BM_CutCurveLinkwitz24);

void BM_ChannelTotal(benchmark::State& state) {
    Plot plot;
    for (auto _ : state) {
        plot.UpdateTotal();
        benchmark::DoNotOptimize(plot.Total().data());
    }
}
BENCHMARK(BM_ChannelTotal);

// A whole microphone channel from the model: 20 bands, the low cut and the total.
void BM_ChannelFromModel(benchmark::State& state) {
    LUnitControl model;
    Plot plot;
    for (auto _ : state) {
        BuildChannelResponse(model, 0, plot);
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
