// The tool dialogs driven under the offscreen platform: the keyboard
// wizard's typing, the sector period statistics run with its cancel, the
// period statistics block and the bar-range dialog, colour schemes, the
// calculators, the older sector chooser, the stock picker's scan, and the
// small dialogs.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <functional>

#include "DialogDriver.h"
#include "GdiTestSupport.h"
#include "AppFolderFixture.h"
#include "GroupFixture.h"
#include "WidgetTextFit.h"
#include "controls/ColorTable.h"
#include "controls/LinkStatic.h"
#include "controls/WorkerProgressDlg.h"
#include "data/BarFile.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/GroupStockDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/OwnerDrawButton.h"
#include "dialogs/SmallDlgs.h"
#include "dialogs/StockPickDlg.h"
#include "dialogs/TimeStatDlg.h"
#include "dialogs/TradeCalcDlg.h"
#include "formula/IndicatorDef.h"
#include "net/DbImportRecords.h"
#include "platform/Database.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/Gbk.h"

using namespace grouptest;

namespace {

// Fixture for the dialog tests. Most tests go through Run, which shows a dialog modally and drives
// it from the dialog-shown hook, because DoModal does not return until the dialog has ended.
// DayBars and Bar prepare the price history the statistics read, and Char types into a dialog
// without a real keyboard.
class ToolDialogsTest : public GroupFixture
{
protected:
    // The hook is set globally and may hold references to a finished test's locals, so it is
    // cleared before the base fixture takes down its own state.
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GroupFixture::TearDown();
    }
    // Runs the dialog; the steps drive it once it shows; a dialog left open
    // is cancelled. Other dialogs shown meanwhile go to onOther.
    template <class D>
    int Run(D& dlg, const std::function<void(D*)>& steps, const std::function<void(CDialog*)>& onOther = {})
    {
        // The lambda captures the dialog and both callbacks by reference. That holds because
        // DoModal blocks for as long as the hook is needed and the hook is cleared straight after
        // it. Comparing addresses tells the dialog under test from a nested one it opens itself.
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) {
                if (onOther) onOther(p);
                return;
            }
            // Lets the events queued by showing the dialog run first, so the steps see it laid out
            // and initialised.
            Pump();
            steps(&dlg);
            // A result of 0 means nothing has ended the dialog yet. A failed ASSERT inside the
            // steps returns from their lambda alone, so control still reaches this line and
            // DoModal cannot hang the test run.
            if (dlg.GetResult() == 0 && dlg.IsModal()) dlg.EndDialog(IDCANCEL);
        });
        const int n = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return n;
    }
    // Hands a WM_CHAR straight to PreTranslateMessage, the hook where MFC dialogs see a key before
    // their controls do. The result is ignored, so a caller judges a swallowed key by the dialog's
    // state afterwards.
    static void Char(CDialog* p, UINT ch)
    {
        // Zeroed, so the target window and lParam are null; a handler driven through here can rely
        // on the message and the character and nothing more.
        MSG msg{};
        msg.message = WM_CHAR;
        msg.wParam = ch;
        p->PreTranslateMessage(&msg);
        Pump();
    }
    // Day bars of a stock in its day file, prices in yuan.
    static void DayBars(int nFullCode, const std::vector<BarRecord>& bars)
    {
        // The stock must already be in the data tables, since its file path comes from it. The
        // ASSERTs below return from this helper alone; the calling test goes on.
        CGoods* pStock = GetDataTables().FindStock(nFullCode);
        ASSERT_NE(pStock, nullptr);
        std::string bytes;
        for (const BarRecord& b : bars) {
            BarFileRecord r{};
            r.m_nDate = b.m_nDate;
            // Prices are stored as whole thousandths of a yuan. Adding 0.5 before the cast rounds
            // to nearest, because the cast alone truncates: a float product of 5799.9995 would be
            // stored as 5799 instead of 5800. This works for prices of zero and above.
            r.m_nOpen = static_cast<int32_t>(b.m_fOpen * 1000 + 0.5f);
            r.m_nHigh = static_cast<int32_t>(b.m_fHigh * 1000 + 0.5f);
            r.m_nLow = static_cast<int32_t>(b.m_fLow * 1000 + 0.5f);
            r.m_nClose = static_cast<int32_t>(b.m_fClose * 1000 + 0.5f);
            // Amount and volume carry no scale factor, so a fraction is dropped here.
            r.m_nAmount = static_cast<int32_t>(b.m_fAmount);
            r.m_nVolume = static_cast<int32_t>(b.m_fVolume);
            r.m_nPreClose = static_cast<int32_t>(b.m_fPreClose * 1000 + 0.5f);
            // The file is the plain sequence of records in memory layout, without header or
            // separator, so its order is that of the vector; callers pass bars in date order.
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        const CString path = pStock->GetHisDayFilePath(1);
        // The folder for the stock's day file may not exist in a fresh test directory, and it has
        // to before the file can be written.
        ASSERT_TRUE(MakeSureDirectoryPathExists(path));
        ASSERT_TRUE(SaveFileAtomically(path, bytes));
    }
    // Builds a bar from the figures a test cares about. The previous close defaults to 0; tests
    // about price adjustment pass it explicitly.
    static BarRecord Bar(int nDate, float o, float h, float l, float c, float v = 100, float pre = 0)
    {
        BarRecord b{};
        b.m_nDate = nDate;
        b.m_fOpen = o;
        b.m_fHigh = h;
        b.m_fLow = l;
        b.m_fClose = c;
        b.m_fVolume = v;
        // With volume in hands of 100 shares this gives thousands of yuan: 100 hands at 10 yuan
        // are 100,000 yuan, and 100 * 10 / 10 = 100.
        b.m_fAmount = v * c / 10;
        b.m_fPreClose = pre;
        return b;
    }
};

// ---------------------------------------------------------------------------
// Keyboard wizard

TEST_F(ToolDialogsTest, WizardTypingBackspaceAndTheSixCharacterLimit)
{
    // The wizard opens with its first character already typed, as when a key pressed elsewhere
    // brings it up. The lower-case 'p' arrives as "P", so the first check covers the upper-casing
    // as well.
    CKeyWizardDlg dlg;
    dlg.m_nInitChar = 'p';
    const int n = Run<CKeyWizardDlg>(dlg, [&](CKeyWizardDlg* p) {
        EXPECT_EQ(p->m_edit.GetWindowText(), CString("P"));
        ASSERT_NE(p->m_pSelEntry, nullptr);
        EXPECT_EQ(p->m_list.GetCurSel(), 0);
        Char(p, 'f');
        EXPECT_EQ(p->m_edit.GetWindowText(), CString("PF"));
        // One entry is left for "PF", and its code carries the market digit in front of the
        // six-digit stock code: 0 and 600000.
        ASSERT_EQ(p->m_entries.size(), 1u);
        EXPECT_EQ(p->m_pSelEntry->m_strCode, CString("0600000"));
        // Swallowed: neither typed nor closing.
        Char(p, '-');
        EXPECT_EQ(p->m_edit.GetWindowText(), CString("PF"));
        Char(p, 8);
        EXPECT_EQ(p->m_edit.GetWindowText(), CString("P"));
        // The box holds "P" at this point, so A to E fill it to six characters and F and G are
        // dropped.
        for (char ch : std::string("ABCDEFG")) Char(p, static_cast<UINT>(ch));
        EXPECT_EQ(p->m_edit.GetWindowText(), CString("PABCDE"));
        // With no match the list is emptied and the selection pointer reset to null, so code that
        // uses the selection has to allow for null.
        EXPECT_TRUE(p->m_entries.empty());
        EXPECT_EQ(p->m_pSelEntry, nullptr);
        // Five backspaces take the six characters down to one, and the wizard must still be open
        // then.
        for (int i = 0; i < 5; ++i) Char(p, 8);
        EXPECT_EQ(p->GetResult(), 0);
        Char(p, 8);  // the last character: the wizard closes
    });
    EXPECT_EQ(n, IDCANCEL);
}

