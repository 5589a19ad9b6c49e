/*
 * Builds the table of effect templates once, at start-up, from a compact list of words. Each entry
 * begins as a copy of the default image's effect record, and the words of its row then replace all
 * the fields that are not filter slots.
 */
#include "model/Templates.h"

namespace kv90 {
namespace {

// The words in which the templates differ, in record order.
struct TemplateWords {
    // The rows below are filled by position and all members are uint16_t, so a changed order here
    // would still compile but put values into the wrong fields.
    uint16_t echoPreDelay, echoDelayA, echoDelayB, echoRepeatA, echoRepeatB, echoLevel, echoDirect,
        echoType, echoStereo;
    uint16_t reverbPreDelay, reverbSpace, reverbExciter, reverbReflect, reverbLevel, reverbTime,
        reverbPolarity, effectVolume, effectLimit;
};

// Row 0 has to repeat the default image's words. Reading row 2: echo pre-delay 13, delays 186 and
// 210, repeats 58 and 50, and further on a reverb level of 0.
constexpr TemplateWords kWords[kTemplateCount] = {
    {5, 210, 210, 50, 50, 75, 65, 0, 0, 25, 0, 36, 15, 20, 121, 0, 50, 100},
    {0, 165, 165, 56, 56, 75, 65, 0, 1, 25, 0, 36, 15, 25, 121, 0, 50, 100},
    {13, 186, 210, 58, 50, 75, 65, 0, 0, 25, 0, 36, 15, 0, 121, 0, 50, 100},
    {5, 210, 210, 50, 50, 0, 65, 0, 0, 25, 0, 36, 30, 45, 121, 0, 50, 100},
    {0, 165, 165, 56, 56, 80, 65, 0, 1, 25, 0, 36, 15, 15, 121, 0, 50, 100},
    {25, 150, 150, 50, 50, 50, 65, 0, 1, 36, 0, 36, 25, 45, 121, 0, 50, 100},
};

TemplateTable BuildTemplates() {
    TemplateTable table{};
    for (int n = 0; n < kTemplateCount; ++n) {
        EffectRecord fx = kDefaultImage.effects; // every template shares the default filter slots
        const TemplateWords& w = kWords[n];
        fx.echoPreDelay = w.echoPreDelay;
        fx.echoDelayA = w.echoDelayA;
        fx.echoDelayB = w.echoDelayB;
        fx.echoRepeatA = w.echoRepeatA;
        fx.echoRepeatB = w.echoRepeatB;
        fx.echoLevel = w.echoLevel;
        fx.echoDirect = w.echoDirect;
        fx.echoType = w.echoType;
        fx.echoStereo = w.echoStereo;
        fx.reverbPreDelay = w.reverbPreDelay;
        fx.reverbSpace = w.reverbSpace;
        fx.reverbExciter = w.reverbExciter;
        fx.reverbReflect = w.reverbReflect;
        fx.reverbLevel = w.reverbLevel;
        fx.reverbTime = w.reverbTime;
        fx.reverbPolarity = w.reverbPolarity;
        fx.effectVolume = w.effectVolume;
        fx.effectLimit = w.effectLimit;
        table[n] = fx;
    }
    return table;
}

} // namespace

// kDefaultImage is copied while this object is initialised, so it must hold its values by then.
const TemplateTable kTemplates = BuildTemplates();

} // namespace kv90
