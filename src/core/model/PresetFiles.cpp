#include "model/PresetFiles.h"

#include "model/FileIo.h"
#include "model/ValueRanges.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace kv90 {

namespace {

constexpr uint8_t kLineEnd[2] = {13, 10};

bool HasHeader(std::span<const uint8_t> file) {
    return file.size() >= kFileHeader.size() &&
           std::equal(kFileHeader.begin(), kFileHeader.end(), file.begin());
}

void Append(Bytes& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendHeader(Bytes& out) {
    out.insert(out.end(), kFileHeader.begin(), kFileHeader.end());
}

// The system block as the box keeps it: byte 0 the seventeenth record's flag (not 0: in
// use), bytes 1 to 16 the flags of U01 to U16 (0xFF: stored), byte 17 the power-on memory
// mode (0 memorize, 1 forget, 2 U01), byte 18 the current preset (0 F01, 1 to 16 U01 to
// U16). A restore writes it into the box as it stands, so a flag without its record would
// show a preset that holds nothing, and a mode or preset number out of range would be what
// the box starts from.
constexpr size_t kMemoryModeByte = 17;
constexpr size_t kCurrentPresetByte = 18;
constexpr int kMemoryModes = 3;
constexpr int kHighestPreset = 16;

std::optional<std::string> SystemBlockProblem(std::span<const uint8_t, kSystemBlockSize> block,
                                              const std::vector<Bytes>& records) {
    auto byte = [&](size_t i, const std::string& what) {
        return "system block byte " + std::to_string(i) + " (" + what + ") is " +
               std::to_string(block[i]);
    };
    for (size_t i = 0; i <= size_t(kHighestPreset); ++i) {
        const int record = i == 0 ? kPresetRecordCount : int(i);
        const std::string what =
            i == 0 ? "the flag of record 17"
                   : "the flag of U" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        // What byte 0 holds besides "in use" is the box's own; only the user flags are 0 or 255.
        if (i > 0 && block[i] != 0 && block[i] != kStoredPresetMark)
            return byte(i, what) + "; it must be 0 or 255";
        if (block[i] != 0 && !UnitRecordInUse(records[size_t(record - 1)]))
            return byte(i, what) + " but record " + std::to_string(record) +
                   " holds no preset; the file is damaged";
    }
    if (block[kMemoryModeByte] >= kMemoryModes)
        return byte(kMemoryModeByte, "the power-on memory mode") + "; it must be 0, 1 or 2";
    if (block[kCurrentPresetByte] > kHighestPreset)
        return byte(kCurrentPresetByte, "the current preset") + "; it runs from 0 to 16";
    return std::nullopt;
}

} // namespace

Bytes EncodePresetFile(std::span<const uint8_t> body) {
    Bytes out;
    out.reserve(kPresetFileSize);
    AppendHeader(out);
    Append(out, body.first(std::min(body.size(), kPresetBodySize)));
    out.resize(16 + kPresetBodySize, 0);
    Append(out, kLineEnd);
    return out;
}

Result<Bytes> DecodePresetFile(std::span<const uint8_t> file, uintmax_t fileSize) {
    if (fileSize != kPresetFileSize || file.size() != kPresetFileSize)
        return Result<Bytes>::Fail("is " + std::to_string(fileSize) +
                                   " bytes long; a preset file has " +
                                   std::to_string(kPresetFileSize));
    if (!HasHeader(file)) return Result<Bytes>::Fail("does not start with the preset file header");
    Bytes body(file.begin() + 16, file.begin() + 16 + kPresetBodySize);
    UnitImage image = kDefaultImage;
    std::copy(body.begin(), body.end(), image.Bytes().begin() + 1);
    if (auto bad = FindOutOfRange(image, ImageSpan::PresetBody)) return Result<Bytes>::Fail(*bad);
    return body;
}

Result<Bytes> ReadPresetFile(const std::string& path) {
    auto read = ReadFileBytes(path, kPresetFileSize + 1);
    if (!read) return Result<Bytes>::Fail(read.error());
    return DecodePresetFile(read.value().bytes, read.value().size);
}

Result<bool> SavePresetFile(LUnitControl& model, const std::string& path, Replace replace) {
    return WriteFileAtomically(path, EncodePresetFile(model.BuildPresetBody()), replace);
}

std::string PresetFileName(const std::string& chosen, std::string_view extension) {
    const std::filesystem::path p(chosen);
    std::string name = p.filename().string();
    if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    return (p.parent_path() / (name + std::string(extension))).string();
}

Bytes EncodeUnitFile(const LUnitControl& model) {
    Bytes out;
    out.reserve(kUnitFileSize);
    AppendHeader(out);
    Append(out, model.systemBlock);
    for (int k = 0; k < kPresetRecordCount; ++k) {
        const bool used = k < 16 ? model.presetSlotUsed[k] != 0 : model.systemBlock[0] != 0;
        if (used)
            Append(out, model.PresetRecord(k + 1));
        else
            out.insert(out.end(), kPresetRecordSize, kUnusedRecordByte);
        Append(out, kLineEnd);
    }
    return out;
}

Result<UnitFileContent> DecodeUnitFile(std::span<const uint8_t> file, uintmax_t fileSize) {
    using R = Result<UnitFileContent>;
    // The box's records are written whole: a shorter file lost part of one, a longer one
    // is not a unit file.
    if (fileSize != kUnitFileSize || file.size() != kUnitFileSize)
        return R::Fail("is " + std::to_string(fileSize) + " bytes long; a unit file has " +
                       std::to_string(kUnitFileSize));
    if (!HasHeader(file)) return R::Fail("does not start with the unit file header");
    UnitFileContent content;
    std::copy_n(file.begin() + 16, kSystemBlockSize, content.systemBlock.begin());
    for (size_t k = 0; k < size_t(kPresetRecordCount); ++k) {
        const size_t at = 16 + kSystemBlockSize + k * kUnitRecordStride;
        const std::string which = "record " + std::to_string(k + 1);
        const std::span<const uint8_t> record = file.subspan(at, kPresetRecordSize);
        if (file[at + kPresetRecordSize] != kLineEnd[0] ||
            file[at + kPresetRecordSize + 1] != kLineEnd[1])
            return R::Fail(which + " does not end with CR LF; the file is damaged");
        if (UnitRecordInUse(record)) {
            // Block 0 of a download names its record by this byte.
            if (record[0] != k + 1)
                return R::Fail(which + " is marked as preset " + std::to_string(record[0]));
            UnitImage image;
            std::copy_n(record.begin() + 1, kImageSize, image.Bytes().begin());
            if (auto bad = FindOutOfRange(image, ImageSpan::Whole))
                return R::Fail(which + ": " + *bad);
        }
        content.records.emplace_back(record.begin(), record.end());
    }
    if (auto bad = SystemBlockProblem(content.systemBlock, content.records)) return R::Fail(*bad);
    return content;
}

Result<UnitFileContent> ReadUnitFile(const std::string& path) {
    auto read = ReadFileBytes(path, kUnitFileSize);
    if (!read) return Result<UnitFileContent>::Fail(read.error());
    return DecodeUnitFile(read.value().bytes, read.value().size);
}

Result<bool> SaveUnitFile(const LUnitControl& model, const std::string& path, Replace replace) {
    return WriteFileAtomically(path, EncodeUnitFile(model), replace);
}

bool UnitRecordInUse(std::span<const uint8_t> record) {
    // The box marks a stored preset with 0xFF in its image's first byte; a download writes
    // exactly the records that carry it.
    return record.size() > 1 && record[1] == kStoredPresetMark;
}

std::string UnitRecordName(std::span<const uint8_t> record) {
    // The record holds its number, then the preset's image: byte 0, then the 7 name bytes.
    std::string name;
    for (size_t i = 2; i < 9 && i < record.size(); ++i)
        name += char(record[i]);
    return name;
}

} // namespace kv90
