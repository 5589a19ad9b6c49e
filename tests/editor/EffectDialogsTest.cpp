// The effect dialogs, the templates, the test signal, the frame monitor and the help viewers,
// against an in-process box.
#include "DialogTestKit.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/Meters.h"
#include "editor/dialogs/CommandCatalogue.h"
#include "editor/dialogs/CompressorDialog.h"
#include "editor/dialogs/HelpViewer.h"
#include "editor/dialogs/HidDataDialog.h"
#include "editor/texts/Texts.h"
#include "model/Templates.h"
#include "support/EditorRig.h"
#include "widgets/LCompCurve.h"
#include "widgets/LRectLed.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTextBrowser>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

// Menu items are looked up first, so a name such as "Tone" triggers its action and a name the
// menus do not know is taken as the object name of a push button. The button is used without a
// null check, so the name has to exist in one of the two places.
void Open(MainWindow& w, const char* opener) {
    if (QAction* item = w.Menus().Item(opener))
        item->trigger();
    else
        w.findChild<QPushButton*>(opener)->click();
}

// Looks for the dialog first and then inside it, so equal object names in two dialogs do not get
// mixed up. Gives null when the dialog or the child is missing, or when the child is not a T.
// Asking for QAbstractButton serves push and radio buttons alike.
template <class T> T* In(const char* dialog, MainWindow& w, const char* name) {
    QDialog* d = w.findChild<QDialog*>(dialog);
    return d ? d->findChild<T*>(name) : nullptr;
}

} // namespace

