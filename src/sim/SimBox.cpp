/*
 * Simulates the box's end of the link in memory. Feed splits incoming bytes into frames,
 * HandleFrame drops those that are malformed or addressed elsewhere, and Dispatch runs the command
 * and builds the answer. The working parameters live in params_, the stored presets and memory
 * mode in eeprom_; recall, store and power-on copy whole images between the two. Commands with
 * short or out-of-range payloads are mostly acknowledged without effect, so a client still gets
 * its answer. After a reset command the owner collects the request through TakeResetRequest.
 */
#include "SimBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kv90 {

namespace {

constexpr size_t kBlockData = 50;
constexpr int kBlocks = 32;
constexpr int kUserPresets = 16;
constexpr int kFactoryRecord = 17; // F01 as the installer left it, when stored
constexpr size_t kNameSize = 7;
constexpr size_t kMaxReplyPayload = 254;
const char kEmptySlotName[] = "Default";

// Brings a password to exactly four bytes, so that stored and submitted ones compare equal byte
// for byte: "ab" becomes 'a', 'b', 0, 0, and anything past the fourth byte is dropped.
std::string PasswordBytes(std::span<const uint8_t> p) {
    std::string pw(4, '\0');
    for (size_t i = 0; i < 4 && i < p.size(); ++i)
        pw[i] = char(p[i]);
    return pw;
}

} // namespace

SimBox::SimBox(const SimConfig& config) : config_(config), moduleIp_(config.moduleIp) {
    levels_.SetNetworkModule(config.networkModule);
    levels_.SetFactoryLocked(config.factoryLocked);
    if (!config.lockPassword.empty())
        password_ = PasswordBytes(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(config.lockPassword.data()),
                                     config.lockPassword.size()));
    // Stored presets differ from the default image in name and gains, so a recall shows.
    const int presets = std::clamp(config.presets, 0, kUserPresets);
    // Slot 3, for example, is named "USER03 " and gets gain 77 on input 0 and 15 on input 2.
    for (int n = 1; n <= presets; ++n) {
        UnitImage im = kDefaultImage;
        // The extra byte takes the terminator snprintf writes; only the seven name characters go
        // into the image.
        char name[kNameSize + 1];
        std::snprintf(name, sizeof name, "USER%02d ", n);
        std::memcpy(im.presetName, name, kNameSize);
        im.inputs[0].gain = 80 - n;
        im.inputs[2].gain = std::min(100, 5 * n);
        eeprom_.StorePreset(n, im);
    }
}

Bytes SimBox::Feed(std::span<const uint8_t> bytes) {
    Bytes out;
    // Replies are joined in frame order. The reset flag stays set until TakeResetRequest collects
    // it, so until then the input buffer is cleared after each frame.
    for (const Bytes& frame : inProcess_.Feed(bytes)) {
        if (auto reply = HandleFrame(frame)) out.insert(out.end(), reply->begin(), reply->end());
        if (resetRequested_) inProcess_.Clear();
    }
    return out;
}

bool SimBox::TakeResetRequest() {
    // Reads and clears in one step, so one reset is reported once.
    return std::exchange(resetRequested_, false);
}

void SimBox::PowerOn() {
    // A restart ends an unlocked session; the password itself is kept.
    unlocked_ = false;
    selectedPreset_ = 0;
    params_.ResetTestSignal();
    // The mode comes from the EEPROM, not from the working image. LoadWorkingImage preserves the
    // image's old mode, which is why the value read here is written back last, after either
    // branch.
    const int mode = eeprom_.MemoryMode();
    if (mode == 1) {
        LoadWorkingImage(FactoryPreset());
        eeprom_.SetCurrentPreset(0);
    } else if (mode == 2) {
        // Slot 1 becomes the current preset even if it is empty and the default image was loaded
        // in its place.
        LoadWorkingImage(eeprom_.IsStored(1) ? eeprom_.PresetImage(1) : kDefaultImage);
        eeprom_.SetCurrentPreset(1);
    }
    // Memorize (0) keeps the working parameters as they were.
    params_.Image().system.workingStatus = mode;
}

