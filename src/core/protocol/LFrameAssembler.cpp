#include "protocol/LFrameAssembler.h"

namespace kv90 {

void LFrameAssembler::Clear() {
    run_.clear();
    inner_.clear();
    replay_.clear();
}

void LFrameAssembler::Push(uint8_t b, std::vector<Bytes>& out, std::vector<Bytes>* damaged) {
    if (raw_) {
        run_.push_back(b);
        if (run_.size() >= kRawChunk) {
            out.emplace_back(run_.begin(), run_.end());
            run_.clear();
        }
        return;
    }
    Step(b, out, damaged);
    // A rejected run's bytes come back ahead of anything still unread; the loop, not
    // recursion, keeps a long chain of false starts cheap.
    while (!replay_.empty()) {
        const uint8_t r = replay_.front();
        replay_.pop_front();
        Step(r, out, damaged);
    }
}

void LFrameAssembler::Step(uint8_t b, std::vector<Bytes>& out, std::vector<Bytes>* damaged) {
    if (run_.empty()) {
        if (b == kFrameDle) run_.push_back(b);
        return;
    }
    if (run_.size() == 1) {
        if (b == kFrameStx) run_.push_back(b); // any other byte is dropped, the 0x10 kept
        return;
    }
    run_.push_back(b);
    const size_t n = run_.size();
    if (run_[n - 2] == kFrameDle && run_[n - 1] == kFrameStx) inner_.push_back(n - 2);
    if (n < 5) return;
    if (run_[4] == 0) return Resync(damaged); // no frame is shorter than 9 bytes
    if (n == size_t(run_[4]) + kFrameOverhead) {
        if (!IsWellFormedFrame(run_)) return Resync(damaged);
        ++found_;
        // A copy of exactly the frame's size; the run keeps its room for the next frame.
        out.emplace_back(run_.begin(), run_.end());
        run_.clear();
        inner_.clear();
        return;
    }
    TakeInner(out);
}

void LFrameAssembler::TakeInner(std::vector<Bytes>& out) {
    const size_t n = run_.size();
    for (size_t i = 0; i < inner_.size(); ++i) {
        const size_t start = inner_[i];
        if (n - start < 9) continue;
        const size_t end = start + size_t(run_[start + 4]) + kFrameOverhead;
        const std::span<const uint8_t> candidate(run_.data() + start, n - start);
        if (end == n && IsWellFormedFrame(candidate)) {
            ++found_;
            ++rejected_;
            out.emplace_back(candidate.begin(), candidate.end());
            run_.clear();
            inner_.clear();
            return;
        }
        if (end <= n || run_[start + 4] == 0) inner_.erase(inner_.begin() + long(i--));
    }
}

void LFrameAssembler::Resync(std::vector<Bytes>* damaged) {
    ++rejected_;
    if (damaged) damaged->push_back(run_);
    replay_.insert(replay_.begin(), run_.begin() + 1, run_.end());
    run_.clear();
    inner_.clear();
}

std::vector<Bytes> LFrameAssembler::Feed(std::span<const uint8_t> bytes,
                                         std::vector<Bytes>* damaged) {
    std::vector<Bytes> out;
    for (uint8_t b : bytes)
        Push(b, out, damaged);
    return out;
}

} // namespace kv90