// Each control sends the command its dialog gives it, in order, and nothing else.
TEST(EffectDialogs, ControlsSendTheirCommands) {
    // The rows below share one box and one window, so what a row changes is still in place for the
    // rows after it and for the checks after the loop.
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    const LUnitControl& model = w.Session().Model();
    // Being constexpr, this can be used inside the lambdas with an empty capture list.
    constexpr uint8_t a = Address::Box;
    using Act = std::function<void(MainWindow&)>;
    // Captures by copy, as the returned function runs long after this call has ended. QSlider
    // signals a change of value only when the value differs, so a row must pick a value the slider
    // does not already show, or nothing is sent and the wait below runs out.
    auto slide = [](const char* dialog, const char* name, int value) -> Act {
        return [=](MainWindow& w) { In<QSlider>(dialog, w, name)->setValue(value); };
    };
    auto press = [](const char* dialog, const char* name) -> Act {
        return [=](MainWindow& w) { In<QAbstractButton>(dialog, w, name)->click(); };
    };
    // The expected frames are a function, not a list, because several rows fill in model values
    // that are known only once the control has been used.
    struct Row {
        const char* opener;
        const char* dialog;
        Act act;
        std::function<std::vector<Bytes>()> expected;
    };
    // The order matters for the BBE rows: bnExpert comes before rzbMode2, and the checks after the
    // loop look at the state both have left behind.
    const Row rows[] = {
        {"rzbCompOut2", "fmComp", slide("fmComp", "isAttack", 9),
         [&] {
             // The command carries the whole compressor setting, so moving one slider resends the
             // other three values from the model. Only the 9 is written out, as it is the value
             // under test. Channel 4 is Out2, and Out1 in the next row is 3.
             const CompValues c = model.GetComp(ChannelIndex::Out2);
             return std::vector<Bytes>{
                 Frame(CM_MCS_COMP(a, 4, c.ratio, 9, c.release, c.threshold))};
         }},
        {"rzbCompOut1", "fmComp", slide("fmComp", "isRatio", 15),
         [&] {
             // Same command with the ratio changed: 15 takes the first value's place, and attack,
             // release and threshold must come through as the model has them.
             const CompValues c = model.GetComp(ChannelIndex::Out1);
             return std::vector<Bytes>{
                 Frame(CM_MCS_COMP(a, 3, 15, c.attack, c.release, c.threshold))};
         }},
        {"Rvb", "fmRvb", slide("fmRvb", "isGain0", 100),
         [] { return std::vector<Bytes>{Frame(CM_MCS_DSP_THOUSAND(a, 730338, 1000))}; }},
        {"Rvb", "fmRvb", slide("fmRvb", "isGain5", 0),
         [] { return std::vector<Bytes>{Frame(CM_MCS_DSP_THOUSAND(a, 730351, 0))}; }},
        {"Rvb", "fmRvb", slide("fmRvb", "isDelay5", 500),
         [] { return std::vector<Bytes>{Frame(CM_MCS_WRITE_DSP_DIR(a, 730355, 500))}; }},
        {"Rvb", "fmRvb", slide("fmRvb", "isRightOutDelay6", 42),
         [] { return std::vector<Bytes>{Frame(CM_MCS_WRITE_DSP_DIR(a, 730400, 42))}; }},
        {"Rvb", "fmRvb", slide("fmRvb", "isRvbEarlyReflectGain", 30),
         [] { return std::vector<Bytes>{Frame(CM_MCS_DSP_THOUSAND(a, 730595, 300))}; }},
        {"Rvb", "fmRvb", press("fmRvb", "rzbExciterInv"), // down at start: released sends 1
         [] { return std::vector<Bytes>{Frame(CM_MCS_WRITE_DSP_DIR(a, 730216, 1))}; }},
        {"Rvb", "fmRvb", press("fmRvb", "rzbEchoInv"),
         [] { return std::vector<Bytes>{Frame(CM_MCS_WRITE_DSP_DIR(a, 729557, 1))}; }},
        {"Rvb", "fmRvb", press("fmRvb", "rzbHallB"),
         [] {
             // One press sends seven separate writes. The addresses run in two groups, 730342 to
             // 730345 and 730354 to 730356, and the comparison is on the whole list, so a swapped
             // pair fails as much as a wrong value.
             std::vector<Bytes> f;
             const uint32_t at[] = {730342, 730343, 730344, 730345, 730354, 730355, 730356};
             const uint32_t hallB[] = {1182, 989, 813, 612, 411, 286, 176};
             for (int k = 0; k < 7; ++k)
                 f.push_back(Frame(CM_MCS_WRITE_DSP_DIR(a, at[k], hallB[k])));
             return f;
         }},
        {"rzsExciterSetupInB", "fmExciter", slide("fmExciter", "isExciterLowGain", 7),
         [&] {
             // Only the gain moves. The frequency in the same command has to be the one the model
             // already holds for input 1.
             return std::vector<Bytes>{
                 Frame(CM_MCS_BBE_XOVER(a, 1, 7, model.image.inputs[1].exciterLowFreq, 2))};
         }},
        {"rzsExciterSetupInA", "fmExciter", press("fmExciter", "bnBypass"),
         [&] {
             // Read after the click, so the row checks that the wire agrees with the model, not
             // which mode the bypass button gives. The box is compared with the model in the same
             // way after the loop.
             return std::vector<Bytes>{
                 Frame(CM_MCS_MIC_EXCITER(a, 0, model.image.inputs[0].exciterMode))};
         }},
        {"rzsBBESetup", "fmBbe", press("fmBbe", "bnExpert"),
         [] {
             // One click gives two commands, band 4 first and then band 1. The 242 sent for band 1
             // is the value found in exciterHighFreq after the loop.
             return std::vector<Bytes>{Frame(CM_MCS_BBE_XOVER(a, 2, 10, 57, 4)),
                                       Frame(CM_MCS_BBE_XOVER(a, 2, 14, 242, 1))};
         }},
        {"rzsBBESetup", "fmBbe", press("fmBbe", "rzbMode2"),
         [] { return std::vector<Bytes>{Frame(CM_MCS_BBE(a, 2))}; }},
        {"EchoEbEq1", "fmEchoFbEq", slide("fmEchoFbEq", "isEchoEqFreq3", 200),
         [] { return std::vector<Bytes>{Frame(CM_MCS_ECHO_FB_EQ(a, 2, 0, 200, 0))}; }},
        {"EchoEbEq1", "fmEchoFbEq",
         [](MainWindow& w) {
             // A combo box reports a new index only if it differs, so the row needs the type to be
             // something other than 0 beforehand. It also keeps to currentIndexChanged, since
             // activated is not emitted for a change made from code.
             In<QComboBox>("fmEchoFbEq", w, "rzcEchoEqType1")->setCurrentIndex(0);
         },
         [] { return std::vector<Bytes>{Frame(CM_MCS_ECHO_FB_EQ(a, 0, 1, 23, 0))}; }},
        {"Tone", "fmTest", press("fmTest", "rbWhiteNoise"),
         [] { return std::vector<Bytes>{Frame(CM_MCS_WORK_MODE(a, 2, 0))}; }},
    };
    // Each pass opens the dialog, acts on one control, compares the traffic and closes the dialog
    // again.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.opener) + " " + r.dialog);
        Open(w, r.opener);
        QDialog* d = Shown(w, r.dialog);
        ASSERT_NE(d, nullptr);
        // Taken after the dialog is up, so the comparison covers the control's own frames and not
        // what opening may have sent.
        const size_t before = rig.channels.log.sent.size();
        r.act(w);
        // The wait ends as soon as enough frames are there, which alone would miss a surplus. The
        // extra 20 of pumping gives late or doubled frames time to arrive before the lists are
        // compared.
        ASSERT_TRUE(WaitFor(
            [&] { return Changes(rig.channels.log, before).size() >= r.expected().size(); }));
        PumpFor(20);
        EXPECT_EQ(Changes(rig.channels.log, before), r.expected());
        d->close();
    }
    // What the model keeps of them: the exciter band and switch, the BBE mode and bands.
    EXPECT_EQ(model.image.inputs[1].exciterLowGain, 7);
    // The row for this switch did not spell out a mode, so the box is held against the model here.
    EXPECT_EQ(box.Image().inputs[0].exciterMode, model.image.inputs[0].exciterMode);
    EXPECT_EQ(model.image.inputs[2].exciterMode, 2);
    EXPECT_EQ(model.image.inputs[2].exciterHighFreq, 242);
    EXPECT_EQ(box.Image().inputs[2].exciterMode, 2);
    EXPECT_EQ(In<QAbstractButton>("fmRvb", w, "rzbEchoInv")->text(), "EchoInverse");
    // The slider counts in percent and the command in thousandths: 100 went out as 1000 and reads
    // 100%, just as 30 went out as 300 for the early reflections.
    EXPECT_EQ(In<QLineEdit>("fmRvb", w, "cvdGain0")->text(), " 100%");
}

