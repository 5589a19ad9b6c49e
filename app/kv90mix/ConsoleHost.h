// The link's window side for the command-line tool: remembers what the window would show,
// turns failures into one reason, and draws the progress bar on stderr when it is a terminal.
#pragma once

#include "link/LinkHost.h"

#include <array>
#include <functional>
#include <ostream>
#include <string>

namespace kv90::cli {

class ConsoleHost : public LinkHost {
  public:
    ConsoleHost(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    void LevelReply(std::span<const uint8_t> /*payload*/) override { ++levelReplies; }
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
    void Unlinked() override { ++unlinked; }

    // Called when the box asks for its password; returns false when there is none to give.
    std::function<bool()> onUnlock;

    int ready = 0, unlinked = 0, levelReplies = 0;
    bool wasLocked = false;
    bool linked = false; // set by the runner once the unit read has ended
    std::string failure; // why the box failed; empty while all is well
    std::array<std::string, 17> presetNames{};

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
