/*
 * Stands in for the windows the link code expects: it receives their calls and reduces them to
 * fields a runner can read. In most handlers the first failure is kept and later ones are ignored,
 * because the first is nearest to the cause. BeginLink clears that state before another attempt,
 * and linked decides whether a break counts as a lost link or as no answer.
 */
#include "ConsoleHost.h"

#include "texts/LanguageTable.h"

#include <algorithm>

namespace kv90::cli {

std::string ConsoleHost::LookupText(std::string_view sid) const {
    return BuiltInTable(Language::English).Lookup(sid);
}

// The pointer refers into results, so a later SequenceEnded may invalidate it when the vector
// grows.
const SequenceResult* ConsoleHost::ResultOf(Sequence sequence, size_t from) const {
    for (size_t i = from; i < results.size(); ++i)
        if (results[i].sequence == sequence) return &results[i];
    return nullptr;
}

void ConsoleHost::ShowInformation(const std::string& sid, std::function<void()> dismissed) {
    if (failure.empty()) failure = LookupText(sid);
    // No one has to close a dialog here, so the follow-up runs at once, even if an earlier failure
    // was kept.
    if (dismissed) dismissed();
}

void ConsoleHost::ShowMessage(const std::string& text) {
    if (failure.empty()) failure = text == "Password Error!!" ? "wrong password" : text;
}

void ConsoleHost::SetScanButtonsEnabled(bool enabled) {
    // The scan has given up: nothing answered, or the candidate broke off.
    if (enabled && failure.empty() && !linked) {
        failure = scanText_ == "Link Broken" ? "the link broke off" : "no box answered";
        linkTrouble = true;
    }
}

void ConsoleHost::ShowUnlockDialog() {
    wasLocked = true;
    // Unlike the other handlers, this replaces an earlier failure.
    if (!onUnlock || !onUnlock()) failure = "the box is locked; give its password with --password";
}

void ConsoleHost::PresetListNameChanged(int number, const std::string& name) {
    if (number >= 1 && number <= 16) presetNames[size_t(number)] = name;
}

void ConsoleHost::LinkBroken() {
    if (!failure.empty()) return;
    failure = linked ? "the link to the box was lost" : "no box answered";
    linkTrouble = true;
}

void ConsoleHost::ShowProgress(bool /*modal*/) {
    progressShown_ = true;
    DrawProgress();
}

void ConsoleHost::SetProgressPosition(int position) {
    progressPosition_ = position;
    if (progressShown_) DrawProgress();
}

void ConsoleHost::CloseProgress() {
    if (progressShown_ && terminal_) err_ << "\r\033[K" << std::flush;
    progressShown_ = false;
}

void ConsoleHost::DrawProgress() {
    // A maximum of zero would divide by zero below. The clamp holds the bar at 30 cells: 5 of 10
    // draws 15 marks, and 12 of 10 draws 30.
    if (!terminal_ || progressMax_ <= 0) return;
    constexpr int kWidth = 30;
    const int done = std::clamp(progressPosition_ * kWidth / progressMax_, 0, kWidth);
    err_ << "\r" << progressText_ << " [" << std::string(size_t(done), '#')
         << std::string(size_t(kWidth - done), ' ') << "] " << progressPosition_ << "/"
         << progressMax_ << std::flush;
}

} // namespace kv90::cli
