#include "protocol/LFrameAssembler.h"

namespace kv90 {

void LFrameAssembler::Push(uint8_t b, std::vector<Bytes>& out) {
    if (raw_) {
        run_.push_back(b);
        if (run_.size() >= kRawChunk) {
            out.push_back(std::move(run_));
            run_.clear();
        }
        return;
    }
    PushFramed(b, out);
}

void LFrameAssembler::PushFramed(uint8_t b, std::vector<Bytes>& out) {
    if (run_.empty() && b != kFrameDle) return;
    if (run_.size() == 1 && b != kFrameStx) return; // keeps the 10, drops the stray byte
    run_.push_back(b);
    if (run_.size() >= minLength_ && run_.size() == size_t(run_[4]) + kFrameOverhead) {
        out.push_back(std::move(run_));
        run_.clear();
        return;
    }
    if (run_.size() >= kMaxFrameSize) {
        // No length byte can make this run complete any more. Rescan what followed its
        // start; the recursion always starts one byte later, so it ends.
        ++abandoned_;
        Bytes rest(run_.begin() + 1, run_.end());
        run_.clear();
        for (uint8_t r : rest)
            PushFramed(r, out);
    }
}

std::vector<Bytes> LFrameAssembler::Feed(std::span<const uint8_t> bytes) {
    std::vector<Bytes> out;
    for (uint8_t b : bytes)
        Push(b, out);
    return out;
}

} // namespace kv90