std::optional<Bytes> SimBox::HandleFrame(std::span<const uint8_t> frame) {
    if (!IsWellFormedFrame(frame)) return std::nullopt;
    const LCmd message(frame, FrameMode::Framed);
    const uint8_t code = message.GetCode();
    const uint8_t destination = frame[3];
    // Frames addressed to the network module are taken only for the two codes that read or set its
    // IP address.
    const bool moduleCode = code == Cmd::ModuleIp || code == Cmd::SetModuleIp;
    const bool toBox = destination == config_.address || destination == Address::Box;
    const bool toModule = destination == Address::NetworkModule && moduleCode;
    const bool broadcast = destination == Address::Broadcast;
    if (!toBox && !toModule && !broadcast) return std::nullopt;
    // Counts every frame accepted for this box, including broadcasts and commands a locked box
    // only acknowledges.
    ++handled_;
    // A broadcast is carried out like any other command, but its answer is discarded.
    bool reply = !broadcast;
    auto answer = Dispatch(code, message.GetPayload(), &reply);
    if (!reply) return std::nullopt;
    return answer;
}

// PassSubmit has to be in this list, or a locked box could not be unlocked over the link.
bool SimBox::AllowedWhileLocked(uint8_t code) const {
    switch (code) {
    case Code::McuReset:
    case Cmd::Poll:
    case Cmd::Presence:
    case Cmd::Release:
    case Cmd::Status:
    case Cmd::LockStatus:
    case Code::PassSubmit:
    case Cmd::Levels:
    case Cmd::Identification:
    case Cmd::ModuleIp:
        return true;
    default:
        return false;
    }
}

std::optional<Bytes> SimBox::Dispatch(uint8_t code, Payload p, bool* reply) {
    // A locked box acknowledges what it will not do, so a client is never left waiting.
    if (Locked() && !AllowedWhileLocked(code)) return Ack();
    const UnitImage& im = params_.Image();
    switch (code) {
    case Code::McuReset:
        PowerOn();
        resetRequested_ = true;
        return Ack();
    case Cmd::Poll: {
        const uint8_t mask = levels_.CompressorMask(im, params_.TestSignal());
        return Reply(Reply::CompLeds, Payload(&mask, 1));
    }
    case Cmd::Presence:
        return Reply(Reply::Presence);
    case Cmd::Release:
        *reply = false;
        // Release is the one command that gets no answer even when addressed directly.
        return std::nullopt;
    case Cmd::Status: {
        const uint8_t flags = levels_.InputFlags();
        return Reply(Reply::InputFlags, Payload(&flags, 1));
    }
    case Cmd::CurrentPreset: {
        const uint8_t n = uint8_t(eeprom_.CurrentPreset());
        return Reply(Reply::CurrentPreset, Payload(&n, 1));
    }
    case Code::ReadEeprom:
        return ReadEeprom(p);
    case Code::WriteEeprom:
        return WriteEeprom(p);
    case Cmd::RecallPreset:
        return Recall(p);
    case Cmd::StorePreset:
        return Store(p);
    case Cmd::PresetTable:
        return PresetTable();
    case Cmd::FactoryDefault:
        return FactoryDefault();
    case Cmd::SelectPreset:
        // Record numbers start at 1 here. A number out of range leaves the earlier selection in
        // place.
        if (!p.empty() && p[0] >= 1 && p[0] <= SimEeprom::kRecordCount) selectedPreset_ = p[0];
        return Ack();
    case Code::Download:
        return Download(p);
    case Code::PresetName:
        // The name is kept; the image bytes that travel after it are not taken from here.
        if (p.size() >= kNameSize) std::memcpy(params_.Image().presetName, p.data(), kNameSize);
        return Ack();
    case Cmd::ReadParamBlock: {
        const auto raw = WorkingRaw();
        return ReadBlock(Reply::ParamBlock, raw, p);
    }
    case Cmd::ReadPresetBlock:
        // Zero means no record is selected, as after power-on or a factory default.
        if (selectedPreset_ == 0) return Ack();
        return ReadBlock(Reply::PresetBlock, eeprom_.Record(selectedPreset_), p);
    case Cmd::PresetName:
        return PresetName(p);
    case Cmd::LockStatus:
        return LockStatus();
    case Code::PassSubmit:
        return PassSubmit(p);
    case Code::SetLock:
        return SetLock(p);
    case Cmd::Levels:
        return Reply(Reply::Levels, levels_.LevelReply(im, params_.TestSignal()));
    case Cmd::Identification:
        return Reply(Reply::Identification,
                     Payload(reinterpret_cast<const uint8_t*>(config_.id.data()),
                             std::min(config_.id.size(), kMaxReplyPayload)));
    case Cmd::MemoryMode:
        return MemoryMode(p);
    case Cmd::ModuleIp: {
        // Without a network module the box reports 0.0.0.0 rather than leave the read hanging.
        const std::array<uint8_t, 4> none{};
        return Reply(Reply::ModuleIp, config_.networkModule ? moduleIp_ : none);
    }
    case Cmd::SetModuleIp:
        return SetModuleIp(p);
    default:
        params_.Apply(code, p);
        return Ack(); // parameter commands and codes this box does not know alike
    }
}

