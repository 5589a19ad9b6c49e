// Whole-file reads and all-or-nothing writes for the preset and unit files.
#pragma once

#include "model/Result.h"
#include "protocol/Bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kv90 {

struct FileBytes {
    Bytes bytes;      // at most the limit asked for
    uintmax_t size{}; // the file's full length
};

// Reads up to `limit` bytes of a regular file. Anything else (a folder, a FIFO, a device) is
// refused without waiting on it.
Result<FileBytes> ReadFileBytes(const std::string& path, size_t limit);

// What replacing a file may do.
enum class Replace {
    Writable,   // refuse a file the user may not write (read-only)
    EvenLocked, // replace a read-only file too (the user said so)
};

// Why `path` could not be written as a whole new file, or nothing when it could: its folder
// must exist and take new files, an existing file must be a regular one the user may
// replace, and a symbolic link must be one that may be followed (see WriteFileAtomically). Lets a
// command refuse before a long transfer rather than after it.
std::optional<std::string> CannotReplace(const std::string& path,
                                         Replace replace = Replace::Writable);

// Writes through a temporary file in the same folder and renames it into place, so the
// target is either the old file or the complete new one. A replaced file keeps its mode, a
// new one gets 0666 less the umask. A symbolic link is followed and the file it names is
// replaced, unless another user planted the link in a shared sticky folder (/tmp) or the
// file it names is another user's: those are refused.
Result<bool> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                 Replace replace = Replace::Writable);

} // namespace kv90
