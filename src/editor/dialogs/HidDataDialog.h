// fmHidData: a line per frame sent or received on the open link, while the window is shown.
// Closing only hides it; the list keeps its lines.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>

class QListWidget;

namespace kv90 {

class HidDataDialog : public QDialog, public MonitorView {
    Q_OBJECT
  public:
    // The list keeps the newest lines; a long session must not grow it without end.
    static constexpr int kMaxLines = 5000;

    explicit HidDataDialog(QWidget* parent = nullptr);

    void MonitorLine(const std::string& line) override;
    QListWidget* List() const { return list_; }

  private:
    QListWidget* list_;
};

} // namespace kv90
