#include "link/LinkManager.h"

#include "link/NetworkAddress.h"

#include <algorithm>
#include <cstdio>

namespace kv90 {

namespace {

constexpr int kLinkMissLimit = 5;
constexpr int kLinkMissLimitLong = 15;
constexpr uint32_t kFirstNewFirmwareDate = 20150725;

} // namespace

LinkManager::LinkManager(LUnitControl& model, const LinkViews& views, ChannelFactory& channels,
                         LinkTimings timings)
    : model_(model), views_(views), channels_(channels), t_(timings) {
    model_.SetHost(this);
    auto oneShot = [](QTimer& timer, auto handler) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &timer, handler);
    };
    oneShot(tmStartConnect_, [this] {
        if (!connected_) LinkButtonClick();
    });
    oneShot(tmDisconnect_, [this] {
        if (HasTransport()) {
            Disconnect();
            ReportLinkBroken();
        }
    });
    oneShot(tmLinkBroken_, [this] {
        if (HasTransport()) DropLink();
    });
    oneShot(tmProcessShow_, [this] { Progress().ShowProgress(true); });
    oneShot(tmUpload_, [this] { SaveUpload(); });
    oneShot(tmLockPrompt_, [this] { LockPrompt(); });
    oneShot(tmComScan_, [this] { ComScan(); });
    oneShot(tmPolling_, [this] { Poll(); });
    oneShot(tmLockClose_, [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
    oneShot(tmConnect_, [this] { ScanStep(); });
    oneShot(tmScanLinkBroken_, [this] {
        Scan().SetScanButtonsEnabled(true);
        Scan().SetScanText(Text("SID_LINK_BROKEN"));
        Scan().SetScanCounter("");
    });
    oneShot(tmWatchDog_, [this] { StartSingleShot(tmConnect_, t_.scanStep); });
    oneShot(tmRunComConnect_, [this] { OpenSerialLink(); });
    oneShot(tmRunUsbConnect_, [this] { OpenUsbLink(); });
    oneShot(tmRunNetConnect_, [this] { OpenNetLink(); });
    oneShot(tmCheck_, [this] { UnlockTick(); });
    oneShot(tmSequenceWatch_, [this] { SequenceStuck(); });
    oneShot(tmCmd_, [this] {
        Send(Cmd::PresetTable, false);
        Unlock().CloseUnlockDialog();
    });

    // The level requests go out in replace mode, so a slow box never piles them up.
    tmInLevelDet_.setInterval(t_.levelRequest);
    QObject::connect(&tmInLevelDet_, &QTimer::timeout, &tmInLevelDet_, [this] {
        if (levelsWanted_) Send(Cmd::Levels, false);
    });
    tmCheckLink_.setInterval(t_.checkLink);
    QObject::connect(&tmCheckLink_, &QTimer::timeout, &tmCheckLink_, [this] { CheckLink(); });
    tmCheckLink_.start();
}

LinkManager::~LinkManager() {
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        CloseChannel(*channel);
    model_.SetHost(nullptr);
}

namespace {
template <class Role> Role& Played(Role* player) {
    static Role nobody;
    return player ? *player : nobody;
}
} // namespace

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

// --- sequences ------------------------------------------------------------------------------

void LinkManager::BeginSequence(Sequence sequence) {
    // A sequence still open (its link went away unnoticed) ends before the next begins.
    if (active_) EndSequence(Outcome::Failed, "another operation began before it ended");
    active_ = sequence;
    fence_ = 0;
    SequenceProgressed();
}

void LinkManager::SequenceProgressed() {
    if (!active_) return;
    // The transport resends `retryLimit` times and, on USB and TCP, counts four more
    // time-outs before it gives up; the keep-alive may have set its own time-out, which is
    // never longer than a sequence step's.
    constexpr int kTimeoutsBeyondRetries = 6;
    const int step = std::max(replyTimeout_, t_.sequenceReply);
    StartSingleShot(tmSequenceWatch_, step * (std::max(retryLimit_, 0) + kTimeoutsBeyondRetries));
}

void LinkManager::SequenceStuck() {
    // Waiting on the user (the unlock dialog) is not being stuck.
    if (!active_ || operationState_ == OperationState::Locked || unlockActive_) return;
    if (!HasTransport()) return EndSequence(Outcome::Failed, "not linked to a box");
    DropLink("the box's answers stopped before the " + std::string(SequenceName(*active_)) +
             " was done");
}

void LinkManager::EndSequence(Outcome outcome, std::string reason, std::string sid) {
    tmSequenceWatch_.stop();
    if (!active_) return;
    SequenceResult result{*active_, outcome, std::move(reason), std::move(sid)};
    active_.reset();
    fence_ = 0;
    // The box is restarting: the link it had ends (the next one reads what it holds now).
    if (result.sequence == Sequence::Restart) StartSingleShot(tmDisconnect_, t_.disconnect);
    Listener().SequenceEnded(result);
}

void LinkManager::EndUnlock(Outcome outcome, std::string reason) {
    if (!unlockActive_) return;
    if (outcome != Outcome::Failed || reason != "wrong password") unlockActive_ = false;
    Listener().SequenceEnded({Sequence::Unlock, outcome, std::move(reason), {}});
}

void LinkManager::EndWhenAnswered() {
    if (!HasTransport()) return EndSequence(Outcome::Done);
    fence_ = newestSent_;
}

void LinkManager::StartSingleShot(QTimer& timer, int ms) {
    timer.stop();
    timer.setInterval(ms);
    timer.start();
}

// --- transports -----------------------------------------------------------------------------

LinkChannel* LinkManager::OpenChannel() const {
    if (serialLink_) return serialLink_.get();
    if (usbLink_) return usbLink_.get();
    return netLink_.get();
}

void LinkManager::CloseChannel(std::unique_ptr<LinkChannel>& channel) {
    if (!channel) return;
    // A new transport numbers its frames from 1 again.
    newestSent_ = 0;
    lastAnswered_ = 0;
    // Detach first: a frame or event the closing channel still delivers finds no channel.
    std::unique_ptr<LinkChannel> closing = std::move(channel);
    closing->Close();
}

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

void LinkManager::SetReplyTimeout(int ms) {
    replyTimeout_ = ms;
    if (LinkChannel* c = OpenChannel()) c->SetReplyTimeout(ms);
}
void LinkManager::SetRetryLimit(int count) {
    retryLimit_ = count;
    if (LinkChannel* c = OpenChannel()) c->SetRetryLimit(count);
}
void LinkManager::SetPaused(bool paused) {
    if (LinkChannel* c = OpenChannel()) c->SetPaused(paused);
}

void LinkManager::SendCommand(const LCmd& message, bool append) {
    LinkChannel* c = OpenChannel();
    if (!c) return;
    newestSent_ = std::max(newestSent_, c->Send(EncodeFrame(message, FrameMode::Framed), append));
    SequenceProgressed();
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

void LinkManager::LinkButtonClick() {
    Status().SetLinkButtonEnabled(false);
    Status().SetLinkButton(Text(linked_ ? "SID_LINK" : "SID_UNLINK"), false);
    if (linked_) {
        StartSingleShot(tmDisconnect_, t_.disconnect);
        return;
    }
    deviceAddress_ = Address::Box;
    maxUnitAddress_ = 1;
    RestartScan();
    Scan().ShowScanDialog();
}

void LinkManager::OpenSerialLink() {
    connected_ = false;
    linkMissCount_ = 0;
    CloseChannel(serialLink_);
    serialLink_ = channels_.OpenSerial(comPortName_, *this);
    if (!serialLink_) {
        ReportLinkBroken();
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.serialOpenReply);
    SetRetryLimit(0);
    connecting_ = true;
    Send(Cmd::Presence, true);
}

void LinkManager::OpenUsbLink() {
    connected_ = false;
    linkMissCount_ = 0;
    CloseChannel(usbLink_);
    usbLink_ = channels_.OpenUsb(*this);
    if (!usbLink_) {
        ReportResult(false);
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.usbOpenReply);
    SetRetryLimit(3);
    connecting_ = true;
    Send(Cmd::Presence, true);
}

void LinkManager::OpenNetLink() {
    connected_ = false;
    CloseChannel(netLink_);
    netLink_ = channels_.OpenNet(*this);
    if (!netLink_) {
        ReportResult(false);
        return;
    }
    unitCounter_ = 0;
    SetReplyTimeout(t_.netOpenReply);
    SetRetryLimit(0);
    connecting_ = true;
    Send(Cmd::Presence, true);
}

void LinkManager::HidDeviceArrived() {
    if (Scan().ScanDialogVisible()) Scan().CloseScanDialog();
    StartConnectTimer();
}

void LinkManager::HidDeviceRemoved() {
    if (usbLink_) StartSingleShot(tmLinkBroken_, t_.linkBroken);
}

// --- ending a link ----------------------------------------------------------------------------

void LinkManager::Disconnect() {
    EndSequence(Outcome::Failed, "the link was closed before the box confirmed the end");
    CloseOpenChannel();
    connecting_ = false;
    if (!deviceFound_) return;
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
    moduleIpAdopted_ = false;
    Listener().Unlinked();
}

void LinkManager::DropLink(const std::string& why) {
    EndUnlock(Outcome::Failed, why);
    EndSequence(Outcome::Failed, LostReason(why), "SID_LINK_BROKEN");
    Disconnect();
    Scan().SetScanProgress(-1, 0);
    ReportLinkBroken();
    Scan().ShowScanDialog();
    Listener().LinkBroken();
}

void LinkManager::CheckLink() {
    if (!serialLink_ && !usbLink_) return; // a TCP link is not watched
    ++linkMissCount_;
    if (linkMissCount_ > linkMissLimit_ && connected_) DropLink();
}

void LinkManager::OnLinkEvent(int code, int /*detail*/) {
    if (code == 0 && connecting_) {
        CloseOpenChannel();
        connecting_ = false;
        ReportResult(false);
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

void LinkManager::ComScan() {
    if (!Scan().ScanDialogVisible()) return;
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        if (*channel) {
            CloseChannel(*channel);
            ReportResult(false);
        }
}

void LinkManager::Poll() {
    Send(Cmd::Poll, true);
    Send(Cmd::Status, false);
}

// --- connection dialog ------------------------------------------------------------------------

void LinkManager::RestartScan() {
    extraCount_ = 0;
    Scan().SetScanButtonsEnabled(false);
    StartScan();
}

void LinkManager::StartScan() {
    ports_ = channels_.SerialPorts();
    const bool hid = channels_.HidDevicePresent();
    if (hid || linkIp_ != 0) {
        scanIndex_ = int(ports_.size());
        ++extraCount_;
    }
    const int n = int(ports_.size()) + extraCount_;
    auto counter = [n](int i) { return std::to_string(i) + "/" + std::to_string(n); };
    if (hid || linkIp_ != 0) {
        scanIndex_ = 1;
        Scan().SetScanCounter(counter(1));
        Scan().SetScanText(Text(hid ? "SID_SCAN_USB" : "SID_SCAN_NET"));
        Scan().SetScanProgress(n, 1);
        StartSingleShot(tmWatchDog_, t_.watchdogUsbNet);
        if (hid) {
            StartSingleShot(tmRunUsbConnect_, t_.runConnect);
        } else {
            channels_.ActivateSocket(linkIp_);
            StartSingleShot(tmRunNetConnect_, t_.runConnect);
        }
    } else if (!ports_.empty()) {
        scanIndex_ = 1;
        Scan().SetScanCounter(counter(1));
        Scan().SetScanProgress(n, 1);
        Scan().SetScanText(Text("SID_SCAN") + ports_[0] + " ......");
        comPortName_ = ports_[0];
        StartSingleShot(tmWatchDog_, t_.watchdogSerial);
        StartSingleShot(tmRunComConnect_, t_.runConnect);
    } else {
        Scan().SetScanProgress(n, n);
        Scan().SetScanText(Text("SID_NO_DEVICE"));
        Scan().SetScanCounter("");
        StartSingleShot(tmConnect_, t_.scanStep);
    }
}

void LinkManager::ScanStep() {
    if (deviceFound_) {
        Scan().CloseScanDialog();
        return;
    }
    Disconnect();
    const int n = int(ports_.size()) + extraCount_;
    if (scanIndex_ >= n) {
        Scan().SetScanButtonsEnabled(true);
        Scan().SetScanProgress(n, n);
        Scan().SetScanText(Text("SID_NO_DEVICE"));
        Scan().SetScanCounter("");
        Listener().LinkBroken();
        return;
    }
    ++scanIndex_;
    Scan().SetScanProgress(n, scanIndex_);
    Scan().SetScanCounter(std::to_string(scanIndex_) + "/" + std::to_string(n));
    const std::string& port = ports_[size_t(scanIndex_ - extraCount_ - 1)];
    Scan().SetScanText(Text("SID_SCAN") + port + " ......");
    comPortName_ = port;
    StartSingleShot(tmWatchDog_, t_.watchdogSerial);
    StartSingleShot(tmRunComConnect_, t_.runConnect);
}

void LinkManager::ReportResult(bool found) {
    deviceFound_ = found;
    // A box answered: the candidate's watchdog has nothing left to guard. Left running, it
    // would step a finished scan on after a quick link loss and hide "Link Broken".
    if (found) tmWatchDog_.stop();
    StartSingleShot(tmConnect_, t_.scanStep);
}

void LinkManager::ReportLinkBroken() {
    deviceFound_ = false;
    StartSingleShot(tmScanLinkBroken_, t_.scanLinkBroken);
    Progress().CloseProgress();
}

void LinkManager::RescanClick() {
    if (linkIp_ != 0) channels_.ActivateSocket(linkIp_);
    RestartScan();
}

void LinkManager::DemoClick() {
    Status().SetLinkButtonEnabled(true);
    Scan().CloseScanDialog();
}

// --- receive dispatch -------------------------------------------------------------------------

void LinkManager::OnLinkFrame(const Bytes& frame, uint32_t /*elapsedMs*/, FrameId answered) {
    HandleReply(frame, answered);
}

void LinkManager::HandleReply(const Bytes& frame, FrameId answered) {
    const LCmd reply(frame, FrameMode::Framed);
    const uint8_t address = reply.GetAddress();
    if (address != Address::Box) {
        StartSingleShot(tmComScan_, t_.comScan);
        return;
    }
    linkMissCount_ = 0;
    if (answered > lastAnswered_ && answered <= newestSent_) {
        lastAnswered_ = answered;
        SequenceProgressed();
        if (lastAnswered_ == newestSent_) Listener().AllAnswered();
    }
    const Payload p = reply.GetPayload();
    switch (reply.GetCode()) {
    case Reply::Ack:
        OnAcknowledge();
        break;
    case Reply::Presence:
        OnPresence(address);
        break;
    case Reply::Identification:
        ReportResult(true);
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
        OnEeprom(p);
        break;
    case Reply::PresetBlock:
        OnPresetBlock(address, p);
        break;
    case Reply::DownloadBlock:
        OnDownloadBlock(p);
        break;
    case Reply::PassResult:
        if (p.size() >= 2 && p[0] == 0) unlockResult_ = p[1];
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
    connecting_ = false;
    connected_ = true;
    Send(Cmd::Identification, true);
    SetPaused(false);
    SetRetryLimit(2);
    SetReplyTimeout(t_.identReply);
}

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
        connected_ = false;
        Messages().ShowInformation(error,
                                   [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
        Listener().LinkBroken();
        return;
    }
    Status().SetLinkButton(Text("SID_LINK"), true);
    Status().SetConnectCaption(Text("SID_DISCONNECT"));
    std::string port = comPortName_;
    if (usbLink_)
        port = "USB";
    else if (netLink_)
        port = "IP : " + IpText(linkIp_);
    Status().SetConnectedPort(port);
    SetReplyTimeout(usbLink_ ? t_.linkedUsbReply : t_.linkedReply);
    linked_ = true;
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
    newFirmware_ = numeric && date >= kFirstNewFirmwareDate;
}

void LinkManager::OnLockStatus(Payload p) {
    if (p.size() > 5 && p[5] != 0) {
        operationState_ = OperationState::Locked;
        StartSingleShot(tmLockPrompt_, netLink_ ? t_.lockPromptNet : t_.lockPrompt);
        return;
    }
    Send(Cmd::PresetTable, false);
}

void LinkManager::OnPresetTable(Payload p) {
    Send(Cmd::CurrentPreset, true);
    model_.SetPresetSlotFlags(p);
    model_.ResetPresetNames();
    Progress().SetProgressText(Text("SID_UPLOAD_PARAMETER"));
    Progress().SetProgressPosition(0);
    Progress().SetProgressMax(32);
    StartSingleShot(tmProcessShow_, t_.processShow);
}

void LinkManager::OnCurrentPreset(Payload p) {
    if (!p.empty()) currentPreset_ = p[0];
    if (usbLink_ && newFirmware_)
        SendCommand(CM_MCS_CMD(Address::NetworkModule, Cmd::ModuleIp), true);
    else
        Send(Cmd::PresetName, 0, true);
}

void LinkManager::OnModuleIp(Payload p) {
    if (p.size() >= 4)
        moduleIp_ = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    Send(Cmd::PresetName, 0, true);
}

void LinkManager::OnPresetName(Payload p) {
    if (p.empty() || p[0] >= 17) return;
    const int n = p[0];
    model_.SetPresetListName(n + 1, p);
    if (n + 1 > 15)
        Send(Cmd::ReadParamBlock, 0, true);
    else
        Send(Cmd::PresetName, n + 1, true);
}

void LinkManager::OnParamBlock(uint8_t address, Payload p) {
    if (p.empty()) return;
    model_.ParseUploadedImage(p);
    const int b = p[0];
    if (b > 30) {
        Progress().SetProgressPosition(32);
        model_.ClearBypassFlags();
        Model().RefreshAll();
        tmInLevelDet_.start();
        Status().SetLinkButtonEnabled(true);
        Status().SetLinkButton(Text("SID_LINK"), true);
        StartSingleShot(tmPolling_, t_.polling);
        tmProcessShow_.stop(); // a read quicker than the show delay leaves no window behind
        Progress().CloseProgress();
        // The parameter read ends the unit read, and the recall or factory default before it.
        if (active_ == Sequence::UnitRead || active_ == Sequence::Recall ||
            active_ == Sequence::FactoryDefault || active_ == Sequence::ParameterRead)
            EndSequence(Outcome::Done);
        Listener().LinkReady();
        return;
    }
    SendCommand(CM_MCS_CMD(address, Cmd::ReadParamBlock, b + 1), true);
    Progress().SetProgressPosition(b);
}

void LinkManager::OnAcknowledge() {
    linkMissLimit_ = kLinkMissLimit;
    const OperationState state = operationState_;
    operationState_ = OperationState::Idle;
    switch (state) {
    case OperationState::Recall:
        SetReplyTimeout(t_.sequenceReply);
        Send(Cmd::ReadParamBlock, 0, true);
        break;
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
        Send(Cmd::PresetTable, true);
        break;
    case OperationState::UploadPreset:
        SetReplyTimeout(t_.sequenceReply);
        Send(Cmd::ReadPresetBlock, 0, true);
        break;
    case OperationState::DownloadStart:
        SendCommand(
            CM_MCS_WRITE_EEPROM(deviceAddress_, 0, int(kSystemBlockSize), downloadSystemBlock_),
            true);
        operationState_ = OperationState::DownloadRecords;
        break;
    case OperationState::DownloadRecords:
        SendNextRecord();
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
            moduleIpAdopted_ = true;
            if (p[42] != 0) {
                linkIp_ = moduleIp_;
                ApplyLinkIp();
            }
        }
    }
    if (p.size() > 43) Status().SetMenuItemVisible(LinkMenuItem::FactoryDefault, p[43] == 0);
    if (processMarker_ == kProcessMarkerClose) {
        StartSingleShot(tmPolling_, t_.polling);
        processMarker_ = 0;
        Progress().CloseProgress();
        Listener().LinkReady();
    }
}

} // namespace kv90
