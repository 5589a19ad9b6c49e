// Importing a filter list into a channel through the preview, exporting one, and undo/redo of
// the user's edits: each gesture one step, and undoing every step leaves the box as it was.
#include "editor/EditHistory.h"

#include "DialogTestKit.h"
#include "EqTestKit.h"
#include "editor/DialogActions.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/EqImportDialog.h"
#include "editor/dialogs/EqResetDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "eqfile/EqImport.h"
#include "eqfile/EqTextParser.h"
#include "widgets/LPowerButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <random>

using namespace kv90;
using namespace kv90::test;

namespace {

// Drives the editor window through its menus and widgets and checks what the model and the box
// hold afterwards. The tests of import and random edits keep a copy of both images, act, wait for
// Settle so that queued frames have been dealt with, and compare; FirstDifference gives -1 when
// two images are equal. File questions are answered by the scripted chooser, so its names must be
// set before the menu item is triggered. Gestures supplies the seeded edits for the long run, and
// the undo stack's count shows how many steps they made.
constexpr const char* kRoomEq = "Filter Settings file\n"
                                "Equaliser: Generic\n"
                                "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  2.00\n"
                                "Filter  2: ON  PK       Fc  125.0 Hz  Gain  -3.5 dB  Q  4.10\n"
                                "Filter  3: ON  LS       Fc   80.0 Hz  Gain   2.0 dB\n"
                                "Filter  4: OFF PK       Fc  440.0 Hz  Gain  -2.0 dB  Q  1.00\n"
                                "Filter  5: ON  PK       Fc 1,000 Hz  Gain   1.5 dB  Q  0.70\n"
                                "Filter  6: ON  None\n"
                                "Filter  7: ON  HS       Fc 8000 Hz  Gain  -4.0 dB\n"
                                "Filter  8: ON  HP       Fc   35.0 Hz\n";

// The QFile is closed when it goes out of scope, so the text is on disk before the editor opens
// the path. Opening for write truncates, so the same name can be used again. The check is an
// EXPECT because gtest's ASSERT macros need a function that returns void.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

EditHistory& History(MainWindow& w) {
    return Actions(w).History();
}

void Trigger(MainWindow& w, const char* item) {
    w.Menus().Item(item)->trigger();
}

// The model's image with the editor's band bypass flags: what a step restores.
struct Kept {
    // Both images are held by value, so later edits do not reach them. The box is kept beside the
    // model because a model can be right while a frame never arrived.
    UnitImage image;
    UnitImage box;
};
Kept Keep(EqRig& r) {
    return {r.Model().image, r.box.Image()};
}

} // namespace

