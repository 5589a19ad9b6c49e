// Stage layouts of the low-cut and high-cut slopes.
#pragma once

#include "model/UnitImage.h"
#include "response/ResponseSection.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kv90 {

inline constexpr int kCutStages = 5;

// The slope list of every cut-filter combo box; SlopeCode = list index + 1, 0 = off.
inline constexpr std::array<std::string_view, kSlopeCodeMax> kSlopeTexts = {
    "BW -6",  "BL -6",  "BW -12", "BL -12", "LK -12",
    "BW -18", "BL -18", "BW -24", "BL -24", "LK -24",
};

// Order of one stage of a cascade; the builder picks the high- or low-pass code from it.
enum class StageOrder : uint8_t { None, First, Second, SecondCC };

struct CutStage {
    StageOrder order = StageOrder::None;
    float c0 = 0;
    float c1 = 0;
};

struct CutDesign {
    std::array<CutStage, kCutStages> stages{};
    bool linkwitzRiley = false;
};

// The cascade of slope codes 2..10; codes 0, 1 and unknown codes have no cascade.
const CutDesign* CutDesignOf(int slopeCode);
// The section code of a stage: 14/15/16 for a high-pass, 11/12/13 for a low-pass, else Flat.
SectionType StageSectionType(StageOrder order, bool highPass);

} // namespace kv90
