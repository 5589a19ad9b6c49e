/*
 * Bounds a whole sequence with one single-shot timer, whose length Budget works out from the
 * sequence's size.
 */
#include "link/SequenceDeadline.h"

#include <algorithm>
#include <climits>

namespace kv90 {

SequenceDeadline::SequenceDeadline(std::function<void()> expired) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(expired));
}

int SequenceDeadline::Budget(const SequenceSize& size, int exchangeMs, int slowMs, int stallMs) {
    // Widened before multiplying so that large counts don't overflow int: 10 exchanges of 200, 2
    // slow steps of 3000 and a stall of 1000 give 9000.
    const long long total = static_cast<long long>(std::max(size.exchanges, 0)) * exchangeMs +
                            static_cast<long long>(std::max(size.slowSteps, 0)) * slowMs +
                            std::max(stallMs, 1);
    return int(std::min<long long>(total, INT_MAX));
}

void SequenceDeadline::Start(int budgetMs) {
    budgetMs_ = budgetMs;
    timer_.start(budgetMs);
}

void SequenceDeadline::Stop() {
    timer_.stop();
}

} // namespace kv90
