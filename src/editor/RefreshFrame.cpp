#include "editor/RefreshFrame.h"

namespace kv90 {

void RefreshFrame::Run(bool& refreshing) const {
    refreshing = true;
    for (const auto& [order, step] : steps_)
        if (order != kOutputs) step();
    refreshing = false;
    for (const auto& [order, step] : redraws_)
        step();
}

void RefreshFrame::RunOrder(int order, bool& refreshing) const {
    const bool was = refreshing;
    refreshing = true;
    const auto [first, last] = steps_.equal_range(order);
    for (auto it = first; it != last; ++it)
        it->second();
    refreshing = was;
}

} // namespace kv90
