// Bands and cut filters dragged on the response plots of a window linked to the in-process
// box: the marker follows the mouse within the box's limits, every step is stored and sent,
// and the box ends where the mouse stopped.
#include "EqTestKit.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kv90;
using namespace kv90::test;

namespace {

void Type(QLineEdit* cell, const QString& text) {
    cell->setFocus();
    cell->selectAll();
    QTest::keyClicks(cell, text);
    QTest::keyClick(cell, Qt::Key_Return);
}

// The band gain a drag takes at pixel row y: the level under the cursor in 0.1 dB steps,
// truncated toward zero, within +-12 dB.
double DraggedGain(const LMyFFTDraw& d, int y, bool negativeBand) {
    double v =
        (y - d.PlotRect().top()) / double(d.GetPlotHeight()) * (d.YMax() - d.YMin()) + d.YMin();
    if (negativeBand) v += 1;
    v = std::clamp(v, -12.0, 12.0);
    return std::trunc(-10 * v) / 10;
}

int GainIndex(EqRig& r, int ch, int band) {
    return int(r.Model().GetBand(ChannelIndex(ch), band).gainFreq & 0xFFFF);
}
int FreqIndex(EqRig& r, int ch, int band) {
    return int(r.Model().GetBand(ChannelIndex(ch), band).gainFreq >> 16);
}

} // namespace

// A band dragged to 2 kHz and about +6 dB: the model, the box, the band table, the trackbars
// and the curve all end there; the box got a band command per step at most, the last one
// being the final value. Hovering over a marker shows the cross.
TEST(EqDragging, ABandFollowsTheMouseAndTheBoxEndsThere) {
    EqRig r;
    LMyFFTDraw* d = r.Show(0);
    const QPoint start = EqRig::MarkerAt(*d, 4);
    r.Move(d, start + QPoint(0, 40), Qt::NoButton);
    EXPECT_EQ(d->cursor().shape(), Qt::ArrowCursor);
    r.Move(d, start, Qt::NoButton);
    EXPECT_EQ(d->cursor().shape(), Qt::CrossCursor);

    const size_t mark = r.Mark();
    r.Press(d, start);
    EXPECT_TRUE(r.Find<QPushButton>("rzbEq5InA")->isChecked());
    EXPECT_EQ(r.Editor(0)->GetNowIndex(), 4);
    const QPoint target = EqRig::PixelOf(*d, 2000, 6.05);
    for (int k = 1; k <= 10; ++k)
        r.Move(d, start + (target - start) * k / 10);
    r.Release(d, target);
    ASSERT_TRUE(r.Settle());
    EXPECT_NEAR(FreqIndex(r, 0, 4), 200, 1);
    EXPECT_EQ(GainIndex(r, 0, 4), 120 + int(std::lround(DraggedGain(*d, target.y(), false) * 10)));
    const std::vector<LCmd> sent = r.Sent(mark, Code::Peq);
    ASSERT_FALSE(sent.empty());
    EXPECT_LE(sent.size(), 10u);
    EXPECT_EQ(sent.back().GetPayload()[1], 4);
    EXPECT_TRUE(r.Find<QLabel>("lbFftParamInA")->isVisible());
    ExpectEqShowsModel(r, 0);
    // After the release a move drags nothing.
    const BandValue after = r.Model().GetBand(ChannelIndex::InA, 4);
    r.Move(d, start);
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InA, 4).gainFreq, after.gainFreq);
}

