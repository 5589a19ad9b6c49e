/*
 * Looks up a channel page's equaliser widgets by joining a fixed prefix to the channel's suffix,
 * and guards access to its bands. Find has to run once the widgets exist under the root, since the
 * pointers are kept and not looked up again. The band table found there decides how many band
 * buttons are sought and what BandCount returns, so a page without a table has no bands.
 */
#include "editor/handlers/EqChannel.h"

#include "editor/params/ControlTable.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/TMyPEQGain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

namespace kv90 {

namespace {

// Out3, Out5 and Out6 show the band values in labels; the others in value boxes.
bool ShowsValuesInLabels(int channel) {
    return channel == 5 || channel == 7 || channel == 8;
}

} // namespace

EqChannel EqChannel::Find(const QObject& root, int channel) {
    const std::string s = ChannelSuffix(channel);
    auto name = [&s](const char* prefix) { return QString::fromStdString(prefix + s); };
    EqChannel c;
    c.channel = channel;
    c.plot = root.findChild<LMyFFTDraw*>(name("fftDraw"));
    c.editor = root.findChild<TMyPEQGain*>(name("peqPeq"));
    const int bands = c.editor ? c.editor->GetChannelNumber() : 0;
    // Object names count bands from 1 while the vector counts from 0, so band 0 is the button
    // "rzbEq1" plus suffix. A button that isn't found is still pushed as null, which keeps vector
    // index and band number equal.
    for (int b = 0; b < bands; ++b)
        c.bandButtons.push_back(root.findChild<QPushButton*>(
            QString::fromStdString("rzbEq" + std::to_string(b + 1) + s)));
    c.bandScroll = root.findChild<QScrollArea*>(name("scbPeq"));
    c.freq = root.findChild<QSlider*>(name("isEqFreq"));
    c.bw = root.findChild<QSlider*>(name("isEqBw"));
    c.gain = root.findChild<QSlider*>(name("isEqGain"));
    const char* prefix = ShowsValuesInLabels(channel) ? "lbEq" : "cvdEq";
    c.freqText = root.findChild<QWidget*>(name((std::string(prefix) + "Freq").c_str()));
    c.bwText = root.findChild<QWidget*>(name((std::string(prefix) + "Bw").c_str()));
    c.gainText = root.findChild<QWidget*>(name((std::string(prefix) + "Gain").c_str()));
    // On pages with value boxes this is the same widget as freqText; on label pages it is a
    // separate lookup.
    c.keyBox = root.findChild<QLineEdit*>(name("cvdEqFreq"));
    c.keyHelp = root.findChild<QLabel*>(name("lbFftParam"));
    // Echo and reverb share one plot group.
    c.plotGroup = root.findChild<QWidget*>(channel == 8 ? QString("rzgFftOut5") : name("rzgFft"));
    c.eqBypass = root.findChild<LPowerButton*>(name("vrbEqBypass"));
    c.eqReset = root.findChild<LPowerButton*>(name("vrbEqReset"));
    c.showAll = root.findChild<LPowerButton*>(name("vrbEqShowAll"));
    c.lowCut = root.findChild<QSlider*>(name("isLowCutFreq"));
    c.lowCutText = root.findChild<QLineEdit*>(name("cvdLowCutFreq"));
    c.lowCutSlope = root.findChild<QComboBox*>(name("rzcLowCutSlop"));
    c.lowCutBypass = root.findChild<QPushButton*>(name("rzbLowCutBypass"));
    c.highCut = root.findChild<QSlider*>(name("isHighCutFreq"));
    c.highCutText = root.findChild<QLineEdit*>(name("cvdHighCutFreq"));
    c.highCutSlope = root.findChild<QComboBox*>(name("rzcHighCutSlop"));
    return c;
}

// Gives null for band -1 or one past the end, and also for a button that was not found, so callers
// must check the result.
QPushButton* EqChannel::BandButton(int band) const {
    return band >= 0 && band < int(bandButtons.size()) ? bandButtons[size_t(band)] : nullptr;
}

int EqChannel::BandCount() const {
    return editor ? editor->GetChannelNumber() : 0;
}

} // namespace kv90
