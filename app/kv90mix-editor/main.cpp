// kv90mix-editor: the desktop editor of the KV-90MIX.
#include "DisplayCheck.h"
#include "EditorCommandLine.h"
#include "editor/MainWindow.h"
#include "editor/Screenshots.h"
#include "editor/SingleInstance.h"
#include "editor/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Resident memory of this process in KiB (0 when it cannot be read).
long ResidentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// KV90MIX_STARTUP_REPORT=1: print when the window is shown and when the box has been read,
// with the memory then, and end (for the start-up benchmark).
void ReportStartup(kv90::MainWindow& window, const QElapsedTimer& clock) {
    QTimer::singleShot(0, &window, [&clock] {
        std::printf("shown %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
    });
    QObject::connect(&window.Signals(), &kv90::EditorSignals::LinkReadySignal, &window, [&clock] {
        std::printf("read %lld rss %ld\n", static_cast<long long>(clock.elapsed()), ResidentKiB());
        std::fflush(stdout);
        QApplication::exit(0);
    });
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    kv90::EditorCommandLine line;
    if (const auto code =
            line.Parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *code;
    const kv90::EditorOptions& options = line.Options();
    const bool screenshots = !options.screenshotDir.isEmpty();
    // Screenshots need no screen: without a usable display they are drawn offscreen.
    if (screenshots && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        !kv90::DisplayProblem().empty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would abort without a display; say what to do instead, as for any bad start.
    if (const std::string problem = kv90::DisplayProblem(); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }

    // The scale is Qt's own: every size, font and picture follows it.
    if (options.scale) qputenv("QT_SCALE_FACTOR", QByteArray::number(*options.scale));
    QApplication app(argc, argv);
    QApplication::setApplicationName("KV-90MIX Editor");
    QGuiApplication::setDesktopFileName("org.kv90mix.Editor");
    QApplication::setWindowIcon(QIcon(":/icons/org.kv90mix.Editor.svg"));
    kv90::ApplyTheme(app);

    // A screenshot run is a tool of its own; it never stands in for the running editor.
    kv90::SingleInstance instance;
    kv90::MainWindow* shown = nullptr;
    if (!screenshots && !instance.Claim([&] {
            if (!shown) return;
            if (shown->isMinimized()) shown->showNormal();
            shown->raise();
            shown->activateWindow();
        }))
        return 0;

    kv90::MainWindow window(options);
    shown = &window;
    int code = 0;
    if (screenshots) {
        auto* run = new kv90::Screenshots(window, options.screenshotDir);
        QObject::connect(
            run, &kv90::Screenshots::Finished, &app, [&](int result, const QString& message) {
                std::fprintf(result == 0 ? stdout : stderr, "%s%s\n",
                             result == 0 ? "" : "kv90mix-editor: ", qPrintable(message));
                code = result;
                app.exit(result);
            });
    }
    if (qEnvironmentVariableIsSet("KV90MIX_STARTUP_REPORT")) ReportStartup(window, clock);
    window.show();
    window.StartLinking();
    const int loop = app.exec();
    return screenshots ? code : loop;
}