// The compressor dialog: loading sends nothing and leaves the page alone; a threshold change
// moves the page's slider and sends; the curve follows; the LED follows the box.
TEST(EffectDialogs, CompressorCurveTextsAndLed) {
    SimBox box;
    // Set before the rig links, so these values reach the editor as the box's own state and not
    // through a change made in the dialog.
    box.MutableImage().voiceOutputs[0].compThreshold = 100; // +10 dB
    box.MutableImage().voiceOutputs[0].compRatio = 9;       // 1:4.0
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    auto* page = rig.Find<QSlider>("isCompThresholdOut1");
    const int pageBefore = page->value();
    // Taken before the dialog opens, so that anything sent while loading would show up in the
    // check below.
    const size_t before = rig.channels.log.sent.size();
    Open(w, "rzbCompOut1");
    auto* comp = w.findChild<CompressorDialog*>("fmComp");
    ASSERT_TRUE(Shown(w, "fmComp"));
    EXPECT_EQ(comp->windowTitle(), "Compressor Setting");
    EXPECT_EQ(comp->Channel(), 3);
    EXPECT_TRUE(Changes(rig.channels.log, before).empty());
    EXPECT_EQ(page->value(), pageBefore);
    // The slider moves in half decibels around 0 and the stored value is the slider plus 80: 100 -
    // 80 = 20, and 20 / 2 = +10.0 dB.
    auto* threshold = comp->findChild<QSlider*>("isThreshold");
    EXPECT_EQ(threshold->value(), 20);
    EXPECT_EQ(comp->findChild<QLineEdit*>("cvdThreshold")->text(), " +10.0dB");
    EXPECT_EQ(comp->findChild<QLineEdit*>("cvdRatio")->text(), "1:4.0");
    // Knee at +10 dB, then a quarter of the rise: +20 dB out at +12.5 dB in.
    const std::vector<QPointF> knee = {{12.5, 20}, {10, 10}, {-40, -40}};
    EXPECT_EQ(comp->Curve()->Curve(), knee);
    // The marker is not exactly on the knee at (10, 10) but 0.4 to the left and 0.2 above.
    EXPECT_EQ(comp->Curve()->Marker(), QPointF(9.6, 10.2));

    // A slider position pair and the three curve points it must give. Thresholds are in half
    // decibels, so 40 is +20 dB and -20 is -10 dB.
    struct Case {
        int threshold, ratio;
        std::vector<QPointF> curve;
    };
    const Case cases[] = {
        {40, 7, {{20, 20}, {20, 20}, {-40, -40}}},      // at the top: the diagonal for any ratio
        {40, 15, {{20, 20}, {20, 20}, {-40, -40}}},     //
        {-20, 0, {{20, 20}, {-10, -10}, {-40, -40}}},   // 1:1.0: the diagonal
        {-20, 15, {{-10, 20}, {-10, -10}, {-40, -40}}}, // Limit: straight up at the threshold
    };
    // The curve is read straight after the sliders are set, with no pumping between, so the dialog
    // has to redraw it within the slider's own signal.
    for (const Case& c : cases) {
        threshold->setValue(c.threshold);
        comp->findChild<QSlider*>("isRatio")->setValue(c.ratio);
        EXPECT_EQ(comp->Curve()->Curve(), c.curve) << c.threshold << " " << c.ratio;
    }
    EXPECT_EQ(comp->findChild<QLineEdit*>("cvdRatio")->text(), "Limit");
    // The last case left the threshold at -20 and the ratio at 15. The page slider uses the same
    // scale as the dialog, and the model stores -20 + 80 = 60.
    EXPECT_EQ(page->value(), -20);
    EXPECT_EQ(w.Session().Model().image.voiceOutputs[0].compThreshold, 60);
    // The model changes at once, but the box learns of it over the link, so this check has to
    // wait.
    EXPECT_TRUE(WaitFor([&] { return box.Image().voiceOutputs[0].compRatio == 15; }));

    // Attack and release count from 0 while the shown time starts at 1 ms, so 0 reads 1 ms and 998
    // reads 999 ms.
    comp->findChild<QSlider*>("isAttack")->setValue(0);
    comp->findChild<QSlider*>("isRelease")->setValue(998);
    EXPECT_EQ(comp->findChild<QLineEdit*>("cvdAttack")->text(), "  1ms");
    EXPECT_EQ(comp->findChild<QLineEdit*>("cvdRelease")->text(), "999ms");

    // The box's compressor activity: bit 0 is Out1, the output the dialog serves.
    LinkManager& link = w.Session().Link();
    // Hands a finished reply frame straight to the link manager as if the box had sent it. That
    // makes the LED change within the call, so the checks need no waiting.
    auto activity = [&](uint8_t bits) {
        const uint8_t payload[] = {bits};
        link.OnLinkFrame(EncodeFrameBytes(Address::Box, Address::Editor, Reply::CompLeds, payload),
                         0, 0);
    };
    activity(0b0001);
    EXPECT_TRUE(comp->Led()->Active());
    // Only Out2 is active now, which must not light the LED of a dialog serving Out1.
    activity(0b0010);
    EXPECT_FALSE(comp->Led()->Active());
    // Lights the LED again before the output is switched. Without this it would already be dark,
    // and the check that it starts off would prove nothing.
    activity(0b0001);
    Open(w, "rzbCompOut2"); // another output: the LED starts off and follows bit 1
    EXPECT_FALSE(comp->Led()->Active());
    activity(0b0010);
    EXPECT_TRUE(comp->Led()->Active());
}

