// fmLinkChoice: asked when a box is found while the editor holds settings the box has not
// received. Send them to the box, read the box's (and discard them), or do not link.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class LinkChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    LinkChoiceDialog(Texts& texts, QWidget* parent = nullptr);

    // Shows the question; `answer` runs once with the choice (Cancel for the close box).
    void Ask(std::function<void(SettingsSource)> answer);

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void Answer(SettingsSource source);

    Texts& texts_;
    QLabel* message_;
    QPushButton* send_;
    QPushButton* read_;
    QPushButton* cancel_;
    std::function<void(SettingsSource)> answer_;
};

} // namespace kv90