// Import into mic A: the preview shows both curves and the report and changes nothing; Apply
// sends the snapped bands, which the window shows; undo puts the box back to before, sending
// only the bands that changed; redo brings the import back.
TEST(EqImportEditor, PreviewApplyUndoRedo) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    QTemporaryDir dir;
    ScriptedChooser& files = ScriptFiles(w);
    files.opens = {WriteFile(dir, "room.txt", kRoomEq)};
    r.Show(0);
    const Kept before = Keep(r);
    // Frames are counted from here, before the dialog opens, so one sent by the preview itself
    // would show up below.
    const size_t mark = r.Mark();

    Trigger(w, "ImportEq");
    // Shown gives null if the dialog does not appear, and the cast keeps null, so the ASSERT
    // catches it. The failure text then quotes the message label, where a refused list gives its
    // reason.
    auto* preview = static_cast<EqImportDialog*>(Shown(w, "fmEqImport"));
    ASSERT_NE(preview, nullptr) << w.findChild<QLabel*>("lbMessage")->text().toStdString();
    EXPECT_EQ(preview->Plot()->PlotCount(), 2);
    const QString report = preview->Report()->toPlainText();
    for (const char* part :
         {"line 3 -> band 1", "line 5 -> band 3", "bypassed", "low cut", "largest difference"})
        EXPECT_TRUE(report.contains(part)) << part << "\n" << report.toStdString();
    // Waiting first gives a frame still in the queue time to go out; without it, the two checks
    // below could pass too early.
    EXPECT_TRUE(r.Settle());
    EXPECT_EQ(FirstDifference(r.Model().image, before.image), -1);
    EXPECT_TRUE(r.Sent(mark, Code::Peq).empty());

    preview->findChild<QPushButton*>("btnApply")->click();
    ASSERT_TRUE(r.Settle());
    // The expected bands come from the same parser and snapping code, called directly. The test
    // therefore proves that Apply carries their result to the model, not that their arithmetic is
    // right.
    const EqText text = ParseEqText(kRoomEq);
    const EqImport expected = SnapEqFilters(text.filters, 0);
    int changedBands = 0;
    for (int b = 0; b < kBandCount[0]; ++b) {
        const BandValue v = r.Model().GetBand(ChannelIndex::InA, b);
        EXPECT_EQ(v.gainFreq, expected.bands[size_t(b)].gainFreq) << "band " << b;
        EXPECT_EQ(v.qType, expected.bands[size_t(b)].qType) << "band " << b;
        EXPECT_EQ(r.Model().GetBandBypass(ChannelIndex::InA, b), bool(expected.bypass[size_t(b)]));
        const FilterSlot& old = before.image.inputs[0].slots[b];
        // A band counts once however many of its values differ. Bypass is tested separately
        // because a filter that is OFF can match the old slot in gain, frequency, Q and type and
        // still be a change.
        changedBands +=
            old.GainFreq() != v.gainFreq || old.QType() != v.qType || expected.bypass[size_t(b)];
    }
    ExpectEqShowsModel(r, 0);
    QUndoStack& stack = History(w).Stack();
    // All the bands, the bypass flags and the low cut go in as one step, so a single Undo must
    // take back the whole import.
    ASSERT_EQ(stack.count(), 1);
    const Kept imported = Keep(r);

    const size_t undoMark = r.Mark();
    Trigger(w, "Undo");
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(FirstDifference(r.box.Image(), before.box), -1);
    EXPECT_EQ(FirstDifference(r.Model().image, before.image), -1);
    // The exact count matters: resending an unchanged band would leave the box right but fail
    // here. The low cut travels in a frame of its own, hence the single HighPass frame below.
    EXPECT_EQ(int(r.Sent(undoMark, Code::Peq).size()), changedBands);
    EXPECT_EQ(r.Sent(undoMark, Code::HighPass).size(), 1u);
    ExpectEqShowsModel(r, 0);
    EXPECT_FALSE(w.Menus().Item("Undo")->isEnabled());
    EXPECT_TRUE(w.Menus().Item("Redo")->isEnabled());

    Trigger(w, "Redo");
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(FirstDifference(r.box.Image(), imported.box), -1);
    EXPECT_EQ(FirstDifference(r.Model().image, imported.image), -1);
    ExpectEqShowsModel(r, 0);
}

