// Equaliser editing on a window linked to the in-process box: every control family driven
// through its widgets stores its field, sends one right command, and the box, the band table,
// the trackbars and the curves all agree afterwards; then the cases that matter on their own.
#include "EqTestKit.h"
#include "editor/Curves.h"
#include "editor/dialogs/EqResetDialog.h"
#include "widgets/LPowerButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <functional>

using namespace kv90;
using namespace kv90::test;

namespace {

void Type(QLineEdit* cell, const QString& text) {
    cell->setFocus();
    cell->selectAll();
    QTest::keyClicks(cell, text);
    QTest::keyClick(cell, Qt::Key_Return);
}

int FreqOf(const LCmd& peq) {
    const Bytes& p = peq.GetPayload();
    return p[4] | p[5] << 8;
}
int GainOf(const LCmd& peq) {
    const Bytes& p = peq.GetPayload();
    return p[2] | p[3] << 8;
}
int QOf(const LCmd& peq) {
    return peq.GetPayload()[6];
}
int TypeOf(const LCmd& peq) {
    return peq.GetPayload()[7];
}

const FilterSlot& BoxSlot(EqRig& r, int ch, int slot) {
    const UnitImage& i = r.box.Image();
    if (ch <= 2) return i.inputs[ch].slots[slot];
    if (ch <= 6) return i.voiceOutputs[ch - 3].slots[slot]; // the box starts in Voice mode
    return ch == 7 ? i.effects.echoSlots[slot] : i.effects.reverbSlots[slot];
}

struct EditCase {
    const char* name;
    int channel;
    std::function<void(EqRig&)> act;
    uint8_t code; // what the box must receive, once (its first byte the channel); 0: nothing
    int band;     // the band a PEQ command names
    std::function<void(EqRig&, const LCmd*)> check;
};

const std::vector<EditCase>& EditCases() {
    static const std::vector<EditCase> cases = {
        {"typed frequency", 0, [](EqRig& r) { Type(r.Editor(0)->FreqCell(2), "2k"); }, Code::Peq, 2,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(BoxSlot(r, 0, 2).freq, 200);
             EXPECT_EQ(FreqOf(*c), 200);
             EXPECT_EQ(r.Find<QLineEdit>("cvdEqFreqInA")->text(), "2.00KHz");
             EXPECT_EQ(r.Editor(0)->FreqCell(2)->text(), "2.00KHz");
         }},
        {"typed gain", 1, [](EqRig& r) { Type(r.Editor(1)->GainCell(0), "-3.5dB"); }, Code::Peq, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(r.Model().GetBand(ChannelIndex::InB, 0).gainFreq & 0xFFFF, 85u);
             EXPECT_EQ(GainOf(*c), 85);
             EXPECT_EQ(r.Find<QLineEdit>("cvdEqGainInB")->text(), "-3.5dB");
         }},
        {"type list", 3, [](EqRig& r) { QTest::keyClick(r.Editor(3)->TypeBox(2), Qt::Key_Down); },
         Code::Peq, 2,
         [](EqRig& r, const LCmd* c) {
             // A new shelf takes Q 0.71.
             EXPECT_EQ(TypeOf(*c), 1);
             EXPECT_EQ(QOf(*c), 10);
             EXPECT_EQ(r.Find<QLineEdit>("cvdEqBwOut1")->text(), "0.71");
         }},
        {"band bypass", 2, [](EqRig& r) { r.Editor(2)->BypassButton(0)->click(); }, Code::Peq, 0,
         [](EqRig& r, const LCmd* c) {
             // The box gets a flat peak; the model keeps the band, the curve goes flat.
             EXPECT_TRUE(r.Model().GetBandBypass(ChannelIndex::InC, 0));
             EXPECT_EQ(GainOf(*c), 120);
             EXPECT_EQ(TypeOf(*c), 0);
             EXPECT_EQ(r.PlotOf(2).sections[0].type, SectionType::Flat);
         }},
        {"frequency trackbar", 4,
         [](EqRig& r) {
             r.Find<QPushButton>("rzbEq3Out2")->click();
             r.Find<QSlider>("isEqFreqOut2")->setValue(150);
         },
         Code::Peq, 2,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(FreqOf(*c), 150);
             EXPECT_EQ(r.Find<QLineEdit>("cvdEqFreqOut2")->text(), " 630.0Hz");
             EXPECT_EQ(r.Editor(4)->FreqCell(2)->text(), "630.0Hz");
         }},
        {"Q trackbar, subwoofer", 5, [](EqRig& r) { r.Find<QSlider>("isEqBwOut3")->setValue(30); },
         Code::Peq, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(QOf(*c), 30);
             EXPECT_EQ(r.Find<QLabel>("lbEqBwOut3")->text(), "2.20");
             EXPECT_EQ(r.Find<QSlider>("isEqBwOut3")->toolTip(), "2.20");
         }},
        {"gain trackbar, echo", 7, [](EqRig& r) { r.Find<QSlider>("isEqGainOut5")->setValue(180); },
         Code::Peq, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(GainOf(*c), 180);
             EXPECT_EQ(r.Find<QLabel>("lbEqGainOut5")->text(), "+6.0dB");
             EXPECT_EQ(r.Editor(7)->GainCell(0)->text(), "6dB");
         }},
        {"keys, three at once", 6,
         [](EqRig& r) {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(r.Find<QLineEdit>("cvdEqFreqOut4"), Qt::Key_Up);
         },
         Code::Peq, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(GainOf(*c), 123);
             EXPECT_EQ(r.Find<QLineEdit>("cvdEqGainOut4")->text(), "+0.3dB");
         }},
        {"low cut trackbar", 0, [](EqRig& r) { r.Find<QSlider>("isLowCutFreqInA")->setValue(60); },
         Code::HighPass, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(c->GetPayload()[1] | c->GetPayload()[2] << 8, 60);
             EXPECT_EQ(c->GetPayload()[3], 3); // the slope stays
             EXPECT_EQ(r.Find<QLineEdit>("cvdLowCutFreqInA")->text().toStdString(), FreqText(60));
             // Bytes the command does not carry stay as they were.
             EXPECT_EQ(r.Model().image.inputs[0].slots[21].gain, 112);
         }},
        {"low cut slope", 1,
         [](EqRig& r) { r.Find<QComboBox>("rzcLowCutSlopInB")->setCurrentIndex(5); },
         Code::HighPass, 0, [](EqRig&, const LCmd* c) { EXPECT_EQ(c->GetPayload()[3], 6); }},
        {"low cut bypass", 5, [](EqRig& r) { r.Find<QPushButton>("rzbLowCutBypassOut3")->click(); },
         Code::HighPass, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(c->GetPayload()[3], 0);
             EXPECT_EQ(r.PlotOf(5).sections[kLowCutSlot].type, SectionType::Flat);
         }},
        {"high cut trackbar", 5,
         [](EqRig& r) { r.Find<QSlider>("isHighCutFreqOut3")->setValue(100); }, Code::LowPass, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(c->GetPayload()[1], 100);
             EXPECT_EQ(r.Find<QLineEdit>("cvdHighCutFreqOut3")->text().toStdString(),
                       FreqText(100));
         }},
        {"high cut slope", 5,
         [](EqRig& r) { r.Find<QComboBox>("rzcHighCutSlopOut3")->setCurrentIndex(0); },
         Code::LowPass, 0, [](EqRig&, const LCmd* c) { EXPECT_EQ(c->GetPayload()[3], 1); }},
        {"channel EQ bypass", 4, [](EqRig& r) { r.Find<LPowerButton>("vrbEqBypassOut2")->click(); },
         Cmd::ChannelEqBypass, 0,
         [](EqRig& r, const LCmd* c) {
             EXPECT_EQ(c->GetPayload()[1], 1);
             EXPECT_EQ(r.box.Image().system.eqBypassMask, 1 << 4);
             EXPECT_EQ(r.Draw(4)->StoredText(), "BYPASS");
             EXPECT_TRUE(r.Find<LPowerButton>("vrbEqBypassOut2")->Active());
         }},
        {"show all", 3, [](EqRig& r) { r.Find<LPowerButton>("vrbEqShowAllOut1")->click(); }, 0, 0,
         [](EqRig& r, const LCmd*) { EXPECT_TRUE(r.Draw(3)->ParameterDisplay()); }},
        {"echo and reverb lists", 7, [](EqRig& r) { r.Find<QPushButton>("rzbEqSelRvb")->click(); },
         0, 0,
         [](EqRig& r, const LCmd*) {
             EXPECT_EQ(r.Find<QStackedWidget>("stkEqOut5")->currentWidget()->objectName(),
                       "rzgEqOut6");
         }},
    };
    return cases;
}

} // namespace