// Each template overwrites the effect settings; the box holds them and the page shows them.
TEST(EffectDialogs, TemplatesLoadIntoTheBox) {
    SimBox box;
    // A starting value the slider must show after linking, which proves that isGainOut5 is fed
    // from the box before any template is loaded.
    box.MutableImage().effects.effectVolume = 70;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    auto* volume = rig.Find<QSlider>("isGainOut5");
    ASSERT_EQ(volume->value(), 70);
    const char* items[] = {"Effect1", "Effect2", "Effect3", "Effect4", "Effect5", "Effect6"};
    // The index picks both the menu item and the table row, so Effect1 is row 0. Each template is
    // loaded over the one before it, with no reset between.
    for (int n : {3, 2, 5, 1, 4, 0}) {
        SCOPED_TRACE(items[n]);
        w.Menus().Item(items[n])->trigger();
        const EffectRecord& t = kTemplates[size_t(n)];
        const EffectRecord& e = box.Image().effects;
        // Every word the template sends (its reverb polarity is not sent).
        auto held = [&] {
            const std::pair<int, int> words[] = {
                {e.echoPreDelay, t.echoPreDelay},   {e.echoDelayA, t.echoDelayA},
                {e.echoDelayB, t.echoDelayB},       {e.echoRepeatA, t.echoRepeatA},
                {e.echoRepeatB, t.echoRepeatB},     {e.echoLevel, t.echoLevel},
                {e.echoDirect, t.echoDirect},       {e.echoType, t.echoType},
                {e.echoStereo, t.echoStereo},       {e.reverbPreDelay, t.reverbPreDelay},
                {e.reverbSpace, t.reverbSpace},     {e.reverbExciter, t.reverbExciter},
                {e.reverbReflect, t.reverbReflect}, {e.reverbLevel, t.reverbLevel},
                {e.reverbTime, t.reverbTime},       {e.effectVolume, t.effectVolume},
                {e.effectLimit, t.effectLimit},
            };
            for (const auto& [held, wanted] : words)
                if (held != wanted) return false;
            return std::memcmp(e.echoSlots, t.echoSlots, sizeof t.echoSlots) == 0 &&
                   std::memcmp(e.reverbSlots, t.reverbSlots, sizeof t.reverbSlots) == 0;
        };
        EXPECT_TRUE(WaitFor(held));
        // The model takes the template as a whole, so here the full record is compared, including
        // the reverb polarity that the box is not sent.
        EXPECT_EQ(std::memcmp(&w.Session().Model().image.effects, &t, sizeof t), 0);
        EXPECT_EQ(volume->value(), t.effectVolume);
    }
}

