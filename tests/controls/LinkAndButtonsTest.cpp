// The hyperlink (targets opened through the desktop's handler as one
// argument; targets from downloaded data only when they are web addresses
// or the program's own pages; too long a target refused; the failure
// texts), the hover button's pictures, and the two window scroll bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "QtTestApp.h"
#include "controls/ColorScrollBar.h"
#include "controls/HoverButton.h"
#include "controls/LinkStatic.h"
#include "platform/Shell.h"

namespace {

// RecordOpen is a free function with no object to write to, so the targets collect in this shared
// list. SetUp empties it, and tests that count openings more than once clear it in between.
std::vector<std::string> g_opened;
// Answering TRUE makes OpenLink report success, so no desktop program is needed for the cases that
// open.
BOOL RecordOpen(const char* psz)
{
    g_opened.push_back(psz);
    return TRUE;
}

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::EnsureQtApp("controls_test");
        g_opened.clear();
        // The previous hook is kept for TearDown, and ClickOpensAndMarksVisitedOrReports also puts
        // it back halfway through.
        m_old = SetShellOpenHook(&RecordOpen);
    }
    void TearDown() override { SetShellOpenHook(m_old); }
    ShellOpenHook m_old = nullptr;
};

TEST_F(LinkTest, TargetsFromDownloadedDataAreChecked)
{
    const struct
    {
        const char* pszTarget;
        BOOL bFromDownload;
        bool bOpens;
        // Compared only in rows that do not open, so the 0 in the others is a filler. Here 5
        // answers a target that is not allowed and 2 one that is empty or not found.
        intptr_t nRefusal;
    } cases[] = {
        {"http://news.example/a?x=1&y=2", TRUE, true, 0},
        {"HTTPS://news.example/b", TRUE, true, 0},
        {"MainWeb\\Main.html", TRUE, false, 2},  // allowed, but there is no such page here
        {"file:///etc/passwd", TRUE, false, 5},
        {"javascript:alert(1)", TRUE, false, 5},
        {"..\\..\\secret.html", TRUE, false, 5},
        {"/bin/sh", TRUE, false, 5},
        {"calc.exe", TRUE, false, 5},
        {"mailto:someone@example.com", FALSE, true, 0},
        {"", FALSE, false, 2},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        const intptr_t n = CLinkStatic::OpenLink(c.pszTarget, 5, c.bFromDownload);
        if (c.bOpens) {
            // Success is any value above 32, as with ShellExecute; refusals are small codes below
            // that.
            EXPECT_GT(n, 32) << c.pszTarget;
            ASSERT_EQ(g_opened.size(), 1u) << c.pszTarget;
        } else {
            EXPECT_EQ(n, c.nRefusal) << c.pszTarget;
            EXPECT_TRUE(g_opened.empty()) << c.pszTarget;
        }
    }
    // A target with blanks and quotes reaches the handler whole, as one argument.
    g_opened.clear();
    CLinkStatic::OpenLink("http://a.example/x \"y\" z", 5, TRUE);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_NE(g_opened[0].find("x"), std::string::npos);
    // Too long a target is refused.
    const CString strLong = "http://a.example/" + CString(std::string(LINK_MAX_TARGET, 'a').c_str());
    // The prefix adds 17 characters to LINK_MAX_TARGET. With FALSE the target does not count as
    // downloaded, so the refusal comes from the length alone.
    EXPECT_EQ(CLinkStatic::OpenLink(strLong, 5, FALSE), 3);
}

TEST_F(LinkTest, FailureTexts)
{
    // The comparison is exact, including the blank after the full stop in this text.
    EXPECT_EQ(CLinkStatic::GetOpenErrorText(26), CString("Unable to open hyperlink:\n\nA sharing violation occurred. "));
    EXPECT_EQ(CLinkStatic::GetOpenErrorText(2), CString("Unable to open hyperlink:\n\nThe specified file was not found."));
    // A code without a text of its own is shown by its number.
    EXPECT_EQ(CLinkStatic::GetOpenErrorText(77), CString("Unable to open hyperlink:\n\nUnknown Error (77) occurred."));
}

TEST_F(LinkTest, ClickOpensAndMarksVisitedOrReports)
{
    testsupport::MessageBoxRecorder boxes;
    CLinkStatic link;
    link.Attach("行情网站", "");
    EXPECT_EQ(link.m_strUrl, CString("行情网站")) << "no target: the text is the target";
    link.Attach("", "http://www.tvork.example/");
    EXPECT_EQ(link.m_strText, CString("http://www.tvork.example/"));
    link.OnClicked();
    EXPECT_TRUE(link.m_bVisited);
    ASSERT_EQ(g_opened.size(), 1u);
    // A file that does not exist: reported, not visited.
    link.SetLinkUrl("no_such_file_here.txt");
    // The recording hook would report success for the missing file too. The earlier hook has to be
    // back before the click for the opening to fail.
    SetShellOpenHook(m_old);
    link.OnClicked();
    // The first click left this TRUE, so changing the target or failing to open it must have reset
    // it.
    EXPECT_FALSE(link.m_bVisited);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0].Left(24), CString("Unable to open hyperlink"));
}

