// The editor's copy of every processing parameter of the box.
//
// Setters store first and then send one command through the host, unless the host is
// refreshing its controls from the model. The host is the main window's send routine in
// the editor, a console in the CLI and a recorder in the tests.
#pragma once

#include "model/UnitImage.h"
#include "protocol/LCmd.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kv90 {

// What the model needs from its owner.
class ModelHost {
  public:
    virtual ~ModelHost() = default;
    // append = false lets the message replace a queued one of the same code.
    virtual void SendCommand(const LCmd& message, bool append) = 0;
    virtual bool IsRefreshing() const = 0;
    virtual uint8_t DeviceAddress() const { return Address::Box; }
    // The recall and store dialogs' list entry for preset `number` (1..16).
    virtual void PresetListNameChanged(int /*number*/, const std::string& /*name*/) {}
};

// The key of a preset number as the box's lists show it: 0 is "F01", 1..16 are "U01".."U16".
std::string PresetKeyText(int number);

struct BandValue {
    uint32_t gainFreq = 0; // gain low half, freq high half
    uint16_t qType = 0;    // q low byte, type (or slope) high byte
};

struct CompValues {
    uint16_t ratio = 0, attack = 0, release = 0, threshold = 0;
};

inline constexpr size_t kSystemBlockSize = 19;
inline constexpr size_t kUploadBlockSize = 50;
inline constexpr size_t kUploadBlocks = 32;
inline constexpr size_t kPresetRecordSize = 1572;
inline constexpr int kPresetRecordCount = 17;
inline constexpr size_t kPresetBodySize = 1565;

namespace MuteCode {
inline constexpr int All = 13;
} // namespace MuteCode

class LUnitControl {
  public:
    explicit LUnitControl(ModelHost* host = nullptr);

    void SetHost(ModelHost* host) { host_ = host; }

    // --- state, in layout order ---
    UnitImage image;
    std::array<uint8_t, 16> presetSlotUsed{};
    std::array<uint8_t, kSystemBlockSize> systemBlock{};
    std::array<uint8_t, kUploadBlocks * kUploadBlockSize> uploadBuffer{};
    // Record n (1..17) sits at 1 + (n - 1) * 1572; the byte before it holds n and overlaps
    // the last byte of record n - 1.
    std::array<uint8_t, 1 + kPresetRecordCount * kPresetRecordSize> presetRecords{};
    uint8_t bandBypass[7][kInputSlots]{};
    uint8_t effectBandBypass[2][kEffectSlots]{};
    uint8_t danceBandBypass[4][kInputSlots]{};

    // --- setters that store and send ---
    void SetBand(int channel, int band, uint32_t gainFreq, uint16_t qType, bool bypass,
                 bool append);
    void SetLowCut(int channel, uint32_t gainFreq, uint16_t qType, bool append);
    void SetHighCut(int channel, uint32_t gainFreq, uint16_t qType);
    void SetGain(int channel, int value);
    void SetLimit(int channel, int value);
    void SetVolume(int which, int value);
    void SetPreGain(int index, int value);
    void SetMix(int channel, int index, int value);
    void SetComp(int channel, int ratio, int attack, int release, int threshold);
    void SetDelay(int delayCode, int value);
    void SetPolarity(int channel, int value);
    void SetAgc(int value);
    void SetGate(int channel, int value);
    void SetFbt(int channel, int value);
    void SetMicExciter(int channel, int value);
    void SetBbeMode(int value);
    void SetKeyShift(int value);
    void SetMusicSource(int value);
    void SetReverbLevel(int value);
    void SetReverbPreDelay(int value);
    void SetReverbTime(int value);
    void SetReverbSpace(int value);
    void SetReverbExciter(int value);
    void SetReverbReflect(int value);
    void SetMute(int muteCode, bool on);
    void SetHiMode(int value);
    void SetMicEqBypass(int value);
    void CopyMic(int kind);

    // --- stores without a command ---
    void StoreBbeBand(int band, int gain, int freq);
    void StoreExciterBand(int channel, int band, int gain, int freq);

    // --- getters (outputs read the set chosen by hiMode) ---
    BandValue GetBand(int channel, int band) const;
    bool GetBandBypass(int channel, int band) const;
    BandValue GetLowCut(int channel) const;
    BandValue GetHighCut(int channel) const;
    int GetGain(int channel) const;
    int GetLimit(int channel) const;
    int GetVolume(int which) const;
    int GetPreGain(int index) const;
    int GetMix(int channel, int index) const;
    int GetDelay(int delayCode) const;
    CompValues GetComp(int channel) const;
    bool GetPolarity(int channel) const;
    bool GetMute(int muteCode) const;
    int GetGate(int channel) const;
    static BandValue DefaultBand(int channel, int band);

    // --- preset table ---
    void SetPresetSlotFlags(std::span<const uint8_t> flags);
    void SetPresetName(std::span<const uint8_t> name);
    void ResetPresetNames();
    void SetPresetListName(int number, std::span<const uint8_t> payload);

    // --- whole-image operations ---
    void ResetToDefaults();
    void ClearBypassFlags();
    Bytes BuildPresetBody();
    // body must hold at least kPresetBodySize bytes; returns false (and does nothing) if not.
    bool ApplyPresetBody(std::span<const uint8_t> body);
    void StoreUploadBlock(std::span<const uint8_t> payload);
    void ParseUploadedImage(std::span<const uint8_t> payload);
    void StorePresetRecord(int number, std::span<const uint8_t> payload);
    void StoreSystemBlock(std::span<const uint8_t> payload);
    // Record n (1..17) as the unit file holds it: n, then 1571 bytes read from the box.
    std::span<const uint8_t, kPresetRecordSize> PresetRecord(int number) const;
    void ApplyTemplate(int number);

  private:
    FilterSlot* Slot(int channel, int slot);
    const FilterSlot* Slot(int channel, int slot) const;
    uint8_t* BypassFlag(int channel, int slot);
    const uint8_t* BypassFlag(int channel, int slot) const;
    bool VoiceSet() const { return image.system.hiMode == uint16_t(HiMode::Voice); }
    Le16* MuteWord() { return &image.system.muteFlags; }
    bool Refreshing() const { return host_ && host_->IsRefreshing(); }
    uint8_t Addr() const { return host_ ? host_->DeviceAddress() : Address::Box; }
    // Store-then-send: sends unless refreshing.
    void Send(const LCmd& message, bool append);
    // Sends regardless of refreshing (bulk sequences).
    void SendAlways(const LCmd& message, bool append);

    ModelHost* host_ = nullptr;
};

} // namespace kv90
