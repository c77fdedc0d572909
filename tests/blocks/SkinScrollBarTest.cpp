// The block scroll bar: range and position, arrow and track presses, thumb
// drags and the wheel.
#include <gtest/gtest.h>

#include "blocks/SkinScrollBar.h"

namespace {

// A vertical bar 21 wide and 300 high at (100, 50).
CSkinScrollBar MakeBar(int nTotal, int nPage, int nPos = 0)
{
    CSkinScrollBar bar;
    bar.Create(SKIN_BAR_VERTICAL, 100, 50, 121, 350);
    bar.SetRange(nTotal, nPage);
    bar.SetPos(nPos);
    bar.CalcThumbRect();
    return bar;
}

TEST(SkinScrollBarTest, RangeAndPositionAreClamped)
{
    CSkinScrollBar bar = MakeBar(10, 20);
    EXPECT_EQ(bar.GetTotal(), 0) << "a page larger than the total makes the bar inert";
    EXPECT_EQ(bar.GetPage(), 0);
    EXPECT_FALSE(bar.LButtonDown(CPoint(110, 60)));
    bar = MakeBar(100, 10);
    bar.SetPos(-5);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.SetPos(1000);
    EXPECT_EQ(bar.GetPos(), 90);
}

TEST(SkinScrollBarTest, ArrowBoxesAndThumbGeometry)
{
    CSkinScrollBar bar = MakeBar(100, 100);
    EXPECT_EQ(bar.GetUpArrowRect(), CRect(100, 50, 121, 50 + SKIN_ARROW_SIZE + 1));
    EXPECT_EQ(bar.GetDownArrowRect(), CRect(100, 350 - SKIN_ARROW_SIZE - 1, 121, 350));
    // Everything visible: the thumb fills the track.
    EXPECT_EQ(bar.GetThumbRect(), CRect(101, bar.GetUpArrowRect().bottom, 120, bar.GetDownArrowRect().top));
    EXPECT_FALSE(bar.LButtonDown(CPoint(110, 55))) << "an arrow press at position 0 moves nothing";
    EXPECT_EQ(bar.GetPos(), 0);

    // At the end the thumb touches the down box, also at its minimum length.
    bar = MakeBar(10000, 10, 9990);
    EXPECT_EQ(bar.GetThumbRect().bottom, bar.GetDownArrowRect().top);
    EXPECT_EQ(bar.GetThumbRect().Height(), SKIN_ARROW_SIZE);
}

TEST(SkinScrollBarTest, PressesStepByOneOrAPage)
{
    CSkinScrollBar bar = MakeBar(100, 10, 3);
    const CRect thumb = bar.GetThumbRect();
    // A track press above the thumb: a page up, clamped to 0, and still TRUE.
    ASSERT_GT(thumb.top, bar.GetUpArrowRect().bottom + 1);
    EXPECT_TRUE(bar.LButtonDown(CPoint(110, bar.GetUpArrowRect().bottom + 1)));
    EXPECT_EQ(bar.GetPos(), 0);
    bar.CalcThumbRect();
    EXPECT_TRUE(bar.LButtonDown(CPoint(110, 340)));
    EXPECT_EQ(bar.GetPos(), 1) << "down arrow";
    bar.CalcThumbRect();
    EXPECT_TRUE(bar.LButtonDown(CPoint(110, bar.GetThumbRect().bottom + 5)));
    EXPECT_EQ(bar.GetPos(), 11) << "track below the thumb";
    EXPECT_FALSE(bar.LButtonDown(CPoint(90, 100))) << "outside the bar";
}

TEST(SkinScrollBarTest, ThumbDragMovesByWholeSteps)
{
    CSkinScrollBar bar = MakeBar(100, 10, 0);
    const CPoint grab = bar.GetThumbRect().CenterPoint();
    EXPECT_FALSE(bar.LButtonDown(grab));
    EXPECT_TRUE(bar.IsDragging());
    // T = 300 - 2 * 18 = 264 pixels for 100 steps: one pixel is not a step.
    EXPECT_EQ(bar.MouseMove(CPoint(grab.x, grab.y + 1)), 0);
    EXPECT_EQ(bar.MouseMove(CPoint(grab.x, grab.y + 3)), 1);
    EXPECT_EQ(bar.GetPos(), 1);
    EXPECT_EQ(bar.MouseMove(CPoint(grab.x, grab.y + 30)), 10);
    EXPECT_EQ(bar.GetPos(), 11);
    // The release steps by pages of the distance from the anchor.
    EXPECT_FALSE(bar.LButtonUp(CPoint(grab.x, grab.y + 31)));
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(bar.MouseMove(CPoint(grab.x, grab.y + 100)), 0) << "no drag, no move";
}

TEST(SkinScrollBarTest, WheelMovesOnlyAVerticalBar)
{
    CSkinScrollBar bar = MakeBar(100, 10, 5);
    EXPECT_TRUE(bar.MouseWheel(0, 120, CPoint()));
    EXPECT_EQ(bar.GetPos(), 4);
    EXPECT_TRUE(bar.MouseWheel(0, -240, CPoint()));
    EXPECT_EQ(bar.GetPos(), 5);
    CSkinScrollBar h;
    h.Create(SKIN_BAR_HORIZONTAL, 0, 0, 300, 20);
    h.SetRange(20, 5);
    h.SetPos(2);
    EXPECT_TRUE(h.MouseWheel(0, 120, CPoint()));
    EXPECT_EQ(h.GetPos(), 2);
}

}  // namespace
