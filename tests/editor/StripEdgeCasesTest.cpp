// The rules of the strip controls at their edges: caps and floors, the limiter entries and
// their repeat, send-on-release, the attenuation entry, key shift ends, echo stereo and mono,
// output modes, microphone routing, the effect band table on focus, the refresh, tooltips and
// the keyboard's way through a page.
#include "StripRig.h"
#include "editor/Curves.h"
#include "editor/Meters.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/MicRoutingDialog.h"
#include "editor/handlers/AgcFamily.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "widgets/LPowerButton.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <optional>

using namespace kv90;
using namespace kv90::test;

namespace {

constexpr uint8_t kBox = Address::Box;

struct CappedRow {
    const char* what;
    const char* gainSlider; // a member of the mirror set
    std::vector<const char*> gainMirrors;
    const char* limitEdit;
    const char* limitSub;
    std::function<int(const UnitImage&)> gain, limit;
    std::function<Bytes(int)> gainFrame, limitFrame;
};

} // namespace

// A gain never rises above its limiter, a limiter never falls below its gain, typed limits
// stay within 0..100, and an empty or wrong entry changes nothing.
TEST(StripCaps, GainsStopAtLimitersAndLimitersAtGains) {
    const CappedRow rows[] = {
        {"music",
         "isGainBackupInC",
         {"isGainInC", "isGainExtraInC"},
         "cvdLimitInC",
         "rzsLimitSubBackupInC",
         [](const UnitImage& i) { return int(i.inputs[2].gain); },
         [](const UnitImage& i) { return int(i.inputs[2].limit); },
         [](int v) { return FrameOf(CM_MCS_GAIN(kBox, 2, v)); },
         [](int v) { return FrameOf(CM_MCS_LIMIT(kBox, 2, v)); }},
        {"effect",
         "isGainExtraOut5",
         {"isGainOut5", "isGainBackupOut5"},
         "cvdLimitOut5",
         "rzsLimitSubBackupOut5",
         [](const UnitImage& i) { return int(i.effects.effectVolume); },
         [](const UnitImage& i) { return int(i.effects.effectLimit); },
         [](int v) { return FrameOf(CM_MCS_VOL_PERCENT(kBox, 7, v)); },
         [](int v) { return FrameOf(CM_MCS_LIMIT(kBox, 7, v)); }},
        {"microphones",
         "isMicVolBackup1",
         {"isMicVol", "isMicVolBackup2", "isMicVolExtra"},
         "cvdMicLimit",
         "rzbMicLimitSubBackup1",
         [](const UnitImage& i) { return int(i.system.micVolume); },
         [](const UnitImage& i) { return int(i.system.micLimit); },
         [](int v) { return FrameOf(CM_MCS_VOL_PERCENT(kBox, 0, v)); },
         [](int v) { return FrameOf(CM_MCS_LIMIT(kBox, 0, v)); }},
    };
    StripRig r;
    ASSERT_TRUE(r.linked);
    for (const CappedRow& row : rows) {
        SCOPED_TRACE(row.what);
        r.Move(row.gainSlider, 0);
        r.Take();
        r.Type(row.limitEdit, "40");
        EXPECT_EQ(r.Take(), std::vector<Bytes>{row.limitFrame(40)});

        // Above the limiter: the slider jumps back, the model and every mirror hold 40.
        r.Move(row.gainSlider, 70);
        EXPECT_EQ(r.Take(), std::vector<Bytes>{row.gainFrame(40)});
        EXPECT_EQ(row.gain(r.Model().image), 40);
        EXPECT_EQ(r.Find<QSlider>(row.gainSlider)->value(), 40);
        for (const char* mirror : row.gainMirrors)
            EXPECT_EQ(r.Find<QSlider>(mirror)->value(), 40) << mirror;

        // Below the gain, by - or typed: the limiter stops at the gain.
        r.Click(row.limitSub);
        EXPECT_EQ(r.Take(), std::vector<Bytes>{row.limitFrame(40)});
        r.Type(row.limitEdit, "10");
        EXPECT_EQ(r.Take(), std::vector<Bytes>{row.limitFrame(40)});
        EXPECT_EQ(r.Find<QLineEdit>(row.limitEdit)->text(), " 40");
        r.Type(row.limitEdit, "150");
        EXPECT_EQ(r.Take(), std::vector<Bytes>{row.limitFrame(100)});
        EXPECT_EQ(row.limit(r.box.Image()), 100);

        // Empty: the stored limit comes back; not a number: reported, nothing changes.
        r.Type(row.limitEdit, "");
        EXPECT_EQ(r.Find<QLineEdit>(row.limitEdit)->text(), "100");
        r.Type(row.limitEdit, "4x");
        InformationDialog& info = r.Window().Information();
        ASSERT_TRUE(WaitFor([&] { return info.isVisible(); }));
        EXPECT_EQ(info.Message(), "'4x' is not a valid integer value");
        info.findChild<QPushButton*>("btnOK")->click();
        EXPECT_EQ(r.Take(), std::vector<Bytes>{});
        EXPECT_EQ(row.limit(r.Model().image), 100);
        EXPECT_EQ(r.Find<QLineEdit>(row.limitEdit)->text(), "100");
    }
    // The microphone channel gains have no cap.
    r.Type("cvdMicLimit", "0");
    r.Move("isMicVol", 0);
    r.Type("cvdMicLimit", "0");
    r.Move("isGainInA", 100);
    EXPECT_EQ(r.Model().image.inputs[0].gain, 100);
    EXPECT_TRUE(r.ImagesEqual());
}