// The limits: gains stop at +-12 dB; the subwoofer's bands stop at 300.8 Hz (index 118) and
// its cut filters at 500 Hz (index 140). A band with a negative gain is taken 1 dB below the
// level under the cursor.
TEST(EqDragging, LimitsAndTheNegativeGainOffset) {
    EqRig r;
    LMyFFTDraw* d = r.Show(5);
    QPoint at = EqRig::MarkerAt(*d, 2);
    r.Press(d, at);
    r.Move(d, QPoint(d->PlotRect().right() - 2, d->PlotRect().top() + 1));
    r.Release(d, at);
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(FreqIndex(r, 5, 2), 118);
    EXPECT_EQ(GainIndex(r, 5, 2), 240);
    EXPECT_EQ(r.Find<QLabel>("lbEqGainOut3")->text(), "+12.0dB");

    for (const int slot : {kLowCutSlot, kHighCutSlot}) {
        at = EqRig::MarkerAt(*d, slot);
        r.Press(d, at);
        // (A move to where the mouse already was would be dropped.)
        r.Move(d, QPoint(d->PlotRect().right() - slot + 30, at.y()));
        r.Release(d, at);
        ASSERT_TRUE(r.Settle());
        const BandValue cut = slot == kLowCutSlot ? r.Model().GetLowCut(ChannelIndex::Out3)
                                                  : r.Model().GetHighCut(ChannelIndex::Out3);
        EXPECT_EQ(cut.gainFreq >> 16, 140u) << slot;
    }
    ExpectEqShowsModel(r, 5);

    // A band at -3 dB dragged to a row between two tenths.
    d = r.Show(3);
    auto* gain = r.Find<QSlider>("isEqGainOut1");
    r.Find<QPushButton>("rzbEq2Out1")->click();
    gain->setValue(90);
    ASSERT_TRUE(r.Settle());
    at = EqRig::MarkerAt(*d, 1);
    r.Press(d, at);
    const QPoint to = EqRig::PixelOf(*d, 300, -5.04);
    r.Move(d, to);
    r.Release(d, to);
    ASSERT_TRUE(r.Settle());
    const double expected = DraggedGain(*d, to.y(), true);
    EXPECT_LT(expected, -5.5); // 1 dB below the cursor
    EXPECT_EQ(GainIndex(r, 3, 1), 120 + int(std::lround(expected * 10)));
}

// Where markers overlap the low cut wins over a band, and of two bands the lower-numbered one
// is selected and dragged. A right press selects nothing and ends a drag.
TEST(EqDragging, OverlapsAndTheRightButton) {
    EqRig r;
    LMyFFTDraw* d = r.Show(2);
    TMyPEQGain* ed = r.Editor(2);
    // Band 3 and band 4 at one place (250 Hz), the low cut right under band 1. The two cells
    // are typed at once: both bands reach the box, each its own parameter in the link's queue.
    Type(ed->FreqCell(3), "250");
    Type(ed->FreqCell(2), "250");
    r.Find<QSlider>("isLowCutFreqInC")->setValue(20);
    ASSERT_TRUE(r.Settle());
    ASSERT_EQ(EqRig::MarkerAt(*d, 2), EqRig::MarkerAt(*d, 3));

    r.Press(d, EqRig::MarkerAt(*d, 3));
    EXPECT_TRUE(r.Find<QPushButton>("rzbEq3InC")->isChecked());
    EXPECT_EQ(ed->GetNowIndex(), 2);
    const int band4Freq = FreqIndex(r, 2, 3);
    r.Move(d, EqRig::PixelOf(*d, 1000, 3));
    r.Release(d, EqRig::PixelOf(*d, 1000, 3));
    ASSERT_TRUE(r.Settle());
    EXPECT_NEAR(FreqIndex(r, 2, 2), 170, 1);
    EXPECT_EQ(FreqIndex(r, 2, 3), band4Freq);

    const int band1Freq = FreqIndex(r, 2, 0);
    const QPoint cut = EqRig::MarkerAt(*d, kLowCutSlot);
    ASSERT_EQ(cut, EqRig::MarkerAt(*d, 0));
    r.Press(d, cut);
    r.Move(d, EqRig::PixelOf(*d, 60, 0));
    EXPECT_TRUE(r.Find<QLineEdit>("cvdLowCutFreqInC")->property("cutDragged").toBool());
    // The selected band's highlight goes while a cut filter is dragged.
    EXPECT_FALSE(r.Find<QPushButton>("rzbEq3InC")->isChecked());
    EXPECT_NE(ed->CellFontColor(2), TMyPEQGain::kCurrentColour);
    r.Release(d, EqRig::PixelOf(*d, 60, 0));
    EXPECT_FALSE(r.Find<QLineEdit>("cvdLowCutFreqInC")->property("cutDragged").toBool());
    ASSERT_TRUE(r.Settle());
    EXPECT_NEAR(int(r.Model().GetLowCut(ChannelIndex::InC).gainFreq >> 16), IndexOfFreq(60), 1);
    EXPECT_EQ(FreqIndex(r, 2, 0), band1Freq);
    ExpectEqShowsModel(r, 2);

    // A right press in the middle of a drag: nothing selected, the drag is over.
    r.Press(d, EqRig::MarkerAt(*d, 5));
    const BandValue before = r.Model().GetBand(ChannelIndex::InC, 5);
    r.Press(d, EqRig::MarkerAt(*d, 5), Qt::RightButton);
    r.Move(d, EqRig::PixelOf(*d, 5000, 8), Qt::LeftButton | Qt::RightButton);
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(r.Model().GetBand(ChannelIndex::InC, 5).gainFreq, before.gainFreq);
}

