// The band editor's cell controls under class names of their own: assistive technology is
// given an interface by class name, and these names let the band editor's table interface
// (PeqAccessible) serve its cells rather than the general one of each control kind.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv90 {

class PeqNumberCell : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
};

class PeqValueCell : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
};

class PeqTypeCell : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
};

class PeqBypassCell : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
};

} // namespace kv90