// A selection made in the list must reach m_pSelEntry through the change notification and survive
// OK, so that the caller can read the chosen stock after DoModal.
TEST_F(ToolDialogsTest, WizardSelectionFollowsTheListAndStocksOnlyKeepsLetterCommands)
{
    CKeyWizardDlg dlg;
    dlg.m_bStockOnly = TRUE;
    dlg.m_nInitChar = '6';
    const int n = Run<CKeyWizardDlg>(dlg, [&](CKeyWizardDlg* p) {
        // "60" (A股涨幅排名) is a letter command and comes first; then stocks.
        ASSERT_GE(p->m_entries.size(), 3u);
        // Kind 1 marks a letter command. The stocks-only flag does not remove this one, which is
        // why the stock looked for below cannot be at index 0.
        EXPECT_EQ(p->m_entries[0]->m_nKind, 1);
        EXPECT_EQ(p->m_entries[0]->m_strCode, CString("60"));
        // Stays -1 if the stock is not listed. The check for more than 0 catches that and also a
        // stock placed ahead of the letter command.
        int nIndex = -1;
        for (size_t i = 0; i < p->m_entries.size(); ++i)
            if (p->m_entries[i]->m_strCode == "0600036") nIndex = static_cast<int>(i);
        ASSERT_GT(nIndex, 0);
        EXPECT_EQ(p->m_list.GetCount(), static_cast<int>(p->m_entries.size()));
        p->m_list.SetCurSel(nIndex);
        // The notification is sent by hand after SetCurSel, as a Windows list box reports a change
        // made by the user but not one made by code.
        p->SendCommand(CKeyWizardDlg::IDC_MATCH_LIST, LBN_SELCHANGE);
        // Compared as pointers: m_entries owns the entries and m_pSelEntry refers to one of them,
        // so list index and entry index have to stay in step.
        EXPECT_EQ(p->m_pSelEntry, p->m_entries[static_cast<size_t>(nIndex)].get());
        p->SendCommand(IDOK);
    });
    EXPECT_EQ(n, IDOK);
    // Read after the dialog has closed, so the entries must live as long as the dialog object and
    // not just as long as its window.
    ASSERT_NE(dlg.m_pSelEntry, nullptr);
    EXPECT_EQ(dlg.m_pSelEntry->m_strCode, CString("0600036"));
}

// ---------------------------------------------------------------------------
// Sector period statistics

class TestStageDlg : public CGroupStageStatDlg
{
public:
    // Cell texts of the result rows, copied out while the result dialog exists; the test checks
    // them after the run.
    std::vector<std::vector<CString>> rows;
    CString title;
    BOOL bProgressVisible = FALSE;
    // Set by RunProgress and not owned. It is dereferenced in RunResult, which relies on the
    // progress dialog still existing at that moment.
    CWorkerProgressDlg* pProgress = nullptr;
    BOOL bCancelFirst = FALSE;

    int RunProgress(CWorkerProgressDlg& dlg) override
    {
        pProgress = &dlg;
        // Signalled before the dialog starts, so the run is cancelled from the outset and the
        // outcome does not depend on timing.
        if (bCancelFirst) dlg.m_hCancelEvent.SetEvent();
        return dlg.DoModal();
    }
    // Stands in for showing the results: it records title and rows and returns at once, so no
    // second modal loop needs driving. Whether the progress dialog is still visible has to be
    // sampled here, as it may be gone once the run returns.
    int RunResult(CGroupStageResultDlg& dlg) override
    {
        bProgressVisible = pProgress && pProgress->isVisible();
        dlg.m_list.m_hWnd = nullptr;
        title = dlg.m_strTitle;
        for (const GroupStageItem* p : dlg.m_items) rows.push_back(GroupStageRowTexts(*p));
        return IDOK;
    }
};

// Covers both refusals and a full run over the sector. The dates are set so that the bar of 1
// March lies outside the range; had it counted, the last close would be 7.00 and not 5.80.
TEST_F(ToolDialogsTest, StageStatisticsRefusalsAndARunOverTheSector)
{
    // The previous close of 5.5 on 4 January against the close of 11 the day before gives a factor
    // of 0.5. Scaled by it, 2 January opens at 5.00 and 3 January has its high at 6.00.
    DayBars(kShanghaiA, {Bar(20240102, 10, 11, 9, 10, 100, 10), Bar(20240103, 10, 12, 10, 11, 100, 10),
                         Bar(20240104, 5.6f, 6, 5.4f, 5.8f, 100, 5.5f), Bar(20240301, 6, 7, 6, 7, 100, 5.8f)});
    DayBars(kShenzhenA, {Bar(20240103, 20, 21, 19, 20)});
    TestStageDlg dlg;
    Run<CGroupStageStatDlg>(dlg, [&](CGroupStageStatDlg* p) {
        EXPECT_EQ(p->m_groupName.GetWindowText(), CString("全部股票"));
        EXPECT_FALSE(p->m_group.m_arStocks.empty());
        auto* pStart = static_cast<CDateTimeCtrl*>(p->GetDlgItem(CGroupStageStatDlg::IDC_START_DATE));
        auto* pEnd = static_cast<CDateTimeCtrl*>(p->GetDlgItem(CGroupStageStatDlg::IDC_END_DATE));
        pStart->SetTime(CTime(2024, 1, 2, 0, 0, 0));
        // Start and end on the same day, which is refused: the end has to be strictly later.
        pEnd->SetTime(CTime(2024, 1, 2, 0, 0, 0));
        p->SendCommand(IDOK);
        EXPECT_TRUE(m_boxes.Shown("结束日期必须大于起始日期！"));
        pEnd->SetTime(CTime(2024, 1, 31, 0, 0, 0));
        p->SendCommand(IDOK);
        // The setup dialog stays open after a run.
        EXPECT_EQ(p->GetResult(), 0);
        // Emptying the sector behind the dialog's back shows that the check is made when OK is
        // pressed, not when the sector is chosen.
        p->m_group.m_arStocks.clear();
        p->SendCommand(IDOK);
        EXPECT_TRUE(m_boxes.Shown("列表中没有任何股票!"));
    });
    // The result dialog came up while the progress dialog was still shown.
    EXPECT_TRUE(dlg.bProgressVisible);
    EXPECT_EQ(U8(dlg.title), U8("板块阶段统计结果 - 全部股票 (从 2024-01-02 到 2024-01-31)"));
    // Two stocks have bars in the range; the bonus issue halves the early bars.
    ASSERT_EQ(dlg.rows.size(), 2u);
    // The order of the two rows is not assumed; the Shanghai stock is found by its six-digit code.
    const auto& pf = dlg.rows[0][0] == CString("600000") ? dlg.rows[0] : dlg.rows[1];
    EXPECT_EQ(pf[6], CString("5.00"));   // adjusted first open
    // The last close inside the range, from 4 January, which needs no adjustment.
    EXPECT_EQ(pf[7], CString("5.80"));
    // The highest price: 12 halved on 3 January equals the unadjusted 6 of 4 January, hence the
    // tie settled below.
    EXPECT_EQ(pf[8], CString("6.00"));
    EXPECT_EQ(pf[9], CString("2024-01-03"));  // the tie with the later bar keeps the earlier
    // The gain in percent on adjusted prices: (5.80 - 5.00) / 5.00 = 16. With the raw open of 10
    // it would come out as a loss of 42.
    EXPECT_EQ(pf[2], CString("16.00"));
}

// The stock has a bar within the range, so a run left alone would give a row. Cancelled before it
// starts, it gives none, yet the result dialog must still come up.
TEST_F(ToolDialogsTest, StageStatisticsCancelShowsTheRowsDoneSoFar)
{
    DayBars(kShanghaiA, {Bar(20240102, 10, 11, 9, 10)});
    TestStageDlg dlg;
    dlg.bCancelFirst = TRUE;
    Run<CGroupStageStatDlg>(dlg, [&](CGroupStageStatDlg* p) {
        static_cast<CDateTimeCtrl*>(p->GetDlgItem(CGroupStageStatDlg::IDC_START_DATE))->SetTime(CTime(2024, 1, 1, 0, 0, 0));
        static_cast<CDateTimeCtrl*>(p->GetDlgItem(CGroupStageStatDlg::IDC_END_DATE))->SetTime(CTime(2024, 2, 1, 0, 0, 0));
        p->SendCommand(IDOK);
    });
    EXPECT_TRUE(dlg.rows.empty());
    // The title is filled in by RunResult alone, so its presence proves that the result dialog was
    // reached in spite of the cancel.
    EXPECT_FALSE(dlg.title.IsEmpty());
}

