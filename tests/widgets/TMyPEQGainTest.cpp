// Band editor: typed entries through the cells, bypass, the current-band highlight, layout.
#include "widgets/TMyPEQGain.h"

#include "widgets/TMyPEQHpLp.h"
#include "widgets/VclColor.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// A fresh editor with 20 shown bands for each test, and a count of the change notifications it has
// sent. Nothing here shows the widget, so a test that depends on visibility or on settled geometry
// calls show() itself.
struct EditorFixture : ::testing::Test {
    TMyPEQGain peq;
    int changes = 0;
    void SetUp() override {
        peq.SetBypassBackColor(Vcl::Silver);
        peq.SetChannelNumber(20);
        peq.resize(520, 530);
        // Connected after the setters above, so `changes` counts only what the test body causes.
        // The lambda holds `this`, which is sound because the connection ends with `peq`, a member
        // of the same fixture.
        QObject::connect(&peq, &TMyPEQGain::OnChange, [this](QObject* sender) {
            EXPECT_EQ(sender, &peq);
            ++changes;
        });
    }
    // Enters text as a user would: setText alone commits nothing, the Return key does. sendEvent
    // delivers the key before it returns, so the caller can read the result at once, without focus
    // or an event loop.
    static void Type(QLineEdit* cell, const QString& text) {
        cell->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(cell, &enter);
    }
};

} // namespace

// The cells' typed-entry rules, end to end: what is stored and what the cell then shows.
TEST_F(EditorFixture, TypedEntryTable) {
    peq.SetEqParamValue(1, 500.0, 20, -3.5, 0, 0);
    // The rows build on each other, so their order matters: a refused text puts back what the row
    // before it left. "abc" shows 99.2Hz because "100" was stored earlier. Frequencies snap to a
    // grid of 1 kHz * 2^(position / 30): position -100 gives 99.2 Hz and 130 gives 20.16 kHz. Q is
    // held between 0.40 and 128, and gain is kept in tenths with the rest cut off, so 3.25 becomes
    // 32.
    struct Case {
        int cell; // 0 frequency, 1 Q, 2 gain
        const char* typed;
        const char* shown;
        int position;
    } const cases[] = {
        {0, "1k", "1.00KHz", 0},    {0, "1kHz", "1.00KHz", 0}, {0, "20000", "20.16KHz", 130},
        {0, "100", "99.2Hz", -100}, {0, "0", "99.2Hz", -100},  {0, "1.2.3", "99.2Hz", -100},
        {0, "abc", "99.2Hz", -100}, {1, "200", "128.00", 100}, {1, "0.1", "0.40", 0},
        {1, "x", "0.40", 0},        {2, "-15", "-12dB", -120}, {2, "3.25", "3.2dB", 32},
        {2, "3.", "3.2dB", 32},     {2, "5dB", "5dB", 50},     {2, "0", "0dB", 0},
    };
    for (const Case& c : cases) {
        QLineEdit* cell = c.cell == 0   ? peq.FreqCell(1)
                          : c.cell == 1 ? peq.QCell(1)
                                        : peq.GainCell(1);
        const int before = changes;
        Type(cell, c.typed);
        EXPECT_EQ(cell->text(), c.shown) << c.typed;
        const int stored = c.cell == 0   ? peq.FreqPosition(1)
                           : c.cell == 1 ? peq.QPosition(1)
                                         : peq.GainPosition(1);
        EXPECT_EQ(stored, c.position) << c.typed;
        EXPECT_EQ(changes, before + 1) << c.typed; // refused texts notify as well
        // Typing into a cell makes its band the current one, though the cell never had the focus.
        EXPECT_EQ(peq.GetNowIndex(), 1);
    }
    // What the last accepted rows left behind: gain "0", and Q "0.1" raised to 0.4, which the
    // refused "x" did not disturb.
    EXPECT_DOUBLE_EQ(peq.GetGainValue(1), 0.0);
    EXPECT_DOUBLE_EQ(peq.GetQValue(1), 0.4);
}

TEST_F(EditorFixture, HalfDecibelEditorKeepsHalfSteps) {
    TMyPEQHpLp hplp;
    hplp.SetChannelNumber(60);
    // A count above this editor's limit is cut to 15 rather than refused.
    EXPECT_EQ(hplp.GetChannelNumber(), 15);
    struct Case {
        const char* typed;
        const char* shown;
        int position;
    } const cases[] = {
        {"3.4", "3dB", 6}, {"3.5", "3.5dB", 7}, {"3.7", "3.5dB", 7}, {"-3.9", "-3.5dB", -7}};
    // Positions count half decibels and are cut toward zero: 3.7 * 2 = 7.4 gives 7, and -3.9 * 2 =
    // -7.8 gives -7, not -8. The cell is then rewritten from the position, so 3.4 reads back as
    // 3dB.
    for (const Case& c : cases) {
        Type(hplp.GainCell(0), c.typed);
        EXPECT_EQ(hplp.GainCell(0)->text(), c.shown) << c.typed;
        EXPECT_EQ(hplp.GainPosition(0), c.position) << c.typed;
    }
    // Unlike a typed entry, the setter leaves the text off the half-decibel grid while the
    // position is still cut: 3.3 * 2 = 6.6 gives 6.
    hplp.SetGainValue(2, 3.3);
    EXPECT_EQ(hplp.GainCell(2)->text(), "3.3dB"); // a float argument, shown as given
    EXPECT_EQ(hplp.GainPosition(2), 6);
}