// Each control family, as a user drives it: the model field, one command, the box's image,
// and every control and curve of the channel showing the model.
TEST(EqEditing, EachControlStoresSendsOnceAndEveryViewAgrees) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    for (const EditCase& c : EditCases()) {
        SCOPED_TRACE(c.name);
        r.Show(c.channel);
        const size_t mark = r.Mark();
        c.act(r);
        EXPECT_TRUE(r.Settle());
        if (c.code != 0) {
            const std::vector<LCmd> sent = r.Sent(mark, c.code);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].GetPayload()[0], c.channel);
            if (c.code == Code::Peq) {
                EXPECT_EQ(sent[0].GetPayload()[1], c.band);
            }
            c.check(r, &sent[0]);
        } else {
            EXPECT_TRUE(r.Sent(mark, Code::Peq).empty());
            c.check(r, nullptr);
        }
        ExpectEqShowsModel(r, c.channel);
    }
}

// A type change moves the Q: a new shelf takes Q 0.71, a new peak the default band's Q, and a
// shelf stays at or below Q 3.0 whether typed or moved. On the subwoofer a typed frequency
// above 300.8 Hz stops there.
TEST(EqEditing, TypeChangesMoveTheQAndTheBoxLimitsHold) {
    EqRig r;
    r.Show(0);
    TMyPEQGain* ed = r.Editor(0);
    auto band0 = [&] { return r.Model().GetBand(ChannelIndex::InA, 0).qType; };
    QTest::keyClick(ed->TypeBox(0), Qt::Key_Down); // Low Shelf
    EXPECT_EQ(band0(), 1 << 8 | 10);
    QTest::keyClick(ed->TypeBox(0), Qt::Key_Up); // Peak again: InA band 1 defaults to Q 4.0
    EXPECT_EQ(band0(), 0 << 8 | 40);
    EXPECT_EQ(ed->QCell(0)->text(), "4.00");
    QTest::keyClick(ed->TypeBox(0), Qt::Key_Down);
    Type(ed->QCell(0), "5");
    EXPECT_EQ(band0(), 1 << 8 | 35);
    EXPECT_EQ(ed->QCell(0)->text(), "3.00");
    auto* bw = r.Find<QSlider>("isEqBwInA");
    bw->setValue(50);
    EXPECT_EQ(bw->value(), 35);
    EXPECT_TRUE(r.Settle());
    EXPECT_EQ(band0(), 1 << 8 | 35);
    ExpectEqShowsModel(r, 0);

    r.Show(5);
    Type(r.Editor(5)->FreqCell(1), "1k");
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::Out3, 1).gainFreq >> 16, 118u);
    EXPECT_EQ(r.Editor(5)->FreqCell(1)->text(), "300.8Hz");
    EXPECT_TRUE(r.Settle());
    ExpectEqShowsModel(r, 5);
}

