// The link's roles for the command-line tool: English texts, failures turned into one
// reason, sequence results remembered for the runner, the progress bar on stderr when it is
// a terminal.
#pragma once

#include "link/LinkViews.h"

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

class ConsoleHost : public TextSource,
                    public ConnectionView,
                    public ProgressView,
                    public MessageView,
                    public PresetListView,
                    public UnlockPrompt,
                    public LinkListener {
  public:
    ConsoleHost(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    LinkViews Views() { return LinkViews::Of(*this); }

    std::string LookupText(std::string_view sid) const override;
    void ShowInformation(const std::string& sid, std::function<void()> dismissed) override;
    void ShowMessage(const std::string& text) override;
    void SetScanText(const std::string& text) override { scanText_ = text; }
    void SetScanButtonsEnabled(bool enabled) override;
    void ShowUnlockDialog() override;
    void PresetListNameChanged(int number, const std::string& name) override;
    void ShowProgress(bool modal) override;
    void SetProgressMax(int max) override { progressMax_ = max; }
    void SetProgressPosition(int position) override;
    void SetProgressText(const std::string& text) override { progressText_ = text; }
    void CloseProgress() override;
    void LinkReady() override { ++ready; }
    void LinkBroken() override;
    void SequenceEnded(const SequenceResult& result) override { results.push_back(result); }

    // The first result of `sequence` from index `from` on, if it has come.
    const SequenceResult* ResultOf(Sequence sequence, size_t from = 0) const;

    // Called when the box asks for its password; returns false when there is none to give.
    std::function<bool()> onUnlock;

    // A new attempt to link: what went wrong before is forgotten.
    void BeginLink() {
        failure.clear();
        linkTrouble = false;
        linked = false;
    }

    int ready = 0;
    bool wasLocked = false;
    bool linked = false; // set by the runner once the unit read has ended
    std::string failure; // why the box failed; empty while all is well
    // The failure is the link's (nothing answered, the link broke off or was lost), not the
    // box's answer: linking again may help.
    bool linkTrouble = false;
    std::array<std::string, 17> presetNames{};
    std::vector<SequenceResult> results;

  private:
    void DrawProgress();

    std::ostream& err_;
    const bool terminal_;
    std::string scanText_;
    std::string progressText_;
    int progressMax_ = 0;
    int progressPosition_ = 0;
    bool progressShown_ = false;
};

} // namespace kv90::cli