TEST_F(ToolDialogsTest, ResultListSortsByColumnClicks)
{
    CGroupStageResultDlg dlg;
    // Builds a row whose gain follows from open and close. Against an open of 10, the closes 11, 9
    // and 12 used below give 10, -10 and 20 percent.
    auto item = [](int code, const char* name, float open, float close) {
        auto* p = new GroupStageItem;
        p->nFullCode = code;
        p->strName = name;
        p->fOpen = open;
        p->fClose = close;
        p->fHigh = close;
        p->fLow = open;
        p->nHighDate = p->nLowDate = 20240102;
        return p;
    };
    dlg.m_items = {item(600000, "甲", 10, 11), item(1000001, "乙", 10, 9), item(600036, "丙", 10, 12)};
    Run<CGroupStageResultDlg>(dlg, [&](CGroupStageResultDlg* p) {
        // The list starts in the order the items were given, and the full code 1000001 is shown
        // without its market digit.
        EXPECT_EQ(p->m_list.GetItemText(1, 0), CString("000001"));
        p->OnColumnClick(2);  // descending
        EXPECT_EQ(p->m_list.GetItemText(0, 2), CString("20.00"));
        EXPECT_EQ(p->m_list.GetItemText(2, 2), CString("-10.00"));
        // A second click on the same column turns the direction round.
        p->OnColumnClick(2);  // ascending
        EXPECT_EQ(p->m_list.GetItemText(0, 2), CString("-10.00"));
        p->OnColumnClick(0);  // codes, still ascending
        // A change of column keeps the direction. The order follows the six digits shown and not
        // the full code, by which 1000001 would come last.
        EXPECT_EQ(p->m_list.GetItemText(0, 0), CString("000001"));
        EXPECT_EQ(p->m_list.GetItemText(2, 0), CString("600036"));
    });
}

// The result list shows every column whole, the last (最低日期) included,
// with a vertical scroll bar for a sector of many stocks: the columns ran
// past the list's right edge, which cut the last header.
TEST_F(ToolDialogsTest, ResultListShowsEveryColumnWhole)
{
    CGroupStageResultDlg dlg;
    // Two hundred rows, enough to make the list need its vertical scroll bar, the case in which
    // the columns have the least room.
    for (int i = 0; i < 200; ++i) {
        auto* p = new GroupStageItem;
        p->nFullCode = 600000 + i;
        p->strName = "浦发银行";
        p->fOpen = 10;
        p->fClose = 11;
        p->fHigh = 12;
        p->fLow = 9;
        p->nHighDate = p->nLowDate = 20240102;
        dlg.m_items.push_back(p);
    }
    Run<CGroupStageResultDlg>(dlg, [&](CGroupStageResultDlg* p) {
        // Delivers layout and resize events still queued, so that the widths measured below are
        // final.
        QApplication::sendPostedEvents();
        auto* pArea = qobject_cast<QAbstractScrollArea*>(p->m_list.GetSafeHwnd());
        ASSERT_NE(pArea, nullptr);
        // Forced visible so that the check does not depend on the offscreen platform having shown
        // it.
        pArea->verticalScrollBar()->setVisible(true);
        const int nCols = pArea->findChild<QHeaderView*>() ? pArea->findChild<QHeaderView*>()->count() : 0;
        ASSERT_EQ(nCols, 12);
        int nTotal = 0;
        for (int c = 0; c < nCols; ++c) {
            nTotal += p->m_list.GetColumnWidth(c);
            // The width a column needs for its content must not exceed the width it has; this
            // looks at one column at a time, while the sum below looks at the whole list.
            EXPECT_LE(p->m_list.GetColumnFitWidth(c), p->m_list.GetColumnWidth(c)) << "column " << c;
        }
        // The room for columns is the widget's width less the frame on both sides and the width of
        // the scroll bar.
        const int nRoom = pArea->width() - 2 * pArea->frameWidth() - pArea->verticalScrollBar()->sizeHint().width();
        EXPECT_LE(nTotal, nRoom) << "the columns run past the list's edge";
    });
}

// ---------------------------------------------------------------------------
// Period statistics popup and bar-range dialog

TEST_F(ToolDialogsTest, TimeStatBlockButtonsKeepTheStretchInItsLimits)
{
    std::vector<BarRecord> bars;
    // Ten bars, 1 to 10 January. With the first index at 4 and the view ending at 10, the block
    // covers bars 4 to 9, so its own positions run from 0 to 5.
    for (int i = 0; i < 10; ++i) bars.push_back(Bar(20240101 + i, 10, 11, 9, 10));
    CTimeStatDlg dlg;
    dlg.m_bBarMode = 1;
    dlg.m_pBars = bars.data();
    dlg.m_nFirstIndex = 4;
    dlg.m_nViewEnd = 10;
    dlg.m_nCount = 6;
    dlg.m_nLimit = 1;
    dlg.m_nPeriod = 1;
    dlg.m_nFullCode = kShanghaiA;
    dlg.m_nStart = 1;
    dlg.m_nEnd = 5;
    Run<CTimeStatDlg>(dlg, [&](CTimeStatDlg* p) {
        CTimeStatBlock& b = p->m_block;
        ASSERT_EQ(b.m_nCount, 6);
        ASSERT_NE(b.m_pStock, nullptr);
        // Releases the mouse at the centre of a button's rectangle, so the block's own hit test
        // picks the button. The rectangles must have been laid out by then.
        auto press = [&](int nButton) { b.LButtonUp(b.m_rcButtons[nButton].CenterPoint()); };
        press(CTimeStatBlock::BTN_END_RIGHT);  // the last visible bar: no step
        EXPECT_EQ(b.m_nEnd, 5);
        // Ten presses from position 1: three of them move the start to 4 and the other seven must
        // do nothing.
        for (int i = 0; i < 10; ++i) press(CTimeStatBlock::BTN_START_RIGHT);
        EXPECT_EQ(b.m_nStart, 4);  // one before the end
        press(CTimeStatBlock::BTN_END_LEFT);
        EXPECT_EQ(b.m_nEnd, 5);  // never onto the start
        for (int i = 0; i < 10; ++i) press(CTimeStatBlock::BTN_START_LEFT);
        EXPECT_EQ(b.m_nStart, 0);
        // Positions are relative to the first visible bar: position 0 is bar 4, dated 5 January.
        EXPECT_EQ(b.Values().strStart, CString("2024-01-05"));
        // The face is drawn: the title band colour at its top-left.
        CRect rc;
        p->GetClientRect(&rc);
        // The block is drawn into a bitmap of the dialog's size, so exact pixels can be compared
        // without a screen.
        gditest::Canvas canvas(rc.Width(), rc.Height());
        b.Draw(&canvas.dc, TRUE);
        EXPECT_EQ(canvas.At(5, 10), RGB(112, 112, 112));
        EXPECT_EQ(canvas.At(5, 30), RGB(18, 18, 18));
        // Column 0 at the same height differs from column 5, which shows the border at the block's
        // left edge.
        EXPECT_EQ(canvas.At(0, 30), RGB(255, 255, 255));
        press(CTimeStatBlock::BTN_CLOSE);
        Pump();
    });
}

TEST_F(ToolDialogsTest, BarRangeDialogMovesItsEndsAndNamesTheCostPrice)
{
    // Prices in quarters are exact in binary floating point, so the three equal bars bring no
    // rounding into the figures.
    std::vector<BarRecord> bars{Bar(20240102, 10.25f, 10.5f, 10, 10.25f, 1000),
                                Bar(20240103, 10.25f, 10.5f, 10, 10.25f, 1000),
                                Bar(20240104, 10.25f, 10.5f, 10, 10.25f, 1000)};
    CBarRangeStatDlg dlg;
    dlg.SetRecords(bars.data(), 3, TRUE);
    dlg.m_nPeriod = 1;
    dlg.m_pStock = GetDataTables().FindStock(kShanghaiA);
    dlg.m_nStart = 0;
    dlg.m_nEnd = 2;
    Run<CBarRangeStatDlg>(dlg, [&](CBarRangeStatDlg* p) {
        EXPECT_EQ(p->GetWindowText(), CString("时段统计"));
        // The count is the distance between the ends, 2 - 0 = 2, although three records are
        // loaded.
        EXPECT_EQ(p->GetDlgItem(CBarRangeStatDlg::IDC_COUNT)->GetWindowText(), CString("2"));
        auto click = [&](int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); };
        click(CBarRangeStatDlg::IDC_END_RIGHT);  // on the last record: nothing
        EXPECT_EQ(p->m_nEnd, 2);
        click(CBarRangeStatDlg::IDC_START_RIGHT);
        click(CBarRangeStatDlg::IDC_START_RIGHT);
        // Two clicks take the start from 0 to 2, where it meets the end. This dialog lets the two
        // coincide, while the popup block stops its start one bar before the end.
        click(CBarRangeStatDlg::IDC_START_RIGHT);  // at the end: nothing
        EXPECT_EQ(p->m_nStart, 2);
        // Start and end on the same record give a distance of 0, and the dialog has to cope with
        // such an empty stretch.
        EXPECT_EQ(p->GetDlgItem(CBarRangeStatDlg::IDC_COUNT)->GetWindowText(), CString("0"));
        click(CBarRangeStatDlg::IDC_START_LEFT);
        click(CBarRangeStatDlg::IDC_START_LEFT);
    });
}