// Only the bypass changes: the band goes out flat (the box keeps it as a flat peak), the Q
// stays however the type was reached, the curve goes flat and the marker stays at the gain.
TEST(EqEditing, BypassKeepsTheBandAndItsMarker) {
    EqRig r;
    LMyFFTDraw* draw = r.Show(3);
    TMyPEQGain* ed = r.Editor(3);
    QTest::keyClick(ed->TypeBox(1), Qt::Key_Down); // a shelf, Q 0.71
    Type(ed->QCell(1), "1.26");
    Type(ed->GainCell(1), "4.5");
    ASSERT_TRUE(r.Settle());
    const size_t mark = r.Mark();
    ed->BypassButton(1)->click();
    ASSERT_TRUE(r.Settle());
    const BandValue v = r.Model().GetBand(ChannelIndex::Out1, 1);
    EXPECT_EQ(v.gainFreq & 0xFFFF, 165u);
    EXPECT_EQ(v.qType, 1 << 8 | 20);
    ASSERT_EQ(r.Sent(mark, Code::Peq).size(), 1u);
    EXPECT_EQ(BoxSlot(r, 3, 1).gain, 120);
    EXPECT_EQ(BoxSlot(r, 3, 1).q, 20);
    EXPECT_EQ(r.PlotOf(3).sections[1].type, SectionType::Flat);
    EXPECT_EQ(draw->GetBlockPos(1).y(), int(draw->ScreenY(4.5)));
    // Back on: the band's own values go out again.
    ed->BypassButton(1)->click();
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(BoxSlot(r, 3, 1).gain, 165);
    EXPECT_EQ(BoxSlot(r, 3, 1).type, 1);
}