// The microphones' long band lists scroll to the row of the marker pressed.
TEST(EqDragging, PressingAMarkerScrollsItsRowIntoView) {
    EqRig r;
    LMyFFTDraw* d = r.Show(1);
    auto* list = r.Find<QScrollArea>("scbPeqInB");
    list->verticalScrollBar()->setValue(0);
    r.Press(d, EqRig::MarkerAt(*d, 18));
    r.Release(d, EqRig::MarkerAt(*d, 18));
    EXPECT_TRUE(r.Find<QPushButton>("rzbEq19InB")->isChecked());
    EXPECT_EQ(list->verticalScrollBar()->value(),
              std::min(18 * 24, list->verticalScrollBar()->maximum()));
}

// The gain page's small plots carry no markers: nothing is hit, nothing is selected.
TEST(EqDragging, TheGainPagePlotsSelectNothing) {
    EqRig r;
    r.Window().ShowPage(kGainPage);
    auto* small = r.Find<LMyFFTDraw>("fftGainInA");
    small->repaint();
    const int nowA = r.Editor(0)->GetNowIndex();
    const UnitImage before = r.Model().image;
    for (int x = 0; x < small->width(); x += 3) {
        r.Move(small, QPoint(x, small->height() / 2), Qt::NoButton);
        EXPECT_NE(small->cursor().shape(), Qt::CrossCursor);
    }
    r.Press(small, QPoint(small->width() / 2, small->height() / 2));
    r.Move(small, QPoint(small->width() / 3, small->height() / 3));
    r.Release(small, QPoint(small->width() / 3, small->height() / 3));
    EXPECT_TRUE(r.Settle());
    EXPECT_EQ(r.Editor(0)->GetNowIndex(), nowA);
    EXPECT_EQ(FirstDifference(r.Model().image, before), -1);
}

// A click on the plot's background leaves the keys with the plot: the band keys move the
// selected band, and Page Down, End and Home choose another, as after a click on a marker.
TEST(EqDragging, KeysWorkAfterAClickOnTheBackground) {
    EqRig r;
    LMyFFTDraw* d = r.Show(0);
    r.Find<QPushButton>("rzbEq5InA")->click();
    const int freq = FreqIndex(r, 0, 4), gain = GainIndex(r, 0, 4);
    const QPoint empty = EqRig::PixelOf(*d, 15000, -15); // no marker down there
    r.Press(d, empty);
    r.Release(d, empty);
    // The window's focus is the plot (the offscreen window is not active, so it holds it).
    ASSERT_EQ(r.Window().focusWidget(), d)
        << (r.Window().focusWidget() ? r.Window().focusWidget()->objectName().toStdString() : "");
    const size_t mark = r.Mark();
    QTest::keyClick(d, Qt::Key_Right);
    QTest::keyClick(d, Qt::Key_Up);
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(FreqIndex(r, 0, 4), freq + 1);
    EXPECT_EQ(GainIndex(r, 0, 4), gain + 1);
    EXPECT_FALSE(r.Sent(mark, Code::Peq).empty());
    const struct {
        Qt::Key key;
        int band;
    } moves[] = {{Qt::Key_PageDown, 5}, {Qt::Key_PageUp, 4}, {Qt::Key_End, 19}, {Qt::Key_Home, 0}};
    for (const auto& m : moves) {
        QTest::keyClick(d, m.key);
        EXPECT_EQ(r.Editor(0)->GetNowIndex(), m.band) << m.key;
        EXPECT_EQ(d->CurrentBlock(), m.band) << m.key;
        EXPECT_EQ(r.Window().focusWidget(), d) << m.key;
    }
    ExpectEqShowsModel(r, 0);
}
