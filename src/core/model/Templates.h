// The six built-in effect settings of the Template menu.
#pragma once

#include "model/UnitImage.h"

#include <array>

namespace kv90 {

inline constexpr int kTemplateCount = 6;
using TemplateTable = std::array<EffectRecord, kTemplateCount>;
static_assert(sizeof(TemplateTable) == 792);

// Six effect records laid out as in the image; template 0 equals the default image's.
extern const TemplateTable kTemplates;

} // namespace kv90
