/*
 * Connects the reset, bypass, show-all and gain-page buttons to the model, the band editor and the
 * plots. A reset click only opens the dialog; its ResetConfirmed signal brings the channel back to
 * ResetChannelEq, which writes and draws the bands. Bypass lives in the model's eqBypassMask: a
 * click flips the channel's bit, and ShowEqBypass then derives button and plot text from the mask,
 * which also lets a plot resize call it again. The gain-page toggles touch no model data; they set
 * flags in Curves and copy a channel's total curve into a small plot.
 */
#include "editor/handlers/EqButtons.h"

#include "editor/Curves.h"
#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/dialogs/EqResetDialog.h"
#include "editor/handlers/EqBands.h"
#include "editor/handlers/EqContext.h"
#include "link/LinkManager.h"
#include "model/ChannelCaps.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/ResponseColours.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/TMyPEQGain.h"
#include "widgets/VclColor.h"

#include <QEvent>
#include <QSignalBlocker>

namespace kv90 {

namespace {

constexpr int kBypassFontSize = 60;

} // namespace

EqButtons::EqButtons(EqContext& context, EqBands& bands, EqResetDialog& resetDialog)
    : c_(context), bands_(bands), resetDialog_(resetDialog) {
    for (int ch = 0; ch < 9; ++ch) {
        EqChannel& e = c_.Channel(ch);
        if (e.eqReset)
            connect(e.eqReset, &LPowerButton::clicked, this, [this, ch] { ResetClick(ch); });
        // Channels from kEqBypassChannels up get neither a bypass handler nor the resize filter,
        // matching the range check in ShowEqBypass.
        if (e.eqBypass && ch < kEqBypassChannels)
            connect(e.eqBypass, &LPowerButton::clicked, this, [this, ch] { BypassClick(ch); });
        if (e.showAll)
            connect(e.showAll, &LPowerButton::clicked, this, [this, ch] { ShowAllClick(ch); });
        // The "BYPASS" text sits in the middle of the plot, whatever its size.
        if (e.plot && ch < kEqBypassChannels) e.plot->installEventFilter(this);
    }
    connect(&resetDialog_, &EqResetDialog::ResetConfirmed, this,
            [this](int ch) { ResetChannelEq(ch); });
    struct Toggle {
        const char* name;
        bool microphone;
    };
    for (const Toggle& t : {Toggle{"vrbFftGainMicA", true}, Toggle{"vrbFftGainMicB", true},
                            Toggle{"vrbFftGainEcho", false}, Toggle{"vrbFftGainReverb", false}}) {
        auto* b = c_.Root().findChild<LPowerButton*>(t.name);
        if (!b) continue;
        // The tag is read once here and captured by value, so a later change of the property has
        // no effect. A button without the property yields 0, the first of its pair.
        const int tag = b->property("tag").toInt();
        connect(b, &LPowerButton::clicked, this,
                [this, t, tag] { GainPlotToggle(t.microphone, tag); });
    }
    // The gain page starts with microphone A and the echo.
    for (const char* name : {"vrbFftGainMicA", "vrbFftGainEcho"})
        if (auto* b = c_.Root().findChild<LPowerButton*>(name)) b->SetActive(true);
}

// --- EQ reset ---------------------------------------------------------------------------------

void EqButtons::ResetClick(int ch) {
    bands_.ShowEffectList(ch);
    resetDialog_.SetResetChannel(ch);
    resetDialog_.open();
}

void EqButtons::ResetChannelEq(int ch) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor) return;
    LUnitControl& m = c_.Model();
    e.editor->SetNowIndex(0);
    const OwnWrites own(c_);
    // Runs downwards so that band 0, the one left selected, is drawn last. On an empty table the
    // loop does nothing.
    for (int n = e.BandCount() - 1; n >= 0; --n) {
        const BandValue d = LUnitControl::DefaultBand(ChannelIndex(ch), n);
        m.SetBand(ChannelIndex(ch), n, d.gainFreq, d.qType, false, false);
        {
            // Without the blocker, a change signal from the table would run the band editor's
            // handler in the middle of the reset, for a band already stored above.
            const QSignalBlocker quiet(e.editor);
            // gainFreq packs the frequency index in its upper 16 bits and the gain index in its
            // lower 16: 0x00640078 gives frequency index 100 and gain index 120. The table wants
            // hertz and decibels, hence the conversions; qType is split into low and high byte.
            e.editor->SetEqParamValue(n, double(float(FreqOfIndex(int(d.gainFreq >> 16)))),
                                      d.qType & 0xFF, GainDbOfIndex(int(d.gainFreq & 0xFFFF)),
                                      d.qType >> 8, 0);
        }
        bands_.DrawBand(ch, n);
    }
    bands_.ShowEditedBand(ch, 0);
}

