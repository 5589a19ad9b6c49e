// How the link reaches whoever shows it: one small interface per role, so each role can be
// played by the dialog or view that owns it (the editor), by a console (the command-line
// tool) or by a recorder (the tests). Every call has a harmless default, and a role nobody
// plays is simply not shown.
#pragma once

#include "link/LinkSequence.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv90 {

// The text of a language key (SID_...) in the language shown.
class TextSource {
  public:
    virtual ~TextSource() = default;
    // Without a text source the link shows the keys themselves.
    virtual std::string LookupText(std::string_view sid) const { return std::string(sid); }
};

// A text without its keyboard mnemonic, for titles and status texts where "&" would show:
// "Open(&O)" and "&Open" become "Open", "&&" becomes "&".
inline std::string StripMnemonic(std::string_view text) {
    std::string s(text);
    // Chinese captions carry their mnemonic as a Latin letter in brackets at the end.
    const size_t last = s.find_last_not_of(" \t");
    if (last != std::string::npos && last >= 3 && s[last] == ')' && s[last - 3] == '(' &&
        s[last - 2] == '&' && s[last - 1] != '&')
        s.erase(last - 3, 4);
    std::string plain;
    plain.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i; // "&x" shows x, "&&" shows &
        plain += s[i];
    }
    return plain;
}

// The connection dialog: the scan's progress and its end.
class ConnectionView {
  public:
    virtual ~ConnectionView() = default;
    virtual void ShowScanDialog() {}
    virtual void CloseScanDialog() {}
    virtual bool ScanDialogVisible() const { return false; }
    virtual void SetScanText(const std::string& /*text*/) {}
    virtual void SetScanCounter(const std::string& /*text*/) {} // "2/4"
    // A negative max leaves the maximum as it is.
    virtual void SetScanProgress(int /*max*/, int /*position*/) {}
    virtual void SetScanButtonsEnabled(bool /*enabled*/) {}
};

// The progress window of the long sequences.
class ProgressView {
  public:
    virtual ~ProgressView() = default;
    virtual void ShowProgress(bool /*modal*/) {}
    virtual void SetProgressMax(int /*max*/) {}
    virtual void SetProgressPosition(int /*position*/) {}
    virtual void SetProgressText(const std::string& /*text*/) {}
    virtual void CloseProgress() {}
};

// Messages to the user.
class MessageView {
  public:
    virtual ~MessageView() = default;
    // The information dialog with the text of `sid`; `dismissed` runs when it is closed.
    virtual void ShowInformation(const std::string& /*sid*/, std::function<void()> dismissed) {
        if (dismissed) dismissed();
    }
    // A fixed-text message box ("Password Error!!", "Check Time Out!").
    virtual void ShowMessage(const std::string& /*text*/) {}
    // A file the link wrote or read could not be handled.
    virtual void ReportFileError(const std::string& /*path*/, const std::string& /*reason*/) {}
};

// Level bars, compressor LEDs and input flags.
class MeterView {
  public:
    virtual ~MeterView() = default;
    virtual void ResetMeters() {}
    virtual void LevelReply(std::span<const uint8_t> /*payload*/) {}
    virtual void CompLedReply(uint8_t /*bits*/) {}
    virtual void InputFlagsReply(uint8_t /*bits*/) {}
};

// Menu items the link shows or hides by what the box reports.
enum class LinkMenuItem { UnitIpAddrChange, FactoryDefault };

// What the main window shows of the link: caption, link button, menus, the bottom strip.
class LinkStatusView {
  public:
    virtual ~LinkStatusView() = default;
    // The port the box is linked over ("COM3", "USB", "IP : 192.168.2.1"); empty: unlinked.
    virtual void SetConnectedPort(const std::string& /*port*/) {}
    virtual void SetLinkButton(const std::string& /*text*/, bool /*pressed*/) {}
    virtual void SetLinkButtonEnabled(bool /*enabled*/) {}
    virtual void SetConnectCaption(const std::string& /*caption*/) {}
    virtual void SetMenuItemVisible(LinkMenuItem /*item*/, bool /*visible*/) {}
    virtual void SetMainWindowEnabled(bool /*enabled*/) {}
    virtual void SetWorkingStatusText(const std::string& /*text*/) {}
    virtual void SetCurrentPresetLabel(const std::string& /*number*/, const std::string& /*name*/) {
    }
    // What the link is doing or has just done, in words for the status line ("Link lost.
    // Linking again in 2 s (attempt 2)...", "Linked over USB; ...").
    virtual void SetLinkActivity(const std::string& /*text*/) {}
};

