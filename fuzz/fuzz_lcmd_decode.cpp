// The decoding constructor on any received run, in every mode, and encoding the result
// again: it must never read past the run, whatever its length byte claims.
#include "protocol/LCmd.h"

#include <cstdlib>
#include <vector>

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so the sanitizer sees any read past the end.
    const std::vector<uint8_t> run(data, data + size);
    for (FrameMode mode : {FrameMode::Raw, FrameMode::Framed, FrameMode(2)}) {
        const LCmd message(std::span<const uint8_t>(run.data(), run.size()), mode);
        const Bytes frame = EncodeFrame(message, FrameMode::Framed);
        // LEN + 8 bytes, LEN counting the code byte.
        if (frame.size() != message.GetPayload().size() + 1 + kFrameOverhead) std::abort();
        // A frame the editor encodes decodes to the same message.
        const LCmd again(frame, FrameMode::Framed);
        if (message.GetPayload().size() < 255 &&
            (again.GetCode() != message.GetCode() || again.GetPayload() != message.GetPayload()))
            std::abort();
    }
    return 0;
}
