// Band dragging in the editor window (offscreen), linked to the simulator.
//
// BM_DragStep: one drag step end to end: the mouse move event, the band stored in the model,
// its frame queued on the link (TCP to the simulator), the band's section and the channel
// total recomputed, the plot repainted. Baselines in the same run: the section and total
// alone (BM_SectionAndTotal) and a repaint of the plot alone (BM_PlotRepaint).
//
// BM_ThreeSecondDrag: 3000 mouse moves, one per millisecond, over a serial link to the
// simulator paced at 115200 baud. Counters: the moves, the band frames the box received
// (the link keeps only the newest band frame waiting), and whether the box ended at the
// band the editor holds.
#include "editor/EditorOptions.h"
#include "editor/EditorSession.h"
#include "editor/MainWindow.h"
#include "editor/handlers/EqFamilies.h"
#include "response/ResponseColours.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"
#include "widgets/LMyFFTDraw.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kv90;

namespace {

class Service {
  public:
    explicit Service(int baud)
        : faults_(SimFaultOptions{0, 0, 0, -1, baud, 1}), server_(box_, faults_) {
        std::string error;
        if (!server_.OpenTcp(0, &error) || !server_.OpenPty(&error))
            throw std::runtime_error(error);
        thread_ = std::thread([this] { server_.Run(); });
    }
    ~Service() { Stop(); }
    void Stop() {
        if (!thread_.joinable()) return;
        server_.Stop();
        thread_.join();
    }
    int Port() const { return server_.Port(); }
    const std::string& Pty() const { return server_.PtyPath(); }
    // The server thread owns the box while it serves: read it only while no frame is on the
    // way (the replies already read are the synchronisation), or once stopped.
    SimBox& Box() { return box_; }

  private:
    SimBox box_;
    SimFaults faults_;
    SimServer server_;
    std::thread thread_;
};

// A window linked to `service` over TCP (serial = false) or its pseudo-terminal.
std::unique_ptr<MainWindow> LinkedWindow(Service& service, bool serial) {
    EditorOptions options;
    options.language = Language::English;
    options.timings.startConnect = options.timings.runConnect = options.timings.scanStep = 1;
    options.timings.levelRequest = 1 << 30; // no meter traffic in the figures
    if (serial) {
        options.linkIp = 0;
        options.serialPorts << QString::fromStdString(service.Pty());
    } else {
        options.linkIp = 0x7F000001u;
        options.port = uint16_t(service.Port());
    }
    auto window = std::make_unique<MainWindow>(options);
    bool ready = false;
    QObject::connect(&window->Signals(), &EditorSignals::LinkReadySignal,
                     [&ready] { ready = true; });
    window->show();
    window->StartLinking();
    QElapsedTimer clock;
    clock.start();
    while (!ready && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!ready) throw std::runtime_error("the window did not link");
    window->ShowPage(0);
    return window;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, {});
    QApplication::sendEvent(w, &e);
}

QPoint MarkerAt(const LMyFFTDraw& d, int slot) {
    return d.PlotRect().topLeft() + d.GetBlockPos(slot);
}

LMyFFTDraw* ShownPlot(MainWindow& w) {
    auto* d = w.findChild<LMyFFTDraw*>("fftDrawInA");
    d->repaint();
    return d;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_DragStep(benchmark::State& state) {
    Service service(0);
    auto window = LinkedWindow(service, false);
    LMyFFTDraw* d = ShownPlot(*window);
    EqFamilies* eq = EqFamilies::Of(*window);
    const QPoint start = MarkerAt(*d, 4);
    Mouse(d, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> steps;
    int k = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A new frequency and gain at every step.
        const QPoint at = start + QPoint((k % 200) - 100, ((k * 7) % 60) - 30);
        ++k;
        Mouse(d, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        eq->FlushCurves();
        // The plot now; then whatever else the step changed (the band's cells and trackbars).
        d->repaint(d->PlotRect());
        QCoreApplication::processEvents();
        steps.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    Mouse(d, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    state.counters["median_us"] = Median(steps);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_SectionAndTotal(benchmark::State& state) {
    Service service(0);
    auto window = LinkedWindow(service, false);
    ShownPlot(*window);
    Plot& plot = window->Session().PlotOf(0);
    double gain = 6.0;
    for (auto _ : state) {
        gain = -gain;
        plot.SetSection(4, gain, 2000.0, 1.26, SectionType::Peak);
        plot.DrawTotal(0);
    }
}
BENCHMARK(BM_SectionAndTotal)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PlotRepaint(benchmark::State& state) {
    Service service(0);
    auto window = LinkedWindow(service, false);
    LMyFFTDraw* d = ShownPlot(*window);
    Plot& plot = window->Session().PlotOf(0);
    // Two totals handed over in turn: new points every time, so the plot page is drawn anew.
    plot.SetSection(4, 6.0, 2000.0, 1.26, SectionType::Peak);
    plot.UpdateTotal();
    const ResponseGrid::Column first = plot.Total();
    plot.SetSection(4, -6.0, 2000.0, 1.26, SectionType::Peak);
    plot.UpdateTotal();
    const ResponseGrid::Column second = plot.Total();
    int k = 0;
    for (auto _ : state) {
        const ResponseGrid::Column& total = (k++ & 1) ? second : first;
        d->FFTDraw(total.data(), kGridPoints, kTotalSlot, TotalColours[0], 0);
        d->repaint(d->PlotRect());
    }
}
BENCHMARK(BM_PlotRepaint)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_ThreeSecondDrag(benchmark::State& state) {
    for (auto _ : state) {
        Service service(115200);
        auto window = LinkedWindow(service, true);
        LMyFFTDraw* d = ShownPlot(*window);
        // Once the unit read is over the box is idle.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const uint64_t framesBefore = service.Box().FramesHandled();
        const QPoint start = MarkerAt(*d, 4);
        Mouse(d, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        constexpr int kMoves = 3000;
        for (int k = 0; k < kMoves; ++k) {
            // Back and forth across the plot and up and down: a new value at nearly every move.
            const int sweep = k % 400 < 200 ? k % 200 : 200 - k % 200;
            const QPoint at =
                start + QPoint(sweep * 2 - 200, (k % 120 < 60 ? k % 60 : 60 - k % 60) - 30);
            Mouse(d, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            while (clock.nsecsElapsed() < qint64(k + 1) * 1000000)
                QCoreApplication::processEvents();
        }
        const double dragMs = clock.elapsed();
        Mouse(d, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        // Let the last frames out, then stop the box to read it.
        QElapsedTimer drain;
        drain.start();
        while (drain.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const BandValue editor = window->Session().Model().GetBand(ChannelIndex::InA, 4);
        window.reset();
        service.Stop();
        const FilterSlot& box = service.Box().Image().inputs[0].slots[4];
        state.counters["moves"] = kMoves;
        state.counters["drag_ms"] = dragMs;
        state.counters["box_frames"] = double(service.Box().FramesHandled() - framesBefore);
        state.counters["box_at_final_value"] = box.GainFreq() == editor.gainFreq ? 1 : 0;
    }
}
BENCHMARK(BM_ThreeSecondDrag)->Unit(benchmark::kMillisecond)->Iterations(1);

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
