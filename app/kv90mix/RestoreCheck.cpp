/*
 * Compares a box's state with a unit file and collects one line of text for each mismatch. Presets
 * 1 to 16 are checked for use and name, then the file's memory mode decides which preset should be
 * current. For two of the modes the working parameters are also checked against a record, through
 * FieldsNotHeld. A mismatch does not end the check, so the caller gets them together.
 */
#include "RestoreCheck.h"

#include "PresetVerify.h"
#include "model/BoxText.h"

#include <algorithm>

namespace kv90::cli {

namespace {

constexpr size_t kMemoryModeByte = 17;
constexpr size_t kCurrentPresetByte = 18;
constexpr int kForget = 1;
constexpr int kLoadU01 = 2;
constexpr int kFactoryRecord = 17;

// Byte 0 of the record is skipped and the rest laid over kDefaultImage, so a short record leaves
// defaults in the tail.
UnitImage RecordImage(const Bytes& record) {
    UnitImage image = kDefaultImage;
    const size_t n = std::min(kImageSize, record.size() > 0 ? record.size() - 1 : 0);
    std::copy_n(record.begin() + 1, n, image.Bytes().begin());
    return image;
}

} // namespace

std::vector<std::string> RestoredStateDifferences(const UnitFileContent& unit,
                                                  const LUnitControl& box, int currentPreset,
                                                  const std::array<std::string, 17>& names) {
    std::vector<std::string> out;
    auto inUse = [&](int n) {
        // The bound is tested first: a file with fewer records counts the absent ones as not in
        // use.
        return size_t(n - 1) < unit.records.size() && UnitRecordInUse(unit.records[size_t(n - 1)]);
    };
    for (int n = 1; n <= 16; ++n) {
        const bool file = inUse(n);
        const bool held = box.presetSlotUsed[size_t(n - 1)] != 0;
        const std::string key = PresetKeyText(n);
        if (file != held) {
            out.push_back(key + (file ? ": the file holds a preset, the box none"
                                      : ": the box holds a preset the file does not"));
        } else if (file) {
            const std::string want = UnitRecordName(unit.records[size_t(n - 1)]);
            if (names[size_t(n)] != want)
                out.push_back(key + ": named \"" + EscapedText(names[size_t(n)]) +
                              "\", the file says \"" + EscapedText(want) + "\"");
        }
    }
    // What a restart starts from: memorize keeps the current preset the file set, forget
    // starts from F01, and U01 mode from U01, each with that preset's parameters.
    const int mode = unit.systemBlock[kMemoryModeByte];
    // Preset 0 is F01 and 1 is U01: with mode 2 and a box at 0, expected is 1 and a line is added.
    const int expected = mode == kForget    ? 0
                         : mode == kLoadU01 ? 1
                                            : int(unit.systemBlock[kCurrentPresetByte]);
    if (currentPreset != expected)
        out.push_back("current preset " + PresetKeyText(currentPreset) + "; after a restart the " +
                      "file's power-on memory mode starts from " + PresetKeyText(expected));
    // Forget means preset 0 but record 17, hence a second number; 0 here skips the parameter
    // comparison.
    const int loaded = mode == kForget ? kFactoryRecord : mode == kLoadU01 ? 1 : 0;
    if (loaded != 0 && inUse(loaded)) {
        const auto fields = FieldsNotHeld(RecordImage(unit.records[size_t(loaded - 1)]), box.image);
        if (!fields.empty())
            out.push_back("the working parameters are not those of " + PresetKeyText(expected) +
                          " (" + std::to_string(fields.size()) + " differ, first " +
                          fields.front() + ")");
    }
    return out;
}

} // namespace kv90::cli
