// The editor's start-up as an installer meets it: from starting the program to its window
// shown, and to the box read over loopback TCP, with the resident memory then. The box is the
// simulator, served from a thread of this program. With its address on the command line the
// editor looks for the box at once, so "read_ms" is what an installer waits from starting the
// program to the box's values on screen (goal: under 1000 ms).
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <thread>

using namespace kv90;

namespace {

struct Served {
    SimBox box;
    SimFaults faults{SimFaultOptions{}};
    SimServer server{box, faults};
    std::thread thread;
    Served() {
        std::string error;
        if (!server.OpenTcp(0, &error)) throw std::runtime_error(error);
        thread = std::thread([this] { server.Run(); });
    }
    ~Served() {
        server.Stop();
        thread.join();
    }
};

void BM_EditorStartup(benchmark::State& state) {
    Served sim;
    double shown = 0, read = 0, rss = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV90MIX_STARTUP_REPORT", "1");
        env.insert("KV90MIX_LOOPBACK_ONLY", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KV90MIX_INSTANCE", QString("kv90mix-bench-%1").arg(runs));
        editor.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        editor.start(KV90MIX_EDITOR_BIN,
                     {"--tcp", QString("127.0.0.1:%1").arg(sim.server.Port()), "--lang", "en"});
        double shownAt = -1, readAt = -1;
        while (editor.waitForReadyRead(30000) || editor.canReadLine()) {
            while (editor.canReadLine()) {
                const QList<QByteArray> words = editor.readLine().trimmed().split(' ');
                if (words.value(0) == "shown") shownAt = double(clock.elapsed());
                if (words.value(0) == "read") {
                    readAt = double(clock.elapsed());
                    rss += words.value(3).toDouble() / 1024.0;
                }
            }
            if (readAt >= 0) break;
        }
        editor.waitForFinished(10000);
        if (shownAt < 0 || readAt < 0) {
            state.SkipWithError("the editor did not report its start");
            return;
        }
        shown += shownAt;
        read += readAt;
        ++runs;
    }
    state.counters["shown_ms"] = shown / runs;
    state.counters["read_ms"] = read / runs;
    state.counters["rss_mb"] = rss / runs;
}
BENCHMARK(BM_EditorStartup)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
