/*
 * Maps each ReverbWord to its field in an effect record for reading and to the matching model
 * setter for writing, so callers can handle the reverb words alike. The two switches must stay in
 * step.
 */
#include "model/ReverbWords.h"

namespace kv90 {

int ReverbWordValue(const EffectRecord& e, ReverbWord word) {
    switch (word) {
    case ReverbWord::Level:
        return e.reverbLevel;
    case ReverbWord::PreDelay:
        return e.reverbPreDelay;
    case ReverbWord::Time:
        return e.reverbTime;
    case ReverbWord::Space:
        return e.reverbSpace;
    case ReverbWord::Exciter:
        return e.reverbExciter;
    case ReverbWord::Reflect:
        // Reflect leaves the switch and is served by the final return, which also gives every path
        // a result.
        break;
    }
    return e.reverbReflect;
}

void SetReverbWord(LUnitControl& m, ReverbWord word, int value) {
    switch (word) {
    case ReverbWord::Level:
        return m.SetReverbLevel(value);
    case ReverbWord::PreDelay:
        return m.SetReverbPreDelay(value);
    case ReverbWord::Time:
        return m.SetReverbTime(value);
    case ReverbWord::Space:
        return m.SetReverbSpace(value);
    case ReverbWord::Exciter:
        return m.SetReverbExciter(value);
    case ReverbWord::Reflect:
        break;
    }
    m.SetReverbReflect(value);
}

} // namespace kv90
