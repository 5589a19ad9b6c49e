// Whole-file reads and all-or-nothing writes for the preset and unit files.
#pragma once

#include "model/Result.h"
#include "protocol/Bytes.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv90 {

struct FileBytes {
    Bytes bytes;      // at most the limit asked for
    uintmax_t size{}; // the file's full length
};

// Reads up to `limit` bytes of a regular file.
Result<FileBytes> ReadFileBytes(const std::string& path, size_t limit);

// Writes through a temporary file in the same folder and renames it into place, so the
// target is either the old file or the complete new one.
Result<bool> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

} // namespace kv90
