// Finds the box, opens one transport to it, checks its identity, reads it into the model,
// dispatches every reply and keeps the link under watch. Also runs the acknowledge-driven
// sequences: preset store/recall, factory default, memory mode, the module address and the
// operation lock; the whole-unit upload and download are LinkTransfers', run through the
// manager's sequence control.
//
// Everything runs on the thread that owns the manager (the window thread); transports
// deliver frames and events there. Windows are reached only through the roles of LinkViews;
// every sequence reports its end to the listener.
#pragma once

#include "link/LinkChannel.h"
#include "link/LinkScanner.h"
#include "link/LinkSequence.h"
#include "link/LinkTimings.h"
#include "link/LinkTransfers.h"
#include "link/LinkUnlock.h"
#include "link/LinkViews.h"
#include "link/ReconnectPolicy.h"
#include "link/SequenceControl.h"
#include "link/SequenceDeadline.h"
#include "link/SingleShot.h"
#include "model/LUnitControl.h"
#include "model/PresetFiles.h"

#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv90 {

inline constexpr uint32_t kDefaultLinkIp = 0xC0A80201; // 192.168.2.1
inline constexpr int kProcessMarkerClose = 12;

class LinkManager : public LinkOwner, public ModelHost, private SequenceControl {
  public:
    // The model, the views and the channels must outlive the manager: it closes its
    // transport on the way out.
    LinkManager(LUnitControl& model, const LinkViews& views, ChannelFactory& channels,
                LinkTimings timings = {});
    ~LinkManager() override;
    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    // --- send routine and state ---
    void SendCommand(const LCmd& message, bool append) override;
    bool IsConnected() const { return connected_; }
    bool IsLinked() const { return linked_; }
    bool IsConnecting() const { return connecting_; }
    uint8_t DeviceAddress() const override { return deviceAddress_; }
    OperationState GetOperationState() const { return operationState_; }
    // The sequence under way, if any.
    std::optional<Sequence> ActiveSequence() const { return active_; }
    int CurrentPreset() const { return currentPreset_; }
    // The last link kept the editor's settings (to be sent to the box) instead of reading the
    // box's.
    bool ReadKeptEditorSettings() const { return keepEditorSettings_; }
    bool NewFirmware() const { return newFirmware_; }
    uint32_t LinkIp() const { return linkIp_; }
    uint32_t ModuleIp() const { return moduleIp_; }
    int LinkMissLimit() const { return linkMissLimit_; }
    const std::string& Identification() const { return identification_; }
    const std::string& ComPortName() const { return comPortName_; }
    bool HasTransport() const { return OpenChannel() != nullptr; }
    bool UsbLinkOpen() const { return usbLink_ != nullptr; }
    bool NetLinkOpen() const { return netLink_ != nullptr; }
    void SetProcessMarker(int marker) { processMarker_ = marker; }
    // Whether the level requests go out while linked (on by default). A program that shows
    // no meters for a while turns them off, so an idle box is not asked for them.
    void SetLevelsWanted(bool wanted) { levelsWanted_ = wanted; }
    bool LevelsWanted() const { return levelsWanted_; }
    // Frames sent that the box has not answered yet (LinkListener::AllAnswered tells when
    // they are).
    bool AwaitingAnswers() const { return lastAnswered_ < newestSent_; }
    int ProcessMarker() const { return processMarker_; }

    // --- starting and ending a link ---
    // Runs the start-connection timer once (the program start enables it).
    void StartConnectTimer();
    // Click of the link button or the Connect menu item.
    void LinkButtonClick();
    void Disconnect();
    void OpenSerialLink();
    void OpenUsbLink();
    void OpenNetLink();
    // The HID device of the box appeared / went away.
    void HidDeviceArrived();
    void HidDeviceRemoved();

    // --- linking again by itself ---
    // After a lost link, and after the box restarts at the end of a download, the manager
    // tries to link again with a growing wait (every medium there is: USB, the network
    // address, each serial port that exists then), saying so through SetLinkActivity, until
    // a link is made or the user acts (link button, demo). Off unless turned on: the
    // command-line tool makes its own retries.
    void SetAutoRelink(bool on) { autoRelink_ = on; }
    bool Relinking() const { return relinking_; }
    int RelinkAttempt() const { return relink_.Attempt(); }
    // Says the link activity shown last again, in the language now chosen.
    void RestateLinkActivity();

    // --- connection dialog (the search itself is the scanner's) ---
    void RescanClick(); // btnOK: network step, then a new scan
    void DemoClick();   // btnExit: work without a box
    bool DeviceFound() const { return scanner_.DeviceFound(); }