// Ten filters applied, undone and redone while the box is slow to answer: all the bands wait
// in the link's queue together, and every one of them reaches the box each time.
TEST(EqImportEditor, TenFiltersOnASlowBoxReachItEveryTime) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    r.rig.channels.log.replyDelayMs = 15;
    MainWindow& w = r.Window();
    QTemporaryDir dir;
    QByteArray list;
    // Frequencies grow as 50 * i * i, so i = 1 gives 50 Hz and i = 10 gives 5000 Hz. The gain is i
    // - 7 with ".5" appended as text: -6.5 dB for i = 1, -1.5 for i = 6, 0.5 for i = 7. No filter
    // is flat.
    for (int i = 1; i <= 10; ++i)
        list += "Filter " + QByteArray::number(i) + ": ON PK Fc " +
                QByteArray::number(50 * i * i) + " Hz Gain " + QByteArray::number(i - 7) +
                ".5 dB Q 1.5\n";
    ScriptFiles(w).opens = {WriteFile(dir, "ten.txt", list)};
    r.Show(0);
    const Kept before = Keep(r);

    Trigger(w, "ImportEq");
    auto* preview = static_cast<EqImportDialog*>(Shown(w, "fmEqImport"));
    ASSERT_NE(preview, nullptr) << w.findChild<QLabel*>("lbMessage")->text().toStdString();
    // Taken once the preview is open, so that only frames sent from Apply onward are counted.
    const size_t mark = r.Mark();
    preview->findChild<QPushButton*>("btnApply")->click();
    ASSERT_TRUE(r.Settle(8000));
    EXPECT_GE(r.Sent(mark, Code::Peq).size(), 10u);
    const Kept imported = Keep(r);
    // Shows that the import really altered the box; otherwise the comparisons after undo and redo
    // would pass with nothing sent.
    EXPECT_NE(FirstDifference(imported.box, before.box), -1);

    Trigger(w, "Undo");
    ASSERT_TRUE(r.Settle(8000));
    EXPECT_EQ(FirstDifference(r.box.Image(), before.box), -1);
    Trigger(w, "Redo");
    ASSERT_TRUE(r.Settle(8000));
    EXPECT_EQ(FirstDifference(r.box.Image(), imported.box), -1);
}

// A list that cannot be used is refused with the reader's message, before any preview, and
// nothing changes.
TEST(EqImportEditor, BadListsAreRefusedWithTheirReasonAndChangeNothing) {
    std::string tooMany;
    // Each of the 21 lines is well formed by itself, so the refusal has to come from their number,
    // which the message must name.
    for (int n = 1; n <= 21; ++n)
        tooMany += "Filter " + std::to_string(n) + ": ON PK Fc 1000 Hz Gain 1 dB Q 1\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {"bad line",
         "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\nFilter 2: ON PK Fc abc Hz\n",
         {"line 2"}},
        {"unknown type", "Filter 1: ON XYZ Fc 100 Hz Gain -3 dB Q 1\n", {"line 1", "XYZ"}},
        {"too many filters", tooMany, {"21"}},
    };
    EqRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    QTemporaryDir dir;
    ScriptedChooser& files = ScriptFiles(w);
    r.Show(0);
    const Kept before = Keep(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chooser removes a name when it is asked, so each pass has to supply a new one.
        files.opens = {WriteFile(dir, "list.txt", QByteArray::fromStdString(c.text))};
        Trigger(w, "ImportEq");
        QDialog* info = Shown(w, "fmInformation");
        ASSERT_NE(info, nullptr);
        const QString message = info->findChild<QLabel*>("lbMessage")->text();
        for (const char* part : c.shown)
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_FALSE(w.findChild<EqImportDialog*>()->isVisible());
        // Closes the message before the next pass. Shown accepts a dialog that is already visible,
        // so one left open would be read as the answer to the next list.
        info->findChild<QPushButton*>("btnOK")->click();
        EXPECT_EQ(FirstDifference(r.Model().image, before.image), -1);
        EXPECT_EQ(History(w).Stack().count(), 0);
    }
    // The gain page has no band table to import into.
    w.ShowPage(kGainPage);
    files.opens = {WriteFile(dir, "room.txt", kRoomEq)};
    Trigger(w, "ImportEq");
    ASSERT_NE(Shown(w, "fmInformation"), nullptr);
    EXPECT_EQ(files.opens.size(), 1u); // no file was asked for
}