TEST_F(ToolDialogsTest, BarRangeDialogShowsAQuartersFiguresWhole)
{
    // Seventy days of a busy stock: 600,000 hands a day at about 50 yuan, an
    // amount of ten digits in 万元; the label of the cost price is the longest.
    std::vector<BarRecord> bars;
    // The dates stay valid because the day never passes 28: i = 27 gives 20230928, i = 28 gives
    // 20231001, and the last, i = 69, gives 20231114.
    for (int i = 0; i < 70; ++i)
        bars.push_back(Bar(20230901 + i % 28 + (i / 28) * 100, 49, 52, 47, 50 + (i % 5) * 0.37f, 600000 + i * 1000));
    CGoods* pStock = GetDataTables().FindStock(kShanghaiA);
    ASSERT_NE(pStock, nullptr);
    // The stock belongs to the shared data tables, so its float is kept here and put back after
    // the dialog has closed.
    const float fFloat = pStock->m_fFloatShares;
    pStock->m_fFloatShares = 67059.17f;
    CBarRangeStatDlg dlg;
    dlg.SetRecords(bars.data(), static_cast<int>(bars.size()), TRUE);
    dlg.m_nPeriod = 1;
    dlg.m_pStock = pStock;
    dlg.m_nStart = 0;
    dlg.m_nEnd = 69;
    Run<CBarRangeStatDlg>(dlg, [&](CBarRangeStatDlg* p) {
        const CString strAmount = p->GetDlgItem(CBarRangeStatDlg::IDC_AMOUNT)->GetWindowText();
        // Find returns the offset of the unit, so 10 means that ten characters stand in front of
        // it.
        EXPECT_EQ(strAmount.Find("万元"), 10) << strAmount.GetString();
        EXPECT_EQ(p->GetDlgItem(CBarRangeStatDlg::IDC_AVERAGE_LABEL)->GetWindowText(), CString("平均成本价:"));
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // the texts that were cut.
        EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
    });
    pStock->m_fFloatShares = fFloat;
}

// ---------------------------------------------------------------------------
// Colour schemes

class TestAppearanceDlg : public CAppearanceDlg
{
public:
    // The answer the replaced colour picker gives. It is not one of the basic colours, which the
    // highlight check relies on.
    COLORREF chosen = RGB(1, 2, 3);

protected:
    // Takes the place of the system colour dialog, which would wait for a user. TRUE means that
    // the user confirmed the choice.
    BOOL ChooseColor(COLORREF& cr) override
    {
        cr = chosen;
        return TRUE;
    }
};

// The expected content of a scheme file: four bytes per slot, lowest byte first. A COLORREF keeps
// red in its lowest byte, so RGB(1, 2, 3) becomes 01 02 03 00.
std::string SchemeBytes(const COLORREF* pTable)
{
    std::string bytes(COLOR_TABLE_BYTES, '\0');
    // Shifting the bytes out one by one makes the expected order independent of how the machine
    // stores integers.
    for (int i = 0; i < COLOR_TABLE_SIZE; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((pTable[i] >> (8 * b)) & 0xFF);
    return bytes;
}

TEST_F(ToolDialogsTest, NewSchemeNameCreatesItsFileWithTheBuiltInColours)
{
    TestAppearanceDlg dlg;
    dlg.m_strScheme = DEFAULT_COLOR_SCHEME;
    EXPECT_EQ(Run<CAppearanceDlg>(dlg, [&](CAppearanceDlg* p) {
        EXPECT_EQ(p->m_slots.GetCount(), 39);
        EXPECT_EQ(p->m_schemes.GetCount(), 1);
        // Typing a name not in the list and pressing OK is all that it takes to make a scheme;
        // there is no separate command for it here.
        p->m_schemes.SetWindowText("夜间");
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
    }), IDOK);
    EXPECT_EQ(U8(dlg.m_strScheme), U8("夜间"));
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    // Compared as raw bytes and not through LoadColorScheme, so an error shared by saving and
    // loading cannot hide.
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("user/" + U8("夜间") + ".clr")), SchemeBytes(table));
    // "自定义" has no file until it is saved.
    EXPECT_FALSE(FileExists("user\\自定义.clr"));
}

TEST_F(ToolDialogsTest, OtherColourIsSavedAndAPrefixSelectsAnExistingScheme)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    // A scheme on disk to be found by its beginning: "da" selects "Dark" whatever the letter case,
    // and the dialog then holds the full name.
    ASSERT_TRUE(SaveColorScheme("Dark", table));
    TestAppearanceDlg dlg;
    dlg.m_strScheme = "da";
    Run<CAppearanceDlg>(dlg, [&](CAppearanceDlg* p) {
        EXPECT_EQ(U8(p->m_strScheme), U8("Dark"));
        p->m_slots.SetCurSel(3);
        p->SendCommand(CAppearanceDlg::IDC_SLOTS, LBN_SELCHANGE);
        EXPECT_EQ(p->m_nHighlight, 14);  // (255,255,80) is basic colour 14
        static_cast<CButton*>(p->GetDlgItem(CAppearanceDlg::IDC_OTHER_COLOR))->Click();
        // The picked colour goes into the selected slot of the working table; it reaches the file
        // with OK.
        EXPECT_EQ(p->m_table[3], RGB(1, 2, 3));
        // RGB(1, 2, 3) matches no colour button, and -1 stands for no highlight.
        EXPECT_EQ(p->m_nHighlight, -1);
        // A colour button stores its colour and is highlighted.
        p->m_slots.SetCurSel(4);
        // No change notification was sent for slot 4, so the handler has to ask the list for the
        // current slot and cannot rely on a remembered one.
        p->OnColorButton(0);
        EXPECT_EQ(p->m_table[4], RGB(0, 0, 0));
        EXPECT_EQ(p->m_buttons[0].m_bSelected, 1);
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
    });
    COLORREF saved[COLOR_TABLE_SIZE] = {};
    LoadColorScheme("Dark", saved);
    EXPECT_EQ(saved[3], RGB(1, 2, 3));
    EXPECT_EQ(saved[4], RGB(0, 0, 0));
    // A slot that was not edited must come back unchanged, so saving writes the full table and not
    // just the changes.
    EXPECT_EQ(saved[5], table[5]);
}

// The fifth colour of the scheme shown set to black by its colour button.
static void BlackenTheFifthColour(CAppearanceDlg* p)
{
    p->m_slots.SetCurSel(4);
    p->SendCommand(CAppearanceDlg::IDC_SLOTS, LBN_SELCHANGE);
    p->OnColorButton(0);
    // This ASSERT ends the helper but not its caller, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(p->m_table[4], RGB(0, 0, 0));
}

// Colours that cannot be written (full disk, read-only scheme file) are said
// at once and not taken: the dialog stays, the file keeps the old colours,
// and OK goes through once the file can be written.
TEST_F(ToolDialogsTest, ColoursThatCannotBeSavedAreToldAndTheDialogStays)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        // Restores the starting colours for each kind of fault, since the previous round ends with
        // black saved in the fifth slot.
        ASSERT_TRUE(SaveColorScheme("Dark", table));
        m_boxes.Clear();
        TestAppearanceDlg dlg;
        dlg.m_strScheme = "Dark";
        EXPECT_EQ(Run<CAppearanceDlg>(dlg, [&](CAppearanceDlg* p) {
            ASSERT_NO_FATAL_FAILURE(BlackenTheFifthColour(p));
            {
                // The fault lasts until the inner brace closes. The first click meets it and the
                // second click, further down, does not.
                ScopedWriteFault failing(fault, m_dir.file("user/Dark.clr"));
                static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
            }
            // The whole list is compared, so a second message for the same failure would be
            // noticed as well.
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"保存配色方案出错，操作失败！"});
            EXPECT_EQ(p->GetResult(), 0) << "the dialog stays";
            COLORREF kept[COLOR_TABLE_SIZE] = {};
            LoadColorScheme("Dark", kept);
            // Read back from the file: a failed save must leave the old content whole, not half
            // written or truncated.
            EXPECT_EQ(kept[4], table[4]);
            static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        }), IDOK);
        COLORREF saved[COLOR_TABLE_SIZE] = {};
        LoadColorScheme("Dark", saved);
        EXPECT_EQ(saved[4], RGB(0, 0, 0));
    }
}