    // --- transfers and presets ---
    // The progress window's Cancel: the sequence under way stops where it stands and reports
    // what the box holds. A cancelled unit read leaves the box unlinked; any other sequence
    // returns to the ready link.
    void CancelSequence();
    // The longest the sequence under way may take (0 when none runs).
    int SequenceBudgetMs() const { return active_ ? deadline_.BudgetMs() : 0; }
    // Every stored preset from `fromPreset` (1..17) on; the records of those before it stay
    // as an earlier upload left them, so an upload cut off by a lost link can go on.
    bool UploadUnit(int fromPreset = 1) { return transfers_.Upload(fromPreset); }
    // The preset an upload is reading (or was, when its link was lost).
    int UploadPresetIndex() const { return transfers_.UploadPresetIndex(); }
    // The box's current parameters into the model (blocks of code 39, as after a recall).
    bool ReadParameters();
    bool StartDownload(const UnitFileContent& unit) { return transfers_.Download(unit); }
    void StorePreset(int index, const std::string& name);
    void RecallPreset(int number);
    bool FactoryReset();
    void SetWorkingStatus(int mode);
    // Opening a preset file: all mute on, the body into the model and the box, refresh,
    // and the progress window until the box's next level report.
    bool ApplyPresetFile(std::span<const uint8_t> body);

    // --- network address ---
    void SetLinkIp(uint32_t ip);
    void ApplyLinkIp();
    void SetModuleIp(uint32_t ip);

    // --- operation lock ---
    void SetLock(const std::string& password);
    // The unlock dialog's OK and Cancel.
    void SubmitUnlock(const std::string& password) { unlock_.Submit(password); }
    void CancelUnlock() { unlock_.Cancel(); }

    // --- LinkOwner ---
    void OnLinkFrame(const Bytes& frame, uint32_t elapsedMs, FrameId answered) override;
    void OnLinkEvent(int code, int detail) override;
    void OnMonitorLine(const std::string& line) override {
        if (views_.monitor) views_.monitor->MonitorLine(line);
    }

    // --- ModelHost ---
    bool IsRefreshing() const override { return Model().IsRefreshing(); }
    void PresetListNameChanged(int number, const std::string& name) override {
        Presets().PresetListNameChanged(number, name);
    }

    const LinkTimings& Timings() const { return t_; }

  private:
    using Payload = std::span<const uint8_t>;

    LinkChannel* OpenChannel() const;
    void CloseChannel(std::unique_ptr<LinkChannel>& channel);
    bool CloseOpenChannel();
    void SetReplyTimeout(int ms);
    void SetRetryLimit(int count);
    void SetPaused(bool paused);
    void Send(uint8_t code, bool append);
    void Send(uint8_t code, int b0, bool append);
    std::string Text(std::string_view sid) const { return Texts().LookupText(sid); }

    // --- SequenceControl (for the classes that run their own sequences) ---
    std::optional<Sequence> Active() const override { return active_; }
    void Begin(Sequence sequence, std::optional<SequenceSize> size) override {
        BeginSequence(sequence, size);
    }
    void End(Outcome outcome, std::string reason, std::string sid) override {
        EndSequence(outcome, std::move(reason), std::move(sid));
    }
    void Progressed() override { SequenceProgressed(); }
    void EndWhenAnswered() override;

    // The roles; one nobody plays does nothing.
    const TextSource& Texts() const;
    ConnectionView& Scan() const;
    ProgressView& Progress() const;
    MessageView& Messages() const;
    MeterView& Meters() const;
    LinkStatusView& Status() const;
    ModelView& Model() const;
    PresetListView& Presets() const;
    UnlockPrompt& Unlock() const;
    UnitFileChooser& Files() const;
    LinkListener& Listener() const;
    // What the unlock exchange, the search and the transfers need of this link.
    LinkUnlock::Hooks UnlockHooks();
    LinkScanner::Hooks ScannerHooks();
    LinkTransfers::Hooks TransferHooks();

