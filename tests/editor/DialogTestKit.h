// What the dialog suites share: a file chooser that answers from a script, finding a shown
// dialog by name, and the frames the box received.
#pragma once

#include "editor/DialogActions.h"
#include "editor/MainWindow.h"
#include "editor/dialogs/FileChooser.h"
#include "protocol/LCmd.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"

#include <QDialog>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kv90::test {

// Hands out the names it was given, one per question; nothing left means cancelled.
class ScriptedChooser : public FileChooser {
  public:
    QString OpenFileName(QWidget*, FileKind) override { return Next(opens); }
    QString SaveFileName(QWidget*, FileKind) override { return Next(saves); }
    std::deque<QString> opens, saves;

  private:
    static QString Next(std::deque<QString>& names) {
        if (names.empty()) return {};
        QString n = names.front();
        names.pop_front();
        return n;
    }
};

inline DialogActions& Actions(MainWindow& window) {
    return *window.findChild<DialogActions*>("dialogActions");
}

// Puts a scripted chooser in place of the file dialogs and returns it.
inline ScriptedChooser& ScriptFiles(MainWindow& window) {
    auto chooser = std::make_unique<ScriptedChooser>();
    ScriptedChooser& ref = *chooser;
    Actions(window).SetFileChooser(std::move(chooser));
    return ref;
}

// The dialog named `name` once it shows; null if it does not.
inline QDialog* Shown(const QObject& root, const QString& name, int ms = 3000) {
    QDialog* d = nullptr;
    WaitFor(
        [&] {
            d = root.findChild<QDialog*>(name);
            return d && d->isVisible();
        },
        ms);
    return d && d->isVisible() ? d : nullptr;
}

inline void Click(QObject* dialog, const char* button) {
    auto* b = dialog ? dialog->findChild<QPushButton*>(button) : nullptr;
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Frames that change something in the box: the polls and level requests left out.
inline std::vector<Bytes> Changes(const ChannelLog& log, size_t from = 0) {
    std::vector<Bytes> out;
    for (size_t i = from; i < log.sent.size(); ++i) {
        const Bytes& f = log.sent[i];
        const uint8_t code = f.size() > 5 ? f[5] : 0;
        if (code == Cmd::Levels || code == Cmd::Status || code == Cmd::Poll) continue;
        out.push_back(f);
    }
    return out;
}

inline Bytes Frame(const LCmd& message) {
    return EncodeFrame(message, FrameMode::Framed);
}

// The sequences a window reported as ended.
class SequenceLog {
  public:
    explicit SequenceLog(MainWindow& window) {
        QObject::connect(&window.Signals(), &EditorSignals::SequenceEndedSignal, &window,
                         [this](const SequenceResult& r) { results.push_back(r); });
    }
    // Waits for `sequence` to end; true if it was done.
    bool Done(Sequence sequence, int ms = 8000) {
        const SequenceResult* found = nullptr;
        WaitFor(
            [&] {
                for (const SequenceResult& r : results)
                    if (r.sequence == sequence) found = &r;
                return found != nullptr;
            },
            ms);
        return found && found->Done();
    }
    std::vector<SequenceResult> results;
};

} // namespace kv90::test
