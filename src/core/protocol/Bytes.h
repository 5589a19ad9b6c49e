// The byte type every layer passes frames, images and file contents in.
#pragma once

#include <cstdint>
#include <vector>

namespace kv90 {

using Bytes = std::vector<uint8_t>;

} // namespace kv90
