// A few commands with the frames they make, as the serial protocol's help document shows them.
#pragma once

#include "protocol/Bytes.h"

#include <vector>

namespace kv90 {

struct FrameExample {
    const char* en;
    const char* zh; // (Simplified) Chinese
    Bytes frame;    // framed, as it goes over the serial line
};

std::vector<FrameExample> FrameExamples();

} // namespace kv90
