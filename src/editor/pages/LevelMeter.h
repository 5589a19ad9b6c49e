// A level bar with its scale labels beside it ("Clip", "+12" ... "-60"), which keep their
// places as the bar grows.
#pragma once

#include <QWidget>
#include <array>

class QLabel;

namespace kv90 {

class LProgressBar;

class LevelMeter : public QWidget {
    Q_OBJECT
  public:
    // barName: objectName of the bar (pbLevelBackupInA, pbLevelOut1); labelSuffix names the
    // scale labels lbClip<suffix>, lb12<suffix> ... lbN60<suffix>.
    LevelMeter(const QString& barName, const QString& labelSuffix, bool zeroWithPlus,
               QWidget* parent = nullptr);

    LProgressBar* Bar() const { return bar_; }
    static constexpr int kPositions = 10;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    LProgressBar* bar_;
    std::array<QLabel*, 9> labels_{};
};

} // namespace kv90