// Esc and the close box store nothing: with the keyboard in the scheme box,
// the box losing it as the dialog closes neither saves the colours changed
// (under the name shown or a name typed) nor makes a typed scheme.
TEST_F(ToolDialogsTest, CancelStoresNoColoursWhateverTheSchemeBoxHolds)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    // The file that a typed name would create. It is removed at the start of each round, so that
    // one left over could not be taken for a new one.
    const QString night = QString::fromStdString(m_dir.file("user/" + U8("夜间") + ".clr"));
    struct Case {
        const char* pszName;
        const char* pszTyped;  // NULL: the box keeps the scheme's own name
        bool bCloseBox;
    } cases[] = {
        {"Esc, the scheme's name", nullptr, false},
        {"Esc, a new name typed", "夜间", false},
        {"close box, the scheme's name", nullptr, true},
        {"close box, a new name typed", "夜间", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(SaveColorScheme("Dark", table));
        QFile::remove(night);
        TestAppearanceDlg dlg;
        dlg.m_strScheme = "Dark";
        EXPECT_EQ(Run<CAppearanceDlg>(dlg, [&](CAppearanceDlg* p) {
            ASSERT_NO_FATAL_FAILURE(BlackenTheFifthColour(p));
            // The keyboard has to be in the scheme box for this test to mean anything, since the
            // box losing it on closing is the event under test. The focus is therefore checked
            // before going on.
            p->m_schemes.SetFocus();
            Pump();
            ASSERT_TRUE(p->m_schemes.GetSafeHwnd()->hasFocus());
            if (c.pszTyped) p->m_schemes.SetWindowText(c.pszTyped);
            // The two ways out differ: close() sends the window a close event, while Escape enters
            // at the window handle and travels the normal key route to the focused box.
            if (c.bCloseBox) p->GetSafeHwnd()->close();
            else QTest::keyClick(p->GetSafeHwnd()->windowHandle(), Qt::Key_Escape);
            Pump();
        }), IDCANCEL);
        // The dialog's scheme name is left as it was too, so a caller that reads it after a cancel
        // gets no half-typed name.
        EXPECT_EQ(U8(dlg.m_strScheme), "Dark");
        COLORREF kept[COLOR_TABLE_SIZE] = {};
        LoadColorScheme("Dark", kept);
        EXPECT_EQ(kept[4], table[4]);
        EXPECT_FALSE(QFile::exists(night)) << "no scheme made";
    }
}

TEST_F(ToolDialogsTest, SchemeNamesThatLeaveTheFolderAreRefused)
{
    TestAppearanceDlg dlg;
    dlg.m_strScheme = DEFAULT_COLOR_SCHEME;
    Run<CAppearanceDlg>(dlg, [&](CAppearanceDlg* p) {
        for (const char* psz : {"..\\evil", "../evil", ".."}) {
            p->m_schemes.SetWindowText(psz);
            // Called directly in place of moving the focus; this is the handler that takes in a
            // typed name when the box is left.
            p->OnSchemeEditLeft();
            // The list keeps its single entry, so a refused name is neither added nor stored.
            EXPECT_EQ(p->m_schemes.GetCount(), 1) << psz;
        }
    });
    // Schemes live in the "user" folder, so one step up is the application folder checked here.
    // The next line looks one level above that.
    EXPECT_FALSE(FileExists("evil.clr"));
    EXPECT_TRUE(testsupport::ReadFileBytes(m_dir.path() + "/../evil.clr").empty());
    // A separator on its own is enough for refusal, even without "..", while a Chinese name is
    // allowed.
    EXPECT_FALSE(IsColorSchemeName("a/b"));
    EXPECT_TRUE(IsColorSchemeName("夜间"));
}

TEST_F(ToolDialogsTest, ShortSchemeFileKeepsTheOtherSlots)
{
    COLORREF table[COLOR_TABLE_SIZE];
    // A marker value in all slots shows afterwards which of them the file has overwritten.
    for (COLORREF& c : table) c = 0x00ABCDEF;
    // The length is given because the text contains a zero byte; without it the string would end
    // after three bytes.
    testsupport::WriteFileBytes(m_dir.file("user/short.clr"), std::string("\x01\x02\x03\x00\x04\x05", 6));
    LoadColorScheme("short", table);
    // The first four bytes form slot 0, lowest byte first. The two bytes left over are not a whole
    // slot, so slot 1 keeps its marker.
    EXPECT_EQ(table[0], 0x00030201u);
    EXPECT_EQ(table[1], 0x00ABCDEFu);
}

TEST_F(ToolDialogsTest, OwnerDrawnButtonFaces)
{
    // Filled with a colour the button does not use, so that pixels left undrawn would show.
    gditest::Canvas canvas(20, 20, RGB(9, 9, 9));
    COwnerDrawButton button;
    button.m_color = RGB(255, 0, 0);
    button.DrawFace(&canvas.dc, CRect(0, 0, 20, 20));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));  // the frame
    EXPECT_EQ(canvas.At(2, 2), RGB(255, 0, 0));
    // The rectangle leaves out the one-pixel frame, which is black itself and would otherwise be
    // counted.
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0), CRect(1, 1, 19, 19)), 0);  // not selected: no letter
    // Selected grey: the "Ａ" is black.
    button.m_color = RGB(128, 128, 128);
    // The complement of this grey is (127, 127, 127), which could hardly be read on it, so grey is
    // the case that needs black.
    button.m_bSelected = 1;
    button.DrawFace(&canvas.dc, CRect(0, 0, 20, 20));
    EXPECT_GT(canvas.Count(RGB(0, 0, 0), CRect(1, 1, 19, 19)), 0);
    // Any other selected colour draws its complement.
    button.m_color = RGB(255, 0, 0);
    button.DrawFace(&canvas.dc, CRect(0, 0, 20, 20));
    EXPECT_GT(canvas.Count(RGB(0, 255, 255), CRect(1, 1, 19, 19)), 0);
}

// ---------------------------------------------------------------------------
// Calculators

TEST_F(ToolDialogsTest, CostCalculatorFieldsAndEnterOrder)
{
    CCostCalcDlg dlg;
    std::vector<CString> commands;
    // Records the key commands the calculator issues, to be compared after the dialog has closed.
    dlg.m_runKeyCommand = [&](const CString& s) { commands.push_back(s); };
    Run<CCostCalcDlg>(dlg, [&](CCostCalcDlg* p) {
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_FEE_RATE)->GetWindowText(), CString("7.5"));
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_INVESTED)->GetWindowText(), CString("投入额:"));
        p->SetDlgItemText(CCostCalcDlg::IDC_CODE, "SH600000");
        // Enter in the code field issues the stock's command, turning "SH600000" into "0600000",
        // and moves the keyboard on to the volume.
        p->OnEnterIn(CCostCalcDlg::IDC_CODE);
        EXPECT_EQ(CWnd::GetFocus(), p->GetDlgItem(CCostCalcDlg::IDC_VOLUME));
        p->SetDlgItemText(CCostCalcDlg::IDC_VOLUME, "1000");
        p->OnEnterIn(CCostCalcDlg::IDC_VOLUME);
        p->SetDlgItemText(CCostCalcDlg::IDC_BUY_PRICE, "10");
        p->OnEnterIn(CCostCalcDlg::IDC_BUY_PRICE);
        EXPECT_EQ(CWnd::GetFocus(), p->GetDlgItem(CCostCalcDlg::IDC_FEE_RATE));
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_NAME)->GetWindowText(), CString("名称:浦发银行"));
        // 1000 shares at 10 cost 10000; the fee at 7.5 per thousand is 75, so 10075 are invested.
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_INVESTED)->GetWindowText(), CString("投入额:10075.00"));
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_FEE)->GetWindowText(), CString("手续费:75.00"));
        // The break-even price covers a fee on the sale as well: about 75 more over 1000 shares
        // lifts 10.075 to 10.15.
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_BALANCE)->GetWindowText(), CString("平衡价:10.15"));
        // A new code resets the numbers: bare labels, old edits kept.
        p->SetDlgItemText(CCostCalcDlg::IDC_CODE, "");
        p->OnEnterIn(CCostCalcDlg::IDC_CODE);
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_INVESTED)->GetWindowText(), CString("投入额:"));
        EXPECT_EQ(p->GetDlgItem(CCostCalcDlg::IDC_VOLUME)->GetWindowText(), CString("1000"));
    });
    // The emptied code was still passed on, as a command made of zeros.
    EXPECT_EQ(commands, (std::vector<CString>{"0600000", "0000000"}));
}

