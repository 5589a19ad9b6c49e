// The window's push buttons under a class name of their own. Assistive technology is given an
// interface by class name, and Qt's own for a QPushButton only toggles a checkable one: the
// window's handlers listen to clicks, so a reader's action would show a state nothing acted
// on. Under this name the program's interface serves them, which clicks (WidgetAccessibility).
#pragma once

#include <QPushButton>

namespace kv90 {

class LPushButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
};

} // namespace kv90
