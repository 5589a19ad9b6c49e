// Level bar: which blocks light for a level, colour changes, and the block layout.
#include "widgets/LProgressBar.h"

#include "widgets/LShape.h"
#include "widgets/VclColor.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// As every meter of the main window: red, yellow and seven green blocks, Max 10.
struct MeterFixture : ::testing::Test {
    LProgressBar bar;
    void SetUp() override {
        bar.SetThirdNum(7);
        bar.SetMax(10);
        bar.resize(14, 175);
    }
    bool Lit(int k) const {
        const uint32_t c = bar.Block(k)->BrushColor();
        return c == Vcl::Red || c == Vcl::Yellow || c == Vcl::Lime;
    }
};

} // namespace

TEST_F(MeterFixture, LightingTable) {
    struct Case {
        int level, lit, stored;
    } const cases[] = {{0, 0, 0}, {1, 0, 1},   {2, 1, 2},   {3, 2, 3}, {5, 4, 5},  {8, 7, 8},
                       {9, 8, 9}, {10, 9, 10}, {15, 9, 10}, {4, 3, 4}, {-3, 0, 0}, {7, 6, 7}};
    for (const Case& c : cases) {
        bar.SetPosition(c.level);
        EXPECT_EQ(bar.GetPosition(), c.stored) << c.level;
        EXPECT_EQ(bar.LitCount(), c.lit) << c.level;
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(Lit(k), k >= 9 - c.lit) << c.level << " block " << k;
    }
    bar.SetPosition(10);
    EXPECT_EQ(bar.Block(0)->BrushColor(), Vcl::Red); // the top block lights only at 10
    EXPECT_EQ(bar.Block(1)->BrushColor(), Vcl::Yellow);
    EXPECT_EQ(bar.Block(8)->BrushColor(), Vcl::Lime);
}

TEST_F(MeterFixture, ColourChangesOfALitTopBlock) {
    bar.SetPosition(10);
    bar.SetLFirstColor(0x123456); // lit colour: repainted at once
    EXPECT_EQ(bar.Block(0)->BrushColor(), 0x123456u);
    bar.SetFirstColor(0x654321); // unlit colour: shows unlit until the level changes
    EXPECT_EQ(bar.Block(0)->BrushColor(), 0x654321u);
    bar.SetPosition(10); // the same level changes nothing
    EXPECT_EQ(bar.Block(0)->BrushColor(), 0x654321u);
    bar.SetPosition(9);
    bar.SetPosition(10);
    EXPECT_EQ(bar.Block(0)->BrushColor(), 0x123456u);
}

TEST_F(MeterFixture, BlocksAreNamedAndLaidOutFromTheTop) {
    ASSERT_EQ(bar.BlockCount(), 9);
    bar.show();
    QApplication::processEvents();
    for (int k = 0; k < 9; ++k) {
        const LShape* b = bar.findChild<LShape*>(QString("shape%1").arg(k + 1));
        ASSERT_EQ(b, bar.Block(k));
        EXPECT_EQ(b->geometry(), QRect(0, int(175.0 / 9 * k) - 1, 14, 175 / 9 + 2)) << k;
    }
    bar.resize(20, 90);
    QApplication::processEvents();
    EXPECT_EQ(bar.Block(8)->geometry(), QRect(0, int(90.0 / 9 * 8) - 1, 20, 90 / 9 + 2));
}

TEST_F(MeterFixture, ZoneResizeKeepsTheLevelButShowsUnlit) {
    bar.SetPosition(6);
    bar.SetSecondNum(3);
    EXPECT_EQ(bar.BlockCount(), 11);
    EXPECT_EQ(bar.GetPosition(), 6);
    EXPECT_EQ(bar.LitCount(), 0);
    EXPECT_EQ(bar.Block(3)->BrushColor(), Vcl::Olive);
    EXPECT_EQ(bar.Block(4)->BrushColor(), Vcl::Green);
    EXPECT_EQ(bar.findChildren<LShape*>().size(), 11);
}
