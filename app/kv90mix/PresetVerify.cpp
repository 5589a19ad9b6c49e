#include "PresetVerify.h"

#include "TextReport.h"
#include "model/ParamTree.h"

namespace kv90::cli {

namespace {
// Mute codes of muteFlags bits 1 and 2, which no control uses and the apply does not send.
constexpr int kUnsentMuteCodes[][2] = {{0, 1}, {2, 2}}; // {code, bit}
} // namespace

void SendWhatTheApplyLeavesOut(LinkManager& link, const UnitImage& intended) {
    const uint8_t a = link.DeviceAddress();
    link.SendCommand(CM_MCS_KEYSHIFT(a, intended.inputs[2].keyShift), true);
    for (const auto& [code, bit] : kUnsentMuteCodes)
        link.SendCommand(CM_MCS_MUTE(a, code, (intended.system.muteFlags >> bit) & 1), true);
}

std::vector<std::string> FieldsNotHeld(const UnitImage& intended, const UnitImage& box) {
    const ParamNode want = DescribeImage(intended, false);
    const ParamNode have = DescribeImage(box, false);
    const auto a = Flatten(want);
    const auto b = Flatten(have);
    std::vector<std::string> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const std::string& path = a[i].first;
        // Not part of what an apply writes: the box's memory mode and the reserved words.
        if (path == "system.workingStatus" || path.rfind("system.reserved", 0) == 0) continue;
        const ParamNode& x = *a[i].second;
        const ParamNode& y = *b[i].second;
        if (x.number == y.number && x.text == y.text) continue;
        out.push_back(path + ": file " + ValueText(x) + ", box " + ValueText(y));
    }
    return out;
}

} // namespace kv90::cli