TEST_F(ToolDialogsTest, SellCalculatorKeepsTheYieldWhenNothingIsInvested)
{
    CSellCalcDlg dlg;
    Run<CSellCalcDlg>(dlg, [&](CSellCalcDlg* p) {
        p->SetDlgItemText(CSellCalcDlg::IDC_CODE, "SZ000001");
        p->OnEnterIn(CSellCalcDlg::IDC_CODE);
        // The first element spells out the pair type, with the enum value cast to int, so that the
        // braced pairs after it convert to the same type.
        for (auto [id, text] : {std::pair{int(CSellCalcDlg::IDC_VOLUME), "1000"}, {CSellCalcDlg::IDC_BUY_PRICE, "10"},
                                {CSellCalcDlg::IDC_SELL_PRICE, "11"}}) {
            p->SetDlgItemText(id, text);
            p->OnEnterIn(id);
        }
        // Buying costs 10000 + 75 = 10075 and selling brings 11000 - 82.50 = 10917.50, which
        // leaves 842.50. The yield is 842.50 / 10075 = 8.36 percent.
        EXPECT_EQ(p->GetDlgItem(CSellCalcDlg::IDC_PROFIT)->GetWindowText(), CString("盈亏额:842.50"));
        EXPECT_EQ(p->GetDlgItem(CSellCalcDlg::IDC_YIELD)->GetWindowText(), CString("利润率:8.36"));
        // With nothing invested the yield has no divisor. The profit goes to zero, while the yield
        // label keeps its last value.
        p->SetDlgItemText(CSellCalcDlg::IDC_VOLUME, "0");
        p->OnEnterIn(CSellCalcDlg::IDC_VOLUME);
        EXPECT_EQ(p->GetDlgItem(CSellCalcDlg::IDC_PROFIT)->GetWindowText(), CString("盈亏额:0.00"));
        EXPECT_EQ(p->GetDlgItem(CSellCalcDlg::IDC_YIELD)->GetWindowText(), CString("利润率:8.36"));
        // A new code empties the sell calculator's edits.
        p->OnEnterIn(CSellCalcDlg::IDC_CODE);
        EXPECT_EQ(p->GetDlgItem(CSellCalcDlg::IDC_BUY_PRICE)->GetWindowText(), CString(""));
    });
}

// ---------------------------------------------------------------------------
// Older sector scheme

class TestGroupStockDlg : public CGroupStockDlg
{
public:
    // Answers for the input dialog, used up from the front, so their order must match the order in
    // which the test calls the commands.
    std::vector<CString> inputs;

protected:
    int RunInput(CCommonGroupDlg& dlg) override
    {
        // With no answer left the dialog counts as cancelled, and an unexpected extra prompt ends
        // there without waiting.
        if (inputs.empty()) return IDCANCEL;
        dlg.m_strInput = inputs.front();
        inputs.erase(inputs.begin());
        return IDOK;
    }
};

// One pass through the chooser with five scripted answers: two for the common-sector key, three
// for new sectors. The files and the settings are checked after the dialog has closed.
TEST_F(ToolDialogsTest, GroupStockChooserCategoriesCommonKeysAndFiles)
{
    testsupport::WriteFileBytes(m_dir.file(U8("自选股") + ".blk"), "");
    testsupport::WriteFileBytes(m_dir.file(U8("我的") + ".blk"), "");
    TestGroupStockDlg dlg;
    dlg.m_bSystemList = TRUE;
    // In order: key 8 is accepted, 9 is out of range, the third name exists already, the fourth is
    // new, and the last would lead out of the folder.
    dlg.inputs = {"8", "9", "我的", "新的", "../x"};
    Run<CGroupStockDlg>(dlg, [&](CGroupStockDlg* p) {
        ASSERT_EQ(p->m_names.size(), 11u);  // ten built-ins and one file; never the own-stock file
        EXPECT_EQ(U8(p->m_names[10]), U8("我的"));
        p->m_list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
        p->OnSetCommon();  // 8 -> key 58
        p->OnSetCommon();  // 9 -> refused
        EXPECT_TRUE(m_boxes.Shown("输入无效!"));
        p->OnAddGroup();   // taken
        EXPECT_TRUE(m_boxes.Shown("已有(我的),新增无效!"));
        p->OnAddGroup();
        // One more name than before: the refused duplicate added nothing.
        EXPECT_EQ(p->m_names.size(), 12u);
        p->OnAddGroup();   // a name that leaves the folder
        EXPECT_EQ(p->m_names.size(), 12u);
        p->m_list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
        p->SendCommand(IDOK);
    });
    // The category is a number of its own and not the row: row 7 is category 9.
    EXPECT_EQ(dlg.m_nCategory, 9);
    EXPECT_EQ(U8(dlg.m_strName), U8("创业证券"));
    // The key is 50 plus the digit entered, so 8 becomes 58, and the value stored is the sector's
    // name.
    EXPECT_EQ(U8(GetProfileText("Group", "58", "", "TVORK.ini")), U8("创业证券"));
    EXPECT_TRUE(FileExists("新的.blk"));
    EXPECT_TRUE(testsupport::ReadFileBytes(m_dir.path() + "/../x.blk").empty());
    // Both the own-stock list and a sector file count as category 100, so the category alone does
    // not tell them apart.
    EXPECT_EQ(CGroupStockDlg::CategoryOf("自选股"), 100);
    EXPECT_EQ(CGroupStockDlg::CategoryOf("我的"), 100);
}

// A common sector that cannot be written into the settings (full disk,
// read-only TVORK.ini) is said at once.
TEST_F(ToolDialogsTest, ACommonSectorThatCannotBeSavedIsTold)
{
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        // Written anew for each fault, so the bytes can be compared exactly after the failed save.
        testsupport::WriteFileBytes(m_dir.file("TVORK.ini"), "[Group]\r\n58=x\r\n");
        m_boxes.Clear();
        TestGroupStockDlg dlg;
        dlg.m_bSystemList = TRUE;
        dlg.inputs = {"8"};
        Run<CGroupStockDlg>(dlg, [&](CGroupStockDlg* p) {
            p->m_list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
            // In force until the lambda ends, so it covers the write made by OnSetCommon.
            ScopedWriteFault failing(fault, m_dir.file("TVORK.ini"));
            p->OnSetCommon();
        });
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"保存设置出错，操作失败！"});
        EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVORK.ini")), "[Group]\r\n58=x\r\n");
    }
}

// ---------------------------------------------------------------------------
// Stock picker

