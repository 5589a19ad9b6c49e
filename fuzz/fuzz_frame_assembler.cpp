// The receive side of both ends: any byte stream, cut into reads anywhere, in frame mode and
// in raw mode. Every frame handed out must be a whole, checked frame, and no run may grow
// past the longest possible frame.
#include "protocol/LFrameAssembler.h"

#include <cstdlib>

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool raw = data[0] & 2;
    const size_t chunk = 1 + data[1] % 70;
    data += 2;
    size -= 2;

    LFrameAssembler assembler;
    assembler.SetRawMode(raw);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        for (const Bytes& f : assembler.Feed({data + at, n})) {
            if (raw) {
                if (f.size() != LFrameAssembler::kRawChunk) std::abort();
                continue;
            }
            if (!IsWellFormedFrame(f)) std::abort();
        }
        if (assembler.Pending() >= kMaxFrameSize) std::abort();
    }
    return 0;
}
