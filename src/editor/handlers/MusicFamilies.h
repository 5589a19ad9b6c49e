// The music channel's key shift, stepped by its two buttons (b5 .. Normal .. #5). The
// pre-gains, the counter and the key's text are bound controls (params/ParamBinder.h).
#pragma once

#include "editor/handlers/ControlFamily.h"

class QSpinBox;

namespace kv90 {

class MusicFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit MusicFamilies(EditorContext& editor);

  private:
    void ShiftKey(int delta);

    QSpinBox* keyShift_ = nullptr;
};

} // namespace kv90
