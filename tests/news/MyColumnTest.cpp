// The custom news column against the simulator's web server: the popup
// loads the column list, fetches the user's configuration and marks its
// columns by whole ids; a choice in mode 0 is sent with 确定 and read back
// from the next configuration; mode 1 toggles and never sends; a failed
// download leaves the tree unmarked; what the block draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "ChildProcess.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "news/ColumnPopupDlg.h"
#include "news/MyColumnConfig.h"
#include "news/SelectNewsDlg.h"
#include "news/WebContent.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

const char kColumns[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><NewDataSet>"
    "<taginfo><name>要闻</name><id>1</id><level>0</level><parentid>0</parentid><free>1</free><defalut>1</defalut><Script>要闻栏目</Script></taginfo>"
    "<taginfo><name>新股</name><id>20</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>新股栏目</Script></taginfo>"
    "<taginfo><name>早盘提示</name><id>201</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>早盘</Script></taginfo>"
    "<taginfo><name>交易提示</name><id>102</id><level>0</level><parentid>0</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>个股公告</name><id>203</id><level>1</level><parentid>102</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>停牌复牌</name><id>204</id><level>1</level><parentid>102</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "</NewDataSet>";

class MyColumnTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        GetF9Tags().clear();
        MakeSureDirectoryPathExists(WEB_F9LIST_LOCAL);
        ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, kColumns));
        int nAuth = 0, nQuote = 0;
        ASSERT_TRUE(m_sim.Start(MARKETSIM_PATH, {"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0",
                                                 "--http-port", "0", "--no-stock-list", "--stocks", "200"}));
        ASSERT_EQ(3, std::sscanf(m_sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote,
                                 &m_nPort));
    }
    void TearDown() override
    {
        for (auto& p : m_popups)
            if (p->IsWindow()) p->DestroyWindow();
        m_popups.clear();
        GetF9Tags().clear();
        m_sim.Stop();
        AppFolderTest::TearDown();
    }
    CString Base() const { return CString(("http://127.0.0.1:" + std::to_string(m_nPort)).c_str()); }

    // A popup of the link's values for the user, shown.
    CColumnPopupDlg& Open(const char* pszTag, int nMode, const CString& strUser, const CString& strServer = CString())
    {
        auto p = std::make_unique<CColumnPopupDlg>();
        p->SetLink(pszTag, CString(), nMode);
        p->m_block.m_strServer = strServer.IsEmpty() ? Base() : strServer;
        p->m_block.m_strUser = strUser;
        EXPECT_TRUE(p->Create(IDD_COLUMN_POPUP));
        p->ShowWindow(SW_SHOW);
        m_popups.push_back(std::move(p));
        CColumnPopupDlg& dlg = *m_popups.back();
        // The hit rectangles come with the first drawing.
        CDC* pDC = dlg.GetDC();
        dlg.m_block.Draw(pDC, TRUE);
        dlg.ReleaseDC(pDC);
        return dlg;
    }
    // The columns of the last popup opened.
    std::vector<F9TagItem>& Tags() { return m_popups.back()->m_block.m_tags; }
    const F9TagItem& Tag(int nId)
    {
        return *std::find_if(Tags().begin(), Tags().end(), [&](const F9TagItem& t) { return t.m_nId == nId; });
    }
    std::vector<int> Chosen()
    {
        std::vector<int> ids;
        for (const F9TagItem& t : Tags())
            if (t.m_nChosen) ids.push_back(t.m_nId);
        return ids;
    }
    static CPoint Centre(const CRect& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

    testsupport::ChildProcess m_sim;
    int m_nPort = 0;
    std::vector<std::unique_ptr<CColumnPopupDlg>> m_popups;
};

TEST_F(MyColumnTest, UserListMarksWholeIdsAndClicksToggleWithoutSending)
{
    testsupport::MessageBoxRecorder boxes;
    CColumnPopupDlg& dlg = Open("0", 1, "guest");
    ASSERT_EQ(6u, Tags().size());
    // The list "201,203" marks neither 1 nor 20.
    EXPECT_EQ((std::vector<int>{201, 203}), Chosen());
    EXPECT_TRUE(FileExists(MY_COLUMN_CONFIG_LOCAL));
    // Clicks toggle; a click in the dark column changes nothing.
    dlg.m_block.LButtonUp(Centre(Tag(20).m_rcText));
    dlg.m_block.LButtonUp(Centre(Tag(201).m_rcIcon));
    dlg.m_block.LButtonUp(Centre(Tag(1).m_rcText));
    EXPECT_EQ((std::vector<int>{20, 203}), Chosen());
    // OK in this mode neither sends nor closes.
    dlg.m_block.LButtonUp(Centre(dlg.m_block.m_rcOK));
    testsupport::PumpFor(200);
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_EQ(0u, boxes.Count());
    // A tag's description is its tip.
    std::vector<CString> lines;
    const CPoint pt = Centre(Tag(201).m_rcText);
    EXPECT_TRUE(dlg.m_block.GetTipLines(pt.x, pt.y, &lines));
    EXPECT_EQ(std::vector<CString>{"早盘"}, lines);
    EXPECT_FALSE(dlg.m_block.GetTipLines(5, 5, &lines));
}

