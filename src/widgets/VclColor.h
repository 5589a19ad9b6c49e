// Colours are kept as 0x00BBGGRR values throughout, as the model and the tables give them.
#pragma once

#include <QColor>
#include <cstdint>

namespace kv90 {

inline QColor QColorOf(uint32_t bgr, int alpha = 255) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), alpha);
}

inline uint32_t BgrOf(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// The named colours the controls use.
namespace Vcl {
inline constexpr uint32_t Black = 0x000000;
inline constexpr uint32_t Maroon = 0x000080;
inline constexpr uint32_t Green = 0x008000;
inline constexpr uint32_t Olive = 0x008080;
inline constexpr uint32_t Red = 0x0000FF;
inline constexpr uint32_t Lime = 0x00FF00;
inline constexpr uint32_t Yellow = 0x00FFFF;
inline constexpr uint32_t White = 0xFFFFFF;
inline constexpr uint32_t Silver = 0xC0C0C0;
inline constexpr uint32_t BtnFace = 0xF0F0F0;
} // namespace Vcl

} // namespace kv90