// A short click steps once; holding steps every 200 ms and once more on release. An entry
// still open in the edit is taken before the step.
TEST(StripLimiters, AClickStepsOnceHoldingRepeatsAndAnOpenEntryGoesFirst) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    auto* sub = r.Find<QPushButton>("rzsLimitSubBackupInC");
    r.ShowPageOf(sub);
    QTest::mouseClick(sub, Qt::LeftButton);
    EXPECT_EQ(r.Model().image.inputs[2].limit, 99);

    QTest::mousePress(sub, Qt::LeftButton);
    auto* repeat = r.Window().findChild<QTimer*>("tmLimitDown");
    ASSERT_NE(repeat, nullptr);
    EXPECT_TRUE(repeat->isActive());
    EXPECT_EQ(repeat->interval(), 200);
    PumpFor(1000);
    QTest::mouseRelease(sub, Qt::LeftButton);
    EXPECT_FALSE(repeat->isActive());
    const int steps = 99 - r.Model().image.inputs[2].limit;
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 7);
    EXPECT_EQ(r.Find<QLineEdit>("cvdLimitInC")->text(),
              r.Find<QLineEdit>("cvdLimitBackupInC")->text());

    // "50" typed without Enter, then +: the entry, then one step.
    auto* edit = r.Find<QLineEdit>("cvdLimitInC");
    r.ShowPageOf(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "50");
    r.Take();
    r.Find<QPushButton>("rzsLimitAddInC")->click();
    EXPECT_EQ(r.Model().image.inputs[2].limit, 51);
    EXPECT_EQ(edit->text(), " 51");
    EXPECT_TRUE(r.ImagesEqual());
}

