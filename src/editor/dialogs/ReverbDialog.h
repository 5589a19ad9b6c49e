// fmRvb: the inner structure of the box's reverb (diffusion allpasses, the tank, the output
// taps, the early reflections) and a few routing switches of the effect section. Each control
// writes one value straight into the box's DSP memory; nothing is kept in the model, so the
// positions last only while the program runs.
#pragma once

#include <QDialog>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kv90 {

class LUnitControl;
class Texts;

class ReverbDialog : public QDialog {
    Q_OBJECT
  public:
    ReverbDialog(LUnitControl& model, Texts& texts, QWidget* parent = nullptr);

    // Hall A, B or C (0..2): new diffusion delays, sent once each after the sliders moved.
    void ApplyHall(int hall);

    struct Group;
    struct Switch;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildGroup(const Group& group);
    void SliderChanged(const Group& group, int k, int position);
    void SwitchClicked(const Switch& sw, QPushButton* button);
    void ShowPolarityCaption(const Switch& sw, QPushButton* button);

    LUnitControl& model_;
    Texts& texts_;
    QButtonGroup* halls_;
    std::vector<QSlider*> diffusionDelays_;
    bool loading_ = false;
};

} // namespace kv90
