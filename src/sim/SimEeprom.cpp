/*
 * Keeps the box's EEPROM as one flat byte array and reaches it in two ways: by raw address, cut
 * off at the end of the address space, and by preset number, turned into a record offset. Both
 * views share the same bytes, so a raw write can change a preset or its stored flag.
 */
#include "SimEeprom.h"

#include <algorithm>
#include <cstring>

namespace kv90 {

void SimEeprom::Erase() {
    bytes_.fill(0);
}

std::span<const uint8_t> SimEeprom::Read(unsigned address, size_t count) const {
    if (address >= kSize) return {};
    // Reading 50 bytes at 0xFFF0 returns the last 16.
    return std::span<const uint8_t>(bytes_).subspan(address, std::min(count, kSize - address));
}

void SimEeprom::Write(unsigned address, std::span<const uint8_t> data) {
    if (address >= kSize) return;
    const size_t n = std::min(data.size(), kSize - address);
    std::copy_n(data.begin(), n, bytes_.begin() + address);
}

std::span<uint8_t, SimEeprom::kRecordSize> SimEeprom::Record(int n) {
    return std::span<uint8_t, kRecordSize>(bytes_.data() + kRecordBase + (n - 1) * kRecordSize,
                                           kRecordSize);
}

std::span<const uint8_t, SimEeprom::kRecordSize> SimEeprom::Record(int n) const {
    return std::span<const uint8_t, kRecordSize>(
        bytes_.data() + kRecordBase + (n - 1) * kRecordSize, kRecordSize);
}

bool SimEeprom::IsStored(int n) const {
    return n >= 1 && n <= kRecordCount && bytes_[FlagByte(n)] == kStored;
}

void SimEeprom::SetStored(int n, bool stored) {
    if (n < 1 || n > kRecordCount) return;
    // The flag lives both in the system block and in byte 0 of the record; IsStored reads only the
    // system block.
    bytes_[FlagByte(n)] = stored ? kStored : 0;
    Record(n)[0] = stored ? kStored : 0;
}

void SimEeprom::StorePreset(int n, const UnitImage& image) {
    if (n < 1 || n > kRecordCount) return;
    auto record = Record(n);
    const auto src = image.Bytes();
    std::copy(src.begin(), src.end(), record.begin());
    std::fill(record.begin() + kImageSize, record.end(), 0);
    // Must come after the copy, which overwrites byte 0 of the record.
    SetStored(n, true);
}

UnitImage SimEeprom::PresetImage(int n) const {
    UnitImage image = kDefaultImage;
    if (n < 1 || n > kRecordCount) return image;
    const auto record = Record(n);
    std::memcpy(&image, record.data(), kImageSize);
    return image;
}

} // namespace kv90