Bytes SimBox::Reply(uint8_t code, Payload payload) const {
    return EncodeReplyFrame(config_.address, code, payload);
}

// The working image as a full-size record of 32 blocks of 50 bytes; bytes past the end of the
// image stay zero.
std::array<uint8_t, 1600> SimBox::WorkingRaw() const {
    std::array<uint8_t, 1600> raw{};
    const auto image = params_.Image().Bytes();
    std::copy(image.begin(), image.end(), raw.begin());
    return raw;
}

// Answers with the block number followed by its 50 bytes: block 3 is bytes 150 to 199 of `raw`,
// which must hold all 32 blocks. A missing or too large number gets a plain acknowledgement.
Bytes SimBox::ReadBlock(uint8_t replyCode, std::span<const uint8_t> raw, Payload p) const {
    if (p.empty() || p[0] >= kBlocks) return Ack();
    Bytes payload(1 + kBlockData);
    payload[0] = p[0];
    std::copy_n(raw.begin() + p[0] * kBlockData, kBlockData, payload.begin() + 1);
    return Reply(replyCode, payload);
}

Bytes SimBox::ReadEeprom(Payload p) const {
    // The payload is the address word, then the byte count at index 2.
    if (p.size() < 3) return Ack();
    // A reply frame holds at most 254 payload bytes; a longer read is cut there.
    const auto bytes = eeprom_.Read(PayloadWord(p, 0), std::min<size_t>(p[2], kMaxReplyPayload));
    return Reply(Reply::Eeprom, bytes);
}

Bytes SimBox::WriteEeprom(Payload p) {
    if (p.size() < 3) return Ack();
    // A count of 128 or more writes nothing rather than being cut to fit. A smaller count is
    // limited to the data that came: count 10 with 4 bytes following writes 4.
    const size_t count = p[2] < 128 ? p[2] : 0;
    eeprom_.Write(PayloadWord(p, 0), p.subspan(3, std::min(count, p.size() - 3)));
    return Ack();
}

Bytes SimBox::PresetTable() const {
    // Byte n of the system block is the flag of slot n, so slot 1 lands at index 0 of the reply.
    Bytes flags(kUserPresets);
    for (int n = 1; n <= kUserPresets; ++n)
        flags[n - 1] = eeprom_.SystemBlock()[n];
    return Reply(Reply::PresetTable, flags);
}

Bytes SimBox::PresetName(Payload p) const {
    if (p.empty() || p[0] >= SimEeprom::kRecordCount) return Ack();
    Bytes payload(1 + kNameSize);
    payload[0] = p[0];
    // Requests count records from 0 and the EEPROM from 1, so request 0 reads record 1. The reply
    // repeats the number as it was requested. In a record the name starts at byte 1, after the
    // stored marker.
    const int n = p[0] + 1;
    if (eeprom_.IsStored(n))
        std::copy_n(eeprom_.Record(n).begin() + 1, kNameSize, payload.begin() + 1);
    else
        std::memcpy(payload.data() + 1, kEmptySlotName, kNameSize);
    return Reply(Reply::PresetName, payload);
}

Bytes SimBox::Store(Payload p) {
    // Only slots 1 to 16 can be stored to, which keeps the factory record, 17, out of reach of
    // this command.
    if (p.empty() || p[0] < 1 || p[0] > kUserPresets) return Ack();
    // Works on a copy, so clearing `first` does not touch the working image.
    UnitImage im = params_.Image();
    im.first = 0;
    eeprom_.StorePreset(p[0], im);
    eeprom_.SetCurrentPreset(p[0]);
    return Ack();
}

