// The news window and the news-column choice on the offscreen platform: the
// window lists the kind-100 headlines of a category, opens a headline's text
// through the text block and shows its file, and takes a headline out; the
// column block lays out its tags, toggles them, saves the chosen ones and
// the dialog ends with the button under the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "news/NewsHost.h"
#include "news/NewsTags.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "news/NewsWnd.h"
#include "news/SelectNewsDlg.h"
#include "news/WebContent.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// Builds one list record. nKind goes into nCategory, the field the window filters on, so the
// default 100 makes a headline that can be listed and 200 one that must stay out.
NewsTitleRecord Headline(int nDate, int nId, const char* pszTitle, int nKind = 100)
{
    NewsTitleRecord r{};
    r.nCategory = static_cast<int16_t>(nKind);
    r.nNewsId = nId;
    r.nDate = nDate;
    // Copies at most one byte less than the array. The record starts zeroed, so the last byte
    // stays 0 and a longer title is cut but still terminated.
    std::strncpy(r.szTitle, pszTitle, sizeof(r.szTitle) - 1);
    return r;
}

// The application's news list as the window takes headlines out of it.
class RemovingNewsHost : public CNewsHost
{
public:
    // Registers itself as the news host for as long as it lives. The destructor sets the host to
    // null and does not restore an earlier one, so two of these must not overlap. The vector is
    // held by reference and has to outlive the object.
    explicit RemovingNewsHost(std::vector<NewsTitleRecord>& news) : m_news(news) { SetNewsHost(this); }
    ~RemovingNewsHost() override { SetNewsHost(nullptr); }
    BOOL FindNews(int, int) override { return FALSE; }
    void InsertNews(const NewsTitleRecord&) override {}
    void PostFrameMessage(UINT) override {}
    int ParseStockCode(const CString&) override { return -1; }
    // Marks the first record with this id, where nDate 0 accepts any date. The record is not
    // erased: its category becomes 0, so the positions of the others hold and a test can look at
    // m_news[3] afterwards. FALSE means no record matched.
    BOOL MarkNewsRemoved(int nDate, int nNewsId) override
    {
        for (NewsTitleRecord& r : m_news) {
            if (r.nNewsId == nNewsId && (nDate == 0 || r.nDate == nDate)) {
                r.nCategory = 0;
                return TRUE;
            }
        }
        return FALSE;
    }
    std::vector<NewsTitleRecord>& m_news;
};

// Fixture with a parent view, the two data blocks and the news window on top of them. The window
// is created anew for each test, so each one starts with the first category listed and its newest
// headline opened.
class NewsWindowTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        host = std::make_unique<blocktest::TestHost>();
        // The part before "-" is the code a category is found by, and the list shows only what
        // follows it. The ZX1 pair sits at indexes 3 and 4, which the delete test relies on. The
        // last record has the right code but kind 200.
        host->m_news = {Headline(20240102, 5, "ZX8-某公司公告"), Headline(20240103, 6, "Z-另一家公告"),
                        Headline(20240103, 7, "没有代码的标题"), Headline(20240103, 8, "ZX1-特别提示一"),
                        Headline(20240104, 9, "ZX1-特别提示二"), Headline(20240104, 10, "ZX1-不是本窗口的", 200)};
        ASSERT_TRUE(view.Create(nullptr, WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr));
        host->m_pViewWnd = &view;
        // The blocks must be set before CreateEx: creating the window already selects the first
        // category and opens its first row, which fills in both blocks.
        wnd.SetBlocks(&titles, &text);
        ASSERT_TRUE(wnd.CreateEx(WS_EX_CLIENTEDGE, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 1000, 650), &view, 0));
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so either window may not exist.
        // The child goes before its parent, and both go before the host whose m_pViewWnd points at
        // the view.
        if (wnd.IsWindow()) wnd.DestroyWindow();
        if (view.IsWindow()) view.DestroyWindow();
        host.reset();
        AppFolderTest::TearDown();
    }
    // Column 1 holds the title without its code; column 0 holds the date.
    std::vector<CString> Titles() const
    {
        std::vector<CString> rows;
        for (int i = 0; i < wnd.m_pListView->GetItemCount(); ++i) rows.push_back(wnd.m_pListView->GetItemText(i, 1));
        return rows;
    }
    // Searches only the direct children of the root, by exact text, and gives nullptr when no
    // category has that name.
    HTREEITEM TreeItem(const CString& strName) const
    {
        for (HTREEITEM h = wnd.m_pTreeView->GetChildItem(wnd.m_pTreeView->m_hRoot); h;
             h = wnd.m_pTreeView->GetNextSiblingItem(h))
            if (wnd.m_pTreeView->GetItemText(h) == strName) return h;
        return nullptr;
    }

    std::unique_ptr<blocktest::TestHost> host;
    CWnd view;
    // 103 is the serial the block starts with. The first test checks that it has changed, which
    // shows that a new request was made.
    CNewsTitleBlock titles{103};
    CNewsTextBlock text;
    CNewsWnd wnd;
};