// The test signal: a source sends the sine index chosen so far; choosing a frequency picks
// the sine; showing and closing send nothing.
TEST(EffectDialogs, TestSignalEdgeCases) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    // Taken before the dialog opens, so the final comparison also covers showing and closing it.
    const size_t before = rig.channels.log.sent.size();
    Open(w, "Tone");
    QDialog* d = Shown(w, "fmTest");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->findChild<QAbstractButton*>("rbAnalogIn")->isChecked());
    auto* frequency = d->findChild<QComboBox*>("cbSineFreq");
    EXPECT_EQ(frequency->count(), 31);
    // The list index is what goes on the wire: 1KHz is entry 17 of 0 to 30, and 17 is the second
    // value of the sine command below.
    EXPECT_EQ(frequency->itemText(17), "1KHz");
    // This button is already checked, yet the click must still send its command. It is the first
    // of the three frames expected below.
    d->findChild<QAbstractButton*>("rbAnalogIn")->click();
    d->findChild<QAbstractButton*>("rbPinkNoise")->click();
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. The signal is therefore emitted by hand, and the two lines together must give a single
    // command.
    frequency->setCurrentIndex(17);
    Q_EMIT frequency->activated(17);
    EXPECT_TRUE(d->findChild<QAbstractButton*>("rbSineWave")->isChecked());
    Click(d, "bnExit");
    EXPECT_FALSE(d->isVisible());
    // Leaves time for anything that closing might send, so that it would appear in the comparison.
    PumpFor(30);
    // The first value is the source and the second the sine index. Analog in and pink noise carry
    // 0, because no frequency had been chosen when they were clicked. The sine carries 17.
    EXPECT_EQ(Changes(rig.channels.log, before),
              (std::vector<Bytes>{Frame(CM_MCS_WORK_MODE(Address::Box, 0, 0)),
                                  Frame(CM_MCS_WORK_MODE(Address::Box, 1, 0)),
                                  Frame(CM_MCS_WORK_MODE(Address::Box, 3, 17))}));
    // Opening again must keep the chosen source and frequency, and still leave the count at three
    // frames.
    Open(w, "Tone");
    ASSERT_TRUE(Shown(w, "fmTest"));
    EXPECT_TRUE(d->findChild<QAbstractButton*>("rbSineWave")->isChecked());
    EXPECT_EQ(frequency->currentIndex(), 17);
    d->close();
    EXPECT_EQ(Changes(rig.channels.log, before).size(), 3u);
}

