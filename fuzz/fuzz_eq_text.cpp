// The filter-list reader on any text. Whatever it accepts must snap, write back and read
// again into the same bands.
#include "eqfile/EqExport.h"
#include "eqfile/EqImport.h"
#include "eqfile/EqTextParser.h"

#include <memory>
#include <string_view>

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the channel and the format written back.
    const int channel = (data[0] & 0x7F) % kChannelCount;
    const EqFormat format = data[0] & 0x80 ? EqFormat::Rew : EqFormat::Apo;
    const EqText parsed =
        ParseEqText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!parsed.ok()) return 0;
    const EqImport import = SnapEqFilters(parsed.filters, channel);
    if (!import.ok()) return 0;

    auto model = std::make_unique<LUnitControl>();
    ApplyEqImport(*model, import);
    const EqText again = ParseEqText(ExportEqText(*model, channel, format));
    if (!again.ok()) __builtin_trap();
    const EqImport back = SnapEqFilters(again.filters, channel);
    if (!back.ok() || back.bands.size() != import.bands.size()) __builtin_trap();
    for (size_t b = 0; b < back.bands.size(); ++b)
        if (back.bands[b].gainFreq != import.bands[b].gainFreq ||
            back.bands[b].qType != import.bands[b].qType || back.bypass[b] != import.bypass[b])
            __builtin_trap();
    return 0;
}