TEST_F(ToolDialogsTest, PickerScansSectorFolders)
{
    // industry: "000_" + name + ten characters; plain: three + name + ten.
    testsupport::WriteFileBytes(m_dir.file("Group/" + U8("001行业板块") + "/000_" + U8("银行") + "_12345.BIL"),
                                Codes({kShanghaiA}));
    // A file named after the folder itself does not appear among the sectors expected below.
    testsupport::WriteFileBytes(m_dir.file("Group/" + U8("001行业板块") + "/000_" + U8("行业板块") + ".BIL"), "");
    // Left out as well, since names in the industry folder have to begin with "000_".
    testsupport::WriteFileBytes(m_dir.file("Group/" + U8("001行业板块") + "/001_other_12345.BIL"), "");
    testsupport::WriteFileBytes(m_dir.file("Group/" + U8("003概念板块") + "/sub/001" + U8("芯片") + "_12345.BIL"),
                                Codes({kShenzhenA}));
    // Three characters of prefix and ten of tail with nothing between them: the file is listed
    // with an empty name, the second one expected below. Code that strips the name must allow for
    // zero length.
    testsupport::WriteFileBytes(m_dir.file("Group/" + U8("003概念板块") + "/0011234567890"), "");
    CStockPickDlg dlg;
    // Created without a modal loop, so the test calls the handlers directly and has to destroy the
    // window itself.
    ASSERT_TRUE(dlg.Create(CStockPickDlg::IDD));
    // The sector from the "sub" folder is there too, so the scan goes into subfolders.
    EXPECT_EQ(dlg.m_sectorNames, (std::vector<CString>{"银行", "", "芯片"}));
    ASSERT_EQ(dlg.m_sectorPaths.size(), 3u);
    // The name is looked up among the scanned sectors and its file read; that file holds one code,
    // hence one row.
    dlg.OnChooseNode("芯片");
    ASSERT_EQ(dlg.m_list.GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list.GetItemText(0, 0), CString("平安银行"));
    dlg.OnChooseNode("沪市股票");
    EXPECT_EQ(dlg.m_nCategory, 1);
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Small dialogs

TEST_F(ToolDialogsTest, BigOrderThresholdLimits)
{
    struct Case
    {
        const char* pszText;
        bool bAccepted;
    };
    // Both limits are accepted, and the values just outside them, zero and an empty box are
    // refused.
    const Case cases[] = {{"100", true}, {"32000", true}, {"99", false}, {"32001", false}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        m_boxes.Clear();
        int nResult = 0;
        CBigOrderSetDlg dlg;
        dlg.SetResultPtr(&nResult);
        const int n = Run<CBigOrderSetDlg>(dlg, [&](CBigOrderSetDlg* p) {
            p->SetDlgItemText(CBigOrderSetDlg::IDC_THRESHOLD, c.pszText);
            static_cast<CButton*>(p->GetDlgItem(CBigOrderSetDlg::IDC_SAVE))->Click();
            // A refused value leaves the dialog open, so it is closed by its own cancel button.
            if (!c.bAccepted) static_cast<CButton*>(p->GetDlgItem(CBigOrderSetDlg::IDC_CANCEL_BTN))->Click();
        });
        EXPECT_EQ(n == IDOK, c.bAccepted) << c.pszText;
        EXPECT_EQ(m_boxes.Shown("没有设置阀值或设置有误100-32000"), !c.bAccepted) << c.pszText;
        // The caller's variable is written on acceptance; after a refusal it still holds its
        // starting 0.
        EXPECT_EQ(nResult, c.bAccepted ? std::atoi(c.pszText) : 0);
    }
    // Escape with a bad value: the check runs as the window goes.
    m_boxes.Clear();
    int nResult = 0;
    CBigOrderSetDlg dlg;
    dlg.SetResultPtr(&nResult);
    Run<CBigOrderSetDlg>(dlg, [&](CBigOrderSetDlg* p) {
        p->SetDlgItemText(CBigOrderSetDlg::IDC_THRESHOLD, "5");
        p->SendCommand(IDCANCEL);
    });
    EXPECT_TRUE(m_boxes.Shown("没有设置阀值或设置有误100-32000"));
}

class TestParamSetDlg : public CParamSetDlg
{
public:
    // The value the replaced variable dialog returns, set by the test before the edit.
    int nNewValue = 0;

protected:
    // Answers the value dialog without showing it, after checking that it was given the caption
    // for changing and not some other one.
    int RunVariable(CVariableDlg& dlg) override
    {
        EXPECT_EQ(U8(dlg.m_strCaption), U8("修改变量"));
        dlg.m_nValue = nNewValue;
        return IDOK;
    }
};

TEST_F(ToolDialogsTest, ParameterValuesShowTheirDefaultWhenUnsetAndZeroStoresMinusOne)
{
    TestParamSetDlg dlg;
    dlg.m_pDef->m_nPeriod = 1;
    dlg.m_pDef->AddParam("N", 12);
    // M gets a value of its own for period 1, while N is left unset, so the list has to show one
    // of each.
    dlg.m_pDef->AddParam("M", 26).SetValue(1, 30);
    Run<CParamSetDlg>(dlg, [&](CParamSetDlg* p) {
        EXPECT_EQ(p->m_list.GetItemText(0, 1), CString("12"));
        EXPECT_EQ(p->m_list.GetItemText(0, 2), CString("12"));  // unset: the default
        EXPECT_EQ(p->m_list.GetItemText(1, 2), CString("30"));
        p->m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // The cast is valid because the dialog passed to Run is a TestParamSetDlg, although the
        // callback sees its base.
        static_cast<TestParamSetDlg*>(p)->nNewValue = 0;
        p->OnEditParam();
        EXPECT_EQ(p->m_list.GetItemText(1, 2), CString("0"));
    });
    // An entered zero is stored as -1 and shown as 0. That keeps it apart from a value never set,
    // which shows the default.
    EXPECT_EQ(dlg.m_pDef->m_params[1]->GetValue(1), -1);
    EXPECT_EQ(CParamSetDlg::StoredValue(5), 5);
}

// 修改 on a selected parameter, a value typed and Enter, all through the
// window: the value dialog opens with the keyboard in 现值 (its text
// selected), the name and the default disabled, and Enter takes the value.
TEST_F(ToolDialogsTest, AParameterValueTypedAndEnterIsTaken)
{
    CParamSetDlg dlg;
    dlg.m_pDef->m_nPeriod = 1;
    dlg.m_pDef->AddParam("N", 10);
    dlg.m_pDef->AddParam("M", 26);
    // Filled in by the nested dialog's callback and checked after both dialogs have closed.
    bool bNameDisabled = false, bDefaultDisabled = false;
    CString strValueSelected;
    Run<CParamSetDlg>(
        dlg,
        [&](CParamSetDlg* p) {
            ASSERT_TRUE(testsupport::ActivateDialog(p));
            p->m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            // The click opens the value dialog, whose own modal loop runs the second callback.
            // Control comes back here after that dialog has ended, so the new value can be read on
            // the next line.
            testsupport::ClickControl(p, CParamSetDlg::IDC_EDIT);
            EXPECT_EQ(p->m_list.GetItemText(0, 2), CString("12"));
            p->EndDialog(IDOK);
        },
        [&](CDialog* pVar) {
            ASSERT_TRUE(testsupport::ActivateDialog(pVar));
            bNameDisabled = !pVar->GetDlgItem(CVariableDlg::IDC_NAME)->IsWindowEnabled();
            bDefaultDisabled = !pVar->GetDlgItem(CVariableDlg::IDC_DEFAULT)->IsWindowEnabled();
            QWidget* value = pVar->GetDlgItem(CVariableDlg::IDC_VALUE)->m_hWnd;
            // Typing goes to whichever widget has the focus, so this is checked before any key is
            // sent.
            EXPECT_EQ(QApplication::focusWidget(), value);
            if (auto* line = qobject_cast<QLineEdit*>(value)) strValueSelected = QStringToGbk(line->selectedText());
            // Replaces the selected "10". Were the text not selected, the digits would be added to
            // it and give another number.
            testsupport::TypeText(pVar, "12");
            testsupport::PressKey(pVar, Qt::Key_Return);
            // Used if Enter did not close the dialog; otherwise the click in the outer callback
            // would not return.
            if (pVar->GetResult() == 0) pVar->EndDialog(IDCANCEL);
        });
    EXPECT_TRUE(bNameDisabled);
    EXPECT_TRUE(bDefaultDisabled);
    EXPECT_EQ(strValueSelected, CString("10"));
    EXPECT_EQ(dlg.m_pDef->m_params[0]->GetValue(1), 12);
    // The parameter that was not edited still gives its default.
    EXPECT_EQ(dlg.m_pDef->m_params[1]->GetValue(1), 26);
}

TEST_F(ToolDialogsTest, SliderColourAndAboutTexts)
{
    CSliderColorDlg dlg;
    Run<CSliderColorDlg>(dlg, [&](CSliderColorDlg* p) {
        p->SetDlgItemText(CSliderColorDlg::IDC_RED, "1");
        p->SetDlgItemText(CSliderColorDlg::IDC_GREEN, "2");
        p->SetDlgItemText(CSliderColorDlg::IDC_BLUE, "3");
        p->SendCommand(IDOK);
    });
    EXPECT_EQ(dlg.m_color, RGB(1, 2, 3));

    CAboutDlg about;
    Run<CAboutDlg>(about, [&](CAboutDlg* p) {
        EXPECT_EQ(p->GetDlgItem(CAboutDlg::IDC_VERSION)->GetWindowText(), CString("V 1.80"));
        const CString build = p->GetDlgItem(CAboutDlg::IDC_BUILD)->GetWindowText();
        // Eleven characters of date, two spaces and eight of time make 21, the lengths that
        // __DATE__ and __TIME__ have.
        EXPECT_EQ(build.GetLength(), 21);  // "Mmm dd yyyy  hh:mm:ss"
    });
}

// The About box as it is painted: the program's icon at its top left, and
// the link in full, underlined, its descenders inside the control.
TEST_F(ToolDialogsTest, AboutBoxShowsTheIconAndTheWholeUnderlinedLink)
{
    CAboutDlg about;
    Run<CAboutDlg>(about, [&](CAboutDlg* p) {
        QWidget* pDialog = p->GetSafeHwnd();
        // Renders the dialog into an image, so the checks look at painted pixels and not at
        // properties of the widgets.
        const QImage shot = pDialog->grab().toImage();
        // The icon: a dark red tile crossed by a white line, left of the title.
        QLabel* pIcon = nullptr;
        // Takes the label that carries a picture, passing over the link, which is a QLabel as
        // well.
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>())
            if (!pLabel->pixmap().isNull() && !dynamic_cast<CLinkStatic*>(pLabel)) pIcon = pLabel;
        ASSERT_NE(pIcon, nullptr) << "no picture in the About box";
        const QRect rcIcon = pIcon->geometry();
        EXPECT_EQ(rcIcon.size(), QSize(32, 32));
        EXPECT_LT(rcIcon.right(), p->GetDlgItem(CAboutDlg::IDC_TITLE)->GetSafeHwnd()->geometry().left());
        int nRed = 0, nWhite = 0;
        for (int y = rcIcon.top(); y <= rcIcon.bottom(); ++y)
            for (int x = rcIcon.left(); x <= rcIcon.right(); ++x) {
                // Converts widget coordinates to image pixels, as the image is larger than the
                // dialog when the display scale is above 1.
                const QColor c = shot.pixelColor(x * shot.width() / pDialog->width(), y * shot.height() / pDialog->height());
                if (c.red() > 120 && c.green() < 50 && c.blue() < 50) ++nRed;
                if (c.red() > 230 && c.green() > 230 && c.blue() > 230) ++nWhite;
            }
        // More than 512 of the 1024 points must be red. The threshold leaves room for the line and
        // for smoothed edges.
        EXPECT_GT(nRed, 32 * 32 / 2) << "the tile";
        EXPECT_GT(nWhite, 30) << "the price line";

        // The link: every column of its text has the underline in its own
        // colour on one row, below the lowest row of the letters' bodies,
        // and the descender of "p" is drawn above the widget's bottom.
        CLinkStatic* pLink = nullptr;
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>())
            if (auto* p1 = dynamic_cast<CLinkStatic*>(pLabel)) pLink = p1;
        ASSERT_NE(pLink, nullptr);
        // Converted to a format without transparency, so that colours can be compared for
        // equality.
        const QImage link = pLink->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = link.devicePixelRatio();
        const QFontMetrics fm(pLink->font());
        // The text's width in image pixels, hence the factor for the display scale.
        const int nTextWidth = static_cast<int>(fm.horizontalAdvance(GbkToQString(pLink->m_strText)) * ratio);
        ASSERT_GT(nTextWidth, 20);
        const QColor linkColour(0, 0, 238);
        int nUnderline = -1;
        // Searches from the bottom row upwards for one in the link colour over at least nine
        // tenths of the text's width. Rows of letters have gaps and fall short of that, so the
        // first hit is the underline.
        for (int y = link.height() - 1; y >= 0 && nUnderline < 0; --y) {
            int nRun = 0;
            for (int x = 0; x < std::min(nTextWidth, link.width()); ++x)
                if (link.pixelColor(x, y) == linkColour) ++nRun;
            if (nRun >= nTextWidth * 9 / 10) nUnderline = y;
        }
        // If no row qualified the value is still -1, and this check fails for that case as well.
        EXPECT_GE(nUnderline, static_cast<int>(fm.ascent() * ratio)) << "no underline below the baseline";
        EXPECT_GE(link.height(), static_cast<int>((fm.ascent() + fm.descent()) * ratio)) << "descenders cut";
    });
}

