/*
 * Run goes through the steps by ascending order number; RunOrder picks out one number and may also
 * be called while a refresh is under way.
 */
#include "editor/RefreshFrame.h"

namespace kv90 {

void RefreshFrame::Run() {
    refreshing_ = true;
    for (const auto& [order, step] : steps_)
        if (order != kOutputs) step();
    refreshing_ = false;
    for (const auto& [order, step] : redraws_)
        step();
}

void RefreshFrame::RunOrder(int order) {
    const Scope quiet(refreshing_);
    const auto [first, last] = steps_.equal_range(order);
    for (auto it = first; it != last; ++it)
        it->second();
}

} // namespace kv90
