#include "link/LinkManager.h"

#include "link/LinkTexts.h"
#include "link/NetworkAddress.h"

#include <algorithm>
#include <cstdio>

namespace kv90 {

namespace {

constexpr int kLinkMissLimit = 5;
constexpr int kLinkMissLimitLong = 15;
constexpr uint32_t kFirstNewFirmwareDate = 20150725;

} // namespace

LinkManager::LinkManager(LUnitControl& model, LinkHost& host, ChannelFactory& channels,
                         LinkTimings timings)
    : model_(model), host_(host), channels_(channels), t_(timings) {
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
    oneShot(tmProcessShow_, [this] { host_.ShowProgress(true); });
    oneShot(tmUpload_, [this] { SaveUpload(); });
    oneShot(tmLockPrompt_, [this] { LockPrompt(); });
    oneShot(tmComScan_, [this] { ComScan(); });
    oneShot(tmPolling_, [this] { Poll(); });
    oneShot(tmLockClose_, [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
    oneShot(tmConnect_, [this] { ScanStep(); });
    oneShot(tmScanLinkBroken_, [this] {
        host_.SetScanButtonsEnabled(true);
        host_.SetScanText(Text("SID_LINK_BROKEN"));
        host_.SetScanCounter("");
    });
    oneShot(tmWatchDog_, [this] { StartSingleShot(tmConnect_, t_.scanStep); });
    oneShot(tmRunComConnect_, [this] { OpenSerialLink(); });
    oneShot(tmRunUsbConnect_, [this] { OpenUsbLink(); });
    oneShot(tmRunNetConnect_, [this] { OpenNetLink(); });
    oneShot(tmCheck_, [this] { UnlockTick(); });
    oneShot(tmCmd_, [this] {
        Send(Cmd::PresetTable, false);
        host_.CloseUnlockDialog();
    });

    // The level requests go out in replace mode, so a slow box never piles them up.
    tmInLevelDet_.setInterval(t_.levelRequest);
    QObject::connect(&tmInLevelDet_, &QTimer::timeout, &tmInLevelDet_,
                     [this] { Send(Cmd::Levels, false); });
    tmCheckLink_.setInterval(t_.checkLink);
    QObject::connect(&tmCheckLink_, &QTimer::timeout, &tmCheckLink_, [this] { CheckLink(); });
    tmCheckLink_.start();
}

LinkManager::~LinkManager() {
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        CloseChannel(*channel);
    model_.SetHost(nullptr);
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
    if (LinkChannel* c = OpenChannel()) c->SetReplyTimeout(ms);
}
void LinkManager::SetRetryLimit(int count) {
    if (LinkChannel* c = OpenChannel()) c->SetRetryLimit(count);
}
void LinkManager::SetPaused(bool paused) {
    if (LinkChannel* c = OpenChannel()) c->SetPaused(paused);
}

void LinkManager::SendCommand(const LCmd& message, bool append) {
    if (LinkChannel* c = OpenChannel()) c->Send(EncodeFrame(message, FrameMode::Framed), append);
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
    host_.SetLinkButtonEnabled(false);
    host_.SetLinkButton(Text(linked_ ? "SID_LINK" : "SID_UNLINK"), false);
    if (linked_) {
        StartSingleShot(tmDisconnect_, t_.disconnect);
        return;
    }
    deviceAddress_ = Address::Box;
    maxUnitAddress_ = 1;
    RestartScan();
    host_.ShowScanDialog();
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
    if (host_.ScanDialogVisible()) host_.CloseScanDialog();
    StartConnectTimer();
}

void LinkManager::HidDeviceRemoved() {
    if (usbLink_) StartSingleShot(tmLinkBroken_, t_.linkBroken);
}

// --- ending a link ----------------------------------------------------------------------------

void LinkManager::Disconnect() {
    CloseOpenChannel();
    connecting_ = false;
    if (!deviceFound_) return;
    ShowUnlinkedWindow();
}

void LinkManager::ShowUnlinkedWindow() {
    connected_ = false;
    host_.SetMenuItemVisible("UnitIpAddrChange", false);
    host_.SetMenuItemVisible("FactoryDefault", false);
    host_.SetConnectCaption(Text("SID_CONNECT"));
    host_.SetLinkButton(Text("SID_UNLINK"), false);
    host_.SetCaption(kWindowTitle);
    host_.SetLinkButtonEnabled(true);
    linked_ = false;
    host_.SetMainWindowEnabled(true);
    tmInLevelDet_.stop();
    host_.ResetMeters();
    moduleIpAdopted_ = false;
    host_.Unlinked();
}

void LinkManager::DropLink() {
    Disconnect();
    host_.SetScanProgress(-1, 0);
    ReportLinkBroken();
    host_.ShowScanDialog();
    host_.LinkBroken();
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
    if (connected_) DropLink();
}

void LinkManager::ComScan() {
    if (!host_.ScanDialogVisible()) return;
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
    host_.SetScanButtonsEnabled(false);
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
        host_.SetScanCounter(counter(1));
        host_.SetScanText(Text(hid ? "SID_SCAN_USB" : "SID_SCAN_NET"));
        host_.SetScanProgress(n, 1);
        StartSingleShot(tmWatchDog_, t_.watchdogUsbNet);
        if (hid) {
            StartSingleShot(tmRunUsbConnect_, t_.runConnect);
        } else {
            channels_.ActivateSocket(linkIp_);
            StartSingleShot(tmRunNetConnect_, t_.runConnect);
        }
    } else if (!ports_.empty()) {
        scanIndex_ = 1;
        host_.SetScanCounter(counter(1));
        host_.SetScanProgress(n, 1);
        host_.SetScanText(Text("SID_SCAN") + ports_[0] + " ......");
        comPortName_ = ports_[0];
        StartSingleShot(tmWatchDog_, t_.watchdogSerial);
        StartSingleShot(tmRunComConnect_, t_.runConnect);
    } else {
        host_.SetScanProgress(n, n);
        host_.SetScanText(Text("SID_NO_DEVICE"));
        host_.SetScanCounter("");
        StartSingleShot(tmConnect_, t_.scanStep);
    }
}

void LinkManager::ScanStep() {
    if (deviceFound_) {
        host_.CloseScanDialog();
        return;
    }
    Disconnect();
    const int n = int(ports_.size()) + extraCount_;
    if (scanIndex_ >= n) {
        host_.SetScanButtonsEnabled(true);
        host_.SetScanProgress(n, n);
        host_.SetScanText(Text("SID_NO_DEVICE"));
        host_.SetScanCounter("");
        host_.LinkBroken();
        return;
    }
    ++scanIndex_;
    host_.SetScanProgress(n, scanIndex_);
    host_.SetScanCounter(std::to_string(scanIndex_) + "/" + std::to_string(n));
    const std::string& port = ports_[size_t(scanIndex_ - extraCount_ - 1)];
    host_.SetScanText(Text("SID_SCAN") + port + " ......");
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
    host_.CloseProgress();
}

void LinkManager::RescanClick() {
    if (linkIp_ != 0) channels_.ActivateSocket(linkIp_);
    RestartScan();
}

void LinkManager::DemoClick() {
    host_.SetLinkButtonEnabled(true);
    host_.CloseScanDialog();
}

// --- receive dispatch -------------------------------------------------------------------------

void LinkManager::OnLinkFrame(const Bytes& frame, uint32_t /*elapsedMs*/) {
    HandleReply(frame);
}

void LinkManager::HandleReply(const Bytes& frame) {
    const LCmd reply(frame, FrameMode::Framed);
    const uint8_t address = reply.GetAddress();
    if (address != Address::Box) {
        StartSingleShot(tmComScan_, t_.comScan);
        return;
    }
    linkMissCount_ = 0;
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
        if (!p.empty()) host_.CompLedReply(p[0]);
        break;
    case Reply::InputFlags:
        if (!p.empty()) host_.InputFlagsReply(p[0]);
        break;
    default:
        break;
    }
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
        host_.CloseScanDialog();
        connected_ = false;
        host_.ShowInformation(error, [this] { StartSingleShot(tmDisconnect_, t_.disconnect); });
        host_.LinkBroken();
        return;
    }
    host_.SetLinkButton(Text("SID_LINK"), true);
    host_.SetConnectCaption(Text("SID_DISCONNECT"));
    std::string port = comPortName_;
    if (usbLink_)
        port = "USB";
    else if (netLink_)
        port = "IP : " + IpText(linkIp_);
    host_.SetCaption(std::string(kWindowTitle) + "    Connected Port => " + port);
    SetReplyTimeout(usbLink_ ? t_.linkedUsbReply : t_.linkedReply);
    linked_ = true;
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
        operationState_ = OpLocked;
        StartSingleShot(tmLockPrompt_, netLink_ ? t_.lockPromptNet : t_.lockPrompt);
        return;
    }
    Send(Cmd::PresetTable, false);
}

