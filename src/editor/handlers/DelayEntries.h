// Typed values for the output delays: a delay is typed in milliseconds in its time box or in
// metres in its distance box, and set on its trackbar as a move let go (TypedEntry.h). The
// trackbars and boxes themselves are bound controls (params/ParamBinder.h).
#pragma once

#include "editor/handlers/ControlFamily.h"

namespace kv90 {

class DelayEntries : public ControlFamily {
    Q_OBJECT
  public:
    explicit DelayEntries(EditorContext& editor);
};

} // namespace kv90
