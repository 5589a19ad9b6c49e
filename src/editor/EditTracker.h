// Whether the settings on screen have changed since they were last read from the box, stored
// in it, recalled or saved to a file: a recall or a preset file over them asks first.
#pragma once

#include "protocol/Bytes.h"

#include <QObject>

namespace kv90 {

class MainWindow;

class EditTracker : public QObject {
    Q_OBJECT
  public:
    explicit EditTracker(MainWindow& window);

    // True when the model differs from what it was at the last Saved(); false before any.
    bool Unsaved() const;
    // The model as it is now counts as kept.
    void Saved();

  private:
    Bytes Body() const;

    MainWindow& window_;
    Bytes kept_;
};

} // namespace kv90
