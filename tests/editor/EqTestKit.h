// A window linked to an in-process box for the equaliser tests, and the checks they share:
// what the box must hold after the editor's edits, and that every equaliser control and
// curve of a channel shows the model.
#pragma once

#include "editor/EditorSession.h"
#include "editor/handlers/EqFamilies.h"
#include "model/ValueScales.h"
#include "response/Plot.h"
#include "support/EditorRig.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/TMyPEQGain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kv90::test {

inline QString Named(const char* prefix, int channel) {
    return QString::fromStdString(prefix + std::string(kChannelSuffix[channel]));
}

// What the box holds after the editor's edits: the editor's image, except that a bypassed band
// reaches the box as a flat peak (gain 0 dB, type Peak) while the editor keeps its values.
inline UnitImage BoxImageOf(const LUnitControl& m) {
    UnitImage image = m.image;
    auto flatten = [](FilterSlot& s, uint8_t bypass) {
        if (!bypass) return;
        s.gain = kGainIndexZeroDb;
        s.type = 0;
    };
    for (int ch = 0; ch < 3; ++ch)
        for (int s = 0; s < kInputSlots; ++s)
            flatten(image.inputs[ch].slots[s], m.bandBypass[ch][s]);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < kOutputSlots; ++s) {
            flatten(image.voiceOutputs[k].slots[s], m.bandBypass[3 + k][s]);
            flatten(image.danceOutputs[k].slots[s], m.danceBandBypass[k][s]);
        }
    for (int s = 0; s < kEffectSlots; ++s) {
        flatten(image.effects.echoSlots[s], m.effectBandBypass[0][s]);
        flatten(image.effects.reverbSlots[s], m.effectBandBypass[1][s]);
    }
    return image;
}

// The first byte where two images differ, or -1.
inline int FirstDifference(const UnitImage& a, const UnitImage& b) {
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof(UnitImage); ++i)
        if (pa[i] != pb[i]) return int(i);
    return -1;
}

class EqRig {
  public:
    explicit EqRig(bool link = true) : rig(&box) {
        if (link) {
            linked = rig.Link();
            EXPECT_TRUE(linked);
            EXPECT_TRUE(Settle());
        }
    }

    MainWindow& Window() { return *rig.window; }
    LUnitControl& Model() { return Window().Session().Model(); }
    EqFamilies& Eq() { return *EqFamilies::Of(Window()); }
    Plot& PlotOf(int ch) { return Window().Session().PlotOf(ch); }

    template <class T> T* Find(const QString& name) {
        T* t = rig.Find<T>(name);
        EXPECT_NE(t, nullptr) << name.toStdString();
        return t;
    }
    template <class T> T* Find(const char* prefix, int ch) { return Find<T>(Named(prefix, ch)); }
    TMyPEQGain* Editor(int ch) { return Find<TMyPEQGain>("peqPeq", ch); }
    LMyFFTDraw* Draw(int ch) { return Find<LMyFFTDraw>("fftDraw", ch); }

    // Shows the channel's page and lays its plot out.
    LMyFFTDraw* Show(int ch) {
        Window().ShowPage(ch == 8 ? 7 : ch);
        if (ch == 7 || ch == 8) {
            // The effect page shows one of its two band lists.
            auto* select = Find<QPushButton>(ch == 7 ? "rzbEqSelEcho" : "rzbEqSelRvb");
            if (!select->isChecked()) select->click();
        }
        LMyFFTDraw* draw = Draw(ch);
        draw->repaint();
        EXPECT_TRUE(WaitFor([&] { return draw->GetPlotWidth() > 50; }, 2000));
        return draw;
    }

    // Runs the curve timers and waits until the box holds what the editor sent.
    bool Settle(int ms = 3000) {
        return WaitFor(
            [&] {
                Eq().FlushCurves();
                return FirstDifference(box.Image(), BoxImageOf(Model())) < 0;
            },
            ms);
    }

    size_t Mark() const { return rig.channels.log.sent.size(); }
    // The frames of `code` sent since `mark`.
    std::vector<LCmd> Sent(size_t mark, uint8_t code) const {
        std::vector<LCmd> out;
        const auto& sent = rig.channels.log.sent;
        for (size_t i = mark; i < sent.size(); ++i) {
            LCmd m(sent[i], FrameMode::Framed);
            if (m.GetCode() == code) out.push_back(m);
        }
        return out;
    }

    // Mouse events straight to a plot (the buttons held during a move in `held`).
    void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, {});
        QApplication::sendEvent(w, &e);
    }
    void Press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(w, QEvent::MouseButtonPress, pos, b, b);
    }
    void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton) {
        Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
    }
    void Release(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
    }
    // Where marker `slot` sits, in the plot control's pixels.
    static QPoint MarkerAt(const LMyFFTDraw& draw, int slot) {
        return draw.PlotRect().topLeft() + draw.GetBlockPos(slot);
    }
    // The pixel of a frequency (Hz) and level (dB) on a plot.
    static QPoint PixelOf(const LMyFFTDraw& draw, double hertz, double dB) {
        const double x = ResponseGrid::Position(hertz);
        return draw.PlotRect().topLeft() +
               QPoint(int(std::lround(draw.GetPlotWidth() * (x - draw.XMin()) /
                                      (draw.XMax() - draw.XMin()))),
                      int(std::lround(draw.GetPlotHeight() * (draw.YMax() - dB) /
                                      (draw.YMax() - draw.YMin()))));
    }

    SimBox box;
    EditorRig rig;
    bool linked = false;
};

// Every equaliser control and curve of channel `ch` shows the model.
inline void ExpectEqShowsModel(EqRig& r, int ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    LUnitControl& m = r.Model();
    TMyPEQGain* ed = r.Editor(ch);
    Plot& plot = r.PlotOf(ch);
    for (int b = 0; b < kBandCount[ch]; ++b) {
        const BandValue v = m.GetBand(ChannelIndex(ch), b);
        const int fi = int(v.gainFreq >> 16), gi = int(v.gainFreq & 0xFFFF);
        const int q = v.qType & 0xFF, type = v.qType >> 8;
        const bool bypass = m.GetBandBypass(ChannelIndex(ch), b);
        EXPECT_EQ(ed->FreqPosition(b) + 170, fi) << "band " << b;
        EXPECT_EQ(ed->GainPosition(b) + 120, gi) << "band " << b;
        EXPECT_EQ(ed->QPosition(b), q) << "band " << b;
        EXPECT_EQ(ed->GetTypeValue(b), type < 5 ? type : -1) << "band " << b;
        EXPECT_EQ(ed->GetBypassValue(b), bypass ? 1 : 0) << "band " << b;
        const ResponseSection& s = plot.sections[size_t(b)];
        EXPECT_NEAR(s.freq, FreqOfIndex(fi), FreqOfIndex(fi) * 1e-6) << "band " << b;
        if (bypass) {
            EXPECT_EQ(s.type, SectionType::Flat) << "band " << b;
        } else {
            EXPECT_NEAR(s.gain, GainDbOfIndex(gi), 1e-9) << "band " << b;
            if (type < 5) {
                EXPECT_EQ(int(s.type), type + 1) << "band " << b;
            }
        }
    }
    auto cut = [&](const char* slider, const char* box, const char* slope, int slot,
                   const BandValue& v) {
        auto* s = r.rig.Find<QSlider>(Named(slider, ch));
        if (!s) return;
        const int fi = int(v.gainFreq >> 16), code = v.qType >> 8;
        EXPECT_EQ(s->value(), std::clamp(fi, s->minimum(), s->maximum())) << slider;
        EXPECT_EQ(r.Find<QLineEdit>(box, ch)->text().toStdString(), FreqText(fi)) << box;
        if (code > 0) {
            EXPECT_EQ(r.Find<QComboBox>(slope, ch)->currentIndex(), code - 1) << slope;
        }
        EXPECT_NEAR(plot.sections[size_t(slot)].freq, FreqOfIndex(fi), FreqOfIndex(fi) * 1e-6);
    };
    cut("isLowCutFreq", "cvdLowCutFreq", "rzcLowCutSlop", kLowCutSlot,
        m.GetLowCut(ChannelIndex(ch)));
    if (auto* bypass = r.rig.Find<QPushButton>(Named("rzbLowCutBypass", ch))) {
        EXPECT_EQ(bypass->isChecked(), (m.GetLowCut(ChannelIndex(ch)).qType >> 8) == 0);
    }
    cut("isHighCutFreq", "cvdHighCutFreq", "rzcHighCutSlop", kHighCutSlot,
        m.GetHighCut(ChannelIndex(ch)));
    // The band trackbars show the selected band.
    const int now = ed->GetNowIndex();
    if (now >= 0 && now < kBandCount[ch]) {
        auto* freq = r.Find<QSlider>("isEqFreq", ch);
        EXPECT_EQ(freq->value(),
                  std::clamp(ed->FreqPosition(now) + 170, freq->minimum(), freq->maximum()));
        EXPECT_EQ(r.Find<QSlider>("isEqGain", ch)->value(), ed->GainPosition(now) + 120);
        EXPECT_EQ(r.Find<QSlider>("isEqBw", ch)->value(), ed->QPosition(now));
    }
}

} // namespace kv90::test