// The controls that show the model.
class ModelView {
  public:
    virtual ~ModelView() = default;
    // While set, model setters store without sending.
    virtual bool IsRefreshing() const { return false; }
    // Every control from the model, after the model was replaced.
    virtual void RefreshAll() {}
};

// The recall and store dialogs' lists of user presets.
class PresetListView {
  public:
    virtual ~PresetListView() = default;
    // Row of user preset `number` (1..16).
    virtual void PresetListNameChanged(int /*number*/, const std::string& /*name*/) {}
};

// The unlock dialog of a locked box.
class UnlockPrompt {
  public:
    virtual ~UnlockPrompt() = default;
    virtual void ShowUnlockDialog() {}
    virtual void CloseUnlockDialog() {}
    // The password field back to four asterisks, focused and selected.
    virtual void ResetUnlockField() {}
};

// Where a whole-unit upload is saved.
class UnitFileChooser {
  public:
    virtual ~UnitFileChooser() = default;
    // The name to save the upload under; nothing cancels.
    virtual std::optional<std::string> AskUnitFileName() { return std::nullopt; }
    virtual void UnitFileSaved(const std::string& /*path*/) {}
};

// The HID data window: one text line per frame sent or received on the open link.
class MonitorView {
  public:
    virtual ~MonitorView() = default;
    virtual void MonitorLine(const std::string& /*line*/) {}
};

// Where the settings come from when a link is made: read from the box (the usual), kept in
// the editor and sent to the box, or neither (the link is not made).
enum class SettingsSource { Box, Editor, Cancel };

// For those who wait on the link: the command-line tool, dialogs, tests.
class LinkListener {
  public:
    virtual ~LinkListener() = default;
    virtual void LinkReady() {}  // the unit read has ended
    virtual void LinkBroken() {} // the link was lost or refused
    virtual void Unlinked() {}   // the window went back to the unlinked state
    // Every sequence reports its end once: done, failed with a reason, or cancelled.
    virtual void SequenceEnded(const SequenceResult& /*result*/) {}
    // Asked when a box was found, before its settings are read; `answer` may be called at
    // once or later (a question to the user).
    virtual void ChooseSettingsSource(std::function<void(SettingsSource)> answer) {
        answer(SettingsSource::Box);
    }
    // The box has answered every frame sent so far (parameter changes included): what was
    // sent has been taken.
    virtual void AllAnswered() {}
};

// The roles, each played by whom the owner chooses; null ones are not shown.
struct LinkViews {
    const TextSource* texts = nullptr;
    ConnectionView* connection = nullptr;
    ProgressView* progress = nullptr;
    MessageView* messages = nullptr;
    MeterView* meters = nullptr;
    LinkStatusView* status = nullptr;
    ModelView* model = nullptr;
    PresetListView* presets = nullptr;
    UnlockPrompt* unlock = nullptr;
    UnitFileChooser* files = nullptr;
    MonitorView* monitor = nullptr;
    LinkListener* listener = nullptr;

    // Every role that `player` plays.
    template <class T> static LinkViews Of(T& player) {
        LinkViews v;
        v.Add(player);
        return v;
    }
    template <class T> LinkViews& Add(T& player) {
        if constexpr (std::is_base_of_v<TextSource, T>) texts = &player;
        if constexpr (std::is_base_of_v<ConnectionView, T>) connection = &player;
        if constexpr (std::is_base_of_v<ProgressView, T>) progress = &player;
        if constexpr (std::is_base_of_v<MessageView, T>) messages = &player;
        if constexpr (std::is_base_of_v<MeterView, T>) meters = &player;
        if constexpr (std::is_base_of_v<LinkStatusView, T>) status = &player;
        if constexpr (std::is_base_of_v<ModelView, T>) model = &player;
        if constexpr (std::is_base_of_v<PresetListView, T>) presets = &player;
        if constexpr (std::is_base_of_v<UnlockPrompt, T>) unlock = &player;
        if constexpr (std::is_base_of_v<UnitFileChooser, T>) files = &player;
        if constexpr (std::is_base_of_v<MonitorView, T>) monitor = &player;
        if constexpr (std::is_base_of_v<LinkListener, T>) listener = &player;
        return *this;
    }
};

} // namespace kv90
