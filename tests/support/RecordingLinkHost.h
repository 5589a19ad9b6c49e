// Plays every role of the link and records what the window would show, in English.
#pragma once

#include "link/LinkViews.h"
#include "texts/LanguageTable.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv90::test {

// One object stands in for every view and listener the link talks to, so a test hands over Views()
// and then inspects plain public fields. Calls that describe a current state overwrite the last
// value, while calls whose order or number matters append to a list or raise a counter. Where a
// person would have to act, the answer comes at once: the dismissed callback runs, the
// onUnlockDialog hook is called, and unitFileName holds the file choice made by the test
// beforehand.
class RecordingLinkHost : public TextSource,
                          public ConnectionView,
                          public ProgressView,
                          public MessageView,
                          public MeterView,
                          public LinkStatusView,
                          public ModelView,
                          public PresetListView,
                          public UnlockPrompt,
                          public UnitFileChooser,
                          public LinkListener {
  public:
    LinkViews Views() { return LinkViews::Of(*this); }

    // The language is fixed here, so texts compared in a test do not depend on the machine's
    // settings.
    std::string LookupText(std::string_view sid) const override {
        return BuiltInTable(Language::English).Lookup(sid);
    }

    void RefreshAll() override { ++refreshes; }
    void ResetMeters() override { ++meterResets; }
    // The span only views the caller's bytes, so they are copied. Each reply replaces lastLevels,
    // and levelReplies tells how many came.
    void LevelReply(std::span<const uint8_t> payload) override {
        lastLevels.assign(payload.begin(), payload.end());
        ++levelReplies;
    }

    // Keeps the sid rather than the text it stands for. The callback runs before this call
    // returns, so whatever follows the dismissal happens nested inside it; an empty one is skipped
    // because calling an empty std::function throws.
    void ShowInformation(const std::string& sid, std::function<void()> dismissed) override {
        information.push_back(sid);
        if (dismissed) dismissed();
    }
    void ReportFileError(const std::string& path, const std::string& reason) override {
        fileErrors.push_back(path + ": " + reason);
    }

    void ShowProgress(bool modal) override {
        progressVisible = true;
        progressModal = modal;
        ++progressShows;
    }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { progressPositions.push_back(position); }
    void SetProgressText(const std::string& text) override { progressText = text; }
    // Only the visible flag falls; the text, maximum and positions stay, so a test can still check
    // them after the window has closed.
    void CloseProgress() override { progressVisible = false; }

    void ShowScanDialog() override { scanVisible = true; }
    void CloseScanDialog() override { scanVisible = false; }
    bool ScanDialogVisible() const override { return scanVisible; }
    void SetScanText(const std::string& text) override { scanTexts.push_back(text); }
    void SetScanCounter(const std::string& text) override { scanCounters.push_back(text); }
    void SetScanButtonsEnabled(bool enabled) override { scanButtons = enabled; }

    void SetConnectedPort(const std::string& port) override { caption = WindowCaption(port); }
    void SetLinkButton(const std::string& text, bool pressed) override {
        linkButton = text;
        linkPressed = pressed;
    }
    // Anything other than UnitIpAddrChange lands under the FactoryDefault key, so a further menu
    // item would overwrite that entry unless it gets a key of its own.
    void SetMenuItemVisible(LinkMenuItem item, bool visible) override {
        menuVisible[item == LinkMenuItem::UnitIpAddrChange ? "UnitIpAddrChange"
                                                           : "FactoryDefault"] = visible;
    }
    void SetMainWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    void SetWorkingStatusText(const std::string& text) override { workingStatus = text; }
    void SetLinkActivity(const std::string& text) override { activity.push_back(text); }
    void PresetListNameChanged(int number, const std::string& name) override {
        presetNames[number] = name;
    }

    // The flag and the count change before the hook runs, so a hook that closes the dialog from
    // inside leaves unlockVisible false.
    void ShowUnlockDialog() override {
        unlockVisible = true;
        ++unlockShows;
        if (onUnlockDialog) onUnlockDialog();
    }
    void CloseUnlockDialog() override { unlockVisible = false; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Empty unless the test sets a name, so the chooser answers with no file by default.
    std::optional<std::string> AskUnitFileName() override { return unitFileName; }
    void UnitFileSaved(const std::string& path) override { savedUnitFiles.push_back(path); }

    void LinkReady() override { ++ready; }
    void LinkBroken() override { ++broken; }
    void Unlinked() override { ++unlinked; }
    void SequenceEnded(const SequenceResult& result) override { sequences.push_back(result); }

    int refreshes = 0, meterResets = 0, levelReplies = 0, progressShows = 0, unlockShows = 0;
    int ready = 0, broken = 0, unlinked = 0;
    Bytes lastLevels;
    std::vector<std::string> information, fileErrors, scanTexts, scanCounters, messages,
        savedUnitFiles, activity;
    bool progressVisible = false, progressModal = false, scanVisible = false, scanButtons = false;
    bool linkPressed = false, windowEnabled = true, unlockVisible = false;
    int progressMax = 0;
    std::vector<int> progressPositions;
    std::string progressText, caption, linkButton, workingStatus;
    std::map<std::string, bool> menuVisible;
    std::map<int, std::string> presetNames;
    std::function<void()> onUnlockDialog;
    std::optional<std::string> unitFileName;
    std::vector<SequenceResult> sequences;
};

} // namespace kv90::test