// --- channel EQ bypass ------------------------------------------------------------------------

void EqButtons::BypassClick(int ch) {
    LUnitControl& m = c_.Model();
    const unsigned bit = 1u << ch;
    // The new state is the opposite of the stored bit. For channel 2 the bit is 4, so a mask of 5
    // has it set and the click turns bypass off.
    const bool on = (m.image.system.eqBypassMask & bit) == 0;
    {
        const OwnWrites own(c_);
        m.SetEqBypass(ChannelIndex(ch), on);
    }
    ShowEqBypass(ch);
}

void EqButtons::ShowEqBypass(int ch) {
    if (ch < 0 || ch >= kEqBypassChannels) return;
    EqChannel& e = c_.Channel(ch);
    const bool on = (c_.Model().image.system.eqBypassMask >> ch & 1) != 0;
    if (e.eqBypass) e.eqBypass->SetActive(on);
    if (!e.plot) return;
    // The text's origin is offset from the plot's centre: a plot of 800 by 400 puts it at 220,
    // 140. It depends on the current size, so it must be worked out anew after a resize.
    e.plot->DrawTextA(e.plot->width() / 2 - 180, e.plot->height() / 2 - 60, kBypassFontSize,
                      Vcl::BtnFace, "Times New Roman", on ? "BYPASS" : "");
}

void EqButtons::ShowEqBypassAll() {
    for (int ch = 0; ch < kEqBypassChannels; ++ch)
        ShowEqBypass(ch);
}

bool EqButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const int ch = c_.ChannelOfPlot(watched);
        if (ch >= 0 && (c_.Model().image.system.eqBypassMask >> ch & 1)) ShowEqBypass(ch);
    }
    // The filter only watches; passing the event on lets the plot still handle its own resize.
    return QObject::eventFilter(watched, event);
}

// --- show all, gain page ----------------------------------------------------------------------

void EqButtons::ShowAllClick(int ch) {
    bands_.ShowEffectList(ch);
    EqChannel& e = c_.Channel(ch);
    if (!e.plot || !e.showAll) return;
    e.plot->SetParameterDisplay(e.showAll->Active());
    if (e.plotGroup) e.plotGroup->update();
    e.plot->update();
}

// Tag 0 picks the first button of the pair and tag 1 the second, and lighting k == tag puts out
// the other. For the effects, tag 1 lights the reverb button and copies from channel 8 rather than
// 7.
void EqButtons::GainPlotToggle(bool microphone, int tag) {
    EditorContext& w = c_.Editor();
    const char* names[2] = {microphone ? "vrbFftGainMicA" : "vrbFftGainEcho",
                            microphone ? "vrbFftGainMicB" : "vrbFftGainReverb"};
    for (int k = 0; k < 2; ++k)
        if (auto* b = w.Root().findChild<LPowerButton*>(names[k])) b->SetActive(k == tag);
    Curves& curves = w.GetCurves();
    int source = 0, mirror = 0;
    if (microphone) {
        curves.gainPageMicB = tag == 1;
        source = tag == 1 ? 1 : 0;
        mirror = EditorSession::kGainMicPlot;
    } else {
        curves.gainPageReverb = tag == 1;
        source = tag == 1 ? 8 : 7;
        mirror = EditorSession::kGainEffectPlot;
    }
    Plot& plot = c_.PlotOf(mirror);
    // The small plot receives a copy of the source's total as it stands now, so the source must
    // already be drawn.
    plot.CopyTotalFrom(c_.PlotOf(source));
    plot.DrawSection(0, kSkyBlue);
    const char* drawName = microphone ? "fftGainInA" : "fftGainOut5";
    if (auto* draw = w.Root().findChild<LMyFFTDraw*>(drawName)) draw->UpdateCurvePage();
}

} // namespace kv90
