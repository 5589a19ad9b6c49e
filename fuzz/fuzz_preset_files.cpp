// The preset and unit file readers on any file content and any reported file size.
#include "model/PresetFiles.h"

#include <cstring>

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the size the reader is told: the true one, or one that disagrees.
    const uint8_t pick = data[0];
    const std::vector<uint8_t> file(data + 1, data + size);
    const uintmax_t sizes[] = {file.size(), file.size() + pick, pick, 1583, 0};
    const uintmax_t told = sizes[pick % 5];
    (void)DecodePresetFile(file, told);
    (void)DecodeUnitFile(file, told);
    return 0;
}
