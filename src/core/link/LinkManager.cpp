/*
 * Runs the link to the box from the search for a transport to the unlinked window. Opening a
 * channel sends a presence request; from there each reply handler sends the next request, so the
 * unit read advances through identification, lock status, settings choice, preset table, names and
 * parameter blocks until FinishRead. At most steps the handlers check the active sequence first,
 * so a late reply cannot restart a chain that has ended. Timers defer disconnecting, relinking and
 * polling, and the scanner, unlock and transfer helpers reach the shared state through hooks.
 */
#include "link/LinkManager.h"

#include "link/NetworkAddress.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kv90 {

namespace {

constexpr uint32_t kFirstNewFirmwareDate = 20150725;

} // namespace

LinkManager::LinkManager(LUnitControl& model, const LinkViews& views, ChannelFactory& channels,
                         LinkTimings timings)
    : model_(model), views_(views), channels_(channels), t_(timings), unlock_(UnlockHooks(), t_),
      scanner_(ScannerHooks(), channels, t_), transfers_(TransferHooks(), *this, model_, t_) {
    model_.SetHost(this);
    MakeSingleShot(tmStartConnect_, [this] {
        if (!connected_) LinkButtonClick();
    });
    // The relink flag is taken and cleared even when no transport is left, so one restart of the
    // box leads to one search. The search starts after Disconnect, when the old channel is gone.
    MakeSingleShot(tmDisconnect_, [this] {
        if (HasTransport()) {
            Disconnect();
            scanner_.LinkBroken();
        }
        if (std::exchange(relinkAfterDisconnect_, false)) StartRelinking("SID_ST_RESTART_WAIT");
    });
    MakeSingleShot(tmRelink_, [this] { RelinkNow(); });
    MakeSingleShot(tmLinkBroken_, [this] {
        if (HasTransport()) DropLink();
    });
    MakeSingleShot(tmProcessShow_, [this] { Progress().ShowProgress(true); });
    MakeSingleShot(tmComScan_, [this] { ComScan(); });
    MakeSingleShot(tmPolling_, [this] { Poll(); });
    MakeSingleShot(tmLockClose_, [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
    MakeSingleShot(tmSequenceWatch_, [this] { SequenceStuck(); });

    // The level requests go out in replace mode, so a slow box never piles them up.
    tmInLevelDet_.setInterval(t_.levelRequest);
    QObject::connect(&tmInLevelDet_, &QTimer::timeout, &tmInLevelDet_, [this] {
        if (levelsWanted_) Send(Cmd::Levels, false);
    });
    // This timer runs from construction on, linked or not; CheckLink itself decides whether a tick
    // matters.
    tmCheckLink_.setInterval(t_.checkLink);
    QObject::connect(&tmCheckLink_, &QTimer::timeout, &tmCheckLink_, [this] { CheckLink(); });
    tmCheckLink_.start();
}

// All three channels are closed before the model loses its host, so nothing arriving during the
// closing finds a half-detached model.
LinkManager::~LinkManager() {
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        CloseChannel(*channel);
    model_.SetHost(nullptr);
}

namespace {
// Stands in for a view the caller left out: one default object per role, shared by all managers,
// so call sites need no null test. The role's base class must therefore be constructible, with
// default methods that are fit to run.
template <class Role> Role& Played(Role* player) {
    static Role nobody;
    return player ? *player : nobody;
}
} // namespace

// The hooks capture the manager and read its members when they are called, not when they are
// built. A device address or view looked up here is thus the one valid at that moment.
LinkUnlock::Hooks LinkManager::UnlockHooks() {
    return {
        .send =
            [this](const std::string& password) {
                SendCommand(CM_MCS_PASS_SUBMIT(deviceAddress_, password), true);
            },
        .stillLocked = [this] { return operationState_ == OperationState::Locked; },
        .unlocked = [this] { ReadUnit(); },
        .givenUp =
            [this] {
                // Ended as cancelled now, because the delayed Disconnect would otherwise close the
                // still active sequence as failed.
                EndSequence(Outcome::Cancelled, "the box is locked");
                StartSingleShot(tmDisconnect_, t_.disconnect);
            },
        .ended = [this](const SequenceResult& result) { Listener().SequenceEnded(result); },
        .prompt = [this]() -> UnlockPrompt& { return Unlock(); },
        .messages = [this]() -> MessageView& { return Messages(); },
    };
}

LinkScanner::Hooks LinkManager::ScannerHooks() {
    using Medium = LinkScanner::Medium;
    return {
        .open =
            [this](Medium medium) {
                if (medium == Medium::Usb) OpenUsbLink();
                if (medium == Medium::Net) OpenNetLink();
                if (medium == Medium::Serial) OpenSerialLink();
            },
        .serialPort = [this](const std::string& port) { comPortName_ = port; },
        .linkIp = [this] { return linkIp_; },
        .closeTransport = [this] { Disconnect(); },
        .nothingFound =
            [this](bool relink) {
                if (relink)
                    ScheduleRelink();
                else
                    Listener().LinkBroken();
            },
        .closeProgress = [this] { Progress().CloseProgress(); },
        .view = [this]() -> ConnectionView& { return Scan(); },
        .text = [this](std::string_view sid) { return Text(sid); },
    };
}

LinkTransfers::Hooks LinkManager::TransferHooks() {
    return {
        .connected = [this] { return connected_; },
        .address = [this] { return deviceAddress_; },
        .send = [this](const LCmd& message) { SendCommand(message, true); },
        .replyTimeout = [this](int ms) { SetReplyTimeout(ms); },
        .awaitAck = [this](OperationState state) { operationState_ = state; },
        .longMissLimit = [this] { linkMissLimit_ = kLinkMissLimitLong; },
        .levels =
            [this](bool on) {
                if (on) {
                    tmInLevelDet_.start();
                } else {
                    tmInLevelDet_.stop();
                    Meters().ResetMeters();
                }
            },
        .pollSoon = [this] { StartSingleShot(tmPolling_, t_.polling); },
        .relinkAfterRestart = [this] { relinkAfterDisconnect_ = autoRelink_; },
        .text = [this](std::string_view sid) { return Text(sid); },
        .progress = [this]() -> ProgressView& { return Progress(); },
        .messages = [this]() -> MessageView& { return Messages(); },
        .status = [this]() -> LinkStatusView& { return Status(); },
        .files = [this]() -> UnitFileChooser& { return Files(); },
        .listener = [this]() -> LinkListener& { return Listener(); },
    };
}

const TextSource& LinkManager::Texts() const {
    static const TextSource keys;
    return views_.texts ? *views_.texts : keys;
}
ConnectionView& LinkManager::Scan() const {
    return Played(views_.connection);
}
ProgressView& LinkManager::Progress() const {
    return Played(views_.progress);
}
MessageView& LinkManager::Messages() const {
    return Played(views_.messages);
}
MeterView& LinkManager::Meters() const {
    return Played(views_.meters);
}
LinkStatusView& LinkManager::Status() const {
    return Played(views_.status);
}
ModelView& LinkManager::Model() const {
    return Played(views_.model);
}
PresetListView& LinkManager::Presets() const {
    return Played(views_.presets);
}
UnlockPrompt& LinkManager::Unlock() const {
    return Played(views_.unlock);
}
UnitFileChooser& LinkManager::Files() const {
    return Played(views_.files);
}
LinkListener& LinkManager::Listener() const {
    return Played(views_.listener);
}

// --- transports -----------------------------------------------------------------------------

LinkChannel* LinkManager::OpenChannel() const {
    // Should more than one channel be held, serial goes before USB and USB before TCP. The result
    // is null when none is open, and callers have to test for that.
    if (serialLink_) return serialLink_.get();
    if (usbLink_) return usbLink_.get();
    return netLink_.get();
}

// Besides closing, this resets everything tied to the frame numbers of one transport. Raising
// linkGeneration_ makes an outstanding settings question stale, so its answer is ignored. An empty
// pointer changes nothing, which lets the open methods call this unconditionally.
void LinkManager::CloseChannel(std::unique_ptr<LinkChannel>& channel) {
    if (!channel) return;
    // A new transport numbers its frames from 1 again.
    newestSent_ = 0;
    ++linkGeneration_;
    askingSource_ = false;
    lastAnswered_ = 0;
    // Detach first: a frame or event the closing channel still delivers finds no channel.
    std::unique_ptr<LinkChannel> closing = std::move(channel);
    closing->Close();
}

// Closes the first channel found and tells whether there was one. The TCP client is dropped here
// as well, whereas OpenNetLink replaces its channel through CloseChannel alone and does not ask
// for the client to be dropped.
bool LinkManager::CloseOpenChannel() {
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        if (*channel) {
            const bool net = channel == &netLink_;
            CloseChannel(*channel);
            if (net) channels_.DeactivateSocket();
            return true;
        }
    return false;
}

// The value is remembered even when no channel is open; with one open it takes effect there at
// once.
void LinkManager::SetReplyTimeout(int ms) {
    replyTimeout_ = ms;
    if (LinkChannel* c = OpenChannel()) c->SetReplyTimeout(ms);
    // A slower step begins: its stall window is longer.
    if (active_ && tmSequenceWatch_.isActive()) SequenceProgressed();
}
void LinkManager::SetRetryLimit(int count) {
    retryLimit_ = count;
    if (LinkChannel* c = OpenChannel()) c->SetRetryLimit(count);
}
void LinkManager::SetPaused(bool paused) {
    if (LinkChannel* c = OpenChannel()) c->SetPaused(paused);
}

// Without an open channel the message is dropped silently. The maximum keeps newestSent_ from
// moving backwards if Send returns an id lower than an earlier one; HandleReply relies on it to
// tell valid answers and to see when nothing is outstanding.
void LinkManager::SendCommand(const LCmd& message, bool append) {
    LinkChannel* c = OpenChannel();
    if (!c) return;
    newestSent_ = std::max(newestSent_, c->Send(EncodeFrame(message, FrameMode::Framed), append));
}

void LinkManager::Send(uint8_t code, bool append) {
    SendCommand(CM_MCS_CMD(deviceAddress_, code), append);
}

void LinkManager::Send(uint8_t code, int b0, bool append) {
    SendCommand(CM_MCS_CMD(deviceAddress_, code, b0), append);
}

// --- starting a link --------------------------------------------------------------------------

void LinkManager::StartConnectTimer() {
    StartSingleShot(tmStartConnect_, t_.startConnect);
}

// The button is disabled first and stays so until FinishRead or ShowUnlinkedWindow enables it,
// which blocks a second click in between. A linked box is disconnected after a delay; otherwise a
// new search begins from the default address.
void LinkManager::LinkButtonClick() {
    // The user takes over: the search by itself stops.
    StopRelinking();
    relinkAfterDisconnect_ = false;
    Status().SetLinkButtonEnabled(false);
    Status().SetLinkButton(Text(linked_ ? "SID_LINK" : "SID_UNLINK"), false);
    if (linked_) {
        StartSingleShot(tmDisconnect_, t_.disconnect);
        return;
    }
    deviceAddress_ = Address::Box;
    // OnPresence goes on to the next address as long as the answering one is below this limit.
    maxUnitAddress_ = 1;
    scanner_.Restart();
    Scan().ShowScanDialog();
}

// The channel is opened before the time-out and retry limit are set, since both are handed to the
// open channel, and both are in place before the first request. Unlike the USB and TCP variants, a
// port that cannot be opened is reported to the scanner as a broken link, not as a negative
// result.
void LinkManager::OpenSerialLink() {
    connected_ = false;
    linkMissCount_ = 0;
    CloseChannel(serialLink_);
    serialLink_ = channels_.OpenSerial(comPortName_, *this);
    if (!serialLink_) {
        scanner_.LinkBroken();
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.serialOpenReply);
    SetRetryLimit(0);
    // Set before the request goes out: OnLinkEvent treats an event with code 0 as a failed attempt
    // only while this flag is set.
    connecting_ = true;
    Send(Cmd::Presence, true);
}

void LinkManager::OpenUsbLink() {
    connected_ = false;
    linkMissCount_ = 0;
    CloseChannel(usbLink_);
    usbLink_ = channels_.OpenUsb(*this);
    if (!usbLink_) {
        scanner_.Result(false);
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.usbOpenReply);
    SetRetryLimit(3);
    connecting_ = true;
    Send(Cmd::Presence, true);
}

// The miss count is not reset here, as CheckLink does not watch TCP links.
void LinkManager::OpenNetLink() {
    connected_ = false;
    CloseChannel(netLink_);
    netLink_ = channels_.OpenNet(*this);
    if (!netLink_) {
        scanner_.Result(false);
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.netOpenReply);
    SetRetryLimit(0);
    connecting_ = true;
    Send(Cmd::Presence, true);
}

// The open dialog is closed first because the timer's handler goes through LinkButtonClick, which
// shows it again. If a link is already up when the timer fires, nothing happens.
void LinkManager::HidDeviceArrived() {
    if (Scan().ScanDialogVisible()) Scan().CloseScanDialog();
    StartConnectTimer();
}

void LinkManager::HidDeviceRemoved() {
    if (usbLink_) StartSingleShot(tmLinkBroken_, t_.linkBroken);
}

// --- ending a link ----------------------------------------------------------------------------

void LinkManager::Disconnect() {
    // The scanner also calls this through its closeTransport hook, so it must work without an
    // established link. The window is reset only if a device had been found; otherwise just the
    // channel and the connecting state go.
    EndSequence(Outcome::Failed, "the link was closed before the box confirmed the end");
    CloseOpenChannel();
    connecting_ = false;
    if (!scanner_.DeviceFound()) return;
    ShowUnlinkedWindow();
}

void LinkManager::ShowUnlinkedWindow() {
    connected_ = false;
    Status().SetMenuItemVisible(LinkMenuItem::UnitIpAddrChange, false);
    Status().SetMenuItemVisible(LinkMenuItem::FactoryDefault, false);
    Status().SetConnectCaption(Text("SID_CONNECT"));
    Status().SetLinkButton(Text("SID_UNLINK"), false);
    Status().SetConnectedPort("");
    Status().SetLinkButtonEnabled(true);
    linked_ = false;
    Status().SetMainWindowEnabled(true);
    tmInLevelDet_.stop();
    Meters().ResetMeters();
    // Lets the first level reply of the next link decide again whether the module's IP is adopted.
    moduleIpAdopted_ = false;
    ShowLinkActivity("SID_ST_UNLINKED");
    Listener().Unlinked();
}

// The reason is composed and the sequence ended before Disconnect, which would otherwise end it
// with its own general reason. The scanner is told after the channel has closed, and the search or
// dialog follows from there.
void LinkManager::DropLink(const std::string& why) {
    unlock_.End(Outcome::Failed, why);
    std::string stateSid;
    std::string reason = why + BoxStateNote(&stateSid);
    EndSequence(Outcome::Failed, std::move(reason), "SID_LINK_BROKEN", std::move(stateSid));
    Disconnect();
    Scan().SetScanProgress(-1, 0);
    scanner_.LinkBroken();
    if (autoRelink_)
        StartRelinking("SID_ST_LINK_LOST_WAIT");
    else
        Scan().ShowScanDialog();
    Listener().LinkBroken();
}

void LinkManager::CheckLink() {
    if (!serialLink_ && !usbLink_) return; // a TCP link is not watched
    // Every tick counts as a miss until HandleReply sets the count back to 0. With a limit of 5,
    // the sixth tick in a row without a reply drops the link. Ticks before the connection is made
    // are counted too, but drop nothing.
    ++linkMissCount_;
    if (linkMissCount_ > linkMissLimit_ && connected_) DropLink();
}

// A failed attempt and a lost link are kept apart by connecting_ and connected_. The open methods
// clear connected_ before setting connecting_, so after a failed attempt the check below returns
// and DropLink is not reached.
void LinkManager::OnLinkEvent(int code, int /*detail*/) {
    if (code == 0 && connecting_) {
        CloseOpenChannel();
        connecting_ = false;
        scanner_.Result(false);
    }
    if (!connected_) return;
    // After a download, a box that closes the link is restarting; one that stops answering
    // has not taken the restart.
    if (active_ == Sequence::Restart && code == LinkEvent::PortError)
        return DropLink("the box closed the link");
    if (active_ == Sequence::Restart && code == LinkEvent::RetriesUsed)
        return DropLink("the box did not answer");
    DropLink();
}

// The poll is queued behind what is waiting, while the status request may replace an older one
// still in the queue.
void LinkManager::Poll() {
    Send(Cmd::Poll, true);
    Send(Cmd::Status, false);
}

// --- receive dispatch -------------------------------------------------------------------------

void LinkManager::OnLinkFrame(const Bytes& frame, uint32_t /*elapsedMs*/, FrameId answered) {
    HandleReply(frame, answered);
}

void LinkManager::HandleReply(const Bytes& frame, FrameId answered) {
    const LCmd reply(frame, FrameMode::Framed);
    const uint8_t address = reply.GetAddress();
    // A reply from another address does not count as a sign of life: the miss count stays, nothing
    // is dispatched, and a scan is scheduled instead.
    if (address != Address::Box) {
        StartSingleShot(tmComScan_, t_.comScan);
        return;
    }
    linkMissCount_ = 0;
    lastReply_.start();
    // With newestSent_ at 12 and lastAnswered_ at 9, a reply to 10 counts as progress, a second
    // reply to 10 does not, and one to 12 also reports that all is answered. An id above 12
    // belongs to no frame of this transport. Replies that do not count are still dispatched below.
    if (answered > lastAnswered_ && answered <= newestSent_) {
        lastAnswered_ = answered;
        // A sequence that waits for every frame to be answered moves on with each answer.
        if (fence_ != 0) SequenceProgressed();
        if (lastAnswered_ == newestSent_) Listener().AllAnswered();
    }
    const Payload p = reply.GetPayload();
    // The handlers run before the fence test at the end, so the data of the last answer is
    // processed before the sequence is reported as done.
    switch (reply.GetCode()) {
    case Reply::Ack:
        OnAcknowledge();
        break;
    case Reply::Presence:
        OnPresence(address);
        break;
    case Reply::Identification:
        scanner_.Result(true);
        OnIdentification(p);
        break;
    case Reply::LockStatus:
        OnLockStatus(p);
        break;
    case Reply::PresetTable:
        OnPresetTable(p);
        break;
    case Reply::CurrentPreset:
        OnCurrentPreset(p);
        break;
    case Reply::ModuleIp:
        OnModuleIp(p);
        break;
    case Reply::PresetName:
        OnPresetName(p);
        break;
    case Reply::ParamBlock:
        OnParamBlock(address, p);
        break;
    case Reply::Eeprom:
        transfers_.OnEeprom(p);
        break;
    case Reply::PresetBlock:
        transfers_.OnPresetBlock(address, p);
        break;
    case Reply::DownloadBlock:
        transfers_.OnDownloadBlock(p);
        break;
    case Reply::PassResult:
        if (p.size() >= 2 && p[0] == 0) unlock_.Verdict(p[1]);
        SequenceProgressed();
        break;
    case Reply::Levels:
        OnLevels(p);
        break;
    case Reply::CompLeds:
        if (!p.empty()) Meters().CompLedReply(p[0]);
        break;
    case Reply::InputFlags:
        if (!p.empty()) Meters().InputFlagsReply(p[0]);
        break;
    default:
        break;
    }
    // Replies come in the order of the frames: an answer at or past the fence means the
    // box has answered everything the sequence sent.
    if (fence_ != 0 && answered >= fence_) EndSequence(Outcome::Done);
}

// Each open method sets unitCounter_ to 0, so the first answer keeps the model and a further one
// replaces it with a fresh model that has this manager as host. The modulo makes the address table
// wrap around instead of overrunning.
void LinkManager::OnPresence(uint8_t address) {
    if (unitCounter_ != 0) model_ = LUnitControl(this);
    SetReplyTimeout(t_.presenceReply);
    deviceAddress_ = address;
    unitAddresses_[size_t(unitCounter_) % unitAddresses_.size()] = address;
    ++unitCounter_;
    if (address < maxUnitAddress_) {
        SendCommand(CM_MCS_CMD(uint8_t(address + 1), Cmd::Presence), true);
        return;
    }
    // From here on events mean a lost link, no longer a failed attempt.
    connecting_ = false;
    connected_ = true;
    Send(Cmd::Identification, true);
    SetPaused(false);
    SetRetryLimit(2);
    SetReplyTimeout(t_.identReply);
}

// The view id refers to identification_, so that member must not change while id is in use.
// Comparing prefixes with substr also copes with a short or empty reply, which simply fails the
// first test as a wrong unit.
void LinkManager::OnIdentification(Payload p) {
    identification_.assign(p.begin(), p.end());
    const std::string_view id = identification_;
    const char* error = nullptr;
    if (id.substr(0, 8) != "KV-90MIX")
        error = "SID_INFO_ERROR_UNIT";
    else if (id.substr(0, 13) != "KV-90MIX V010")
        error = "SID_INFO_ERROR_VERSION";
    if (error) {
        SendCommand(CM_MCS_CMD(Address::Broadcast, Cmd::Release), true);
        SetPaused(true);
        Scan().CloseScanDialog();
        // Cleared so that link events and missed ticks no longer count as a lost link while the
        // message is open; closing the message starts the disconnect.
        connected_ = false;
        // Another box will not become the right one: the search by itself ends.
        StopRelinking();
        Messages().ShowInformation(error,
                                   [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
        Listener().LinkBroken();
        return;
    }
    Status().SetLinkButton(Text("SID_LINK"), true);
    Status().SetConnectCaption(Text("SID_DISCONNECT"));
    Status().SetConnectedPort(PortText());
    scanner_.EndRelink();
    SetReplyTimeout(usbLink_ ? t_.linkedUsbReply : t_.linkedReply);
    linked_ = true;
    // The sequence has to be active before the request is sent, as OnLockStatus ignores replies
    // outside a unit read.
    BeginSequence(Sequence::UnitRead);
    Send(Cmd::LockStatus, true);
    // Characters 15 to 22 hold the firmware date; anything else counts as an older firmware.
    uint32_t date = 0;
    const std::string_view digits = id.size() > 14 ? id.substr(14, 8) : std::string_view();
    bool numeric = !digits.empty();
    for (char c : digits) {
        if (c < '0' || c > '9')
            numeric = false;
        else
            date = date * 10 + uint32_t(c - '0');
    }
    // The text 20150725 gives exactly the limit and counts as new. A cut-off 2015 is numeric but
    // far too small, and a single non-digit such as in 2015-725 rules the date out whatever was
    // summed up. Eight digits cannot overflow 32 bits.
    newFirmware_ = numeric && date >= kFirstNewFirmwareDate;
}

void LinkManager::OnLockStatus(Payload p) {
    if (active_ != Sequence::UnitRead) return;
    SequenceProgressed();
    // A payload of five bytes or fewer counts as not locked, and the read goes on.
    if (p.size() > 5 && p[5] != 0) {
        operationState_ = OperationState::Locked;
        unlock_.BoxLocked(netLink_ != nullptr);
        return;
    }
    ReadUnit();
}

// Reached from an unlocked box and from the unlock hook. Outside a unit read only the preset table
// is requested; within one, the read pauses here until the settings source has been chosen.
void LinkManager::ReadUnit() {
    if (active_ != Sequence::UnitRead) {
        Send(Cmd::PresetTable, false);
        return;
    }
    keepEditorSettings_ = false;
    askingSource_ = true;
    const int generation = linkGeneration_;
    Listener().ChooseSettingsSource([this, generation](SettingsSource source) {
        // An answer given after the link went (or to an earlier link) changes nothing.
        if (generation != linkGeneration_ || !askingSource_ || active_ != Sequence::UnitRead)
            return;
        SettingsSourceChosen(source);
    });
}

void LinkManager::SettingsSourceChosen(SettingsSource source) {
    // Clearing the flag first makes a second answer to the same question a no-op.
    askingSource_ = false;
    if (source == SettingsSource::Cancel) {
        // Neither side changes: the box is left as it is, the editor keeps its settings. The
        // user chose not to link: no search by itself either.
        StopRelinking();
        EndSequence(Outcome::Cancelled, "not linked: the editor's settings were kept");
        Disconnect();
        return;
    }
    keepEditorSettings_ = source == SettingsSource::Editor;
    SequenceProgressed();
    Send(Cmd::PresetTable, false);
}

void LinkManager::OnPresetTable(Payload p) {
    if (!ReadUnderWay()) return;
    SequenceProgressed();
    Send(Cmd::CurrentPreset, true);
    model_.SetPresetSlotFlags(p);
    model_.ResetPresetNames();
    Progress().SetProgressText(Text("SID_UPLOAD_PARAMETER"));
    Progress().SetProgressPosition(0);
    // Parameter blocks 0 to 31, the longest part of the read; the names before them do not move
    // the bar.
    Progress().SetProgressMax(32);
    StartSingleShot(tmProcessShow_, t_.processShow);
}

void LinkManager::OnCurrentPreset(Payload p) {
    if (!ReadUnderWay()) return;
    SequenceProgressed();
    if (!p.empty()) currentPreset_ = p[0];
    // Over USB with newer firmware the read takes a detour to the network module for its IP.
    // OnModuleIp then requests name 0 as well, so both paths continue alike.
    if (usbLink_ && newFirmware_)
        SendCommand(CM_MCS_CMD(Address::NetworkModule, Cmd::ModuleIp), true);
    else
        Send(Cmd::PresetName, 0, true);
}

void LinkManager::OnModuleIp(Payload p) {
    if (!ReadUnderWay()) return;
    SequenceProgressed();
    // The first byte goes on top: 1, 2, 3, 4 become 0x01020304. A shorter payload keeps the
    // previous value, and the read continues either way.
    if (p.size() >= 4)
        moduleIp_ = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    Send(Cmd::PresetName, 0, true);
}

void LinkManager::OnPresetName(Payload p) {
    if (p.empty() || p[0] >= 17 || !ReadUnderWay()) return;
    SequenceProgressed();
    // Replies count names from 0, the model's list from 1. Reply 14 fills entry 15 and requests
    // name 15; reply 15 fills entry 16 and ends the names, after which the blocks follow, or the
    // read finishes if the editor's settings are kept.
    const int n = p[0];
    model_.SetPresetListName(n + 1, p);
    if (n + 1 > 15 && keepEditorSettings_ && active_ == Sequence::UnitRead)
        FinishRead(false); // the editor's settings stay; the window sends them
    else if (n + 1 > 15)
        Send(Cmd::ReadParamBlock, 0, true);
    else
        Send(Cmd::PresetName, n + 1, true);
}

void LinkManager::OnParamBlock(uint8_t address, Payload p) {
    // Blocks are asked for by the reads only; one that ended (cancelled, given up) takes none.
    if (p.empty() ||
        !(ReadUnderWay() || active_ == Sequence::Recall || active_ == Sequence::ParameterRead))
        return;
    SequenceProgressed();
    model_.ParseUploadedImage(p);
    const int b = p[0];
    // Block 30 still leads to a request for block 31; the reply with 31 completes the image.
    if (b > 30) {
        FinishRead(true);
        return;
    }
    SendCommand(CM_MCS_CMD(address, Cmd::ReadParamBlock, b + 1), true);
    Progress().SetProgressPosition(b);
}

// Common end of the reads. With fromBox false the model was not loaded from the box, so its bypass
// flags and the display stay untouched. Levels and polling resume in both cases, and LinkReady
// comes last, once the sequence has been closed.
void LinkManager::FinishRead(bool fromBox) {
    Progress().SetProgressPosition(32);
    if (fromBox) {
        model_.ClearBypassFlags();
        Model().RefreshAll();
    }
    tmInLevelDet_.start();
    Status().SetLinkButtonEnabled(true);
    Status().SetLinkButton(Text("SID_LINK"), true);
    StartSingleShot(tmPolling_, t_.polling);
    tmProcessShow_.stop(); // a read quicker than the show delay leaves no window behind
    Progress().CloseProgress();
    // The parameter read ends the unit read, and the recall or factory default before it.
    if (active_ == Sequence::UnitRead) {
        const char* sid = relinking_ ? (fromBox ? "SID_ST_RELINKED" : "SID_ST_RELINKED_KEPT")
                                     : (fromBox ? "SID_ST_LINKED" : "SID_ST_LINKED_KEPT");
        ShowLinkActivity(sid, {PortText(), std::to_string(relink_.Attempt())});
        relinking_ = false;
    }
    if (active_ == Sequence::UnitRead || active_ == Sequence::Recall ||
        active_ == Sequence::FactoryDefault || active_ == Sequence::ParameterRead)
        EndSequence(Outcome::Done);
    Listener().LinkReady();
}

void LinkManager::OnAcknowledge() {
    linkMissLimit_ = kLinkMissLimit;
    // The state is taken and set to Idle before the switch, so that a case can set the state for
    // the next acknowledge, as Store does. A stray acknowledge then finds Idle and triggers
    // nothing. Locked is cleared too, without counting as progress.
    const OperationState state = operationState_;
    operationState_ = OperationState::Idle;
    if (state != OperationState::Idle && state != OperationState::Locked) SequenceProgressed();
    switch (state) {
    case OperationState::Recall:
        SetReplyTimeout(t_.sequenceReply);
        Send(Cmd::ReadParamBlock, 0, true);
        break;
    // Storing takes two acknowledges: the first sends the store command for the current preset,
    // the second, met as StoreFinish, ends the sequence. The longer miss limit has to be set here
    // because the start of this method has just restored the normal one.
    case OperationState::Store:
        SetReplyTimeout(t_.longReply);
        linkMissLimit_ = kLinkMissLimitLong;
        Send(Cmd::StorePreset, currentPreset_, true);
        Progress().SetProgressPosition(1);
        operationState_ = OperationState::StoreFinish;
        break;
    case OperationState::StoreFinish:
        StartSingleShot(tmPolling_, t_.polling);
        Progress().SetProgressPosition(2);
        Progress().CloseProgress();
        tmInLevelDet_.start();
        if (active_ == Sequence::Store) EndSequence(Outcome::Done);
        Listener().LinkReady();
        break;
    case OperationState::FactoryReset:
        SetReplyTimeout(t_.sequenceReply);
        linkMissLimit_ = kLinkMissLimitLong;
        // Starts the same chain of requests as a unit read, so the editor takes over the defaults;
        // FinishRead ends the sequence.
        Send(Cmd::PresetTable, true);
        break;
    case OperationState::UploadPreset:
    case OperationState::DownloadStart:
    case OperationState::DownloadRecords:
        transfers_.Acknowledged(state);
        break;
    default:
        break;
    }
}

void LinkManager::OnLevels(Payload p) {
    Meters().LevelReply(p);
    // The network module and the factory-default lock, as far as the link uses them.
    if (p.size() > 42) {
        const bool module = p[42] != 0 && usbLink_;
        Status().SetMenuItemVisible(LinkMenuItem::UnitIpAddrChange, module);
        if (usbLink_ && !moduleIpAdopted_) {
            // Set whether or not byte 42 reports a module, so only the first long enough reply of
            // a USB link decides on the IP.
            moduleIpAdopted_ = true;
            if (p[42] != 0) {
                linkIp_ = moduleIp_;
                ApplyLinkIp();
            }
        }
    }
    if (p.size() > 43) Status().SetMenuItemVisible(LinkMenuItem::FactoryDefault, p[43] == 0);
    // A pending close request is carried out by the next level reply, whatever its length, and the
    // marker is reset so that it happens once.
    if (processMarker_ == kProcessMarkerClose) {
        StartSingleShot(tmPolling_, t_.polling);
        processMarker_ = 0;
        Progress().CloseProgress();
        Listener().LinkReady();
    }
}

} // namespace kv90