    // Sequences: one at a time (the unlock runs inside the unit read). `size` bounds how long
    // it may take (see SequenceDeadline); the default comes from the sequence's kind.
    void BeginSequence(Sequence sequence, std::optional<SequenceSize> size = std::nullopt);
    void EndSequence(Outcome outcome, std::string reason = {}, std::string sid = {},
                     std::string stateSid = {});
    SequenceSize SizeOf(Sequence sequence) const;
    void StartDeadline(const SequenceSize& size);
    // Link lost: unlink, report, show the dialog. `why` starts the failure's reason.
    void DropLink(const std::string& why = "the link to the box was lost");
    // A reply moved the sequence on (or a slower step began): the stall watch starts again.
    // Only such replies count: a box that answers with something the sequence cannot use is
    // making no progress, however many answers it gives. A sequence that sees no progress for
    // longer than its transport could take to resend and give up is stuck: when the box went
    // quiet the link is dropped, as for a lost link; when it kept answering, the sequence is
    // given up and the link returns to ready.
    void SequenceProgressed();
    void SequenceStuck();
    void SequenceOverdue();
    int StallWindow() const;
    // The user is asked something (unlock, which settings to keep): no watch applies.
    bool WaitingOnUser() const;
    // Stops the sequence under way where it stands and returns to the ready link (or, for the
    // unit read, to unlinked), saying what the box holds.
    void GiveUp(Outcome outcome, const std::string& why, const std::string& sid);
    // What the box holds when the sequence under way stops now: appended to a reason, with
    // the language key of the same.
    std::string BoxStateNote(std::string* stateSid) const;
    bool ReadUnderWay() const;
    void ShowUnlinkedWindow();
    void StartRelinking(const char* waitSid);
    void ScheduleRelink();
    void RelinkNow();
    void StopRelinking();
    std::string PortText() const;
    // Shows a link activity (a language text whose "%1", "%2" ... the arguments replace; no
    // text clears it) and keeps it, so a change of language can say it again.
    void ShowLinkActivity(const char* sid, std::initializer_list<std::string> args = {});

    // Replies.
    void HandleReply(const Bytes& frame, FrameId answered);
    // The unit read past the lock: asks where the settings come from, then reads the presets.
    void ReadUnit();
    void SettingsSourceChosen(SettingsSource source);
    // The end of a read: the window shows the model (read from the box, or kept).
    void FinishRead(bool fromBox);
    void OnPresence(uint8_t address);
    void OnIdentification(Payload p);
    void OnLockStatus(Payload p);
    void OnPresetTable(Payload p);
    void OnCurrentPreset(Payload p);
    void OnModuleIp(Payload p);
    void OnPresetName(Payload p);
    void OnParamBlock(uint8_t address, Payload p);
    void OnAcknowledge();
    void OnLevels(Payload p);

    // Timer handlers.
    void CheckLink();
    void ComScan();
    void Poll();

    LUnitControl& model_;
    LinkViews views_;
    ChannelFactory& channels_;
    LinkTimings t_;

    std::unique_ptr<LinkChannel> serialLink_, usbLink_, netLink_;
    std::string comPortName_;
    uint8_t deviceAddress_ = 0;
    int maxUnitAddress_ = 0;
    int unitCounter_ = 0;
    std::array<uint8_t, 256> unitAddresses_{};
    bool connecting_ = false;
    bool connected_ = false;
    bool linked_ = false;
    OperationState operationState_ = OperationState::Idle;
    std::optional<Sequence> active_;
    bool askingSource_ = false; // the settings question is open
    int linkGeneration_ = 0;    // grows when a transport closes: late answers are stale
    bool keepEditorSettings_ = false;
    FrameId newestSent_ = 0;   // the newest slot any send used
    FrameId lastAnswered_ = 0; // the newest of those the box has answered
    FrameId fence_ = 0;        // its answer ends the sequence under way
    int replyTimeout_ = 0;     // as last handed to the transport
    int retryLimit_ = 0;
    // Link checks left unanswered in a row before the link counts as lost: normally, and while a
    // long sequence keeps the box busy.
    static constexpr int kLinkMissLimit = 5;
    static constexpr int kLinkMissLimitLong = 15;
    int linkMissCount_ = 0;
    int linkMissLimit_ = kLinkMissLimit;
    bool newFirmware_ = false;
    int currentPreset_ = 0;
    int processMarker_ = 0;
    bool levelsWanted_ = true;
    uint32_t linkIp_ = kDefaultLinkIp;
    uint32_t moduleIp_ = 0;
    bool moduleIpAdopted_ = false;
    std::string identification_;

    // Linking again.
    ReconnectPolicy relink_{t_.relinkFirst, t_.relinkLongest};
    QTimer tmRelink_;
    const char* relinkWaitSid_ = "";
    const char* activitySid_ = "";
    std::vector<std::string> activityArgs_;
    bool autoRelink_ = false;
    bool relinking_ = false;
    bool relinkAfterDisconnect_ = false; // the box restarts: link again once it has closed

    // Main window timers.
    QTimer tmStartConnect_, tmCheckLink_, tmDisconnect_, tmLinkBroken_, tmProcessShow_,
        tmInLevelDet_, tmComScan_, tmPolling_, tmLockClose_;
    // The sequence watch (see SequenceProgressed) and its overall bound.
    QTimer tmSequenceWatch_;
    SequenceDeadline deadline_{[this] { SequenceOverdue(); }};
    FrameId sentAtBegin_ = 0;    // newestSent_ when the sequence began
    QElapsedTimer lastReply_;    // since the box last answered anything
    QElapsedTimer watchStarted_; // since the sequence last moved on

    LinkUnlock unlock_;
    LinkScanner scanner_;
    LinkTransfers transfers_;
};

} // namespace kv90
