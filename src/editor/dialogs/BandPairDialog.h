// What the mic exciter and the music BBE dialogs share: a low and a high band, each with a
// frequency and a gain trackbar, and two reference presets (Expert, Karaoke). A band change
// is stored in the model and sent as CM_MCS_BBE_XOVER.
#pragma once

#include "model/ParamIds.h"

#include <QDialog>
#include <array>
#include <string>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kv90 {

class LUnitControl;
class Texts;

class BandPairDialog : public QDialog {
    Q_OBJECT
  public:
    struct Range {
        int min, max, page, design;
    };
    // Positions a preset button sets.
    struct Preset {
        int lowGain, lowFreq, highFreq, highGain;
    };
    struct Setup {
        const char* form;  // "fmExciter"
        const char* infix; // "Exciter": isExciterLowFreq, lbExciterLow, ...
        std::string keys;  // "SID_EXCITER": SID_EXCITER_TITLE, ..._LO_PARAM, ...
        Range lowFreq, lowGain, highFreq, highGain;
        Preset expert, karaoke;
    };

    BandPairDialog(const Setup& setup, LUnitControl& model, Texts& texts,
                   QWidget* parent = nullptr);

    // The four trackbars from the model (nothing is sent).
    void LoadBands();
    void ApplyPreset(const Preset& preset);

  protected:
    // The input record the bands belong to, and the channel byte of the command.
    virtual ChannelIndex Channel() const = 0;
    void showEvent(QShowEvent* event) override;
    // The row below the bands, for the dialog's own buttons.
    QHBoxLayout* ButtonArea() const { return buttons_; }
    LUnitControl& Model() const { return model_; }
    Texts& GetTexts() const { return texts_; }
    bool loading_ = false;

  private:
    void BandChanged(int band, bool append);

    Setup setup_;
    LUnitControl& model_;
    Texts& texts_;
    // [band][0 frequency, 1 gain]
    std::array<std::array<QSlider*, 2>, 2> sliders_{};
    std::array<std::array<QLineEdit*, 2>, 2> fields_{};
    std::array<std::array<QLabel*, 2>, 2> captions_{};
    std::array<QGroupBox*, 2> groups_{};
    QPushButton* expert_;
    QPushButton* karaoke_;
    QHBoxLayout* buttons_;
};

} // namespace kv90
