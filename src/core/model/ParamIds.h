// The numbering schemes of the box's parameters. Each has its own type, so a channel can
// not be passed where a delay line or a mute target is meant; the values are the bytes the
// commands carry.
#pragma once

#include <cstdint>

namespace kv90 {

// Channel pages and the channel byte of most commands.
enum class ChannelIndex : uint8_t {
    InA = 0,  // microphone A
    InB = 1,  // microphone B
    InC = 2,  // music
    Out1 = 3, // main left/right
    Out2 = 4, // centre
    Out3 = 5, // subwoofer
    Out4 = 6, // auxiliary left/right
    Out5 = 7, // echo
    Out6 = 8, // reverb
};

constexpr int ToInt(ChannelIndex c) {
    return int(c);
}
constexpr bool IsInputChannel(ChannelIndex c) {
    return ToInt(c) <= 2;
}
constexpr bool IsMicChannel(ChannelIndex c) {
    return ToInt(c) <= 1;
}
constexpr bool IsOutputChannel(ChannelIndex c) {
    return ToInt(c) >= 3 && ToInt(c) <= 6;
}

// The output delays as CM_MCS_DELAY numbers them (1/48 ms steps).
enum class DelayLine : uint8_t {
    Out2 = 4,
    Out3 = 5,
    Out1Left = 9,
    Out1Right = 10,
    Out4Left = 11,
    Out4Right = 12,
};

// The mutes as CM_MCS_MUTE numbers them.
enum class MuteTarget : uint8_t {
    Code0 = 0, // no control uses it
    Code2 = 2, // no control uses it
    Out1Left = 3,
    Out2 = 4,
    Out3 = 5,
    Out4Left = 6,
    Out1Right = 10,
    Out4Right = 12,
    All = 13,
};

constexpr int ToInt(DelayLine d) {
    return int(d);
}
constexpr int ToInt(MuteTarget m) {
    return int(m);
}

} // namespace kv90
