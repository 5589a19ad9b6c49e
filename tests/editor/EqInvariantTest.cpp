// The end-to-end invariant of equaliser editing: after a long seeded random sequence of edits
// through the widgets of every channel page (typed cells, type lists, bypass buttons, band
// trackbars, keys, the mouse wheel, cut filters, EQ bypass and reset, output-mode switches,
// drags of bands and cut filters), the box's parameter image equals the editor's model byte
// for byte (bypassed bands reach the box flat) and every control shows the model.
#include "EqTestKit.h"
#include "editor/dialogs/EqResetDialog.h"
#include "widgets/LPowerButton.h"

#include <QTest>
#include <random>

using namespace kv90;
using namespace kv90::test;

namespace {

class RandomEdits {
  public:
    RandomEdits(EqRig& r, uint32_t seed) : r_(r), rng_(seed) {}

    // What the last step did, for the failure message.
    std::string Last() const {
        return "action " + std::to_string(lastAction_) + " on channel " +
               std::to_string(lastChannel_);
    }

    void Step() {
        const int ch = Pick(9);
        lastChannel_ = ch;
        TMyPEQGain* ed = r_.Editor(ch);
        if (!ed->isEnabled()) return; // outputs in Auto mode take no edits
        LMyFFTDraw* d = r_.Show(ch);
        const int band = Pick(kBandCount[ch]);
        lastAction_ = Pick(13);
        switch (lastAction_) {
        case 0:
            Type(ed->FreqCell(band), {"20", "1k", "250Hz", "12.5k", "0", "abc", "99.9", "20000"});
            break;
        case 1:
            Type(ed->GainCell(band), {"-15", "3.25", "6dB", "-0.05", "12", "x", "-7.7"});
            break;
        case 2:
            Type(ed->QCell(band), {"0.1", "200", "1.4", "7", "2.5"});
            break;
        case 3:
            QTest::keyClick(ed->TypeBox(band), Pick(2) ? Qt::Key_Down : Qt::Key_Up);
            break;
        case 4:
            ed->BypassButton(band)->click();
            break;
        case 5: {
            r_.Find<QPushButton>(Named(("rzbEq" + std::to_string(band + 1)).c_str(), ch))->click();
            const char* names[] = {"isEqFreq", "isEqBw", "isEqGain"};
            auto* s = r_.Find<QSlider>(names[Pick(3)], ch);
            s->setValue(s->minimum() + Pick(s->maximum() - s->minimum() + 1));
            break;
        }
        case 6: {
            const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                    Qt::Key_Down, Qt::Key_Plus,  Qt::Key_Minus};
            auto* box = r_.Find<QLineEdit>("cvdEqFreq", ch);
            for (int n = 1 + Pick(5); n > 0; --n)
                QTest::keyClick(box, keys[Pick(6)]);
            break;
        }
        case 7:
            Drag(d, band);
            break;
        case 8:
            CutControl(ch);
            break;
        case 9:
            if (ch == 0 || ch == 1 || ch == 2 || ch == 5) Drag(d, Pick(2) ? kLowCutSlot : 33);
            break;
        case 10:
            if (ch < 7) r_.Find<LPowerButton>("vrbEqBypass", ch)->click();
            break;
        case 11:
            if (Pick(4) == 0) Reset(ch);
            break;
        case 12:
            if (Pick(4) == 0) OutputMode(Pick(3));
            break;
        }
        QCoreApplication::processEvents();
    }

  private:
    int Pick(int n) { return int(rng_() % uint32_t(n)); }

    void Type(QLineEdit* cell, std::initializer_list<const char*> texts) {
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, *(texts.begin() + Pick(int(texts.size()))));
        QTest::keyClick(cell, Qt::Key_Return);
    }

    void Drag(LMyFFTDraw* d, int slot) {
        const QRect area = d->PlotRect();
        const QPoint from = EqRig::MarkerAt(*d, slot);
        r_.Press(d, from);
        QPoint at = from;
        for (int n = 1 + Pick(8); n > 0; --n) {
            at = area.topLeft() + QPoint(Pick(area.width()), Pick(area.height()));
            r_.Move(d, at);
            if (Pick(3) == 0) QCoreApplication::processEvents();
        }
        r_.Release(d, at);
    }

    void CutControl(int ch) {
        auto* low = r_.rig.Find<QSlider>(Named("isLowCutFreq", ch));
        auto* high = r_.rig.Find<QSlider>(Named("isHighCutFreq", ch));
        if (!low) return;
        switch (Pick(high ? 5 : 3)) {
        case 0:
            low->setValue(Pick(low->maximum() + 1));
            break;
        case 1:
            r_.Find<QComboBox>("rzcLowCutSlop", ch)->setCurrentIndex(Pick(10));
            break;
        case 2:
            r_.Find<QPushButton>("rzbLowCutBypass", ch)->click();
            break;
        case 3:
            high->setValue(Pick(high->maximum() + 1));
            break;
        default:
            r_.Find<QComboBox>("rzcHighCutSlop", ch)->setCurrentIndex(Pick(10));
            break;
        }
    }

    void Reset(int ch) {
        r_.Find<LPowerButton>("vrbEqReset", ch)->click();
        auto* dialog = r_.Find<EqResetDialog>("fmPeqRst");
        dialog->findChild<QPushButton*>(Pick(3) ? "btnOK" : "btnCancel")->click();
    }

    // The output-mode buttons: Auto, or a set (Voice and Dance open from Auto through Manual).
    void OutputMode(int mode) {
        const char* sets[] = {"vrbHiModeAuto", "vrbHiModeVoice", "vrbHiModeDance"};
        if (mode != 0) r_.Find<LPowerButton>("vrbHiModeManual")->click();
        r_.Find<LPowerButton>(sets[mode])->click();
    }

    EqRig& r_;
    std::mt19937 rng_;
    int lastAction_ = -1, lastChannel_ = -1;
};

} // namespace

TEST(EqInvariant, RandomEditsLeaveTheBoxEqualToTheModel) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    RandomEdits edits(r, 20240611);
    // Each step at the pace of a hand: the link has carried the last edit before the next.
    for (int step = 0; step < 400; ++step) {
        edits.Step();
        ASSERT_TRUE(r.Settle()) << "step " << step << ", " << edits.Last() << ": byte "
                                << FirstDifference(r.box.Image(), BoxImageOf(r.Model()));
    }
    for (int ch = 0; ch < 9; ++ch)
        ExpectEqShowsModel(r, ch);
}

// A user faster than a slow box: edits of many bands, cuts and channels pile up in the link's
// queue between two looks at the box, and every one of them still ends in the box.
TEST(EqInvariant, FastEditsOnASlowBoxAllReachIt) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    r.rig.channels.log.replyDelayMs = 12;
    RandomEdits edits(r, 20261214);
    for (int step = 0; step < 240; ++step) {
        edits.Step();
        if (step % 12 != 11) continue;
        ASSERT_TRUE(r.Settle(8000)) << "step " << step << ", " << edits.Last() << ": byte "
                                    << FirstDifference(r.box.Image(), BoxImageOf(r.Model()));
    }
    for (int ch = 0; ch < 9; ++ch)
        ExpectEqShowsModel(r, ch);
}