// The popup open while 我的资讯定制 (the news panes' columns) is used: the
// dialog ticks the panes' columns only, and the popup keeps showing, and
// taking clicks on, the user's own columns.
TEST_F(MyColumnTest, TheUsersColumnsAndTheNewsPanesChoiceStayApart)
{
    CColumnPopupDlg& dlg = Open("0", 1, "guest");
    ASSERT_EQ((std::vector<int>{201, 203}), Chosen());
    std::vector<CString> chosen = {"停牌复牌"};
    CSelectNewsDlg choice;
    choice.m_block.m_pChosenColumns = &chosen;
    std::vector<int> ticked;
    DialogShownHook old = SetDialogShownHook([&](CDialog* p) {
        if (p != &choice) return;
        for (const F9TagItem& t : GetF9Tags())
            if (t.m_nChosen) ticked.push_back(t.m_nId);
        testsupport::PressKey(&choice, Qt::Key_Return);
    });
    EXPECT_EQ(IDOK, choice.DoModal());
    SetDialogShownHook(old);
    EXPECT_EQ(std::vector<int>{204}, ticked) << "the choice dialog";
    EXPECT_EQ(std::vector<CString>{"停牌复牌"}, LoadChosenColumns(F9_TAGS_FILE));
    EXPECT_EQ((std::vector<int>{201, 203}), Chosen()) << "the popup";
    CDC* pDC = dlg.GetDC();
    dlg.m_block.Draw(pDC, TRUE);
    dlg.ReleaseDC(pDC);
    dlg.m_block.LButtonUp(Centre(Tag(201).m_rcIcon));
    EXPECT_EQ(std::vector<int>{203}, Chosen());
}

TEST_F(MyColumnTest, ChoiceIsSentForAUserWhoseNameNeedsEncodingAndReadBack)
{
    testsupport::MessageBoxRecorder boxes;
    const CString strUser = "张 三&ClassID=1";
    CColumnPopupDlg& dlg = Open("3", 0, strUser);
    // A new user starts from the simulator's defaults: column 3 holds 204.
    EXPECT_EQ(std::vector<int>{204}, Chosen());
    // One choice at a time.
    dlg.m_block.LButtonUp(Centre(Tag(201).m_rcText));
    dlg.m_block.LButtonUp(Centre(Tag(203).m_rcIcon));
    EXPECT_EQ(std::vector<int>{203}, Chosen());
    dlg.m_block.LButtonUp(Centre(dlg.m_block.m_rcOK));
    EXPECT_TRUE(boxes.Shown("定制成功"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !dlg.IsWindow(); }));
    // The server stored 203 for column 3 of exactly that user.
    Open("3", 0, strUser);
    EXPECT_EQ(std::vector<int>{203}, Chosen());
    Open("3", 0, "张 三");
    EXPECT_EQ(std::vector<int>{204}, Chosen());
}

TEST_F(MyColumnTest, RefusedChoiceAndNothingChosen)
{
    testsupport::MessageBoxRecorder boxes;
    // A tag string the server does not take: "定制失败".
    CColumnPopupDlg& dlg = Open("x", 0, "guest");
    EXPECT_TRUE(Chosen().empty());
    dlg.m_block.LButtonUp(Centre(dlg.m_block.m_rcOK));
    // Nothing chosen: nothing sent, the popup stays.
    testsupport::PumpFor(200);
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_EQ(0u, boxes.Count());
    dlg.m_block.LButtonUp(Centre(Tag(204).m_rcText));
    dlg.m_block.LButtonUp(Centre(dlg.m_block.m_rcOK));
    EXPECT_EQ(std::vector<CString>{"定制失败"}, boxes.Texts());
    // Cancel closes.
    CColumnPopupDlg& other = Open("1", 0, "guest");
    // Column 1 holds 202, which the list does not have.
    EXPECT_TRUE(Chosen().empty());
    other.m_block.LButtonUp(Centre(other.m_block.m_rcCancel));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !other.IsWindow(); }));
}

