// Change notifications of the parameter model: a setter announces the parameter it stored,
// a whole-image load announces a reset. Views update exactly the controls concerned; a
// reset is their cue to refresh everything.
#pragma once

#include <cstdint>

namespace kv90 {

enum class ParamFamily : uint8_t {
    Band,        // channel, band
    LowCut,      // channel
    HighCut,     // channel
    Gain,        // channel
    Limit,       // channel
    Volume,      // channel (InA: microphones, Out5: effects)
    PreGain,     // index (0 DVD, 1 BGM)
    Mix,         // channel, index (0 mic, 1 music, 2 echo, 3 reverb)
    Comp,        // channel
    Delay,       // index = delay line
    Polarity,    // channel
    Agc,         //
    Gate,        // channel
    Fbt,         // channel
    MicExciter,  // channel
    ExciterBand, // channel, band
    BbeMode,     //
    KeyShift,    //
    MusicSource, //
    Reverb,      // index: which reverb word (see LUnitControl::SetReverb...)
    Echo,        // the echo words
    Mute,        // index = mute target
    HiMode,      // which output set is shown: every output control changes
    MicEqBypass, //
    MicRouting,  // the microphones were linked, copied or separated
    EqBypass,    // channel
    PresetName,  //
    PresetTable, // the stored-preset flags
};

struct ParamKey {
    ParamFamily family{};
    int channel = -1;
    int index = -1;
    bool operator==(const ParamKey&) const = default;
};

class ModelObserver {
  public:
    virtual ~ModelObserver() = default;
    virtual void ParamChanged(const ParamKey& /*key*/) {}
    // The model was replaced as a whole (unit read, recall, preset file, template, defaults).
    virtual void ModelReset() {}
};

} // namespace kv90