TEST_F(NewsWindowTest, OpensWithTheFirstCategoryNewestFirstAndTheTreeInItsOrder)
{
    // The tree asked for the window's list under a new serial.
    EXPECT_EQ(100, titles.m_nCategory);
    EXPECT_EQ(0, titles.m_nCategoryIndex);
    EXPECT_NE(103u, titles.m_dwDataID);
    ASSERT_NE(nullptr, wnd.m_pTreeView->m_hRoot);
    EXPECT_EQ(CString("财经资讯"), wnd.m_pTreeView->GetItemText(wnd.m_pTreeView->m_hRoot));
    // GetCount includes the root, so one is taken off to get the 16 categories.
    EXPECT_EQ(16u, wnd.m_pTreeView->GetCount() - 1);
    EXPECT_EQ(CString("特别提示"), wnd.m_pTreeView->GetItemText(wnd.m_pTreeView->GetChildItem(wnd.m_pTreeView->m_hRoot)));
    // Only kind-100 headlines of the code, the newest first.
    EXPECT_EQ((std::vector<CString>{"特别提示二", "特别提示一"}), Titles());
    EXPECT_EQ(CString("20240104"), wnd.m_pListView->GetItemText(0, 0));
    // The first row was opened: the text block asks for 2000 lines of it,
    // and the text waits for the file.
    EXPECT_EQ(9, text.m_nNewsId);
    EXPECT_EQ(20240104, text.m_nNewsDate);
    EXPECT_EQ(2000, text.m_nWanted);
    EXPECT_EQ(9, wnd.m_pEditView->m_nNewsId);
    EXPECT_EQ(CString(NEWS_WAITING_TEXT), wnd.m_pEditView->GetWindowText());
}

TEST_F(NewsWindowTest, CategoryListsEveryCodeInOrderAndSkipsTitlesWithoutCode)
{
    wnd.m_pTreeView->SelectItem(TreeItem("公司公告"));
    // Code Z first, then ZX8; the title without "-" is never listed.
    EXPECT_EQ((std::vector<CString>{"另一家公告", "某公司公告"}), Titles());
    EXPECT_EQ(CString("公司公告"), wnd.m_pListView->m_strCategory);
    // The root changes nothing.
    wnd.m_pTreeView->SelectItem(wnd.m_pTreeView->m_hRoot);
    EXPECT_EQ(CString("公司公告"), wnd.m_pListView->m_strCategory);
    EXPECT_EQ(2, wnd.m_pListView->GetItemCount());
    // The panes draw yellow on black.
    const QImage shot = wnd.GetSafeHwnd()->grab().toImage();
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    shot.save(QString::fromStdString(blocktest::TestOutputFolder() + "/news_window.png"));
    // The picture starts at the window's corner, so this point lies 40 pixels right of the tree
    // and 40 below the list, inside the text pane. The local name hides the fixture's text block
    // from here to the end of the test.
    const QColor text = shot.pixelColor(NEWS_TREE_WIDTH + 40, NEWS_LIST_HEIGHT + 40);
    EXPECT_EQ(text, QColor(0, 0, 0)) << "the text pane's background";
    EXPECT_EQ(shot.pixelColor(NEWS_TREE_WIDTH + 500, 150), QColor(0, 0, 0)) << "the list's background";
    // A category without headlines lists nothing and opens nothing.
    wnd.m_pTreeView->SelectItem(TreeItem("政策法规"));
    EXPECT_EQ(0, wnd.m_pListView->GetItemCount());
}

TEST_F(NewsWindowTest, TextShowsTheFileWithoutItsFirstLineOnceWritten)
{
    MakeSureDirectoryPathExists(CNewsTextBlock::LocalPath(9));
    ASSERT_TRUE(SaveFileAtomically(CNewsTextBlock::LocalPath(9), std::string("标题行\r\n第一段\r\n第二段")));
    // The pane showed the waiting text because the file did not exist when the row was opened.
    // This call reads the file again; the first line, here the title, is dropped and the rest
    // keeps its CR LF.
    wnd.m_pEditView->ShowNewsText();
    EXPECT_EQ(CString("第一段\r\n第二段"), wnd.m_pEditView->GetWindowText());
    // Selecting the other row opens it.
    wnd.m_pListView->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(8, text.m_nNewsId);
    EXPECT_EQ(CString(NEWS_WAITING_TEXT), wnd.m_pEditView->GetWindowText());
}

