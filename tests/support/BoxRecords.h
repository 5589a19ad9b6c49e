// Presets as the box hands them over in an upload: the image marked as stored, in blocks of
// 50 bytes, into the model's record table.
#pragma once

#include "model/LUnitControl.h"
#include "model/PresetFiles.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kv90::test {

inline void StoreBoxPreset(LUnitControl& m, int number, UnitImage image,
                           std::string_view name = {}) {
    if (!name.empty()) std::memcpy(image.presetName, name.data(), std::min<size_t>(name.size(), 7));
    Bytes raw(1600, 0);
    std::copy(image.Bytes().begin(), image.Bytes().end(), raw.begin());
    raw[0] = kStoredPresetMark;
    for (int b = 0; b < 32; ++b) {
        Bytes block(51);
        block[0] = uint8_t(b);
        std::copy_n(raw.begin() + 50 * b, 50, block.begin() + 1);
        m.StorePresetRecord(number, block);
    }
    if (number >= 1 && number <= 16) m.presetSlotUsed[size_t(number - 1)] = 1;
}

} // namespace kv90::test