TEST(EqEditing, WhileRefreshingAnEditIsStoredButNeitherSentNorDrawn) {
    EqRig r;
    r.Show(1);
    const size_t mark = r.Mark();
    {
        const RefreshFrame::Scope quiet = r.Window().Refresh().Quiet();
        r.Editor(1)->SetGainValue(0, 5.0);
    }
    PumpFor(30);
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InB, 0).gainFreq & 0xFFFF, 170u);
    EXPECT_TRUE(r.Sent(mark, Code::Peq).empty());
    EXPECT_EQ(r.PlotOf(1).sections[0].gain, 0.0);
}

// The frequency box takes the band keys; keys it does not know do nothing.
TEST(EqEditing, BandKeysStepTheSelectedBand) {
    EqRig r;
    r.Show(0);
    auto* box = r.Find<QLineEdit>("cvdEqFreqInA");
    const QString shown = box->text();
    const BandValue before = r.Model().GetBand(ChannelIndex::InA, 0);
    QTest::keyClick(box, Qt::Key_Shift);
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_TRUE(r.Settle());
    EXPECT_EQ(box->text(), shown);
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InA, 0).gainFreq, before.gainFreq);
    QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(r.Settle());
    const BandValue after = r.Model().GetBand(ChannelIndex::InA, 0);
    EXPECT_EQ(after.qType & 0xFF, (before.qType & 0xFF) + 1);
    EXPECT_EQ(after.gainFreq >> 16, (before.gainFreq >> 16) - 1);
    EXPECT_EQ(after.gainFreq & 0xFFFF, (before.gainFreq & 0xFFFF) - 1);
    QTest::keyClick(box, Qt::Key_Minus);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_TRUE(r.Settle());
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InA, 0).gainFreq, before.gainFreq);
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InA, 0).qType, before.qType);
    ExpectEqShowsModel(r, 0);
}

// EQ reset asks first; on OK every band goes back to its default, from the last band to the
// first, each reaching the box once (every band is a parameter of its own in the link's
// queue); the bypass flags clear; cut filters and other channels stay.
TEST(EqEditing, ResetAfterConfirmationPutsEveryBandBack) {
    EqRig r;
    r.Show(0);
    TMyPEQGain* ed = r.Editor(0);
    Type(ed->GainCell(4), "7");
    ed->BypassButton(2)->click();
    r.Find<QSlider>("isLowCutFreqInA")->setValue(70);
    r.Show(1);
    Type(r.Editor(1)->GainCell(0), "2");
    ASSERT_TRUE(r.Settle());
    const UnitImage before = r.Model().image;
    auto* dialog = r.Find<EqResetDialog>("fmPeqRst");

    r.Show(0);
    size_t mark = r.Mark();
    r.Find<LPowerButton>("vrbEqResetInA")->click();
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), "Information");
    EXPECT_EQ(dialog->findChild<QLabel*>("lbReset")->text(), "Are you sure to RESET EQ ?");
    dialog->findChild<QPushButton*>("btnCancel")->click();
    EXPECT_TRUE(r.Settle());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(r.Sent(mark, Code::Peq).empty());
    EXPECT_EQ(FirstDifference(r.Model().image, before), -1);

    r.Find<LPowerButton>("vrbEqResetInA")->click();
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    mark = r.Mark();
    dialog->findChild<QPushButton*>("btnOK")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(r.Settle());
    const std::vector<LCmd> sent = r.Sent(mark, Code::Peq);
    ASSERT_EQ(sent.size(), 20u);
    for (int n = 19, i = 0; n >= 0; --n, ++i) {
        const Bytes& p = sent[size_t(i)].GetPayload();
        const BandValue d = LUnitControl::DefaultBand(ChannelIndex::InA, n);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], n);
        EXPECT_EQ(uint32_t(p[2] | p[3] << 8 | p[4] << 16 | p[5] << 24), d.gainFreq);
        EXPECT_EQ(uint16_t(p[6] | p[7] << 8), d.qType);
    }
    for (int b = 0; b < 20; ++b) {
        const BandValue d = LUnitControl::DefaultBand(ChannelIndex::InA, b);
        EXPECT_EQ(r.Model().GetBand(ChannelIndex::InA, b).gainFreq, d.gainFreq) << b;
        EXPECT_FALSE(r.Model().GetBandBypass(ChannelIndex::InA, b)) << b;
    }
    EXPECT_EQ(r.Model().image.inputs[0].slots[21].freq, 70);
    EXPECT_EQ(std::memcmp(&r.Model().image.inputs[1], &before.inputs[1], sizeof(InputRecord)), 0);
    EXPECT_TRUE(r.Find<QPushButton>("rzbEq1InA")->isChecked());
    EXPECT_EQ(ed->GetNowIndex(), 0);
    ExpectEqShowsModel(r, 0);
}

TEST(EqEditing, ChannelBypassTogglesTheTextAndTheBox) {
    EqRig r;
    r.Show(4);
    auto* button = r.Find<LPowerButton>("vrbEqBypassOut2");
    const double totalAt100Hz = r.PlotOf(4).Total()[1750];
    for (const int on : {1, 0}) {
        const size_t mark = r.Mark();
        button->click();
        EXPECT_TRUE(r.Settle());
        const std::vector<LCmd> sent = r.Sent(mark, Cmd::ChannelEqBypass);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].GetPayload(), (Bytes{4, uint8_t(on)}));
        EXPECT_EQ(r.Draw(4)->StoredText(), on ? "BYPASS" : "");
        EXPECT_EQ(button->Active(), on == 1);
        EXPECT_EQ(r.box.Image().system.eqBypassMask, on << 4);
        EXPECT_EQ(r.PlotOf(4).Total()[1750], totalAt100Hz); // the curves stay
    }
}

// The wheel never changes a slope or a band type; it scrolls the microphone band lists by one
// row, and over a plot it steps the selected band's gain (with Ctrl its Q).
TEST(EqEditing, WheelScrollsListsAndStepsPlotsButNeverTypesOrSlopes) {
    EqRig r;
    LMyFFTDraw* draw = r.Show(0);
    auto wheel = [](QWidget* w, int delta, Qt::KeyboardModifiers mods = {}) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    const size_t mark = r.Mark();
    auto* slope = r.Find<QComboBox>("rzcLowCutSlopInA");
    const int slopeIndex = slope->currentIndex();
    wheel(slope, -120);
    wheel(r.Editor(0)->TypeBox(3), -120);
    EXPECT_EQ(slope->currentIndex(), slopeIndex);
    EXPECT_EQ(r.Editor(0)->GetTypeValue(3), 0);
    auto* list = r.Find<QScrollArea>("scbPeqInA");
    list->verticalScrollBar()->setValue(0);
    wheel(list->viewport(), -120);
    EXPECT_EQ(list->verticalScrollBar()->value(), 24);
    wheel(list->viewport(), 120);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(r.Settle());
    EXPECT_TRUE(r.Sent(mark, Code::Peq).empty());
    EXPECT_TRUE(r.Sent(mark, Code::HighPass).empty());

    const BandValue before = r.Model().GetBand(ChannelIndex::InA, 0);
    wheel(draw, 120);
    wheel(draw, 240, Qt::ControlModifier);
    EXPECT_TRUE(r.Settle());
    const BandValue after = r.Model().GetBand(ChannelIndex::InA, 0);
    EXPECT_EQ(after.gainFreq & 0xFFFF, (before.gainFreq & 0xFFFF) + 1);
    EXPECT_EQ(after.qType & 0xFF, (before.qType & 0xFF) + 2);
}

TEST(EqEditing, GainPagePlotsMirrorTheChosenMicrophoneAndEffect) {
    EqRig r;
    r.Show(1);
    r.Find<QSlider>("isEqGainInB")->setValue(200);
    r.Show(8);
    r.Find<QSlider>("isEqGainOut6")->setValue(60);
    ASSERT_TRUE(r.Settle());
    r.Window().ShowPage(kGainPage);
    auto* micB = r.Find<LPowerButton>("vrbFftGainMicB");
    micB->click();
    EXPECT_TRUE(micB->Active());
    EXPECT_FALSE(r.Find<LPowerButton>("vrbFftGainMicA")->Active());
    EXPECT_TRUE(r.Window().GetCurves().gainPageMicB);
    EXPECT_EQ(r.PlotOf(EditorSession::kGainMicPlot).sections[0].curve, r.PlotOf(1).Total());
    r.Find<LPowerButton>("vrbFftGainReverb")->click();
    EXPECT_TRUE(r.Window().GetCurves().gainPageReverb);
    EXPECT_EQ(r.PlotOf(EditorSession::kGainEffectPlot).sections[0].curve, r.PlotOf(8).Total());
    r.Find<LPowerButton>("vrbFftGainEcho")->click();
    EXPECT_FALSE(r.Window().GetCurves().gainPageReverb);
    EXPECT_EQ(r.PlotOf(EditorSession::kGainEffectPlot).sections[0].curve, r.PlotOf(7).Total());
}

// A refresh (after a file load, say) fills every band table and cut filter from the model,
// writes nothing back and sends nothing, selects band 1 everywhere and shows eqBypassMask.
// The output-mode buttons refill the outputs from the set they choose and enable or disable
// their band editing.
TEST(EqRefresh, ARefreshShowsTheModelAndSendsNothing) {
    EqRig r;
    LUnitControl& m = r.Model();
    m.image.inputs[0].slots[4].Set(200u << 16 | 150u, 2 << 8 | 30);
    m.bandBypass[3][2] = 1;
    m.image.inputs[2].slots[11].type = 0; // the music's low cut off
    m.image.voiceOutputs[2].slots[7].freq = 90;
    m.image.effects.echoSlots[1].type = 5; // a type the list does not show
    m.image.system.eqBypassMask = 1 << 5 | 1 << 7;
    const UnitImage loaded = m.image;
    const size_t mark = r.Mark();
    r.Window().RefreshAll();
    PumpFor(30);
    EXPECT_EQ(FirstDifference(m.image, loaded), -1);
    for (uint8_t code : {Code::Peq, Code::HighPass, Code::LowPass, Cmd::ChannelEqBypass})
        EXPECT_TRUE(r.Sent(mark, code).empty());
    for (int ch = 0; ch < 9; ++ch) {
        ExpectEqShowsModel(r, ch);
        EXPECT_TRUE(r.Find<QPushButton>(Named("rzbEq1", ch))->isChecked());
        EXPECT_EQ(r.Editor(ch)->GetNowIndex(), 0);
        if (ch < 7) {
            EXPECT_EQ(r.Draw(ch)->StoredText(), ch == 5 ? "BYPASS" : "") << ch;
        }
    }
    EXPECT_TRUE(r.Find<QPushButton>("rzbLowCutBypassInC")->isChecked());

    // Voice and Dance are disabled in Auto: Manual chooses a set first.
    r.Find<LPowerButton>("vrbHiModeManual")->click();
    r.Find<LPowerButton>("vrbHiModeVoice")->click();
    m.image.danceOutputs[0].slots[0].gain = 200;
    r.Find<LPowerButton>("vrbHiModeDance")->click();
    ASSERT_EQ(m.image.system.hiMode, uint16_t(HiMode::Dance));
    EXPECT_FALSE(r.Window().IsRefreshing());
    EXPECT_EQ(r.Editor(3)->GainPosition(0), 80);
    for (int ch = 3; ch <= 6; ++ch)
        ExpectEqShowsModel(r, ch);
    r.Find<LPowerButton>("vrbHiModeAuto")->click();
    for (const char* name : {"peqPeqOut1", "fftDrawOut2", "isEqGainOut4", "vrbEqResetOut3",
                             "cvdEqFreqOut3", "isLowCutFreqOut3", "rzcHighCutSlopOut3"})
        EXPECT_FALSE(r.Find<QWidget>(name)->isEnabled()) << name;
    r.Find<LPowerButton>("vrbHiModeManual")->click();
    EXPECT_TRUE(r.Find<QWidget>("peqPeqOut1")->isEnabled());
}

// A band or cut filter changed in the model by someone else shows at once.
TEST(EqRefresh, ChangesMadeElsewhereShow) {
    EqRig r;
    r.Show(2);
    r.Model().SetBand(ChannelIndex::InC, 3, 230u << 16 | 100u, 0 << 8 | 22, false, false);
    r.Model().SetLowCut(ChannelIndex::InC, 50u << 16, 8 << 8, false);
    EXPECT_TRUE(r.Settle());
    ExpectEqShowsModel(r, 2);
}