Bytes SimBox::Recall(Payload p) {
    if (p.empty() || p[0] > kUserPresets) return Ack();
    const int n = p[0];
    // Preset 0 is the factory preset and needs no stored record, since FactoryPreset falls back to
    // the default image.
    if (n == 0) {
        LoadWorkingImage(FactoryPreset());
    } else {
        if (!eeprom_.IsStored(n)) return Ack(); // nothing stored there: nothing changes
        LoadWorkingImage(eeprom_.PresetImage(n));
    }
    // Reached only after an image was loaded, so a recall of an empty slot keeps the current
    // preset number.
    eeprom_.SetCurrentPreset(n);
    return Ack();
}

UnitImage SimBox::FactoryPreset() const {
    return eeprom_.IsStored(kFactoryRecord) ? eeprom_.PresetImage(kFactoryRecord) : kDefaultImage;
}

// The memory mode belongs to the box, not to a preset, so it survives loading one.
void SimBox::LoadWorkingImage(const UnitImage& image) {
    UnitImage& im = params_.Image();
    // Saved first because the assignment below overwrites the whole image, mode included.
    const uint16_t mode = im.system.workingStatus;
    im = image;
    im.first = 0;
    im.system.workingStatus = mode;
}

Bytes SimBox::FactoryDefault() {
    if (config_.factoryLocked) return Ack();
    eeprom_.Erase();
    // This load keeps the old memory mode, so the mode is set to 0 separately afterwards. The lock
    // password is not changed here.
    LoadWorkingImage(kDefaultImage);
    params_.Image().system.workingStatus = 0;
    selectedPreset_ = 0;
    return Ack();
}

Bytes SimBox::Download(Payload p) {
    // The payload is the block number, the record number counted from 0, then up to 50 data bytes.
    // Block 2 for record number 0 goes to record 1 from byte 100 on; short data leaves the rest of
    // the block as it was.
    if (p.size() < 2 || p[0] >= kBlocks || p[1] >= SimEeprom::kRecordCount) return Ack();
    const int block = p[0];
    const int n = p[1] + 1;
    const Payload data = p.subspan(2, std::min(p.size() - 2, kBlockData));
    auto record = eeprom_.Record(n);
    std::copy(data.begin(), data.end(), record.begin() + block * kBlockData);
    // Block 0 carries the record's stored marker (image byte 0).
    if (block == 0 && !data.empty()) eeprom_.SetStored(n, data[0] == SimEeprom::kStored);
    // A block that was taken is confirmed by its number, while a refused one gets only the plain
    // acknowledgement, so the client can tell them apart.
    const uint8_t done = uint8_t(block);
    return Reply(Reply::DownloadBlock, Payload(&done, 1));
}

Bytes SimBox::LockStatus() const {
    // Only the last of the six bytes carries the state: 1 while locked, otherwise 0.
    const uint8_t status[6] = {0, 0, 0, 0, 0, uint8_t(Locked() ? 1 : 0)};
    return Reply(Reply::LockStatus, status);
}

Bytes SimBox::PassSubmit(Payload p) {
    if (p.size() < 5) return Ack();
    // Byte 0 is returned unchanged in the result; the password is the four bytes after it. With no
    // lock active any password is accepted, and a wrong one leaves the present state as it is.
    const bool ok = !LockActive() || PasswordBytes(p.subspan(1)) == password_;
    if (ok) unlocked_ = true;
    const uint8_t result[2] = {p[0], uint8_t(ok ? 1 : 0)};
    return Reply(Reply::PassResult, result);
}

Bytes SimBox::SetLock(Payload p) {
    if (p.size() < 4) return Ack();
    const std::string pw = PasswordBytes(p);
    // Four zero bytes take the lock away; anything else locks the box at once.
    if (pw == std::string(4, '\0')) {
        password_.clear();
    } else {
        password_ = pw;
        // The client that sets a password must submit it too before it can go on.
        unlocked_ = false;
    }
    return Ack();
}

Bytes SimBox::MemoryMode(Payload p) {
    if (p.empty() || p[0] > 2) return Ack();
    // Kept in two places: PowerOn reads the EEPROM copy, and the working image shows the new mode
    // in parameter block reads at once.
    eeprom_.SetMemoryMode(p[0]);
    params_.Image().system.workingStatus = p[0];
    return Ack();
}

Bytes SimBox::SetModuleIp(Payload p) {
    // The address is held outside the EEPROM and the working image, so power-on and factory
    // default leave it alone. Without a network module, or with fewer than four bytes, the command
    // is acknowledged and nothing changes.
    if (p.size() >= 4 && config_.networkModule) std::copy_n(p.begin(), 4, moduleIp_.begin());
    return Ack();
}

} // namespace kv90
