// The equaliser controls of one channel page, found once by name: the plot, the band table
// and its buttons, the band trackbars with their value fields, the key box, the plot buttons
// and, where the channel has them, the cut filters. A control the page lacks stays null.
#pragma once

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QScrollArea;
class QSlider;
class QWidget;

namespace kv90 {

class LMyFFTDraw;
class LPowerButton;
class TMyPEQGain;

struct EqChannel {
    int channel = -1;
    LMyFFTDraw* plot = nullptr;
    TMyPEQGain* editor = nullptr;
    std::vector<QPushButton*> bandButtons;
    QScrollArea* bandScroll = nullptr; // the long band lists of the inputs
    QSlider* freq = nullptr;
    QSlider* bw = nullptr;
    QSlider* gain = nullptr;
    // Where the band trackbars' values are shown: value boxes, or labels on the subwoofer
    // and effect pages.
    QWidget* freqText = nullptr;
    QWidget* bwText = nullptr;
    QWidget* gainText = nullptr;
    QLineEdit* keyBox = nullptr; // takes the band keys
    QLabel* keyHelp = nullptr;
    QWidget* plotGroup = nullptr;
    LPowerButton* eqBypass = nullptr;
    LPowerButton* eqReset = nullptr;
    LPowerButton* showAll = nullptr;
    QSlider* lowCut = nullptr;
    QLineEdit* lowCutText = nullptr;
    QComboBox* lowCutSlope = nullptr;
    QPushButton* lowCutBypass = nullptr;
    QSlider* highCut = nullptr;
    QLineEdit* highCutText = nullptr;
    QComboBox* highCutSlope = nullptr;

    // Finds the controls of `channel` (0..8) under `root`.
    static EqChannel Find(const QObject& root, int channel);

    QPushButton* BandButton(int band) const;
    int BandCount() const;
    // Band `band` exists on this channel's table.
    bool ValidBand(int band) const { return band >= 0 && band < BandCount(); }
};

} // namespace kv90