// Delay-type sliders update their texts and the model while held and send once, on release.
TEST(StripSendOnRelease, DelaysSendOnceWhenLetGo) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    auto* delay = r.Find<QSlider>("isLDelayOut1");
    r.ShowPageOf(delay);
    const QPoint at = StripRig::HandleCentre(delay);
    QTest::mousePress(delay, Qt::LeftButton, Qt::NoModifier, at);
    for (int v : {240, 1200, 2400}) {
        delay->setSliderPosition(v);
        EXPECT_EQ(r.Find<QLineEdit>("cvdLDelayOut1")->text(), QString::fromStdString(DelayText(v)));
        EXPECT_EQ(r.Model().image.voiceOutputs[0].delayA, v);
        EXPECT_TRUE(r.Take().empty()) << v;
    }
    EXPECT_EQ(r.Find<QLineEdit>("cvdLMeterOut1")->text(), "17.20M");
    EXPECT_EQ(delay->toolTip(), "50.00ms  17.20M");
    QTest::mouseRelease(delay, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_DELAY(kBox, 9, 2400))});

    // A key held while the focus goes elsewhere: its release never comes back, so leaving
    // sends.
    auto* echo = r.Find<QSlider>("isEchoDelay");
    r.ShowPageOf(echo);
    QTest::keyEvent(QTest::Press, echo, Qt::Key_Down, Qt::NoModifier);
    QTest::keyEvent(QTest::Press, echo, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(r.Take().empty());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(echo, &out);
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_ECHO(kBox, 5, 208, 50, 75, 65))});
    // The next slider is not held any more: it sends at once.
    r.Move("isRDelayOut1", 48);
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_DELAY(kBox, 10, 48))});
    EXPECT_TRUE(r.ImagesEqual());
}

// The wheel over a trackbar moves it as the keys do, and every notch reaches the box: a delay
// slider is not held by a wheel, so it sends as it turns (a queued delay command is replaced by
// the next, so the box ends at the last value without a backlog).
TEST(StripWheel, EachNotchMovesTheTrackbarAndTheBoxFollows) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    struct Case {
        const char* slider;
        int notches; // positive: away from the user
    };
    for (const Case c : {Case{"isGainInC", 3}, Case{"isGainInC", -5}, Case{"isLDelayOut1", 4},
                         Case{"isLDelayOut1", -2}}) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.notches));
        auto* s = r.Find<QSlider>(c.slider);
        r.ShowPageOf(s);
        const int before = s->value();
        const QPoint at = StripRig::HandleCentre(s);
        for (int i = 0; i < std::abs(c.notches); ++i) {
            QWheelEvent wheel(at, s->mapToGlobal(at), {}, {0, c.notches > 0 ? 120 : -120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(s, &wheel);
        }
        const int moved = s->value() - before;
        EXPECT_EQ(moved, std::clamp(before + c.notches * s->singleStep() *
                                                 QApplication::wheelScrollLines(),
                                    s->minimum(), s->maximum()) -
                             before);
        const std::vector<Bytes> sent = r.Take();
        EXPECT_FALSE(sent.empty());
        EXPECT_TRUE(r.ImagesEqual());
    }
}

TEST(StripAttenuation, TypedValuesAreCutToHalfDecibelsWithinTheRange) {
    struct Case {
        const char* typed;
        std::optional<int> position;
    };
    const Case cases[] = {
        {"-12.75dB", -25},
        {"-12.7dB", -25},
        {"-12.3", -24},
        {"-12.5", -25},
        {"-12.59", -25},
        {"-12", -24},
        {"5", 0},
        {"-70", -120},
        {"-60DB", -120},
        {"-3Db", -6},
        {"-0.3", 0},
        {"-.7", -1},
        {".3", 0},
        {"0", 0},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"5.", std::nullopt},
        {" +0.0dB", std::nullopt},
        {"", std::nullopt},
        {"dB", std::nullopt},
        {"5-", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAttenuation(c.typed), c.position) << c.typed;

    // Through the edit: a wrong entry shows the value again, caret at the end, nothing sent.
    StripRig r;
    ASSERT_TRUE(r.linked);
    r.Type("edOut3Agc", "-20");
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_AGC(kBox, 40))});
    r.Type("edOut3Agc", "1.2.3");
    auto* edit = r.Find<QLineEdit>("edOut3Agc");
    EXPECT_EQ(edit->text(), " -20.0dB");
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    EXPECT_TRUE(r.Take().empty());
    // At most five characters are typed.
    r.Type("edOut3Agc", "-1234567");
    EXPECT_EQ(r.Model().image.voiceOutputs[2].agc, 120); // "-1234" is below -60 dB
}