TEST_F(NewsWindowTest, DeleteAsksAndTakesTheHeadlineOut)
{
    // Declared inside the test, so it unregisters itself before TearDown destroys the host that
    // owns the vector.
    RemovingNewsHost news(host->m_news);
    testsupport::MessageBoxRecorder boxes;
    // Cancel keeps it.
    wnd.m_pListView->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The answer has to be queued before DeleteSelected, which asks its question during the call.
    boxes.QueueAnswer(IDCANCEL);
    wnd.m_pListView->DeleteSelected();
    EXPECT_TRUE(boxes.Shown(NEWS_DELETE_QUESTION));
    EXPECT_EQ(2, wnd.m_pListView->GetItemCount());
    // OK marks the record and removes the row; the row above is selected.
    boxes.QueueAnswer(IDOK);
    wnd.m_pListView->DeleteSelected();
    EXPECT_EQ(1, wnd.m_pListView->GetItemCount());
    // Row 1 was headline 8, which is m_news[3]; the remaining row 0 is headline 9, m_news[4],
    // checked after the next delete.
    EXPECT_EQ(0, host->m_news[3].nCategory);
    EXPECT_EQ(0, wnd.m_pListView->GetNextItem(-1, LVNI_SELECTED));
    // Deleting the first row selects nothing; the list no longer shows it.
    boxes.QueueAnswer(IDOK);
    wnd.m_pListView->DeleteSelected();
    EXPECT_EQ(0, wnd.m_pListView->GetItemCount());
    EXPECT_EQ(0, host->m_news[4].nCategory);
    wnd.m_pListView->ShowItem("", "");
    EXPECT_EQ(0, wnd.m_pListView->GetItemCount());
}

TEST_F(NewsWindowTest, EscapeGoesToTheView)
{
    std::vector<UINT> keys;
    class KeyView : public CWnd
    {
    public:
        // Must be set before a key can arrive, because OnKeyDown uses it without a check.
        std::vector<UINT>* pKeys = nullptr;

    protected:
        void OnKeyDown(UINT nChar, UINT, UINT) override { pKeys->push_back(nChar); }
    };
    KeyView keyView;
    keyView.pKeys = &keys;
    ASSERT_TRUE(keyView.Create(nullptr, 0, CRect(0, 0, 10, 10), nullptr));
    host->m_pViewWnd = &keyView;
    MSG msg{};
    // The message is addressed to the list, as if the list had the focus, but is handed to the
    // window's PreTranslateMessage directly.
    msg.hwnd = wnd.m_pListView->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_FALSE(wnd.PreTranslateMessage(&msg));
    // The key may reach the view only when messages are processed, so the test pumps until it has
    // been recorded.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !keys.empty(); }));
    EXPECT_EQ(VK_ESCAPE, keys[0]);
    // keyView ends with this test while the host lives on until TearDown, so the host must point
    // at the fixture's view again first.
    host->m_pViewWnd = &view;
    keyView.DestroyWindow();
}

// ---------------------------------------------------------------------------
// The news-column choice

const char kTagList[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><NewDataSet>"
    "<taginfo><name>要闻</name><id>1</id><level>0</level><parentid>0</parentid><free>1</free><defalut>1</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>宏观</name><id>11</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>行业</name><id>12</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>公司</name><id>13</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>市场</name><id>14</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>海外</name><id>15</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>期货</name><id>16</id><level>1</level><parentid>1</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>证券要闻</name><id>2</id><level>0</level><parentid>0</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>基金评级报</name><id>21</id><level>1</level><parentid>2</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>债券评级报</name><id>22</id><level>1</level><parentid>2</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "<taginfo><name>权证评级报</name><id>23</id><level>1</level><parentid>2</parentid><free>1</free><defalut>0</defalut><Script>s</Script></taginfo>"
    "</NewDataSet>";

// Fixture for the column block. The tag list is shared by the whole process, so it is cleared
// before and after each test; otherwise marks and places from one test would show up in the next.
class F9TagTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        host = std::make_unique<blocktest::TestHost>(700, 500);
        GetF9Tags().clear();
        MakeSureDirectoryPathExists(WEB_F9LIST_LOCAL);
        // Written before anything is laid out, since the block and the dialog take their tags from
        // this file.
        ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, kTagList));
        // The block keeps pointers to these two members: the names chosen so far, and a counter
        // that goes up when OK saves a new choice.
        block.m_pChosenColumns = &chosen;
        block.m_pColumnsChanged = &nChanged;
    }
    void TearDown() override
    {
        GetF9Tags().clear();
        host.reset();
        AppFolderTest::TearDown();
    }
    // Loads the tags, then places and draws them. Tests call this before they read a tag's
    // rectangle or click, and fill chosen before it when a tag should start out marked. The
    // block's 644 by 460 area fits in the 700 by 500 host.
    void LayOut()
    {
        block.Init();
        block.SetRect(0, 0, 644, 460);
        CDC* pDC = host->GetDC();
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    // The name must be one of those in kTagList and the tags must be loaded, as the search result
    // is used directly. The reference points into the shared list, so it must not be kept across a
    // clear or a reload.
    const F9TagItem& Tag(const char* pszName) const
    {
        return *std::find_if(GetF9Tags().begin(), GetF9Tags().end(),
                             [&](const F9TagItem& t) { return t.m_strName == pszName; });
    }

    std::unique_ptr<blocktest::TestHost> host;
    std::vector<CString> chosen;
    int nChanged = 0;
    CF9TagBlock block;
};