TEST_F(EditorFixture, BypassButtonTogglesAndColours) {
    QPushButton* button = peq.BypassButton(4);
    button->click();
    EXPECT_EQ(peq.GetBypassValue(4), 1);
    EXPECT_EQ(peq.BypassButtonColor(4), TMyPEQGain::kBypassedColour);
    button->click();
    EXPECT_EQ(peq.GetBypassValue(4), 0);
    EXPECT_EQ(peq.BypassButtonColor(4), Vcl::Silver);
    // One notification per click, for switching bypass off as well as on.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(peq.GetNowIndex(), 4);
    // A setter colours the button as well.
    peq.SetBypassValue(6, 1);
    EXPECT_EQ(peq.BypassButtonColor(6), TMyPEQGain::kBypassedColour);
}

TEST_F(EditorFixture, CurrentBandHighlight) {
    // The plain colour, read while no band is highlighted, is the reference for all the checks
    // below.
    const uint32_t normal = peq.CellFontColor(5);
    peq.SetNowIndex(3);
    EXPECT_EQ(peq.CellFontColor(3), TMyPEQGain::kCurrentColour);
    EXPECT_EQ(peq.CellFontColor(0), normal);
    peq.SetNowIndex(-1); // removes the highlight, keeps the index
    EXPECT_EQ(peq.CellFontColor(3), normal);
    EXPECT_EQ(peq.GetNowIndex(), 3);
    peq.SetNowIndex(5);
    peq.SetNowIndex(5); // once is enough
    EXPECT_EQ(peq.CellFontColor(5), TMyPEQGain::kCurrentColour);
    EXPECT_EQ(peq.CellFontColor(3), normal);
    peq.SetColor(25, 0x123456); // beyond the shown rows: ignored
    EXPECT_EQ(peq.CellFontColor(25), normal);
}

TEST_F(EditorFixture, LayoutOfTheMicrophoneEditor) {
    peq.show();
    QApplication::processEvents();
    EXPECT_EQ(peq.FreqCell(1)->y() - peq.FreqCell(0)->y(), 24);
    // The columns stand in order, apart, within the editor; at its least width each still
    // holds its widest text, and the type names of another language widen it.
    for (int width : {peq.width(), peq.minimumSizeHint().width()}) {
        // Both widths in the list were read before the first resize, so narrowing the editor here
        // cannot alter them. The events must run before the geometry is read.
        peq.resize(width, peq.height());
        QApplication::processEvents();
        const QWidget* cells[] = {peq.FreqCell(0), peq.QCell(0), peq.GainCell(0), peq.TypeBox(0),
                                  peq.BypassButton(0)};
        for (int k = 1; k < 5; ++k)
            EXPECT_GT(cells[k]->x(), cells[k - 1]->geometry().right()) << width << " " << k;
        EXPECT_LE(cells[4]->geometry().right(), peq.width()) << width;
        const QFontMetrics fm(peq.FreqCell(0)->font());
        EXPECT_GE(peq.FreqCell(0)->width(), fm.horizontalAdvance("20.16KHz")) << width;
        EXPECT_GE(peq.TypeBox(0)->width(), fm.horizontalAdvance("High Shelf") + 20) << width;
    }
    // Taken before the longer type name is set, as the width to compare with.
    const int least = peq.minimumSizeHint().width();
    peq.SetEqTypeString("A type name much longer than any", 1);
    peq.ChangeLanguage();
    EXPECT_GT(peq.minimumSizeHint().width(), least);
    // Rows count from 0, so 19 is the last of 20. Row 20 has its cells too, but they stay hidden.
    // isVisible() is true only because the editor itself was shown above.
    EXPECT_TRUE(peq.FreqCell(19)->isVisible());
    EXPECT_FALSE(peq.FreqCell(20)->isVisible());
    peq.SetChannelNumber(60);
    EXPECT_EQ(peq.GetChannelNumber(), 50);
}

TEST_F(EditorFixture, TypesSurviveAResizeAndTheWheelLeavesThemAlone) {
    peq.SetTypeValue(2, 2);
    peq.resize(600, 560);
    QApplication::processEvents();
    EXPECT_EQ(peq.GetTypeValue(2), 2);

    // The lambda writes to this local while `peq` outlives the test body, so no wheel event may
    // reach the editor after the test ends.
    QObject* wheelSender = nullptr;
    QObject::connect(
        &peq, &TMyPEQGain::OnPeqTypeMouseWheel,
        [&](QObject* sender, Qt::KeyboardModifiers, int, QPoint, bool*) { wheelSender = sender; });
    // One notch down, which would normally move a combo box to its next entry. The type staying at
    // 2 shows that the editor passes the wheel on as a signal instead.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(peq.TypeBox(2), &wheel);
    // The sender reported here is the type box under the wheel, whereas OnChange reports the
    // editor.
    EXPECT_EQ(wheelSender, peq.TypeBox(2));
    EXPECT_EQ(peq.GetTypeValue(2), 2);

    peq.SetTypeValue(3, 7); // not in the list: no selection, which reads as -1
    EXPECT_EQ(peq.GetTypeValue(3), -1);
    // The editor holds at most 50 rows, 0 to 49, so 50 is the first index past the end; reading it
    // gives 0.
    peq.SetFreqValue(50, 1000.0); // rows that do not exist are ignored
    EXPECT_EQ(peq.GetFreqValue(50), 0.0);
}