// A typed delay outside the trackbar's range, or no number, is refused with the range in the
// status line; nothing is sent and the box shows the value again. Escape drops what was typed.
TEST(StripTypedDelay, WrongValuesAreRefusedAndNothingIsSent) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    r.Type("cvdDelayOut2", "5");
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_DELAY(kBox, 4, 240))});
    auto* box = r.Find<QLineEdit>("cvdDelayOut2");
    for (const char* typed : {"100.1", "-0.5", "abc", "", "5 s"}) {
        r.Type("cvdDelayOut2", typed);
        EXPECT_EQ(box->text(), "5.00ms") << typed;
        EXPECT_TRUE(r.Take().empty()) << typed;
        EXPECT_EQ(r.Model().image.voiceOutputs[1].delayA, 240) << typed;
    }
    EXPECT_EQ(r.Window().Feedback(), "5 s is not a value from 0.00ms to 100.00ms");
    // Typing the value shown again sends nothing either.
    r.Type("cvdDelayOut2", "5.00ms");
    EXPECT_TRUE(r.Take().empty());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "5.00ms");
    r.Find<QWidget>("isDelayOut2")->setFocus(); // leaving the box takes nothing
    EXPECT_TRUE(r.Take().empty());
}

TEST(StripKeyShift, StopsAtB5AndSharp5) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    for (int i = 0; i < 7; ++i)
        r.Click("rzsKeyShiftSubInC");
    EXPECT_EQ(r.Find<QLineEdit>("cvdKeyShiftInC")->text(), "b5");
    EXPECT_EQ(r.Model().image.inputs[2].keyShift, 0);
    for (int i = 0; i < 12; ++i)
        r.Click("rzsKeyShiftAddInC");
    EXPECT_EQ(r.Find<QLineEdit>("cvdKeyShiftInC")->text(), "#5");
    EXPECT_EQ(r.Model().image.inputs[2].keyShift, 10);
    EXPECT_EQ(r.Take().back(), FrameOf(CM_MCS_KEYSHIFT(kBox, 10)));
    EXPECT_TRUE(r.ImagesEqual());

    // The meters show a key the box reports on its own, and the model's again once the box
    // agrees (a reply sent before the last click reached the box is overtaken).
    std::vector<int> shown;
    Meters meters(r.rig.window.get(), [&](int key) { shown.push_back(key); });
    meters.SetModel(&r.Model());
    for (int boxKey : {10, 9, 9, 10, 10}) {
        uint8_t payload[42] = {};
        payload[41] = uint8_t(boxKey);
        meters.LevelReply(payload);
    }
    EXPECT_EQ(shown, (std::vector<int>{9, 9, 10}));
}

// Mono hides the right side and takes the box's mono delays, stereo shows it with the stereo
// ones; the left labels say which, in every language.
TEST(StripEcho, MonoAndStereoSwitchTheRightSideAndTheLabels) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    r.Window().ShowPage(kEffectPage);
    r.Click("rzbEchoStereo");
    EXPECT_TRUE(r.Find<QSlider>("isEchoDelay2")->isVisible());
    EXPECT_TRUE(r.Find<QSlider>("isEchoRepeat2")->isVisible());
    r.Click("rzbEchoMono");
    EXPECT_EQ(r.Take(), (std::vector<Bytes>{FrameOf(CM_MCS_CMD(kBox, Cmd::EchoStereo, 1)),
                                            FrameOf(CM_MCS_CMD(kBox, Cmd::EchoStereo, 0))}));
    EXPECT_FALSE(r.Find<QSlider>("isEchoDelay2")->isVisible());
    EXPECT_FALSE(r.Find<QLabel>("lbEchoRepeat2")->isVisible());
    const EffectRecord& e = r.Model().image.effects;
    EXPECT_EQ(int(e.echoDelayA), 200);
    EXPECT_EQ(int(e.echoDelayB), 200);
    EXPECT_EQ(int(e.echoRepeatA), 60);
    EXPECT_EQ(r.Find<QSlider>("isEchoDelay")->value(), 200);
    EXPECT_EQ(r.Find<QLabel>("lbEchoDelay")->text(), "Delay");
    EXPECT_TRUE(r.ImagesEqual());
    Texts& texts = r.Window().GetTexts();
    r.Window().SetLanguage(Language::ChineseGB);
    EXPECT_EQ(r.Find<QLabel>("lbEchoDelay")->text(), texts.Text("SID_OUT5_DELAY_MONO"));
    r.Click("rzbEchoStereo");
    EXPECT_EQ(r.Find<QLabel>("lbEchoRepeat")->text(), texts.Text("SID_OUT5_REPEAT_STEREO"));
    EXPECT_EQ(r.Model().image.effects.echoDelayB, 178);
}