TEST_F(MyColumnTest, UnreachableServerLeavesTheTreeUnmarkedAndSaysNothing)
{
    testsupport::MessageBoxRecorder boxes;
    m_sim.Stop();
    Open("3", 0, "guest", Base());
    EXPECT_EQ(6u, Tags().size());
    EXPECT_TRUE(Chosen().empty());
    EXPECT_FALSE(FileExists(MY_COLUMN_CONFIG_LOCAL));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(MyColumnTest, DrawsTitleColumnAndRows)
{
    Open("3", 0, "guest");
    blocktest::TestHost host(700, 500);
    CMyColumnBlock& block = m_popups.back()->m_block;
    block.SetRect(0, 0, 483, 345);
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_EQ(RGB(255, 255, 255), host.Pixel(200, 0));
    EXPECT_EQ(RGB(122, 122, 122), host.Pixel(300, 5));
    EXPECT_EQ(RGB(30, 30, 30), host.Pixel(60, 200));
    EXPECT_EQ(RGB(0, 0, 0), host.Pixel(300, 200));
    // Two short sub-tags: single rows from y 55; the first sub-tag at
    // x = 40 + 100 + 10.
    EXPECT_EQ(CRect(25, 55, 100, 85), Tag(1).m_rcText);
    EXPECT_EQ(CRect(150, 55, 220, 85), Tag(20).m_rcText);
    EXPECT_EQ(CRect(130, 65, 220, 85), Tag(20).m_rcIcon);
    EXPECT_EQ(CRect(250, 55, 320, 85), Tag(201).m_rcText);
    EXPECT_EQ(CRect(25, 85, 100, 115), Tag(102).m_rcText);
    EXPECT_EQ(CRect(10, 65, 25, 75), Tag(1).m_rcIcon);
    host.SaveImage("my_column.png");
}

// A column list wider and taller than the popups' templates: a column of
// twelve short sub-columns (its second line runs to x 820), one of seven
// long ones, one of six with "主力揭密" as its fifth, and four more rows.
std::string WideColumnList()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?><NewDataSet>";
    int nId = 1000;
    auto add = [&](const std::string& name, int id, int parent) {
        xml += "<taginfo><name>" + name + "</name><id>" + std::to_string(id) + "</id><level>" +
               (parent ? "1" : "0") + "</level><parentid>" + std::to_string(parent) +
               "</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>";
    };
    add("要闻", 1, 0);
    for (int k = 0; k < 12; ++k) add("栏" + std::to_string(k), ++nId, 1);
    add("研究", 2, 0);
    for (int k = 0; k < 7; ++k) add("基金评级报告" + std::to_string(k), ++nId, 2);
    add("焦点资讯", 3, 0);
    for (const char* name : {"要闻", "宏观", "行业", "公司", "主力揭密", "期货"}) add(name, ++nId, 3);
    for (int top = 4; top < 8; ++top) {
        add("栏目" + std::to_string(top), top, 0);
        add("子栏", ++nId, top);
    }
    return xml + "</NewDataSet>";
}

// Every tag lies inside the popup's client area and above its buttons.
void ExpectEveryTagInside(CWnd& dlg, const std::vector<F9TagItem>& tags, const CRect& rcOK, int nBelowTags)
{
    CRect rcClient;
    dlg.GetClientRect(&rcClient);
    int nLastBottom = 0;
    for (const F9TagItem& t : tags) {
        SCOPED_TRACE(testsupport::U8(t.m_strName));
        CRect inside;
        inside.IntersectRect(&rcClient, &t.m_rcText);
        EXPECT_EQ(inside, t.m_rcText) << "cut by the popup's edge";
        nLastBottom = std::max<int>(nLastBottom, t.m_rcText.bottom);
    }
    EXPECT_LE(nLastBottom + nBelowTags, rcOK.top) << "rows under the buttons";
}

TEST_F(MyColumnTest, EveryColumnShowsInsideThePopupAndAClickAtItsCentrePicksIt)
{
    ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, WideColumnList()));
    CColumnPopupDlg& dlg = Open("3", 0, "guest");
    ASSERT_EQ(12u + 7u + 6u + 8u + 3u, Tags().size());
    ExpectEveryTagInside(dlg, Tags(), dlg.m_block.m_rcOK, 0);
    int nClicked = 0;
    for (const F9TagItem& t : Tags()) {
        if (t.m_nParentId == 0) continue;  // the dark column takes no clicks
        SCOPED_TRACE(testsupport::U8(t.m_strName));
        const CPoint pt = Centre(t.m_rcText);
        QTest::mouseClick(dlg.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
        EXPECT_EQ(std::vector<int>{t.m_nId}, Chosen()) << "at " << pt.x << "," << pt.y;
        ++nClicked;
    }
    EXPECT_EQ(12 + 7 + 6 + 4, nClicked);
}

TEST_F(MyColumnTest, EveryColumnShowsInsideTheChoiceDialogAndAClickAtItsCentreTicksIt)
{
    ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, WideColumnList()));
    std::vector<CString> chosen;
    CSelectNewsDlg dlg;
    dlg.m_block.m_pChosenColumns = &chosen;
    int nClicked = 0;
    DialogShownHook old = SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        QApplication::processEvents();
        // The paid band goes under the last row.
        ExpectEveryTagInside(dlg, GetF9Tags(), dlg.m_block.m_rcOK, 25);
        std::vector<F9TagItem>& tags = GetF9Tags();
        for (size_t i = 0; i < tags.size(); ++i) {
            SCOPED_TRACE(testsupport::U8(tags[i].m_strName));
            const CPoint pt = Centre(tags[i].m_rcText);
            const int nBefore = tags[i].m_nChosen;
            QTest::mouseClick(dlg.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
            EXPECT_EQ(!nBefore, tags[i].m_nChosen) << "at " << pt.x << "," << pt.y;
            QTest::mouseClick(dlg.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
            EXPECT_EQ(nBefore, tags[i].m_nChosen);
            ++nClicked;
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(old);
    EXPECT_EQ(36, nClicked);
}

}  // namespace