// Export writes the channel's bands; reading them back gives the same bands.
TEST(EqImportEditor, ExportReadsBackAsTheSameBands) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    QTemporaryDir dir;
    ScriptedChooser& files = ScriptFiles(w);
    r.Show(2);
    // Packs 150 into the upper 16 bits and 90 into the lower, 0x0096005A. The value goes straight
    // into the model, so the export is tested without any widget.
    r.Model().SetBand(ChannelIndex::InC, 2, (uint32_t(150) << 16) | 90, uint16_t(7), false, true);
    files.saves = {dir.filePath("music.eq")};
    Trigger(w, "ExportEq");
    // The chooser answered "music.eq", yet the file is looked for as "music.txt": the export is
    // expected to replace the ending with its own.
    QFile f(dir.filePath("music.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    const EqText text = ParseEqText(saved.toStdString());
    ASSERT_TRUE(text.ok());
    // The 2 must name the same channel as InC. The bands are compared exactly, so a value rounded
    // too coarsely in the text would snap to another step and fail.
    const EqImport back = SnapEqFilters(text.filters, 2);
    ASSERT_TRUE(back.ok());
    for (int b = 0; b < kBandCount[2]; ++b) {
        const BandValue v = r.Model().GetBand(ChannelIndex::InC, b);
        EXPECT_EQ(back.bands[size_t(b)].gainFreq, v.gainFreq) << "band " << b;
        EXPECT_EQ(back.bands[size_t(b)].qType, v.qType) << "band " << b;
    }
}

namespace {

// A user's edits through the widgets, each one gesture.
class Gestures {
  public:
    Gestures(EqRig& r, uint32_t seed) : r_(r), w_(r.Window()), rng_(seed) {}

    // Names the latest gesture for failure messages. A step that returns early or does nothing
    // leaves it as it was, so it can name an earlier one.
    std::string last;

    // Does at most one gesture. Two of the ten cases move a slider, so sliders come up twice as
    // often as the other kinds. Adding or removing a Pick shifts every later draw, and with it the
    // whole run for a given seed.
    void Step() {
        const int ch = Pick(7);
        switch (Pick(10)) {
        case 0: {
            TMyPEQGain* ed = Editor(ch);
            if (!ed) return;
            const int band = Pick(kBandCount[ch]);
            QLineEdit* cells[] = {ed->FreqCell(band), ed->GainCell(band), ed->QCell(band)};
            // Any of these can land in any of the three cells, so some entries do not suit the
            // cell, and "x" is no number at all. Such input must also make no more than one step.
            const char* typed[] = {"250", "-4.5", "2.5", "1k", "x"};
            QLineEdit* cell = cells[Pick(3)];
            cell->setFocus();
            // With the old text selected, typing replaces it instead of being inserted into it;
            // Return then enters the value.
            cell->selectAll();
            QTest::keyClicks(cell, typed[Pick(5)]);
            QTest::keyClick(cell, Qt::Key_Return);
            last = "typed cell";
            break;
        }
        case 1:
            if (TMyPEQGain* ed = Editor(ch)) {
                QTest::mouseClick(ed->BypassButton(Pick(kBandCount[ch])), Qt::LeftButton);
                last = "band bypass";
            }
            break;
        case 2:
            if (Editor(ch)) {
                LMyFFTDraw* d = r_.Draw(ch);
                const QRect area = d->PlotRect();
                const QPoint from = EqRig::MarkerAt(*d, Pick(kBandCount[ch]));
                r_.Press(d, from);
                QPoint at = from;
                // One to five moves, each handled before the next, so the editor sees intermediate
                // positions. The release falls on the last point, and everything from press to
                // release must count as one step.
                for (int n = 1 + Pick(5); n > 0; --n) {
                    at = area.topLeft() + QPoint(Pick(area.width()), Pick(area.height()));
                    r_.Move(d, at);
                    QCoreApplication::processEvents();
                }
                r_.Release(d, at);
                last = "plot drag";
            }
            break;
        case 3:
        case 4: {
            const char* names[] = {"isGainInA",    "isGainInC",    "isMicVol",
                                   "isEchoGain",   "isEchoDelay",  "isRvbTime",
                                   "isLDelayOut1", "isMicBalOut1", "isCompThresholdOut2"};
            // The number passed to Pick must equal the length of the array, here and in the cases
            // like it: a larger one reads past the end, a smaller one never reaches the last
            // names.
            Slide(names[Pick(9)]);
            break;
        }
        case 5: {
            const char* names[] = {"rzbGainMuteOut2", "rzbInvInA",  "rzbEchoType2",
                                   "rzbEchoStereo",   "rzbGateInC", "rzbPhaseOut3",
                                   "rzbEchoType1",    "rzbEchoMono"};
            Click(names[Pick(8)]);
            break;
        }
        case 6: {
            // The mode buttons show only with certain pages, and Click passes over a hidden
            // button, so a suitable page is opened first.
            w_.ShowPage(3);
            const char* modes[] = {"vrbHiModeVoice", "vrbHiModeDance", "vrbHiModeAuto"};
            Click(modes[Pick(3)]);
            break;
        }
        case 7:
            if (Editor(ch)) {
                QTest::mouseClick(r_.Find<LPowerButton>("vrbEqReset", ch), Qt::LeftButton);
                auto* dialog = r_.Find<EqResetDialog>("fmPeqRst");
                // Relies on the reset dialog opening without blocking: the mouse click has to
                // return before a button in the dialog can be pressed. Cancel is drawn as often as
                // OK.
                dialog->findChild<QPushButton*>(Pick(2) ? "btnOK" : "btnCancel")->click();
                last = "EQ reset";
            }
            break;
        case 8:
            // Taken one time in three, so a template loads in about one step of thirty, or some
            // five times in a run of 150.
            if (Pick(3) == 0) {
                Trigger(w_, ("Effect" + std::to_string(1 + Pick(6))).c_str());
                last = "template";
            }
            break;
        default:
            if (Editor(ch)) {
                auto* s = r_.Find<QSlider>("isEqGain", ch);
                QTest::mouseClick(r_.Find<QPushButton>(
                                      Named(("rzbEq" + std::to_string(1 + Pick(3))).c_str(), ch)),
                                  Qt::LeftButton);
                // One to four key presses follow with no release between them, as when a key is
                // held. The single release afterwards closes the gesture, which must make one step
                // at most.
                for (int k = 1 + Pick(4); k > 0; --k)
                    QTest::keyEvent(QTest::Press, s, Pick(2) ? Qt::Key_Up : Qt::Key_Down);
                QTest::keyEvent(QTest::Release, s, Qt::Key_Up);
                last = "band key steps";
            }
            break;
        }
    }

  private:
    // n must be above zero. The plain remainder is used on the generator's output, whose sequence
    // for a given seed is fixed by the C++ standard, unlike the results of the library's
    // distributions.
    int Pick(int n) { return int(rng_() % uint32_t(n)); }

    // The channel's band table when it takes edits, its page shown.
    TMyPEQGain* Editor(int ch) {
        // Enabled is tested before the page is shown, so a channel that takes no edits leaves the
        // current page alone.
        TMyPEQGain* ed = r_.Editor(ch);
        if (!ed->isEnabled()) return nullptr;
        r_.Show(ch);
        return ed;
    }
    // Finds the page whose parameter group contains the widget; if none does, the page stays as it
    // is. Events are processed so that the visibility tests that follow see the new page.
    void ShowPageOf(QWidget* c) {
        for (int page = 0; page < kPageCount; ++page)
            if (w_.ParamGroup(page)->isAncestorOf(c)) w_.ShowPage(page);
        QCoreApplication::processEvents();
    }
    void Slide(const char* name) {
        auto* s = r_.Find<QSlider>(name);
        ShowPageOf(s);
        if (!s->isEnabled() || !s->isVisible()) return;
        const QPoint at = s->rect().center();
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, at);
        for (int n = 1 + Pick(3); n > 0; --n) {
            // The + 1 makes the maximum reachable: a range of 0 to 100 draws from 101 values. It
            // also keeps Pick from getting zero when minimum and maximum are equal. The position
            // is set between a real press and release, so several moves form one gesture.
            s->setSliderPosition(s->minimum() + Pick(s->maximum() - s->minimum() + 1));
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, at);
        last = std::string("slider ") + name;
    }
    // Inside this class the name hides the two-argument Click of the test kit. Disabled or hidden
    // buttons are passed over, as a user could not press them.
    void Click(const char* name) {
        auto* b = r_.Find<QAbstractButton>(name);
        ShowPageOf(b);
        if (!b->isEnabled() || !b->isVisible()) return;
        QTest::mouseClick(b, Qt::LeftButton);
        last = std::string("click ") + name;
    }

    EqRig& r_;
    MainWindow& w_;
    std::mt19937 rng_;
};

} // namespace

