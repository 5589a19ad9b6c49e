// `kv90mix curve`: a channel's total equaliser response from a preset file, as the editor
// draws it, for documenting and comparing room tunings.
#pragma once

#include "model/UnitImage.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

// "InA" .. "Out6" -> ChannelIndex; "voice" / "dance" -> the output set.
std::optional<int> ChannelOfName(const std::string& name);
std::optional<HiMode> OutputSetOfName(const std::string& name);

struct CurveRequest {
    std::string file;
    int channel = 0;           // ChannelIndex
    std::optional<HiMode> set; // the outputs' set; without it, the one the preset selects
    bool csv = false;          // a header line first
};

int RunCurve(const CurveRequest& request, std::ostream& out, std::ostream& err);

// `kv90mix curve ARGS` as the command line parses them; args start after "curve":
// FILE.prs --channel CH [--set voice|dance] [--csv]
int RunCurveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv90::cli