void LinkManager::OnPresetTable(Payload p) {
    Send(Cmd::CurrentPreset, true);
    model_.SetPresetSlotFlags(p);
    model_.ResetPresetNames();
    host_.SetProgressText(Text("SID_UPLOAD_PARAMETER"));
    host_.SetProgressPosition(0);
    host_.SetProgressMax(32);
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
        host_.SetProgressPosition(32);
        model_.ClearBypassFlags();
        host_.RefreshAll();
        tmInLevelDet_.start();
        host_.SetLinkButtonEnabled(true);
        host_.SetLinkButton(Text("SID_LINK"), true);
        StartSingleShot(tmPolling_, t_.polling);
        tmProcessShow_.stop(); // a read quicker than the show delay leaves no window behind
        host_.CloseProgress();
        host_.LinkReady();
        return;
    }
    SendCommand(CM_MCS_CMD(address, Cmd::ReadParamBlock, b + 1), true);
    host_.SetProgressPosition(b);
}

void LinkManager::OnAcknowledge() {
    linkMissLimit_ = kLinkMissLimit;
    const int state = operationState_;
    operationState_ = OpIdle;
    switch (state) {
    case OpRecall:
        SetReplyTimeout(t_.sequenceReply);
        Send(Cmd::ReadParamBlock, 0, true);
        break;
    case OpStore:
        SetReplyTimeout(t_.longReply);
        linkMissLimit_ = kLinkMissLimitLong;
        Send(Cmd::StorePreset, currentPreset_, true);
        host_.SetProgressPosition(1);
        operationState_ = OpStoreFinish;
        break;
    case OpStoreFinish:
        StartSingleShot(tmPolling_, t_.polling);
        host_.SetProgressPosition(2);
        host_.CloseProgress();
        tmInLevelDet_.start();
        host_.LinkReady();
        break;
    case OpFactoryReset:
        SetReplyTimeout(t_.sequenceReply);
        linkMissLimit_ = kLinkMissLimitLong;
        Send(Cmd::PresetTable, true);
        break;
    case OpUploadPreset:
        SetReplyTimeout(t_.sequenceReply);
        Send(Cmd::ReadPresetBlock, 0, true);
        break;
    case OpDownloadStart:
        SendCommand(
            CM_MCS_WRITE_EEPROM(deviceAddress_, 0, int(kSystemBlockSize), downloadSystemBlock_),
            true);
        operationState_ = OpDownloadRecords;
        break;
    case OpDownloadRecords:
        SendNextRecord();
        break;
    default:
        break;
    }
}

void LinkManager::OnLevels(Payload p) {
    host_.LevelReply(p);
    // The network module and the factory-default lock, as far as the link uses them.
    if (p.size() > 42) {
        const bool module = p[42] != 0 && usbLink_;
        host_.SetMenuItemVisible("UnitIpAddrChange", module);
        if (usbLink_ && !moduleIpAdopted_) {
            moduleIpAdopted_ = true;
            if (p[42] != 0) {
                linkIp_ = moduleIp_;
                ApplyLinkIp();
            }
        }
    }
    if (p.size() > 43) host_.SetMenuItemVisible("FactoryDefault", p[43] == 0);
    if (processMarker_ == kProcessMarkerClose) {
        StartSingleShot(tmPolling_, t_.polling);
        processMarker_ = 0;
        host_.CloseProgress();
        host_.LinkReady();
    }
}

} // namespace kv90