// A seeded run of edits through the widgets, each gesture at most one step; undoing every step
// leaves the box and the editor as at the start, and redoing them as at the end.
TEST(EditHistory, RandomEditsUndoneLeaveTheBoxAsAtTheStart) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    EditHistory& history = History(w);
    QUndoStack& stack = history.Stack();
    // The history must be empty here, or undoing to the bottom would go back past the state kept
    // as the start.
    ASSERT_EQ(stack.count(), 0);
    const Kept start = Keep(r);
    Gestures gestures(r, 1309);
    for (int step = 0; step < 150; ++step) {
        const int count = stack.count();
        gestures.Step();
        QCoreApplication::processEvents();
        ASSERT_TRUE(r.Settle()) << "step " << step << ": " << gestures.last;
        // An equal count is allowed, since a gesture may have no effect, such as a cancelled
        // reset.
        ASSERT_LE(stack.count(), count + 1) << "step " << step << ": " << gestures.last;
    }
    const Kept end = Keep(r);
    // Guards against a run in which most gestures were skipped and the undo below would prove
    // little.
    ASSERT_GT(stack.count(), 40);

    while (stack.canUndo()) {
        Trigger(w, "Undo");
        // Each step settles before the next, so a failure names the point in the history where it
        // happened. The index is read after the undo, so it is the position reached.
        ASSERT_TRUE(r.Settle()) << "undo to " << stack.index();
    }
    EXPECT_EQ(FirstDifference(r.Model().image, start.image), -1);
    EXPECT_EQ(FirstDifference(r.box.Image(), start.box), -1);
    // Channel 7 lies outside the 0 to 6 that Step draws, so it covers a table no band gesture aims
    // at.
    for (int ch : {0, 3, 7})
        ExpectEqShowsModel(r, ch);

    while (stack.canRedo()) {
        Trigger(w, "Redo");
        ASSERT_TRUE(r.Settle()) << "redo to " << stack.index();
    }
    EXPECT_EQ(FirstDifference(r.Model().image, end.image), -1);
    EXPECT_EQ(FirstDifference(r.box.Image(), end.box), -1);
}