// Dance shows the dance set; Auto disables the set's controls and keeps what they show;
// Manual from Auto takes the voice set.
TEST(StripOutputMode, TheSetInUseIsShownAndAutoLocksIt) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    r.Move("isMicBalOut1", 10); // voice set
    r.Click("vrbHiModeDance");
    EXPECT_EQ(r.Take(), (std::vector<Bytes>{FrameOf(CM_MCS_BAL(kBox, 3, 0, 10)),
                                            FrameOf(CM_MCS_CMD(kBox, Cmd::HiMode, 2))}));
    EXPECT_EQ(r.Find<QSlider>("isMicBalOut1")->value(), 90);
    EXPECT_EQ(r.Find<QSlider>("isMicBalBackupOut1")->value(), 90);
    r.Click("vrbHiModeManual"); // a set is in use already: nothing changes
    EXPECT_TRUE(r.Find<LPowerButton>("vrbHiModeDance")->Active());
    EXPECT_TRUE(r.Find<LPowerButton>("vrbHiModeManual")->Active());
    r.Move("isMicBalOut1", 20);
    EXPECT_EQ(r.Model().image.danceOutputs[0].mix[0], 20);
    EXPECT_EQ(r.Model().image.voiceOutputs[0].mix[0], 10);

    r.Click("vrbHiModeAuto");
    EXPECT_EQ(r.Take(), (std::vector<Bytes>{FrameOf(CM_MCS_BAL(kBox, 3, 0, 20)),
                                            FrameOf(CM_MCS_CMD(kBox, Cmd::HiMode, 0))}));
    for (const char* name : {"isMicBalOut1", "cvdRvbBalBackupOut4", "isLowCutFreqOut3",
                             "fftDrawOut2", "vrbHiModeVoice", "vrbHiModeDance"})
        EXPECT_FALSE(r.Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(r.Find<QWidget>("isLDelayOut1")->isEnabled());
    // In Auto a refresh leaves the output sets as they were shown.
    r.Model().image.danceOutputs[0].mix[0] = 55;
    r.Window().RefreshAll();
    EXPECT_EQ(r.Find<QSlider>("isMicBalOut1")->value(), 20);
    r.Model().image.danceOutputs[0].mix[0] = 20;

    r.Click("vrbHiModeManual");
    EXPECT_EQ(r.Model().image.system.hiMode, 1);
    EXPECT_TRUE(r.Find<LPowerButton>("vrbHiModeVoice")->Active());
    EXPECT_TRUE(r.Find<QWidget>("isMicBalOut1")->isEnabled());
    EXPECT_EQ(r.Find<QSlider>("isMicBalOut1")->value(), 10);
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_CMD(kBox, Cmd::HiMode, 1))});
    EXPECT_TRUE(r.ImagesEqual());
}

