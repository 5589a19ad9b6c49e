// fmAbout: the program, its version and what it is for.
#pragma once

#include <QDialog>

namespace kv90 {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace kv90
