/*
 * Holds the filter cascade for each slope code and picks the section type for each stage. One
 * table serves both directions: a design gives orders and coefficients, and high- or low-pass is
 * decided when a stage is turned into a section type.
 */
#include "response/CutDesign.h"

namespace kv90 {

namespace {

// Marks an empty slot. Codes 3, 4, 8 and 9 begin with one, so code walking the stages cannot stop
// at the first None.
constexpr CutStage None{};
constexpr CutStage First(float c0) {
    return {StageOrder::First, c0, 0};
}
constexpr CutStage Second(float c0) {
    return {StageOrder::Second, c0, 0};
}
constexpr CutStage SecondCC(float c0, float c1) {
    return {StageOrder::SecondCC, c0, c1};
}

// Bessel pairs are normalised to the -3 dB corner like the Butterworth ones.
constexpr std::array<CutDesign, kSlopeCodeMax + 1> kDesigns = {{
    {},                                                               // 0 off
    {},                                                               // 1 BW -6 (direct)
    {{First(1.0f), None, None, None, None}},                          // 2 BL -6
    {{None, Second(1.4142f), None, None, None}},                      // 3 BW -12
    {{None, SecondCC(1.3617f, 0.6180f), None, None, None}},           // 4 BL -12
    {{First(1.0f), First(1.0f), None, None, None}, true},             // 5 LK -12
    {{First(1.0f), Second(1.0f), None, None, None}},                  // 6 BW -18
    {{First(0.7560f), SecondCC(0.9996f, 0.4772f), None, None, None}}, // 7 BL -18
    {{None, Second(0.7654f), Second(1.8478f), None, None}},           // 8 BW -24
    {{None, SecondCC(1.3397f, 0.4889f), SecondCC(0.7743f, 0.3890f), None, None}}, // 9 BL -24
    {{Second(1.4142f), Second(1.4142f), None, None, None}, true},                 // 10 LK -24
}};

} // namespace

// The row number equals the slope code, which is why the two empty rows must stay. Code 8 yields
// two second-order stages, fourth order in all, for 24 dB per octave. The pointer refers to
// constant static data, so callers must not free it.
const CutDesign* CutDesignOf(int slopeCode) {
    if (slopeCode < 2 || slopeCode > kSlopeCodeMax) return nullptr;
    return &kDesigns[size_t(slopeCode)];
}

SectionType StageSectionType(StageOrder order, bool highPass) {
    switch (order) {
    case StageOrder::First:
        return highPass ? SectionType::HighPass1C : SectionType::LowPass1C;
    case StageOrder::Second:
        return highPass ? SectionType::HighPass2C : SectionType::LowPass2C;
    case StageOrder::SecondCC:
        return highPass ? SectionType::HighPass2CC : SectionType::LowPass2CC;
    case StageOrder::None:
        break;
    }
    // Reached for None and for values outside the enum.
    return SectionType::Flat;
}

} // namespace kv90
