// An editor window linked to a box: in-process (FakeChannels with a SimBox on the window's
// thread: deterministic, and the box can be inspected at any time) or over the real TCP and
// pseudo-terminal transports to a simulator served from its own thread.
#pragma once

#include "editor/EditorOptions.h"
#include "editor/MainWindow.h"
#include "sim/SimBox.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"

#include <QApplication>
#include <QSignalSpy>
#include <memory>

namespace kv90::test {

// Link intervals for window tests: a tenth of the real ones, the start without delay.
inline LinkTimings FastTimings() {
    LinkTimings t = LinkTimings::Scaled(0.1);
    t.startConnect = t.runConnect = t.scanStep = t.processShow = t.upload = 1;
    return t;
}

class EditorRig {
  public:
    // A window linked over TCP to `box` in-process; with `link` false the window stays
    // unlinked (demo).
    explicit EditorRig(SimBox* box = nullptr, Language language = Language::English,
                       const LinkTimings& timings = FastTimings()) {
        channels.netBox = box;
        options.linkIp = 0x7F000001u;
        options.timings = timings;
        options.channels = &channels;
        options.language = language;
        window = std::make_unique<MainWindow>(options);
        window->show();
    }
    ~EditorRig() {
        // Nothing of the window outlives the test: its own exit dialog is not asked.
        window.reset();
    }

    // Starts linking and waits for the unit read.
    bool Link(int ms = 5000) {
        QSignalSpy ready(&window->Signals(), &EditorSignals::LinkReadySignal);
        window->StartLinking();
        return WaitFor([&] { return ready.count() > 0; }, ms);
    }

    template <class T> T* Find(const QString& name) const { return window->findChild<T*>(name); }

    FakeChannels channels;
    EditorOptions options;
    std::unique_ptr<MainWindow> window;
};

} // namespace kv90::test