TEST_F(LinkTest, FitKeepsTheAlignmentsEdge)
{
    CLinkStatic right;
    // Alignment and geometry are set before Attach, because fitting the control to its text must
    // know which edge to hold.
    right.setAlignment(Qt::AlignRight | Qt::AlignTop);
    right.setGeometry(100, 10, 300, 40);
    right.Attach("链接", "http://a.example/");
    // QRect::right() is left + width - 1, so 100 + 300 - 1 = 399.
    EXPECT_EQ(right.geometry().right(), 399);
    CLinkStatic centred;
    centred.setAlignment(Qt::AlignCenter);
    centred.setGeometry(100, 10, 300, 40);
    centred.Attach("链接", "http://a.example/");
    // The centre of 100..399 is 249 in whole numbers; fitting to an odd or even width may shift it
    // by one.
    EXPECT_NEAR(centred.geometry().center().x(), 249, 1);
    EXPECT_NEAR(centred.geometry().center().y(), 29, 1);
}

TEST(HoverButton, PicturesAndStates)
{
    testsupport::EnsureQtApp("controls_test");
    QWidget parent;
    CHoverButton missing;
    EXPECT_FALSE(missing.Create("", 0, 0, &parent, 1, 663, 664, 999, 665)) << "a missing third picture";
    CHoverButton btn;
    ASSERT_TRUE(btn.Create("确定", 10, 20, &parent, 2, 665, 664, 663, 666));
    // Create is given a position but no size, yet the button must come out 120 by 30.
    EXPECT_EQ(btn.geometry(), QRect(10, 20, 120, 30));
    EXPECT_TRUE(btn.m_bHasText);
    EXPECT_EQ(btn.GetShownImage(), CHoverButton::IMAGE_NORMAL);
    btn.m_bHover = TRUE;
    EXPECT_EQ(btn.GetShownImage(), CHoverButton::IMAGE_HOVER);
    // m_bHover is still TRUE here, so this also shows that disabled wins over hover.
    btn.setEnabled(false);
    EXPECT_EQ(btn.GetShownImage(), CHoverButton::IMAGE_DISABLED);
}

TEST(ColorScrollBar, StepsAndRelease)
{
    testsupport::EnsureQtApp("controls_test");
    CColorScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setValue(3);
    bar.OnScrollStep(SB_PAGEDOWN, 0);
    // A page step is 5: from 3 to 8.
    EXPECT_EQ(bar.value(), 8);
    EXPECT_EQ(bar.m_nLastPos, 8);
    EXPECT_TRUE(bar.m_bScrolling);
    bar.OnScrollStep(SB_TOP, 0);
    EXPECT_EQ(bar.value(), 8) << "scroll to top changes nothing";
    bar.OnScrollStep(SB_THUMBTRACK, 500);
    EXPECT_EQ(bar.m_nLastPos, 100) << "clamped to the range";
}

TEST(ScrollBarEx, GeometryOfItsParts)
{
    testsupport::EnsureQtApp("controls_test");
    QImage skin(9 * 16, 3 * 16, QImage::Format_RGB32);
    skin.fill(Qt::gray);
    CScrollBarEx bar(TRUE);
    bar.SetSkin(skin);
    // The skin is 9 by 3 cells, so 144 / 9 and 48 / 3 both give 16.
    EXPECT_EQ(bar.m_nCell, 16);
    bar.resize(16, 200);
    bar.SetScrollInfo(0, 99, 10, 0, FALSE);
    int a, b;
    bar.GetPartSpan(CScrollBarEx::PART_THUMB, a, b);
    EXPECT_EQ(a, 16);
    // The arrows take 16 each from 200, leaving a track of 168. A page of 10 out of the 100
    // positions 0..99 gives 1680 / 100 = 16 in whole numbers.
    EXPECT_EQ(b - a, 10 * 168 / 100);
    EXPECT_EQ(bar.HitTest(5), SB_LINEUP);
    EXPECT_EQ(bar.HitTest(195), SB_LINEDOWN);
    // At position 0 the thumb covers 16..31, so 100 lies on the track below it.
    EXPECT_EQ(bar.HitTest(100), SB_PAGEDOWN);
    EXPECT_EQ(bar.HitTest(-1), -1);
    // Everything visible: no thumb, the page parts meet in the middle.
    bar.SetScrollInfo(0, 9, 10, 0, FALSE);
    bar.GetPartSpan(CScrollBarEx::PART_THUMB, a, b);
    EXPECT_EQ(b - a, 0);
    // The track runs from 16 to 184, and its middle is 100.
    EXPECT_EQ(a, 100);
    // Shorter than two cells: each arrow half the bar.
    bar.resize(16, 20);
    bar.GetPartSpan(SB_LINEUP, a, b);
    EXPECT_EQ(b, 10);
    // Holding the down arrow: one notification at once, more on the ticks
    // until the maximum.
    bar.resize(16, 200);
    bar.SetScrollInfo(0, 99, 10, 0, FALSE);
    std::vector<int> codes;
    // The handler plays the owner: it notes each code and moves the position on by one for a line
    // down.
    bar.m_onScroll = [&](int nCode, int) {
        codes.push_back(nCode);
        if (nCode == SB_LINEDOWN) bar.SetScrollInfo(0, 99, 10, bar.GetScrollInfo().nPos + 1, FALSE);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 195), QPointF(5, 195), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(bar.m_nTimer, 200);
    // Called directly, so the test need not wait for the timer. The first wait is 200, later ones
    // 100.
    bar.OnRepeatTick();
    EXPECT_EQ(bar.m_nTimer, 100);
    EXPECT_EQ(codes.size(), 2u);
    // Jumps to the end of the range instead of ticking through it; the next tick must then end the
    // repeat.
    bar.SetScrollInfo(0, 99, 10, 99, FALSE);
    bar.OnRepeatTick();
    EXPECT_EQ(bar.m_nTimer, 0) << "stops at the maximum";
}

}  // namespace
