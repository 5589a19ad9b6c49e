// fmTest: the box's test signal: the analog input, pink or white noise, or a sine at one of
// the third-octave centres from 20 Hz to 20 kHz. Each choice is sent at once; the box keeps
// the source after the dialog closes.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

namespace kv90 {

class LUnitControl;

class TestSignalDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TestSignalDialog(LUnitControl& model, QWidget* parent = nullptr);

  private:
    void SourceClicked(int source);
    void FrequencySelected(int index);

    LUnitControl& model_;
    QButtonGroup* sources_;
    QComboBox* frequency_;
};

} // namespace kv90