// The frame monitor lists lines only while shown, follows the newest, and keeps them hidden.
TEST(EffectDialogs, HidMonitorFollowsTheLink) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    LinkManager& link = w.Session().Link();
    auto* monitor = w.findChild<HidDataDialog*>("fmHidData");
    // Arrives before the monitor is shown and so must not be listed. That is why two lines are
    // expected below and not three.
    link.OnMonitorLine("NET W 10 02 00 01 01 10 10 03 11");
    w.Menus().Item("HidData")->trigger();
    ASSERT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->isModal());
    link.OnMonitorLine("NET W 10 02 00 01 01 52 10 03 53");
    link.OnMonitorLine("NET R 10 02 01 00 01 01 10 03 13");
    QListWidget* list = monitor->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    // Closing only hides the monitor, so its two lines stay until the clear button empties the
    // list, which works on the hidden window too.
    monitor->close();
    EXPECT_EQ(list->count(), 2);
    Click(monitor, "bnClear");
    EXPECT_EQ(list->count(), 0);
}

// Every help viewer opens in both languages with its document; the RS-232 tables come from
// the code's command list; sizes, centring and scrolling follow the viewer's rules.
TEST(HelpViewers, OpenInBothLanguagesWithTheirDocuments) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    // The menu item, the object names of its two viewers and the English title.
    struct Item {
        const char* menu;
        const char* english;
        const char* chinese;
        const char* caption;
    };
    const Item items[] = {
        {"WorkingStatusHelp", "fmWorkingStatusEnglish", "fmWorkingStatus", "Working Status Help"},
        {"Rs232Code", "fmRs232CodeEnglish", "fmRs232Code", "RS232 Code Table"},
        {"InfraredCode", "fmIrCodeEnglish", "fmIrCode", "Infrared Code Table"},
    };
    // GB and BIG5 both lead to the same Chinese viewer, so that one is opened twice with a
    // language change between.
    for (const Language language :
         {Language::English, Language::ChineseGB, Language::ChineseBIG5}) {
        // Has to come before the menu item is triggered, as the language in force decides which of
        // the two viewers opens.
        w.SetLanguage(language);
        for (const Item& item : items) {
            const bool english = language == Language::English;
            w.Menus().Item(item.menu)->trigger();
            auto* viewer =
                qobject_cast<HelpViewer*>(Shown(w, english ? item.english : item.chinese));
            ASSERT_NE(viewer, nullptr) << item.menu;
            const QString text = viewer->Browser()->toPlainText();
            // A lower bound that tells a loaded document from an empty or nearly empty one,
            // without tying the test to its exact text.
            EXPECT_GT(text.size(), 400) << item.menu;
            EXPECT_FALSE(viewer->Browser()->toHtml().contains("<!--")) << item.menu;
            // The expected title is found through the key bound to the menu item, so the menu and
            // the viewer have to share one text in each language.
            EXPECT_EQ(viewer->windowTitle(),
                      w.GetTexts().Plain(w.GetTexts().BoundKey(w.Menus().Item(item.menu))));
            if (english) {
                EXPECT_EQ(viewer->windowTitle(), item.caption);
            } else {
                EXPECT_TRUE(text.contains(QChar(0x7684))) << item.menu; // a Chinese text
            }
            viewer->close();
        }
    }
    // The command table holds every class and code of the code, with the frame examples.
    for (const bool chinese : {false, true}) {
        // Builds the document without opening a viewer, so both versions are checked regardless of
        // the language set last.
        const QString rs232 = HelpDocumentHtml(HelpViewer::Document::Rs232Code, chinese);
        for (const CatalogueRow& r : CommandCatalogueRows()) {
            if (r.kind == CatalogueKind::Command) {
                EXPECT_TRUE(rs232.contains(r.klass)) << r.klass;
            }
        }
        EXPECT_TRUE(rs232.contains("CM_MCS_BBE_XOVER</code></td><td><code>channel[1] gain[1] "
                                   "freq[2] band[1]"));
        EXPECT_TRUE(rs232.contains("10 02 00 01 01 52 10 03 53"));
        EXPECT_TRUE(rs232.contains("10 02 00 FD 05 B8 C0 A8 02 01 10 03 2A"));
    }

    // Widths are the window's outer widths.
    auto outer = [](HelpViewer& v, int width, int height) {
        // Takes the window frame's side borders off the wanted outer width, since resize sets the
        // inner width. The borders are known only for a window on screen, so the viewer is opened
        // first. The height is passed on as it is.
        v.resize(width - (v.frameGeometry().width() - v.width()), height);
    };
    HelpViewer& status = Actions(w).Help(HelpViewer::Document::WorkingStatus, false);
    status.open();
    outer(status, 800, 500);
    // A margin of 110 on both sides of 800 leaves 580 for the text. At 599 the same sum would give
    // 9.5, and the margin expected is 10.
    EXPECT_EQ(status.ContentLeft(), 110);
    outer(status, 599, 500);
    EXPECT_EQ(status.ContentLeft(), 10);
    HelpViewer& rs232 = Actions(w).Help(HelpViewer::Document::Rs232Code, false);
    rs232.open();
    outer(rs232, 900, 300);
    // This document is wider: 900 less twice 125 leaves 650.
    EXPECT_EQ(rs232.ContentLeft(), 125);
    QScrollBar* bar = rs232.Browser()->verticalScrollBar();
    // Starts from the top so that the positions below are exact distances. The window is kept low
    // at 300, and the text has to be long enough for a full step, or the scroll bar would stop
    // short.
    bar->setValue(0);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(rs232.Browser(), &pageDown);
    // Page Down moves by the height of the viewer itself, and Up then goes back by 30.
    EXPECT_EQ(bar->value(), rs232.height());
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(rs232.Browser(), &up);
    EXPECT_EQ(bar->value(), rs232.height() - 30);
    // A viewer closed while maximized must come back as a normal window of the standard size, not
    // as it was left.
    rs232.showMaximized();
    rs232.close();
    rs232.open();
    EXPECT_FALSE(rs232.isMaximized());
    EXPECT_EQ(rs232.size(), QSize(755, 666));
    rs232.close();
    status.close();
}

