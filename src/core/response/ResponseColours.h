// Marker and curve colours of the response plots (0x00BBGGRR).
#pragma once

#include <array>
#include <cstdint>

namespace kv90 {

namespace detail {
inline constexpr std::array<uint32_t, 14> kBandColourCycle = {
    0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0xF0CAA6,
    0x800080, 0x808000, 0x000080, 0xF0FBFF, 0x008080, 0x808080, 0x800000,
};
constexpr std::array<uint32_t, 42> MakeBandColours() {
    std::array<uint32_t, 42> out{};
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = kBandColourCycle[k % kBandColourCycle.size()];
    return out;
}
} // namespace detail

// Entry k colours the marker of slot k and the number of band row k.
inline constexpr std::array<uint32_t, 42> BandColours = detail::MakeBandColours();
inline constexpr uint32_t kSkyBlue = 0xF0CAA6;
// Entry c colours the total curve of channel c.
inline constexpr std::array<uint32_t, 11> TotalColours = {
    kSkyBlue, kSkyBlue, kSkyBlue, kSkyBlue, kSkyBlue, kSkyBlue,
    kSkyBlue, kSkyBlue, kSkyBlue, kSkyBlue, kSkyBlue,
};

} // namespace kv90
