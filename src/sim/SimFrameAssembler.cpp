#include "SimFrameAssembler.h"

#include <algorithm>

namespace kv90 {

namespace {
constexpr size_t kMaxPayload = 254;
} // namespace

bool IsWellFormedFrame(std::span<const uint8_t> frame) {
    const size_t n = frame.size();
    if (n < 9 || frame[0] != kFrameDle || frame[1] != kFrameStx) return false;
    if (frame[4] == 0 || size_t(frame[4]) + kFrameOverhead != n) return false;
    if (frame[n - 3] != kFrameDle || frame[n - 2] != kFrameEtx) return false;
    uint8_t check = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        check ^= frame[i];
    return check == frame[n - 1];
}

Bytes EncodeReplyFrame(uint8_t source, uint8_t code, std::span<const uint8_t> payload) {
    return EncodeFrameBytes(source, Address::Editor, code,
                            payload.first(std::min(payload.size(), kMaxPayload)));
}

std::vector<Bytes> SimFrameAssembler::Feed(std::span<const uint8_t> bytes) {
    std::vector<Bytes> out;
    std::deque<uint8_t> input(bytes.begin(), bytes.end());
    while (!input.empty()) {
        const uint8_t b = input.front();
        input.pop_front();
        Push(b, input, out);
    }
    return out;
}

void SimFrameAssembler::Push(uint8_t b, std::deque<uint8_t>& input, std::vector<Bytes>& out) {
    if (run_.empty()) {
        if (b == kFrameDle) run_.push_back(b);
        return;
    }
    if (run_.size() == 1) {
        if (b == kFrameStx)
            run_.push_back(b);
        else if (b != kFrameDle)
            run_.clear(); // a second 0x10 may itself start the frame
        return;
    }
    run_.push_back(b);
    const size_t n = run_.size();
    if (run_[n - 2] == kFrameDle && run_[n - 1] == kFrameStx) inner_.push_back(n - 2);
    if (n < 5) return;
    if (run_[4] == 0 || n > kMaxFrameSize) {
        Resync(input);
        return;
    }
    if (n == size_t(run_[4]) + kFrameOverhead) {
        if (IsWellFormedFrame(run_)) {
            ++found_;
            out.push_back(std::move(run_));
            Clear();
        } else {
            Resync(input);
        }
        return;
    }
    // A false start with a large length byte would hold back the frames behind it until
    // its claimed length is reached. A complete, checked frame inside the run is taken at
    // once instead, and the bytes before it are given up.
    for (size_t i = 0; i < inner_.size(); ++i) {
        const size_t start = inner_[i];
        if (n - start < 9) continue;
        const size_t end = start + size_t(run_[start + 4]) + kFrameOverhead;
        const std::span<const uint8_t> candidate(run_.data() + start, n - start);
        if (end == n && IsWellFormedFrame(candidate)) {
            ++found_;
            ++rejected_;
            out.emplace_back(candidate.begin(), candidate.end());
            Clear();
            return;
        }
        if (end <= n || run_[start + 4] == 0) inner_.erase(inner_.begin() + i--);
    }
}

void SimFrameAssembler::Resync(std::deque<uint8_t>& input) {
    ++rejected_;
    // Everything after the false start is looked at again, ahead of the bytes still unread.
    input.insert(input.begin(), run_.begin() + 1, run_.end());
    Clear();
}

} // namespace kv90