TEST_F(F9TagTest, RowsAndSubTagPlaces)
{
    chosen = {"证券要闻"};
    LayOut();
    // Two top-level tags with six and three sub-tags: 2 + 6 + 3 = 11.
    ASSERT_EQ(11u, GetF9Tags().size());
    // Whole names mark: "证券要闻" does not mark "要闻".
    EXPECT_EQ(0, Tag("要闻").m_nChosen);
    EXPECT_EQ(1, Tag("证券要闻").m_nChosen);
    // Six short sub-tags: a 60-pixel row, five in the upper half, the sixth
    // below at x = 150.
    EXPECT_EQ(CRect(25, 55, 100, 115), Tag("要闻").m_rcText);
    EXPECT_EQ(150, Tag("宏观").m_rcText.left);
    EXPECT_EQ(CRect(150, 55, 220, 85), Tag("宏观").m_rcText);
    // The fifth place in the upper half: 150 + 4 * 100 = 550. The sixth sub-tag starts again at
    // 150, 30 pixels lower.
    EXPECT_EQ(550, Tag("海外").m_rcText.left);
    EXPECT_EQ(CRect(150, 85, 220, 115), Tag("期货").m_rcText);
    EXPECT_EQ(CRect(130, 95, 220, 115), Tag("期货").m_rcIcon);
    // Three sub-tags of 10 bytes: a 30-pixel row at 150, 310 and 430.
    EXPECT_EQ(CRect(25, 115, 100, 145), Tag("证券要闻").m_rcText);
    EXPECT_EQ(150, Tag("基金评级报").m_rcText.left);
    EXPECT_EQ(310, Tag("债券评级报").m_rcText.left);
    EXPECT_EQ(430, Tag("权证评级报").m_rcText.left);
    // A top-level icon ends where its text begins, at x = 25, and is centred on its row: 125 to
    // 135 around the middle of 115 to 145, which is 130.
    EXPECT_EQ(CRect(10, 125, 25, 135), Tag("证券要闻").m_rcIcon);
    // The title band and the orange free band are drawn.
    EXPECT_EQ(RGB(122, 122, 122), host->Pixel(300, 5));
    EXPECT_EQ(RGB(246, 147, 0), host->Pixel(95, 30));
    host->SaveImage("news_tags.png");
}

TEST_F(F9TagTest, ClicksToggleTagsAndTopLevelTagsCarryTheirSubTags)
{
    LayOut();
    // A click on a tag gives F9_CLICK_NONE, unlike the three buttons, which each give their own
    // code.
    EXPECT_EQ(F9_CLICK_NONE, block.Click(Tag("要闻").m_rcIcon.CenterPoint().x, Tag("要闻").m_rcIcon.CenterPoint().y));
    for (const char* psz : {"要闻", "宏观", "期货"}) EXPECT_EQ(1, Tag(psz).m_nChosen) << psz;
    EXPECT_EQ(0, Tag("基金评级报").m_nChosen);
    // A sub-tag toggles alone.
    const CPoint pt = Tag("行业").m_rcText.CenterPoint();
    block.Click(pt.x, pt.y);
    EXPECT_EQ(0, Tag("行业").m_nChosen);
    EXPECT_EQ(1, Tag("要闻").m_nChosen);
    // Cancel and close leave the file alone.
    EXPECT_EQ(F9_CLICK_CANCEL, block.Click(block.m_rcCancel.CenterPoint().x, block.m_rcCancel.CenterPoint().y));
    EXPECT_EQ(F9_CLICK_CLOSE, block.Click(block.m_rcClose.CenterPoint().x, block.m_rcClose.CenterPoint().y));
    EXPECT_FALSE(FileExists(F9_TAGS_FILE));
    EXPECT_EQ(0, nChanged);
    // OK saves the chosen ones in list order, CR LF after each.
    EXPECT_EQ(F9_CLICK_OK, block.Click(block.m_rcOK.CenterPoint().x, block.m_rcOK.CenterPoint().y));
    EXPECT_EQ(1, nChanged);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(F9_TAGS_FILE, saved));
    // Seven tags were marked with the top-level click and one was cleared again, so six names are
    // saved; 行业 is the one left out.
    EXPECT_EQ("要闻\r\n宏观\r\n公司\r\n市场\r\n海外\r\n期货\r\n", saved);
    EXPECT_EQ((std::vector<CString>{"要闻", "宏观", "公司", "市场", "海外", "期货"}), LoadChosenColumns(F9_TAGS_FILE));
}

