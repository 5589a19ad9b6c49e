// The whole-window refresh after a unit read: every control of the nine pages, the bottom
// strip and the twelve plots written from a model that differs in every family from what the
// window shows. Baselines in the same run: the refresh of an unchanged model (controls set to
// what they show already), and the curve rebuild alone.
#include "editor/Curves.h"
#include "editor/EditorOptions.h"
#include "editor/EditorSession.h"
#include "editor/MainWindow.h"
#include "model/LUnitControl.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace kv90;

namespace {

// What a box in use holds: every family away from the defaults.
UnitImage UsedImage() {
    UnitImage i = LUnitControl().image;
    for (int ch = 0; ch < 3; ++ch) {
        InputRecord& in = i.inputs[ch];
        in.gain = 40 + ch;
        in.limit = 90;
        in.gate = 1;
        in.polarity = 1;
        for (int b = 0; b < 20; ++b)
            in.slots[b].Set((uint32_t(60 + 10 * b) << 16) | uint32_t(100 + 3 * b), 30);
    }
    i.inputs[0].fbtLevel = 5;
    i.inputs[2].keyShift = 8;
    i.inputs[2].musicSource = 3;
    i.inputs[2].dvdGain = 70;
    for (int o = 0; o < 4; ++o) {
        OutputRecord& v = i.voiceOutputs[o];
        for (int m = 0; m < 4; ++m)
            v.mix[m] = 20 + 10 * m + o;
        v.delayA = 480 + o;
        v.delayB = 960 + o;
        v.compThreshold = 60;
        v.polarity = 1;
        for (int b = 0; b < 9; ++b)
            v.slots[b].Set((uint32_t(40 + 25 * b) << 16) | uint32_t(130 - 2 * b), 25);
    }
    i.voiceOutputs[2].agc = 30;
    EffectRecord& e = i.effects;
    e.echoStereo = 1;
    e.echoType = 1;
    e.echoDelayA = e.echoDelayB = 300;
    e.echoLevel = 40;
    e.reverbTime = 150;
    e.reverbLevel = 60;
    e.effectVolume = 80;
    SystemRecord& s = i.system;
    s.muteFlags = 0x1F8;
    s.micVolume = 60;
    s.micEqBypass = 1;
    return i;
}

struct Window {
    std::unique_ptr<MainWindow> window;
    UnitImage images[2];
    Window() {
        EditorOptions options;
        options.language = Language::English;
        window = std::make_unique<MainWindow>(options);
        window->resize(1118, 712);
        window->show();
        QCoreApplication::processEvents();
        images[0] = window->Session().Model().image;
        images[1] = UsedImage();
    }
    LUnitControl& Model() { return window->Session().Model(); }
};

void BM_RefreshAllAfterUnitRead(benchmark::State& state) {
    Window w;
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        w.Model().image = w.images[k];
        w.window->RefreshAll();
    }
}
BENCHMARK(BM_RefreshAllAfterUnitRead)->Unit(benchmark::kMillisecond);

// The same, with the shown page laid out and painted before the next read.
void BM_RefreshAllAndPaint(benchmark::State& state) {
    Window w;
    w.window->ShowPage(3);
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        w.Model().image = w.images[k];
        w.window->RefreshAll();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshAllAndPaint)->Unit(benchmark::kMillisecond);

void BM_RefreshAllUnchanged(benchmark::State& state) {
    Window w;
    for (auto _ : state)
        w.window->RefreshAll();
}
BENCHMARK(BM_RefreshAllUnchanged)->Unit(benchmark::kMillisecond);

void BM_CurvesRebuildAll(benchmark::State& state) {
    Window w;
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        w.Model().image = w.images[k];
        w.window->GetCurves().RebuildAll();
    }
}
BENCHMARK(BM_CurvesRebuildAll)->Unit(benchmark::kMillisecond);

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