// The plain request rows take their argument bytes from the request table; the class rows
// add up to what the classes really put on the wire.
TEST(HelpViewers, CatalogueMatchesTheEncodedCommands) {
    // Adds up the byte counts of a row. Fields are separated by '|' and the count follows the last
    // ':', so the BBE crossover's channel, gain, freq and band give 1 + 1 + 2 + 1 = 5. A row
    // without fields gives 0.
    auto size = [](const CatalogueRow& row) {
        int total = 0;
        for (const QString& f : QString(row.fields).split('|', Qt::SkipEmptyParts))
            total += f.section(':', -1).toInt();
        return total;
    };
    // Only the payload lengths are used, so the argument values hardly matter. The password row
    // has one fixed total, which the payload for the two letters "ab" must match as well.
    const std::pair<const char*, Bytes> samples[] = {
        {"CM_MCS_COMP", CM_MCS_COMP(1, 3, 0, 0, 0, 0).GetPayload()},
        {"CM_MCS_PEQ", CM_MCS_PEQ(1, 0, 0, 0, 0).GetPayload()},
        {"CM_MCS_ECHO", CM_MCS_ECHO(1, 0, 0, 0, 0, 0).GetPayload()},
        {"CM_MCS_PASS_SUBMIT", CM_MCS_PASS_SUBMIT(1, "ab").GetPayload()},
        {"CM_MCS_DSP_THOUSAND", CM_MCS_DSP_THOUSAND(1, 0, 0).GetPayload()},
        {"CM_MCS_WRITE_DSP_DIR", CM_MCS_WRITE_DSP_DIR(1, 0, 0).GetPayload()},
        {"CM_MCS_BBE_XOVER", CM_MCS_BBE_XOVER(1, 0, 0, 0, 0).GetPayload()},
        {"CM_MCS_ECHO_FB_EQ", CM_MCS_ECHO_FB_EQ(1, 0, 0, 0, 0).GetPayload()},
    };
    int found = 0;
    for (const CatalogueRow& r : CommandCatalogueRows()) {
        if (r.kind == CatalogueKind::Command) {
            EXPECT_STRNE(r.klass, "") << r.name;
        }
        for (const auto& [klass, payload] : samples)
            if (std::string(r.klass) == klass) {
                ++found;
                EXPECT_EQ(size(r), int(payload.size())) << klass;
            }
    }
    // Without this count, a sample whose class is not in the catalogue would go unnoticed, because
    // its size check would simply not run.
    EXPECT_EQ(found, int(std::size(samples)));
    for (const CatalogueRow& r : CommandCatalogueRows()) {
        if (r.kind == CatalogueKind::Request && r.code == Cmd::SetModuleIp) {
            EXPECT_EQ(PayloadText(r), "octet1[1] octet2[1] octet3[1] octet4[1]");
        }
    }
}

