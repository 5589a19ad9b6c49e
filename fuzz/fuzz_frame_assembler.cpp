// The editor's receive side: any byte stream, cut into reads anywhere, in frame mode with
// both minimum lengths and in raw mode. Every frame handed out must be a whole frame by its
// own length byte, and no run may grow past the longest possible frame.
#include "protocol/LFrameAssembler.h"

#include <cstdlib>

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool serial = data[0] & 1;
    const bool raw = data[0] & 2;
    const size_t chunk = 1 + data[1] % 70;
    data += 2;
    size -= 2;

    LFrameAssembler assembler(serial ? 5 : 9);
    assembler.SetRawMode(raw);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        for (const Bytes& f : assembler.Feed({data + at, n})) {
            if (raw) {
                if (f.size() != LFrameAssembler::kRawChunk) std::abort();
                continue;
            }
            if (f.size() < (serial ? 5u : 9u) || f[0] != 0x10 || f[1] != 0x02 ||
                f.size() != size_t(f[4]) + kFrameOverhead)
                std::abort();
        }
        if (assembler.Pending() >= kMaxFrameSize) std::abort();
    }
    return 0;
}
