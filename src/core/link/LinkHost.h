// How the link reaches the window: the editor implements this with real windows, the
// command-line tool with a console, the tests with a recorder. Every call has a harmless
// default so a host implements only what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kv90 {

class LinkHost {
  public:
    virtual ~LinkHost() = default;

    // --- texts ---
    // The text of a language key (SID_...) in the current language.
    virtual std::string LookupText(const std::string& sid);

    // --- model and meters ---
    virtual bool IsRefreshing() const { return false; }
    virtual void RefreshAll() {}
    virtual void ResetMeters() {}
    virtual void LevelReply(std::span<const uint8_t> /*payload*/) {}
    virtual void CompLedReply(uint8_t /*bits*/) {}
    virtual void InputFlagsReply(uint8_t /*bits*/) {}

    // --- information dialog: shows the text of `sid`; `dismissed` runs when it is closed ---
    virtual void ShowInformation(const std::string& /*sid*/, std::function<void()> dismissed) {
        if (dismissed) dismissed();
    }
    // A file the link wrote or read could not be handled.
    virtual void ReportFileError(const std::string& /*path*/, const std::string& /*reason*/) {}

    // --- progress window ---
    virtual void ShowProgress(bool /*modal*/) {}
    virtual void SetProgressMax(int /*max*/) {}
    virtual void SetProgressPosition(int /*position*/) {}
    virtual void SetProgressText(const std::string& /*text*/) {}
    virtual void CloseProgress() {}

    // --- connection dialog ---
    virtual void ShowScanDialog() {}
    virtual void CloseScanDialog() {}
    virtual bool ScanDialogVisible() const { return false; }
    virtual void SetScanText(const std::string& /*text*/) {}
    virtual void SetScanCounter(const std::string& /*text*/) {} // "2/4"
    // A negative max leaves the maximum as it is.
    virtual void SetScanProgress(int /*max*/, int /*position*/) {}
    virtual void SetScanButtonsEnabled(bool /*enabled*/) {}

    // --- main window ---
    virtual void SetCaption(const std::string& /*caption*/) {}
    virtual void SetLinkButton(const std::string& /*text*/, bool /*pressed*/) {}
    virtual void SetLinkButtonEnabled(bool /*enabled*/) {}
    virtual void SetConnectCaption(const std::string& /*caption*/) {}
    // Items "UnitIpAddrChange", "FactoryDefault".
    virtual void SetMenuItemVisible(const std::string& /*item*/, bool /*visible*/) {}
    virtual void SetMainWindowEnabled(bool /*enabled*/) {}
    virtual void SetWorkingStatusText(const std::string& /*text*/) {}
    virtual void SetCurrentPresetLabel(const std::string& /*number*/, const std::string& /*name*/) {
    }

    // --- preset lists: the recall and store dialogs' row of user preset `number` (1..16) ---
    virtual void PresetListNameChanged(int /*number*/, const std::string& /*name*/) {}

    // --- operation lock ---
    virtual void ShowUnlockDialog() {}
    virtual void CloseUnlockDialog() {}
    // The unlock dialog's password field back to four asterisks, focused and selected.
    virtual void ResetUnlockField() {}
    // A fixed-text message box ("Password Error!!", "Check Time Out!").
    virtual void ShowMessage(const std::string& /*text*/) {}

    // --- unit file: the name to save an upload under; nothing cancels ---
    virtual std::optional<std::string> AskUnitFileName() { return std::nullopt; }
    virtual void UnitFileSaved(const std::string& /*path*/) {}

    // --- events for hosts that wait on the link (command-line tool, tests) ---
    virtual void LinkReady() {}  // the unit read has ended
    virtual void LinkBroken() {} // the link was lost or refused
    virtual void Unlinked() {}   // Disconnect returned the window to the unlinked state
};

} // namespace kv90
