// fmComp: threshold, attack, release and ratio of one output's compressor, with its transfer
// curve drawn as they change and an LED that follows the box's compressor activity. Every
// change goes to the model (which sends CM_MCS_COMP) at once.
#pragma once

#include "model/LUnitControl.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QSlider;

namespace kv90 {

class LCompCurve;
class LRectLed;
class Texts;

class CompressorDialog : public QDialog {
    Q_OBJECT
  public:
    CompressorDialog(LUnitControl& model, Texts& texts, QWidget* parent = nullptr);

    // The opener: loads the channel's four values (nothing is sent), switches the LED off.
    void Load(int channel);
    // The window refresh: the sliders of the channel shown, from the model.
    void Reload();
    int Channel() const { return channel_; }
    LRectLed* Led() const { return led_; }
    LCompCurve* Curve() const { return curve_; }
    // Moves the output page's threshold slider along (without sending).
    void SetThresholdMirror(std::function<void(int channel, int position)> mirror) {
        mirror_ = std::move(mirror);
    }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SetSliders(const CompValues& values);
    void ThresholdChanged(int position);
    void AttackChanged(int position);
    void ReleaseChanged(int position);
    void RatioChanged(int position);
    void DrawCurve();
    // Sends the model's four values with one of them replaced.
    void Apply(CompValues values);

    LUnitControl& model_;
    Texts& texts_;
    QSlider* threshold_;
    QSlider* attack_;
    QSlider* release_;
    QSlider* ratio_;
    QLineEdit* thresholdText_;
    QLineEdit* attackText_;
    QLineEdit* releaseText_;
    QLineEdit* ratioText_;
    QLabel* captions_[5]{};
    LRectLed* led_;
    LCompCurve* curve_;
    int channel_ = -1;
    bool loading_ = false;
    std::function<void(int, int)> mirror_;
};

} // namespace kv90
