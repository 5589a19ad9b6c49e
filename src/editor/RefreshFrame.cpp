#include "editor/RefreshFrame.h"

namespace kv90 {

void RefreshFrame::Run(bool& refreshing) const {
    refreshing = true;
    for (const auto& [order, step] : steps_)
        step();
    refreshing = false;
    for (const auto& [order, step] : redraws_)
        step();
}

} // namespace kv90
