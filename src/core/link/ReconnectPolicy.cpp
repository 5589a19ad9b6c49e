/*
 * Keeps the last wait, with 0 for none since Reset: limits of 1000 and 5000 give 1000, 2000, 4000,
 * then 5000.
 */
#include "link/ReconnectPolicy.h"

#include <algorithm>

namespace kv90 {

ReconnectPolicy::ReconnectPolicy(int firstMs, int longestMs)
    : firstMs_(std::max(firstMs, 1)), longestMs_(std::max(longestMs, firstMs_)) {}

void ReconnectPolicy::Reset() {
    waitMs_ = 0;
    attempt_ = 0;
}

int ReconnectPolicy::NextWait() {
    waitMs_ = waitMs_ == 0 ? firstMs_ : std::min(waitMs_ * 2, longestMs_);
    ++attempt_;
    return waitMs_;
}

} // namespace kv90