// Linking asks first: Cancel leaves everything; OK copies the mic whose page is shown, and
// the pages, captions and gain page follow; "A B" separates again.
TEST(StripMicRouting, LinkingAsksCopiesAndSeparates) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    auto* dialog = w.findChild<MicRoutingDialog*>("fmMicABSelect");
    ASSERT_NE(dialog, nullptr);
    // The default image has the mics linked.
    EXPECT_FALSE(w.PageButton(1)->isEnabled());
    EXPECT_EQ(w.PageButton(0)->text(), w.GetTexts().Text("SID_VOL_MIC"));

    w.ShowPage(0);
    r.Click("vrbMicAorB");
    EXPECT_EQ(r.Take(), std::vector<Bytes>{FrameOf(CM_MCS_CMD(kBox, Cmd::MicRouting, 2))});
    EXPECT_EQ(r.Model().image.system.micLink, 0);
    EXPECT_TRUE(w.PageButton(1)->isEnabled());
    EXPECT_EQ(r.Find<QLabel>("lbGainInA")->text(), "A Gain");
    EXPECT_TRUE(r.Find<LPowerButton>("vrbMicAorB")->Active());
    EXPECT_FALSE(r.Find<QWidget>("lbFftGainInA")->isVisibleTo(w.PlotGroup(kGainPage)));

    // Cancel on the mic A page.
    r.Click("vrbMicAandB");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("lbMessage")->text(), "Are you Sure to Copy A to A+B?");
    dialog->findChild<QPushButton*>("bnCancel")->click();
    EXPECT_FALSE(r.Find<LPowerButton>("vrbMicAandB")->Active());
    EXPECT_EQ(r.Model().image.system.micLink, 0);
    EXPECT_TRUE(r.Take().empty());

    // OK on the mic B page: B is copied over A, the A page shows the pair.
    r.Move("isGainInB", 17);
    w.GetCurves().gainPageMicB = true;
    w.ShowPage(1);
    r.Click("vrbMicAandB");
    EXPECT_EQ(dialog->findChild<QLabel*>("lbMessage")->text(), "Are you Sure to Copy B to A+B?");
    dialog->findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(r.Take(), (std::vector<Bytes>{FrameOf(CM_MCS_GAIN(kBox, 1, 17)),
                                            FrameOf(CM_MCS_CMD(kBox, Cmd::MicRouting, 1))}));
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_FALSE(w.PageButton(1)->isEnabled());
    EXPECT_FALSE(w.GetCurves().gainPageMicB);
    EXPECT_EQ(r.Find<QSlider>("isGainInA")->value(), 17);
    EXPECT_EQ(r.Find<QLabel>("lbGainInA")->text(), "AB Gain");
    EXPECT_TRUE(r.ImagesEqual());

    // The captions stay with the link through a language switch.
    w.SetLanguage(Language::ChineseGB);
    EXPECT_EQ(w.PageButton(0)->text(), w.GetTexts().Text("SID_VOL_MIC"));
    EXPECT_EQ(r.Find<QLabel>("lbFftChannelInA")->text(), w.GetTexts().Text("SID_VOL_MIC"));
    EXPECT_FALSE(w.PageButton(1)->isEnabled());
}

// Focus on an echo control brings the echo's band table forward, on a reverb control the
// reverb's; the direct sound leaves it.
TEST(StripEffectView, FocusBringsTheEffectsBandTableForward) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    w.ShowPage(kEffectPage);
    w.activateWindow();
    auto* stack = r.Find<QStackedWidget>("stkEqOut5");
    auto focus = [&](const char* name) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(r.Find<QWidget>(name), &in);
    };
    focus("isRvbTime");
    EXPECT_TRUE(r.Find<QPushButton>("rzbEqSelRvb")->isChecked());
    EXPECT_EQ(stack->currentWidget()->objectName(), "rzgEqOut6");
    focus("isEchoDouble");
    EXPECT_EQ(stack->currentWidget()->objectName(), "rzgEqOut6");
    focus("rzbEchoType1");
    EXPECT_TRUE(r.Find<QPushButton>("rzbEqSelEcho")->isChecked());
    EXPECT_EQ(stack->currentWidget()->objectName(), "rzgEqOut5");
}

