// Which parameter a command frame sets: per command code, the payload bytes that name its
// target (channel, band, delay line, mix, block ...). Two frames set the same parameter when
// they go to the same address with the same code and agree in those bytes. The link's send
// queue uses this to let a newer value replace a queued one without ever dropping the value
// of another parameter that happens to share the code.
#pragma once

#include "protocol/LCmd.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kv90 {

struct CommandTarget {
    uint8_t code;
    // Bit i set: payload byte i names the target. 0: the code alone is the parameter
    // (a status request, the reverb level, the echo block ...).
    uint8_t targetBytes;
    const char* what; // for the reference and failure messages
};

// Every command code the editor sends, in ascending order. A code missing here is compared
// by its whole payload, so an unknown command is never replaced by another one.
inline constexpr std::array kCommandTargets{
    CommandTarget{Code::McuReset, 0, "restart"},
    CommandTarget{Cmd::Poll, 0, "poll"},
    CommandTarget{Cmd::Presence, 0, "presence"},
    CommandTarget{Cmd::Release, 0, "release"},
    CommandTarget{Cmd::Status, 0, "status"},
    CommandTarget{Cmd::CurrentPreset, 0, "current preset"},
    CommandTarget{Code::DspThousand, 0b0000'0111, "DSP address"},
    CommandTarget{Code::ReadEeprom, 0b0000'0111, "EEPROM address and count"},
    CommandTarget{Code::WriteEeprom, 0b0000'0111, "EEPROM address and count"},
    CommandTarget{Code::WriteDspDir, 0b0000'0111, "DSP address"},
    CommandTarget{Cmd::RecallPreset, 0, "recall"},
    CommandTarget{Cmd::StorePreset, 0b0000'0001, "preset slot"},
    CommandTarget{Cmd::PresetTable, 0, "preset table"},
    CommandTarget{Cmd::FactoryDefault, 0, "factory default"},
    CommandTarget{Cmd::SelectPreset, 0, "selected preset"},
    CommandTarget{Code::Download, 0b0000'0011, "block and record"},
    CommandTarget{Code::PresetName, 0, "preset name"},
    CommandTarget{Cmd::ReadParamBlock, 0b0000'0001, "block"},
    CommandTarget{Cmd::ReadPresetBlock, 0b0000'0001, "block"},
    CommandTarget{Cmd::PresetName, 0b0000'0001, "name index"},
    CommandTarget{Code::InSel, 0, "music source"},
    CommandTarget{Cmd::LockStatus, 0, "lock status"},
    CommandTarget{Code::PassSubmit, 0, "unlock"},
    CommandTarget{Code::SetLock, 0, "lock"},
    CommandTarget{Code::Comp, 0b0000'0001, "channel"},
    CommandTarget{Code::LowPass, 0b0000'0001, "channel"},
    CommandTarget{Code::HighPass, 0b0000'0001, "channel"},
    CommandTarget{Code::Peq, 0b0000'0011, "channel and band"},
    CommandTarget{Code::Gain, 0b0000'0001, "channel"},
    CommandTarget{Code::Mute, 0b0000'0001, "mute code"},
    CommandTarget{Code::Polarity, 0b0000'0001, "channel"},
    CommandTarget{Code::Limit, 0b0000'0001, "limit index"},
    CommandTarget{Code::Delay, 0b0000'0001, "delay line"},
    CommandTarget{Code::WorkMode, 0, "test signal"},
    CommandTarget{Code::Echo, 0, "echo, left side"},
    CommandTarget{Code::Rvb, 0, "reverb level"},
    CommandTarget{Code::Agc, 0, "AGC"},
    CommandTarget{Code::KeyShift, 0, "key shift"},
    CommandTarget{Code::Bal, 0b0000'0011, "channel and mix"},
    CommandTarget{Cmd::Levels, 0, "levels"},
    CommandTarget{Code::AutoMute, 0b0000'0001, "channel"},
    CommandTarget{Code::Echo2, 0, "echo, right side"},
    CommandTarget{Cmd::HiMode, 0, "output set"},
    CommandTarget{Cmd::MicEqBypass, 0, "mic EQ bypass"},
    // Each routing kind is an action of its own (copy A to B, link, separate ...).
    CommandTarget{Cmd::MicRouting, 0b0000'0001, "routing kind"},
    CommandTarget{Cmd::EchoStereo, 0, "echo mono or stereo"},
    CommandTarget{Code::EchoFbEq, 0b0000'0011, "feedback filter"},
    CommandTarget{Cmd::EchoType, 0, "echo mode"},
    CommandTarget{Cmd::ChannelEqBypass, 0b0000'0001, "channel"},
    CommandTarget{Cmd::Identification, 0, "identification"},
    CommandTarget{Code::RvbPreDelay, 0, "reverb pre-delay"},
    CommandTarget{Code::RvbTime, 0, "reverb time"},
    CommandTarget{Code::VolPercent, 0b0000'0001, "volume index"},
    CommandTarget{Code::Fbt, 0b0000'0001, "channel"},
    CommandTarget{Code::RvbStereo, 0, "reverb space"},
    CommandTarget{Code::RvbExciter, 0, "reverb exciter"},
    CommandTarget{Code::RvbReflect, 0, "reverb reflection"},
    CommandTarget{Code::PreGain, 0b0000'0001, "pre-gain index"},
    CommandTarget{Code::Bbe, 0, "BBE mode"},
    CommandTarget{Cmd::MemoryMode, 0, "memory mode"},
    CommandTarget{Code::MicExciter, 0b0000'0001, "channel"},
    CommandTarget{Code::BbeXover, 0b0001'0001, "channel and band"},
    CommandTarget{Cmd::ModuleIp, 0, "module address"},
    CommandTarget{Cmd::SetModuleIp, 0, "module address"},
};

// The row of `code`, or none for a code the editor never sends.
std::optional<CommandTarget> CommandTargetOf(uint8_t code);

// True when the two encoded frames set the same parameter of the same box: same destination
// address and code, equal target bytes. Frames of a code without a row are the same only when
// their payloads are equal.
bool SameParameter(std::span<const uint8_t> a, std::span<const uint8_t> b);

} // namespace kv90
