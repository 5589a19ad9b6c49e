// The end-to-end invariant of live editing: after a long random run of edits through the strip
// controls of every page (moves, drags, held keys, clicks, typed entries, answered dialogs),
// the box holds exactly the editor's parameter image, and every mirror set shows one value.
#include "StripRig.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/MicRoutingDialog.h"
#include "model/LUnitControl.h"

#include <QPushButton>
#include <random>

using namespace kv90;
using namespace kv90::test;

namespace {

// Names are looked up as QSlider object names, so an entry here must match a slider in the window.
// The members of a mirror set, such as isGainInC, isGainBackupInC and isGainExtraInC, are listed
// separately so that an edit can start from any one of them and the others have to follow.
QStringList StripSliders() {
    QStringList names = {"isGainInA",      "isGainInB",       "isGainInC",        "isGainBackupInC",
                         "isGainExtraInC", "isGainOut5",      "isGainBackupOut5", "isGainExtraOut5",
                         "isMicVol",       "isMicVolBackup1", "isMicVolBackup2",  "isMicVolExtra",
                         "isDvdGain",      "isBgmGain",       "isLDelayOut1",     "isRDelayOut1",
                         "isDelayOut2",    "isDelayOut3",     "isLDelayOut4",     "isRDelayOut4",
                         "isEchoGain",     "isEchoPreDelay",  "isEchoRepeat",     "isEchoDelay",
                         "isEchoRepeat2",  "isEchoDelay2",    "isEchoDouble",     "isRvbGain",
                         "isRvbTime",      "isRvbPreDelay",   "isRvbExciter",     "isRvbStereo",
                         "isRvbReflect"};
    // Each output adds nine names: one compressor threshold, then a main and a backup balance for
    // each of the four mixes. For n = 2 this gives isCompThresholdOut2, isMicBalOut2,
    // isMicBalBackupOut2 and so on, 36 names over the four outputs.
    for (int n = 1; n <= 4; ++n) {
        names << QString("isCompThresholdOut%1").arg(n);
        for (const char* mix : {"Mic", "Music", "Echo", "Rvb"})
            names << QString("is%1BalOut%2").arg(mix).arg(n)
                  << QString("is%1BalBackupOut%2").arg(mix).arg(n);
    }
    return names;
}

// The limit add and subtract buttons belong in this pool because they let the caps change in the
// middle of a run, between slider moves that must stay within them.
QStringList StripButtons() {
    QStringList names = {"rzbGainMuteOut1",
                         "rzbGainMuteOut1R",
                         "rzbGainMuteOut2",
                         "rzbGainMuteOut3",
                         "rzbGainMuteOut4",
                         "rzbGainMuteOut4R",
                         "rzbGainMuteBackupOut1",
                         "rzbGainMuteBackupOut1R",
                         "rzbGainMuteBackupOut2",
                         "rzbGainMuteBackupOut3",
                         "rzbGainMuteBackupOut4",
                         "rzbGainMuteBackupOut4R",
                         "rzbAllMute",
                         "rzbInvInA",
                         "rzbInvInB",
                         "rzbPhaseOut1",
                         "rzbPhaseOut2",
                         "rzbPhaseOut3",
                         "rzbPhaseOut4",
                         "rzbGateInA",
                         "rzbGateInB",
                         "rzbGateInC",
                         "rzbEchoType1",
                         "rzbEchoType2",
                         "rzbEchoMono",
                         "rzbEchoStereo",
                         "rzsKeyShiftAddInC",
                         "rzsKeyShiftSubInC",
                         "rzsLimitAddInC",
                         "rzsLimitSubInC",
                         "rzsLimitAddBackupInC",
                         "rzsLimitSubBackupInC",
                         "rzsLimitAddOut5",
                         "rzsLimitSubOut5",
                         "rzsLimitAddBackupOut5",
                         "rzsLimitSubBackupOut5",
                         "rzbMicLimitAdd",
                         "rzbMicLimitSub",
                         "rzbMicLimitAddBackup1",
                         "rzbMicLimitSubBackup1",
                         "rzbMicLimitAddBackup2",
                         "rzbMicLimitSubBackup2",
                         "vrbHiModeAuto",
                         "vrbHiModeManual",
                         "vrbHiModeVoice",
                         "vrbHiModeDance",
                         "vrbMicEqBypass",
                         "vrbMicAorB",
                         "vrbMicAandB"};
    for (int source = 0; source <= 4; ++source)
        names << QString("rzbIn%1").arg(source) << QString("rzbBackupIn%1").arg(source);
    // Seven levels for each of two inputs, named level first: level 3 of InB is rzbFbtLevel3InB.
    for (const char* mic : {"InA", "InB"})
        for (int level = 0; level <= 6; ++level)
            names << QString("rzbFbtLevel%1%2").arg(level).arg(mic);
    return names;
}

const QStringList kEdits = {"cvdLimitInC",        "cvdLimitBackupInC", "cvdLimitOut5",
                            "cvdLimitBackupOut5", "cvdMicLimit",       "cvdMicLimitBackup1",
                            "cvdMicLimitBackup2", "edOut3Agc"};

// The slider branch draws an index with pick(8), so the bound there has to change together with
// the length of this array.
const Qt::Key kSliderKeys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                               Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};