// A whole-window refresh shows every family from the model and sends nothing.
TEST(StripRefresh, ShowsEveryFamilyAndSendsNothing) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    UnitImage& i = r.Model().image;
    i.inputs[0].polarity = 1;
    i.inputs[1].fbtLevel = 4;
    i.inputs[1].gate = 1;
    i.inputs[2].musicSource = 4;
    i.inputs[2].keyShift = 2;
    i.inputs[2].limit = 77;
    i.inputs[2].bgmGain = 12;
    i.voiceOutputs[1].delayA = 96;
    i.voiceOutputs[2].agc = 7;
    i.voiceOutputs[3].compThreshold = 100;
    i.voiceOutputs[3].polarity = 1;
    i.voiceOutputs[0].mix[1] = 44;
    i.system.muteFlags = 1 << 8;
    i.system.micLimit = 66;
    i.system.micEqBypass = 1;
    i.effects.echoStereo = 1;
    i.effects.echoType = 1;
    i.effects.reverbReflect = 3;
    r.Window().RefreshAll();
    EXPECT_TRUE(r.Take().empty());
    const Shown shown[] = {
        {"rzbInvInA", "Inverse"},
        {"rzbFbtLevel4InB", true},
        {"rzbGateInB", "ON"},
        {"rzbBackupIn4", true},
        {"rzbIn4", true},
        {"cvdKeyShiftInC", "b3"},
        {"cvdLimitBackupInC", " 77"},
        {"udLimitInC", 77},
        {"cvdBgmGain", " 12"},
        {"cvdDelayOut2", "2.00ms"},
        {"edOut3Agc", "  -3.5dB"},
        {"udOut3Agc", -7},
        {"isCompThresholdOut4", 20},
        {"cvdCompThresholdOut4", " +10.0dB"},
        {"rzbPhaseOut4", "Inverse"},
        {"isMusicBalBackupOut1", 44},
        {"rzbGainMuteOut4R", true},
        {"rzbGainMuteBackupOut4R", true},
        {"rzbGainMuteOut4", false},
        {"cvdMicLimitBackup1", " 66"},
        {"vrbMicEqBypass", true},
        {"rzbEchoStereo", true},
        {"rzbEchoType2", true},
        {"lbEchoDelay", "LDelay"},
        {"cvdRvbReflect", "  3"},
    };
    for (const Shown& s : shown)
        ExpectShown(r, s);
    // Trackbars say their physical value.
    EXPECT_EQ(r.Find<QSlider>("isDelayOut2")->toolTip(), "2.00ms  0.69M");
    EXPECT_EQ(r.Find<QSlider>("isRvbTime")->toolTip(), "1.49s");
    EXPECT_EQ(r.Find<QSlider>("isCompThresholdOut4")->toolTip(), "+10.0dB");
}

// Tab follows the page's table and passes the value boxes by.
TEST(StripKeyboard, TabFollowsThePageTable) {
    StripRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    w.ShowPage(2);
    QWidget* page = w.ParamGroup(2);
    std::vector<QString> expected;
    for (const ControlRow& row : MusicPageTable().controls) {
        auto* c = page->findChild<QWidget*>(QString::fromStdString(row.name));
        if (c && c->isVisible() && (c->focusPolicy() & Qt::TabFocus))
            expected.push_back(c->objectName());
    }
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(r.Find<QWidget>("cvdDvdGain")->focusPolicy(), Qt::NoFocus);
    // The table's controls come in the table's order (band buttons may sit between them).
    std::vector<QString> walked{expected[0]};
    QWidget* at = page->findChild<QWidget*>(expected[0]);
    for (int guard = 0; guard < 2000 && walked.size() < expected.size(); ++guard) {
        at = at->nextInFocusChain();
        if (std::find(expected.begin(), expected.end(), at->objectName()) != expected.end() &&
            at->objectName() != walked.back())
            walked.push_back(at->objectName());
    }
    EXPECT_EQ(walked, expected);
}
