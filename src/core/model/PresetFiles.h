// Preset files (.prs) and unit files (.unt): their bytes, checks and names.
#pragma once

#include "model/FileIo.h"
#include "model/LUnitControl.h"
#include "model/Result.h"
#include "protocol/Bytes.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv90 {

// Both kinds of file start with these 16 bytes.
inline constexpr std::string_view kFileHeader = "**KV-90MIXV010**";
static_assert(kFileHeader.size() == 16);

inline constexpr size_t kPresetFileSize = 16 + kPresetBodySize + 2; // 1583
inline constexpr size_t kUnitRecordStride = kPresetRecordSize + 2;  // record + CR LF
inline constexpr size_t kUnitFileSize =
    16 + kSystemBlockSize + kPresetRecordCount * kUnitRecordStride;
// A unit file must be longer than this to be taken for a download.
inline constexpr size_t kUnitFileMinSize = 25186;
inline constexpr uint8_t kUnusedRecordByte = 100;

// --- preset files ---

// Header, body, CR LF.
Bytes EncodePresetFile(std::span<const uint8_t> body);
// The 1565-byte body of a preset file, or why the file is not one.
Result<Bytes> DecodePresetFile(std::span<const uint8_t> file, uintmax_t fileSize);
Result<Bytes> ReadPresetFile(const std::string& path);
// Builds the body from the model (which clears its all-mute bit) and writes the file.
Result<bool> SavePresetFile(LUnitControl& model, const std::string& path,
                            Replace replace = Replace::Writable);

// The name a save dialog's choice is stored under: everything from the first '.' of the
// file name is dropped (the folder is kept whole) and `extension` (".prs") appended.
std::string PresetFileName(const std::string& chosen, std::string_view extension);

// --- unit files ---

struct UnitFileContent {
    std::array<uint8_t, kSystemBlockSize> systemBlock{};
    std::vector<Bytes> records; // at most 17, each at most 1572 bytes (a short last one is kept)
};

// Header, system block, and 17 records each followed by CR LF. A record is in use when its
// preset flag is set (the seventeenth: the first byte of the system block); an unused one
// is 1572 bytes of 100.
Bytes EncodeUnitFile(const LUnitControl& model);
Result<UnitFileContent> DecodeUnitFile(std::span<const uint8_t> file, uintmax_t fileSize);
Result<UnitFileContent> ReadUnitFile(const std::string& path);
Result<bool> SaveUnitFile(const LUnitControl& model, const std::string& path,
                          Replace replace = Replace::Writable);

// First image byte of a preset the box holds.
inline constexpr uint8_t kStoredPresetMark = 0xFF;

// Whether a unit-file record holds a preset (the download writes only those), and its name's
// 7 bytes as they stand (escape them before showing them).
bool UnitRecordInUse(std::span<const uint8_t> record);
std::string UnitRecordName(std::span<const uint8_t> record);

} // namespace kv90
