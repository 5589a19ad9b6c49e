// The simulated box's EEPROM: the 19-byte system block and the 17 preset records.
//
// Map (16-bit addresses, the whole range exists):
//   0x0000  system block: [0] preset 17 (F01 as installed) stored, [1..16] U01..U16 stored
//           (0xFF = stored), [17] power-on memory mode, [18] current preset
//   0x0100  preset record n (1..17) at 0x0100 + (n - 1) * 1600: the preset's 1568-byte
//           image (byte 0 = 0xFF when stored), then 32 bytes of the box's own
// The working parameters are not here; they live in the DSP side of the box.
#pragma once

#include "model/UnitImage.h"

#include <array>
#include <cstdint>
#include <span>

namespace kv90 {

class SimEeprom {
  public:
    static constexpr size_t kSize = 0x10000;
    static constexpr size_t kSystemBlockSize = 19;
    static constexpr size_t kRecordBase = 0x0100;
    static constexpr size_t kRecordSize = 1600; // 32 blocks of 50 bytes
    static constexpr int kRecordCount = 17;
    static constexpr uint8_t kStored = 0xFF;
    static constexpr size_t kMemoryModeByte = 17;
    static constexpr size_t kCurrentPresetByte = 18;

    SimEeprom() { Erase(); }

    // Factory state: no preset stored, memory mode 0, current preset F01.
    void Erase();

    // Reads up to `count` bytes from `address`; fewer at the end of the address space.
    std::span<const uint8_t> Read(unsigned address, size_t count) const;
    // Writes what fits below the end of the address space.
    void Write(unsigned address, std::span<const uint8_t> data);

    std::span<const uint8_t, kSystemBlockSize> SystemBlock() const {
        return std::span<const uint8_t, kSystemBlockSize>(bytes_.data(), kSystemBlockSize);
    }
    // Record of preset n (1..17); callers check the range.
    std::span<uint8_t, kRecordSize> Record(int n);
    std::span<const uint8_t, kRecordSize> Record(int n) const;

    bool IsStored(int n) const;
    void SetStored(int n, bool stored);
    // Puts `image` into record n and marks it stored.
    void StorePreset(int n, const UnitImage& image);
    // The image kept in record n (whatever it holds, stored or not).
    UnitImage PresetImage(int n) const;

    int MemoryMode() const { return bytes_[kMemoryModeByte]; }
    void SetMemoryMode(int mode) { bytes_[kMemoryModeByte] = uint8_t(mode); }
    int CurrentPreset() const { return bytes_[kCurrentPresetByte]; }
    void SetCurrentPreset(int n) { bytes_[kCurrentPresetByte] = uint8_t(n); }

  private:
    static size_t FlagByte(int n) { return n == kRecordCount ? 0 : size_t(n); }

    std::array<uint8_t, kSize> bytes_{};
};

} // namespace kv90