// Builds the failure text from the first unequal byte, for example "byte 12: box 5, editor 7". The
// comparison stops at the shorter span, so "none" means the common part matches, not that the
// lengths do.
std::string FirstDifference(std::span<const uint8_t> box, std::span<const uint8_t> editor) {
    for (size_t i = 0; i < box.size() && i < editor.size(); ++i)
        if (box[i] != editor[i])
            return "byte " + std::to_string(i) + ": box " + std::to_string(box[i]) + ", editor " +
                   std::to_string(editor[i]);
    return "none";
}

} // namespace

// At a hand's pace (every edit answered before the next), and a user faster than a slow box:
// then edits of many controls pile up in the link's queue, and each must still end in the box.
struct Pace {
    const char* name;
    int replyDelayMs;
    // Must be at least 1, as it is used as a divisor. With 10, the waits fall after steps 9, 19,
    // 29 and so on; with 1, after each step that made an edit.
    int settleEvery; // steps between two waits for the link to drain
};

class StripInvariant : public ::testing::TestWithParam<Pace> {};

TEST_P(StripInvariant, ARandomRunOfEditsLeavesTheBoxEqualToTheEditor) {
    const Pace pace = GetParam();
    StripRig r;
    ASSERT_TRUE(r.linked);
    // Set once the rig is built and linked, so the delay applies to the edits and not to the
    // construction of the rig.
    r.rig.channels.log.replyDelayMs = pace.replyDelayMs;
    MainWindow& w = r.Window();
    const QStringList sliders = StripSliders();
    const QStringList buttons = StripButtons();
    // The fixed seed makes a failing run repeatable with the same standard library. Adding a name
    // to a list, or another draw to a branch, shifts the later draws and so gives a different run.
    std::mt19937 rng(90211);
    // Returns 0 to n - 1 with equal chance; n must be at least 1.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    auto* routing = w.findChild<MicRoutingDialog*>("fmMicABSelect");
    InformationDialog& info = w.Information();

    // A user reaches only what is enabled and shown; mic B's page is closed while the mics are
    // linked.
    auto reachable = [&](QWidget* c) {
        // The enabled checks come before ShowPageOf, so a closed page is not opened just to test a
        // control. Visibility is read last because Qt reports a widget as visible only when its
        // ancestors are shown too. The page stays switched even when the answer is no.
        if (!c || !c->isEnabled()) return false;
        if (w.ParamGroup(1)->isAncestorOf(c) && !w.PageButton(1)->isEnabled()) return false;
        r.ShowPageOf(c);
        return c->isVisible();
    };

    constexpr int kSteps = 500;
    for (int step = 0; step < kSteps; ++step) {
        // The ten kinds set the mix: four in ten steps go to sliders, four to buttons, one to
        // typed entries and one to the arrows. A step whose control is out of reach still counts
        // towards kSteps.
        const int kind = pick(10);
        if (kind < 4) { // a slider: moved, dragged or held on a key
            auto* s = r.Find<QSlider>(sliders[pick(int(sliders.size()))]);
            if (!reachable(s)) continue;
            // The + 1 makes the maximum reachable: a range of -12 to 12 draws from 25 values, 0 to
            // 24, and adds -12.
            auto value = [&] { return s->minimum() + pick(s->maximum() - s->minimum() + 1); };
            const QString name = s->objectName();
            if (kind == 0) {
                r.Move(name, value());
            } else if (kind == 1) {
                std::vector<int> path(size_t(1 + pick(3)));
                for (int& v : path)
                    v = value();
                r.Drag(name, path);
            } else {
                r.HoldKey(name, kSliderKeys[pick(8)], 1 + pick(4));
            }
        } else if (kind < 8) { // a button
            auto* b = r.Find<QAbstractButton>(buttons[pick(int(buttons.size()))]);
            if (!reachable(b)) continue;
            QTest::mouseClick(b, Qt::LeftButton);
            // The dialog is answered within the step that opened it, by OK or cancel with equal
            // chance, so later steps do not run with it open.
            if (routing->isVisible())
                routing->findChild<QPushButton*>(pick(2) ? "btnOK" : "bnCancel")->click();
        } else if (kind == 8) { // a typed entry, sometimes wrong
            const QString edit = kEdits[pick(int(kEdits.size()))];
            if (!reachable(r.Find<QWidget>(edit))) continue;
            // Four kinds of text: a whole number from -10 to 160, nothing, a non-number, and a
            // decibel text such as "-34.5dB" from a draw of 345. All four are built on each pass,
            // so both draws are used up whichever text is chosen.
            const QString typed[] = {QString::number(pick(171) - 10), "", "x1",
                                     QString::number(-(pick(700)) / 10.0) + "dB"};
            r.Type(edit, typed[pick(4)]);
            // A refused entry can bring up the information dialog; it is closed here before the
            // next step.
            if (info.isVisible()) info.findChild<QPushButton*>("btnOK")->click();
        } else { // the attenuation's arrows
            auto* ud = r.Find<QSpinBox>("udOut3Agc");
            if (!reachable(ud)) continue;
            QTest::keyClick(ud, pick(2) ? Qt::Key_Up : Qt::Key_Down);
        }
        // Waiting comes before the comparison below, so that queued edits have reached the box.
        // Both paces divide 100, so a wait falls on step 99 as well; a pace of 7 would compare
        // with edits possibly still on their way.
        if (step % pace.settleEvery == pace.settleEvery - 1) r.Settle();
        if (step % 100 == 99) {
            const auto box = r.box.Image().Bytes();
            const auto editor = r.Model().image.Bytes();
            ASSERT_TRUE(r.ImagesEqual()) << "after step " << step << ", first difference at "
                                         << FirstDifference(box, editor);
        }
    }
    // A skipped step leaves the loop body early, so this comparison holds for the end of the run
    // whatever the last step did.
    ASSERT_TRUE(r.ImagesEqual());

    // The mirror sets show one value, within the caps.
    const UnitImage& i = r.Model().image;
    struct Set {
        QStringList members;
        int value;
        int cap;
    };
    // The first three sets are capped by a limit that is itself edited during the run, and the
    // last three check those same limits against 100. A gain of 40 under a limit of 60 passes
    // both.
    const Set sets[] = {
        {{"isGainInC", "isGainBackupInC", "isGainExtraInC"}, i.inputs[2].gain, i.inputs[2].limit},
        {{"isGainOut5", "isGainBackupOut5", "isGainExtraOut5"},
         i.effects.effectVolume,
         i.effects.effectLimit},
        {{"isMicVol", "isMicVolBackup1", "isMicVolBackup2", "isMicVolExtra"},
         i.system.micVolume,
         i.system.micLimit},
        {{"udLimitInC", "udLimitBackupInC"}, i.inputs[2].limit, 100},
        {{"udLimitOut5", "udLimitBackupOut5"}, i.effects.effectLimit, 100},
        {{"udMicLimit", "udMicLimitBackup1", "udMicLimitBackup2"}, i.system.micLimit, 100},
    };
    for (const Set& set : sets) {
        EXPECT_LE(set.value, set.cap) << set.members[0].toStdString();
        for (const QString& m : set.members) {
            // A set's names are either sliders or spin boxes. A null result from the slider
            // lookup, as for udLimitInC, sends the name to the spin box lookup.
            auto* slider = r.rig.Find<QSlider>(m);
            const int shown = slider ? slider->value() : r.Find<QSpinBox>(m)->value();
            EXPECT_EQ(shown, set.value) << m.toStdString();
        }
    }
}

// The name of each pace becomes the suffix of its test, so it must be unique and made of
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Paces, StripInvariant,
                         ::testing::Values(Pace{"HandPace", 0, 1}, Pace{"SlowBox", 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });
