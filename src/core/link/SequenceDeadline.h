// The longest a sequence may take in all. The stall watch catches a box that stops answering
// one step; this bound catches one that keeps answering without ever finishing (a box that
// answers each request with something the sequence cannot use, a block number that never
// reaches the end). The bound grows with the sequence's size and the link's timings: every
// exchange may take as long as the linked transport waits for one answer, every slow step
// (erase, store) as long as its own reply time-out, and one stall window on top.
#pragma once

#include "link/LinkTimings.h"

#include <QTimer>
#include <functional>

namespace kv90 {

struct SequenceSize {
    int exchanges = 0; // requests answered quickly: blocks, names, parameters
    int slowSteps = 0; // requests the box takes its time over: erase, store, recall
};

class SequenceDeadline {
  public:
    explicit SequenceDeadline(std::function<void()> expired);

    // The bound for a sequence of `size`; `exchangeMs` is what one answer may take,
    // `stallMs` the stall window.
    static int Budget(const SequenceSize& size, int exchangeMs, int slowMs, int stallMs);

    // Starts (or starts again) the bound.
    void Start(int budgetMs);
    void Stop();
    bool Running() const { return timer_.isActive(); }
    int BudgetMs() const { return budgetMs_; }

  private:
    QTimer timer_;
    int budgetMs_ = 0;
};

} // namespace kv90
