// The effect page shows one band table at a time: a control of the echo taking the focus
// brings the echo's table forward, one of the reverb the reverb's.
#pragma once

#include <QObject>
#include <map>

class QPushButton;
class QStackedWidget;
class QWidget;

namespace kv90 {

class EffectEqView : public QObject {
    Q_OBJECT
  public:
    // Finds the selector buttons, the band groups and the controls on the effect page of
    // `window`.
    explicit EffectEqView(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Select(int effect); // 0 echo, 1 reverb

    QStackedWidget* stack_ = nullptr; // stkEqOut5
    QPushButton* selectors_[2]{};     // rzbEqSelEcho, rzbEqSelRvb
    QWidget* groups_[2]{};            // rzgEqOut5, rzgEqOut6
    std::map<QObject*, int> effectOf_;
};

} // namespace kv90