// ---------------------------------------------------------------------------
// Detectors

class TestHolderDlg : public CHolderDetectDlg
{
public:
    using CHolderDetectDlg::RunSecondQuery;
};

// Follows the detector from stock to shareholders, then from one shareholder to the stocks held,
// and last to opening a stock. It runs on an in-memory database filled through the import
// statements themselves.
TEST_F(ToolDialogsTest, HolderDetectorListsSortsOpensAndKeepsItsRectangle)
{
    // Declared ahead of the dialog, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the database outlives the dialog.
    CDatabase db;
    ASSERT_TRUE(db.OpenInMemory());
    ASSERT_TRUE(db.ExecuteScript(DB_IMPORT_SCHEMA));
    const char* pszCodes = GetDbImportFormat(IMPORT_STOCK_CODE).pszInsertSql;
    // The last value is the number by which the holder rows refer to the stock; 1 is 600000 and 2
    // is 000001.
    ASSERT_TRUE(db.Execute(pszCodes, {CDbValue::Text("600000"), CDbValue::Text("浦发 银行"), CDbValue::Integer(1)}));
    ASSERT_TRUE(db.Execute(pszCodes, {CDbValue::Text("000001"), CDbValue::Text("平安银行"), CDbValue::Integer(2)}));
    const char* pszHolders = GetDbImportFormat(IMPORT_HOLDER).pszInsertSql;
    auto holder = [&](int nCorp, int nSeq, const char* pszName, double dVol, const char* pszDate) {
        ASSERT_TRUE(db.Execute(pszHolders, {CDbValue::Integer(nCorp), CDbValue::Integer(nSeq), CDbValue::Text(pszName),
                                            CDbValue::Real(dVol), CDbValue::Real(1.5), CDbValue::Null(),
                                            CDbValue::Text(pszDate)}));
    };
    holder(1, 1, "中央 汇金", 300, "2024-03-31 00:00:00");
    // The apostrophe would end a quoted SQL text early, so the second query, which searches by
    // this name, has to handle it.
    holder(1, 2, "O'Neil", 20, "2024-03-31 00:00:00");
    holder(2, 1, "O'Neil", 100, "2024-06-30 00:00:00");
    // A saved rectangle 500 pixels wide is not applied.
    WritePrivateProfileString("Receive", "GDWndLeft", "0", "TVORK.ini");
    WritePrivateProfileString("Receive", "GDWndRight", "500", "TVORK.ini");
    WritePrivateProfileString("Receive", "GDWndTop", "0", "TVORK.ini");
    WritePrivateProfileString("Receive", "GDWndBottom", "600", "TVORK.ini");

    TestHolderDlg dlg;
    dlg.m_pDatabase = &db;
    dlg.m_strCode = "600000";
    std::vector<CString> commands;
    dlg.m_runKeyCommand = [&](const CString& s) { commands.push_back(s); };
    ASSERT_TRUE(dlg.Create(CHolderDetectDlg::IDD));
    CRect rc;
    dlg.GetWindowRect(&rc);
    EXPECT_NE(rc.Width(), 500);
    EXPECT_EQ(dlg.m_stockCombo.GetCount(), 3);  // the fixture's stocks, no index
    // Creating the dialog with a code set already runs the first query: 600000 has two holders.
    ASSERT_EQ(dlg.m_upperList.GetItemCount(), 2);
    // The first order of the list is not assumed, so the row is looked up by name.
    int nHuijin = -1;
    for (int i = 0; i < 2; ++i)
        if (dlg.m_upperList.GetItemText(i, 0) == "中央汇金") nHuijin = i;  // blanks removed
    ASSERT_GE(nHuijin, 0);
    EXPECT_EQ(dlg.m_upperList.GetItemText(nHuijin, 1), CString("300.00"));
    // Sorting by the amount: first click descending, second ascending.
    dlg.SortList(0, 1);
    EXPECT_EQ(dlg.m_upperList.GetItemText(0, 1), CString("300.00"));
    dlg.SortList(0, 1);
    EXPECT_EQ(dlg.m_upperList.GetItemText(0, 1), CString("20.00"));
    // The shareholder named with a quote: both of its stocks, newest first.
    dlg.m_upperList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Takes the selected row of the upper list, which after the ascending sort is O'Neil with
    // 20.00.
    dlg.RunSecondQuery();
    ASSERT_EQ(dlg.m_lowerList.GetItemCount(), 2);
    EXPECT_EQ(dlg.m_lowerList.GetItemText(0, 1), CString("000001"));
    // The stored text "2024-06-30 00:00:00" is shown as eight digits, without the time.
    EXPECT_EQ(dlg.m_lowerList.GetItemText(0, 2), CString("20240630"));
    EXPECT_EQ(dlg.m_lowerList.GetItemText(1, 0), CString("浦发银行"));
    // Opening: Shenzhen first, else Shanghai.
    dlg.m_lowerList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dlg.OnDblClkStock();
    // The old selection is cleared first, so that the double click finds a single selected row.
    dlg.m_lowerList.SetItemState(0, 0, LVIS_SELECTED);
    dlg.m_lowerList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.OnDblClkStock();
    // The stock table is searched with the market digit 1 and then 0: 000001 is found as 1000001,
    // while 600000 is not in Shenzhen and becomes 0600000.
    EXPECT_EQ(commands, (std::vector<CString>{"1000001", "0600000"}));
    // Selecting another stock leaves the lists until it is queried.
    dlg.SelectStock("000001");
    EXPECT_EQ(dlg.m_stockCombo.GetCurSel() >= 0, true);
    EXPECT_EQ(dlg.m_upperList.GetItemCount(), 2);
    // The window position is written to the settings as the window goes, so it has to be destroyed
    // before the value is read back.
    dlg.DestroyWindow();
    EXPECT_NE(GetProfileText("Receive", "GDWndRight", "", "TVORK.ini"), CString("500"));
}

}  // namespace