// Columns that cannot be written on OK (full disk, read-only file) are said
// at once; the file keeps what it held.
TEST_F(F9TagTest, ColumnsThatCannotBeSavedAreTold)
{
    LayOut();
    block.Click(Tag("要闻").m_rcIcon.CenterPoint().x, Tag("要闻").m_rcIcon.CenterPoint().y);
    ASSERT_TRUE(MakeSureDirectoryPathExists(F9_TAGS_FILE));
    // The write fault and the byte helpers work on the real file path, not on the program's own
    // form of it.
    const std::string path = ToRealPath(F9_TAGS_FILE);
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        // Written anew for each fault, so each round proves by itself that the old content
        // survived.
        testsupport::WriteFileBytes(path, "old\r\n");
        testsupport::MessageBoxRecorder boxes;
        {
            ScopedWriteFault failing(fault, path);
            EXPECT_EQ(F9_CLICK_OK, block.Click(block.m_rcOK.CenterPoint().x, block.m_rcOK.CenterPoint().y));
        }
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存设置出错，操作失败！"});
        EXPECT_EQ(testsupport::ReadFileBytes(path), "old\r\n");
    }
}

TEST_F(F9TagTest, BrokenListKeepsTheTagsAndOkWithNothingChosenWritesAnEmptyFile)
{
    LayOut();
    // The text breaks off inside a name element, so it cannot be read as a complete list, and
    // LoadTags must leave the 11 loaded tags in place.
    ASSERT_TRUE(SaveFileAtomically(WEB_F9LIST_LOCAL, std::string("<NewDataSet><taginfo><name>半")));
    block.LoadTags();
    EXPECT_EQ(11u, GetF9Tags().size());
    EXPECT_EQ(F9_CLICK_OK, block.Click(block.m_rcOK.CenterPoint().x, block.m_rcOK.CenterPoint().y));
    // Starts non-empty, so the comparison with "" proves that the read replaced it. The successful
    // read also shows that the file was created.
    std::string saved = "x";
    ASSERT_TRUE(ReadWholeFile(F9_TAGS_FILE, saved));
    EXPECT_EQ("", saved);
}

TEST_F(F9TagTest, DialogEndsWithTheButtonUnderTheRelease)
{
    for (const auto& [nArea, nExpected] : {std::pair{0, IDOK}, std::pair{1, IDCANCEL}, std::pair{2, IDCANCEL}}) {
        CSelectNewsDlg dlg;
        dlg.m_block.m_pChosenColumns = &chosen;
        // A lambda cannot portably capture a structured binding in C++17, so the value is copied
        // into a plain variable.
        const int area = nArea;
        // Installed before DoModal, which does not return until the dialog ends; the hook releases
        // the button once the dialog is shown. Other dialogs are ignored.
        DialogShownHook old = SetDialogShownHook([&](CDialog* pDlg) {
            if (pDlg != &dlg) return;
            // 0 is OK, 1 is Cancel and 2 is Close; the last two both end the dialog with IDCANCEL.
            const CRect& rc = area == 0 ? dlg.m_block.m_rcOK : area == 1 ? dlg.m_block.m_rcCancel : dlg.m_block.m_rcClose;
            const CPoint pt = rc.CenterPoint();
            dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        });
        EXPECT_EQ(nExpected, dlg.DoModal()) << nArea;
        // The hook refers to this round's dlg, so the former one is put back before dlg goes out
        // of scope.
        SetDialogShownHook(old);
        EXPECT_EQ(11u, GetF9Tags().size());
    }
}

}  // namespace