// Every dialog shows texts of the language chosen and no key, in both languages.
TEST(EffectDialogs, DialogTextsFollowTheLanguage) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    const char* dialogs[] = {"fmStorePreset",  "fmRecallPreset", "fmStoreName", "fmFactory",
                             "fmConfirm",      "fmNetworkSetup", "fmChangeIp",  "fmLockSetup",
                             "fmLockPassWord", "fmComp",         "fmExciter",   "fmBbe",
                             "fmRvb",          "fmEchoFbEq",     "fmTest",      "fmHidData"};
    QString englishTitle;
    // English comes second, so its pass starts from dialogs that show Chinese and proves that the
    // texts change back.
    for (const Language language : {Language::ChineseGB, Language::English}) {
        w.SetLanguage(language);
        for (const char* name : dialogs) {
            auto* d = w.findChild<QDialog*>(name);
            ASSERT_NE(d, nullptr) << name;
            // Shown directly rather than through its menu item or button. show returns at once, so
            // the loop can go on to the texts.
            d->show();
            EXPECT_FALSE(d->windowTitle().isEmpty()) << name;
            for (QWidget* child : d->findChildren<QWidget*>()) {
                // Stays empty for widgets that are not a label, button or group box, and an empty
                // text passes the check.
                QString text;
                if (auto* l = qobject_cast<QLabel*>(child)) text = l->text();
                if (auto* b = qobject_cast<QAbstractButton*>(child)) text = b->text();
                if (auto* g = qobject_cast<QGroupBox*>(child)) text = g->title();
                EXPECT_FALSE(text.startsWith("SID_"))
                    << name << " " << child->objectName().toStdString();
            }
            d->hide();
        }
        if (language == Language::English)
            englishTitle = w.findChild<QDialog*>("fmComp")->windowTitle();
    }
    EXPECT_EQ(englishTitle, "Compressor Setting");
}
