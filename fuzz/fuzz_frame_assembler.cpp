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

    // One assembler for all inputs, cleared as a closed link clears it: its buffers keep
    // their room, so an input costs the parsing and not the allocations.
    static LFrameAssembler assembler;
    static std::vector<Bytes> frames;
    assembler.Clear();
    assembler.SetRawMode(raw);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        frames.clear();
        for (size_t i = at; i < at + n; ++i)
            assembler.Push(data[i], frames);
        for (const Bytes& f : frames) {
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