// The keys reach undo and redo; the history starts again when the box's settings replace
// the model (a recall).
TEST(EditHistory, KeysAndAFreshStartAfterARecall) {
    EqRig r;
    ASSERT_TRUE(r.linked);
    MainWindow& w = r.Window();
    w.activateWindow();
    // Qt delivers shortcuts only to an active window, so the key presses further down depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    QUndoStack& stack = History(w).Stack();
    auto* gain = r.Find<QSlider>("isGainInC");
    w.ShowPage(kGainPage);
    const int was = gain->value();
    // The new value must differ from the old one, because a slider emits nothing when set to the
    // value it has: 10 becomes 20, anything else becomes 10.
    gain->setValue(was == 10 ? 20 : 10);
    QCoreApplication::processEvents();
    ASSERT_EQ(stack.count(), 1);
    // Takes the focus away from any text field, which would use Ctrl+Z for its own undo.
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gain->value(), was);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NE(gain->value(), was);
    // Goes back once more so that Ctrl+Shift+Z, the second redo key, has a step to redo.
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(gain->value(), was);

    // Connected before the recall starts, so that its end cannot be missed.
    QSignalSpy ended(&w.Signals(), &EditorSignals::SequenceEndedSignal);
    w.Session().Link().RecallPreset(0);
    ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; }, 5000));
    // The stack still held the gain step before the recall. Keeping it would let an undo write a
    // value from the old settings over the recalled ones.
    EXPECT_EQ(stack.count(), 0);
}
