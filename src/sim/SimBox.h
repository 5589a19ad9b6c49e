// A software KV-90MIX: the box's state and its answers to every frame, without transport.
//
// Bytes go in (Feed, or HandleFrame for one frame already cut out); reply frames come out.
// Every frame addressed to the box gets one reply: the acknowledge (code 1) for parameter
// and sequence commands, a data reply for queries. Servers, the fault layer and tests all
// drive the box through this class.
#pragma once

#include "SimEeprom.h"
#include "SimLevels.h"
#include "SimParams.h"
#include "SimReplyFrame.h"
#include "protocol/LFrameAssembler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kv90 {

struct SimConfig {
    std::string id = "KV-90MIX V010 20150725";
    uint8_t address = Address::Box;
    std::string lockPassword; // non-empty: the box starts locked with it (at most 4 bytes)
    std::array<uint8_t, 4> moduleIp{192, 168, 2, 1};
    bool networkModule = true;
    bool factoryLocked = false; // the box refuses to return to its factory state
    int presets = 0;            // user presets U01.. stored at start (0..16)
};

class SimBox {
  public:
    explicit SimBox(const SimConfig& config = {});
    SimBox(const SimBox&) = delete;
    SimBox& operator=(const SimBox&) = delete;

    // In-process link: takes any bytes and returns the replies to the frames they complete.
    Bytes Feed(std::span<const uint8_t> bytes);
    // One well-formed frame (see IsWellFormedFrame); the reply frame, if the box answers.
    std::optional<Bytes> HandleFrame(std::span<const uint8_t> frame);
    // True once after the box has handled an MCU reset: the link to it is to be dropped.
    bool TakeResetRequest();

    // What a power cycle or MCU reset does: relock, forget the preset selection, and start
    // from the parameters the memory mode asks for.
    void PowerOn();
    // The client went away: an unlocked box locks again for the next one.
    void LinkClosed() { unlocked_ = false; }

    const UnitImage& Image() const { return params_.Image(); }
    UnitImage& MutableImage() { return params_.Image(); }
    const SimEeprom& Eeprom() const { return eeprom_; }
    SimEeprom& MutableEeprom() { return eeprom_; }
    SimLevels& Levels() { return levels_; }
    const SimConfig& Config() const { return config_; }
    bool LockActive() const { return !password_.empty(); }
    bool Locked() const { return LockActive() && !unlocked_; }
    std::array<uint8_t, 4> ModuleIp() const { return moduleIp_; }
    uint64_t FramesHandled() const { return handled_; }

  private:
    using Payload = std::span<const uint8_t>;

    std::optional<Bytes> Dispatch(uint8_t code, Payload p, bool* reply);
    bool AllowedWhileLocked(uint8_t code) const;
    Bytes Reply(uint8_t code, Payload payload = {}) const;
    Bytes Ack() const { return Reply(Reply::Ack); }

    Bytes ReadBlock(uint8_t replyCode, std::span<const uint8_t> raw, Payload p) const;
    Bytes ReadEeprom(Payload p) const;
    Bytes WriteEeprom(Payload p);
    Bytes PresetTable() const;
    Bytes PresetName(Payload p) const;
    Bytes Store(Payload p);
    Bytes Recall(Payload p);
    Bytes FactoryDefault();
    Bytes Download(Payload p);
    Bytes LockStatus() const;
    Bytes PassSubmit(Payload p);
    Bytes SetLock(Payload p);
    Bytes MemoryMode(Payload p);
    Bytes SetModuleIp(Payload p);
    void LoadWorkingImage(const UnitImage& image);
    UnitImage FactoryPreset() const;
    std::array<uint8_t, 1600> WorkingRaw() const;

    SimConfig config_;
    SimParams params_;
    SimEeprom eeprom_;
    SimLevels levels_;
    LFrameAssembler inProcess_;
    std::string password_; // 4 bytes while a lock is set
    bool unlocked_ = false;
    int selectedPreset_ = 0; // preset whose blocks code 40 reads; 0 = none selected
    std::array<uint8_t, 4> moduleIp_{};
    bool resetRequested_ = false;
    // Read by tests while the box is served from another thread.
    std::atomic<uint64_t> handled_{0};
};

} // namespace kv90
