// Whether the settings on screen have changed since they were last read from the box, stored
// in it, recalled or saved to a file: a recall or a preset file over them asks first. Also
// whether they hold edits the box has not received (made while unlinked): linking asks first.
#pragma once

#include "protocol/Bytes.h"

#include <QObject>

namespace kv90 {

class EditorContext;

class EditTracker : public QObject {
    Q_OBJECT
  public:
    explicit EditTracker(EditorContext& editor);

    // True when the model differs from what it was at the last Saved(); false before any.
    bool Unsaved() const;
    // The model as it is now counts as kept.
    void Saved();
    // Once the window's session exists: the model as it starts holds no edits.
    void Begin();
    // True while unlinked when the model differs from what the box last held (or, before any
    // link, from the settings the editor started with).
    bool UnseenByBox() const;

  private:
    Bytes Body() const;

    EditorContext& editor_;
    Bytes kept_;
    Bytes boxKnown_; // what the box held when the link last ended (or was made)
    bool linked_ = false;
};

} // namespace kv90
