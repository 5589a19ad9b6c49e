// fmEchoFbEq: the three filters in the feedback path of the box's echo (a low cut, a high
// cut and a second high cut), each a frequency and a slope. Every change goes straight to
// the box; nothing is kept in the model.
#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QSlider;

namespace kv90 {

class LUnitControl;

class EchoFbEqDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EchoFbEqDialog(LUnitControl& model, QWidget* parent = nullptr);

  private:
    void FrequencyChanged(int filter, int position);
    void Send(int filter);

    LUnitControl& model_;
    std::array<QSlider*, 3> sliders_{};
    std::array<QLineEdit*, 3> fields_{};
    std::array<QComboBox*, 3> slopes_{};
};

} // namespace kv90
