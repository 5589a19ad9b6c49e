// The reverb's words by the name a notification gives them: read one, or set it through the
// model's setter (which sends it and announces it).
#pragma once

#include "model/LUnitControl.h"

namespace kv90 {

int ReverbWordValue(const EffectRecord& effects, ReverbWord word);
void SetReverbWord(LUnitControl& model, ReverbWord word, int value);

} // namespace kv90
