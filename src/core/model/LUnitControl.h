// The editor's copy of every processing parameter of the box.
//
// Setters store first and then send one command through the host, unless the host is
// refreshing its controls from the model. The host is the main window's send routine in
// the editor, a console in the CLI and a recorder in the tests.
#pragma once

#include "model/ModelObserver.h"
#include "model/ParamIds.h"
#include "model/UnitImage.h"
#include "protocol/LCmd.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv90 {

// What the model needs from its owner.
class ModelHost {
  public:
    virtual ~ModelHost() = default;
    // append = false lets the message replace a queued one that sets the same parameter.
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

// Which word a ParamFamily::Reverb notification is about.
enum class ReverbWord : uint8_t { Level, PreDelay, Time, Space, Exciter, Reflect };

// The echo words set by its sliders.
enum class EchoWord : uint8_t { PreDelay, DelayA, DelayB, RepeatA, RepeatB, Level, Direct };
// Right side words travel in ECHO2, the others in ECHO.
constexpr bool IsRightEchoWord(EchoWord w) {
    return w == EchoWord::DelayB || w == EchoWord::RepeatB;
}
// What the box takes up itself when the echo switches between stereo and mono.
inline constexpr int kEchoModeRepeat = 60;
inline constexpr int kEchoStereoDelay = 178;
inline constexpr int kEchoMonoDelay = 200;

// The band byte CM_MCS_BBE_XOVER carries: microphone exciter low/high, music BBE low/high.
inline constexpr int kExciterBandCodes[2] = {2, 3};
inline constexpr int kBbeBandCodes[2] = {4, 1};

class LUnitControl {
  public:
    explicit LUnitControl(ModelHost* host = nullptr);

    void SetHost(ModelHost* host) { host_ = host; }

    // Observers hear of every stored change. They are not copied with the model: a model
    // assigned anew keeps its own observers (and tells them of the reset).
    void AddObserver(ModelObserver* observer);
    void RemoveObserver(ModelObserver* observer);
    // For code that stores a field itself (dialogs writing words no setter covers).
    void Announce(const ParamKey& key) const;
    void AnnounceReset() const;

    LUnitControl(const LUnitControl& other);
    LUnitControl& operator=(const LUnitControl& other);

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
    void SetBand(ChannelIndex channel, int band, uint32_t gainFreq, uint16_t qType, bool bypass,
                 bool append);
    void SetLowCut(ChannelIndex channel, uint32_t gainFreq, uint16_t qType, bool append);
    void SetHighCut(ChannelIndex channel, uint32_t gainFreq, uint16_t qType);
    void SetGain(ChannelIndex channel, int value);
    // InA stands for both microphones, Out5 (and any output) for the effect return.
    void SetLimit(ChannelIndex channel, int value);
    // InA: microphone volume; any other: effect volume.
    void SetVolume(ChannelIndex which, int value);
    void SetPreGain(int index, int value);
    void SetMix(ChannelIndex channel, int index, int value);
    void SetComp(ChannelIndex channel, int ratio, int attack, int release, int threshold);
    void SetDelay(DelayLine line, int value);
    void SetPolarity(ChannelIndex channel, int value);
    void SetAgc(int value);
    void SetGate(ChannelIndex channel, int value);
    void SetFbt(ChannelIndex channel, int value);
    void SetMicExciter(ChannelIndex channel, int value);
    void SetBbeMode(int value);
    void SetKeyShift(int value);
    void SetMusicSource(int value);
    void SetReverbLevel(int value);
    void SetReverbPreDelay(int value);
    void SetReverbTime(int value);
    void SetReverbSpace(int value);
    void SetReverbExciter(int value);
    void SetReverbReflect(int value);
    void SetMute(MuteTarget target, bool on);
    void SetHiMode(int value);
    void SetMicEqBypass(int value);
    void CopyMic(int kind);
    // Whole-channel EQ bypass (eqBypassMask); sent even while refreshing, as the box's own
    // bypass is not part of what a refresh shows.
    void SetEqBypass(ChannelIndex channel, bool on);
    // Exciter (microphones) and BBE (music) bands: band 0 low, 1 high.
    void SetExciterBand(ChannelIndex channel, int band, int gain, int freq, bool append);

    // --- echo ---
    // One echo word: stored, then the side that carries it (ECHO for the left or mono side,
    // ECHO2 for the right) goes out. StoreEchoWord alone is for a slider still held.
    void SetEchoWord(EchoWord word, int value);
    void StoreEchoWord(EchoWord word, int value);
    void SendEchoSide(bool right);
    // Mode 1 or 2. The box resets its repeats and delays on a new mode, so the words that
    // follow are appended behind it.
    void SetEchoType(int value);
    // Mono (0) or stereo (1): the box takes up its own repeats and delays for the new mode,
    // and so does the model.
    void SetEchoStereo(int value);
    // Every echo word to the box: the mode and mono or stereo when asked for, then both
    // sides, all appended in that order.
    void SendEcho(bool withType, bool withStereo);

    // --- sends of values the model does not keep (the box holds them until it powers off) ---
    // Test signal source 0..3 (analog inputs, pink, white, sine) and sine frequency index.
    void SendTestSignal(int source, int sineIndex);
    // Echo feedback filter 0..2 with its low cut flag, frequency index and slope.
    void SendEchoFeedbackFilter(int filter, int lowCut, int frequency, int slope);
    // One word of the box's DSP memory, as it is or from thousandths.
    void WriteDspWord(uint32_t dspAddress, uint32_t value, bool append);
    void WriteDspThousandths(uint32_t dspAddress, unsigned thousandths, bool append);

    // --- stores without a command ---
    void StoreBbeBand(int band, int gain, int freq);
    void StoreExciterBand(ChannelIndex channel, int band, int gain, int freq);

    int GetEchoWord(EchoWord word) const;

    // --- getters (outputs read the set chosen by hiMode) ---
    BandValue GetBand(ChannelIndex channel, int band) const;
    bool GetBandBypass(ChannelIndex channel, int band) const;
    BandValue GetLowCut(ChannelIndex channel) const;
    BandValue GetHighCut(ChannelIndex channel) const;
    int GetGain(ChannelIndex channel) const;
    int GetLimit(ChannelIndex channel) const;
    int GetVolume(ChannelIndex which) const;
    int GetPreGain(int index) const;
    int GetMix(ChannelIndex channel, int index) const;
    int GetDelay(DelayLine line) const;
    CompValues GetComp(ChannelIndex channel) const;
    bool GetPolarity(ChannelIndex channel) const;
    bool GetMute(MuteTarget target) const;
    int GetGate(ChannelIndex channel) const;
    static BandValue DefaultBand(ChannelIndex channel, int band);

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

    void Changed(ParamFamily family, int channel = -1, int index = -1) const {
        Announce({family, channel, index});
    }

    ModelHost* host_ = nullptr;
    std::vector<ModelObserver*> observers_;
};

} // namespace kv90
