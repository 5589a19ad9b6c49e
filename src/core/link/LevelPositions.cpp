/*
 * Each three-byte group is decoded to a linear amplitude, pairs are averaged while still linear,
 * and only then is the value turned into decibels and matched against a rising scale.
 */
#include "link/LevelPositions.h"

#include <bit>
#include <cmath>

namespace kv90 {

namespace {

constexpr float kLevelScale[10] = {-60.0f, -40.0f, -25.0f, -15.0f, -10.0f,
                                   -5.0f,  0.0f,   5.0f,   9.0f,   12.0f};
constexpr size_t kLevelsAt = 9;

} // namespace

double DecodeLevel(uint8_t x0, uint8_t x1, uint8_t x2) {
    // Read as a float these bytes are a NaN, which would fail every comparison in LevelPosition
    // and give 10.
    if (x0 == 0xFF && x1 == 0xFF && x2 == 0xFF) return 0.0;
    const uint32_t bits = uint32_t(x1) << 24 | uint32_t(x0) << 16 | uint32_t(x2) << 8;
    return double(std::bit_cast<float>(bits));
}

int LevelPosition(double amplitude) {
    const double x = amplitude == 0.0 ? 1e-7 : std::fabs(amplitude);
    const double d = 20.0 * std::log10(x);
    // An amplitude of 0.5 is about -6 dB: above 5 - 12 = -7, not above 9 - 12 = -3, so 8.
    for (int i = 0; i < 10; ++i)
        if (double(kLevelScale[i]) - 12.0 >= d) return i;
    return 10;
}

std::array<int, 7> LevelPositions(std::span<const uint8_t> payload) {
    double v[10] = {};
    for (size_t k = 0; k < 10; ++k) {
        const size_t at = kLevelsAt + 3 * k;
        v[k] = DecodeLevel(payload[at], payload[at + 1], payload[at + 2]);
    }
    const double values[7] = {v[0], v[1], (v[2] + v[3]) / 2, (v[4] + v[5]) / 2,
                              v[6], v[7], (v[8] + v[9]) / 2};
    std::array<int, 7> positions{};
    for (size_t i = 0; i < 7; ++i)
        positions[i] = LevelPosition(values[i]);
    return positions;
}

} // namespace kv90
