/*
 * Runs two jobs over the stocks in a list box: a screen by one rule on the HRK line, and a yield
 * test between two dates whose records appear in a sortable table. For either job the dialog
 * checks the input, copies the list's codes into m_runRange and starts a worker under a modal
 * progress dialog. The workers look each code up in the data tables and hand results back through
 * the dialog's members. The screen then refills the list from m_group, so the next job starts from
 * that list; the test's records are moved into the result dialog after the worker has ended.
 */
#include "screening_ui/PellanLineSelectDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "platform/Controls.h"
#include "screening/ScreeningRun.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// Packs a date as year, month, day in decimal, so that comparing the integers compares the dates:
// 1 January 1990 becomes 19900101. The time of day is dropped.
int DateOf(const CTime& t)
{
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

// Reads the codes back from the entry texts, because the list box is the one place that holds the
// current range whether it came from a loaded sector, a chosen range or a screen. Must run on the
// UI thread.
std::vector<int> ListCodes(const CListBox& list)
{
    std::vector<int> codes;
    for (int k = 0; k < list.GetCount(); ++k) {
        CString line;
        list.GetText(k, line);
        codes.push_back(RangeEntryCode(line));
    }
    return codes;
}

struct Column
{
    const char* heading;
    int width;
};
// The position in this table is the column number that CellText switches on and SortByColumn
// tests, so a change of order has to be made in all three.
const Column kColumns[11] = {{"股票代码", 60}, {"股票简称", 70}, {"买入", 40},     {"卖出", 40},
                             {"成功率", 60},   {"最大收益", 75}, {"最小收益", 75}, {"平均收益", 75},
                             {"本金收益", 75}, {"滚动收益", 75}, {"最后状态", 70}};

}  // namespace

// -- result dialog

CString CPellanYieldResultDlg::CellText(const PellanYieldRecord& r, int nColumn)
{
    CString s;
    // The yields and the success rate are stored as fractions: 0.1234 is shown as 12.34%.
    auto percent = [&](float v) { s.Format("%.02f%%", v * 100); };
    switch (nColumn) {
    case 0: return r.m_strCode;
    case 1: return r.m_strName;
    case 2: s.Format("%d", r.m_nBuyCount); break;
    case 3: s.Format("%d", r.m_nSellCount); break;
    case 4: percent(r.m_fSuccessRate); break;
    case 5: percent(r.m_fMaxYield); break;
    case 6: percent(r.m_fMinYield); break;
    case 7: percent(r.m_fAverageYield); break;
    case 8: percent(r.m_fSumYield); break;
    case 9: percent(r.m_fCompoundYield); break;
    default:
        // Only exactly 1 and -1 read as a fresh buy or sell; 2 and above is a position held, -2
        // and below is none held, and 0 has no state.
        s = r.m_nLastState == 1    ? "买入"
            : r.m_nLastState == -1 ? "卖出"
            : r.m_nLastState > 1   ? "持仓"
            : r.m_nLastState < -1  ? "空仓"
                                   : "--";
        break;
    }
    return s;
}

BOOL CPellanYieldResultDlg::CreateControls()
{
    SetCaption("Pellan线收益测试结果");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(480, 240);
    AddListCtrl(IDC_LIST, 5, 5, 470, 210, WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, &m_list);
    AddButton(IDCANCEL, "退出", 427, 221, 48, 14);
    return TRUE;
}

BOOL CPellanYieldResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int c = 0; c < 11; ++c)
        m_list.InsertColumn(c, kColumns[c].heading, c == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, kColumns[c].width);
    FillRows();
    return TRUE;
}

void CPellanYieldResultDlg::FillRows()
{
    m_list.DeleteAllItems();
    for (size_t k = 0; k < m_records.size(); ++k) {
        const int row = m_list.InsertItem(static_cast<int>(k), CellText(m_records[k], 0));
        for (int c = 1; c < 11; ++c) m_list.SetItemText(row, c, CellText(m_records[k], c));
        // atol drops leading zeros, so the item data of code text "000001" is the number 1.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(std::atol(m_records[k].m_strCode.GetString())));
    }
}

// Sorts m_records and rebuilds the rows from them, so list and records stay in the same order.
void CPellanYieldResultDlg::SortByColumn(int nColumn)
{
    // A second click on the same column turns the direction round; a click on another column keeps
    // the direction in force.
    if (nColumn == m_nSortColumn)
        m_bDescending = !m_bDescending;
    else
        m_nSortColumn = nColumn;
    // Counts and percentages need a numeric comparison, since as text "10" would come before "9".
    const bool bNumeric = nColumn >= 2 && nColumn <= 9;
    const BOOL bDesc = m_bDescending;
    // Being stable, the sort keeps the earlier order among equal cells: sorting by name and then
    // by buy count leaves equal counts ordered by name.
    std::stable_sort(m_records.begin(), m_records.end(), [&](const PellanYieldRecord& a, const PellanYieldRecord& b) {
        const CString ta = CellText(a, nColumn), tb = CellText(b, nColumn);
        int cmp = 0;
        if (bNumeric) {
            // atof stops at the percent sign, so "12.34%" compares as 12.34. Since the shown text
            // is compared, values that differ only beyond two decimals count as equal.
            const double va = std::atof(ta.GetString()), vb = std::atof(tb.GetString());
            cmp = va < vb ? -1 : va > vb ? 1 : 0;
        } else {
            cmp = std::strcmp(ta.GetString(), tb.GetString());
        }
        // Equal cells must give false in both directions; negating the ascending test instead
        // would break the ordering std::stable_sort requires.
        return bDesc ? cmp > 0 : cmp < 0;
    });
    FillRows();
}

BOOL CPellanYieldResultDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_LIST && pHdr && pHdr->code == LVN_COLUMNCLICK) {
        SortByColumn(reinterpret_cast<const NMLISTVIEW*>(pHdr)->iSubItem);
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

// -- the selection dialog

CPellanLineSelectDlg::CPellanLineSelectDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strSaveClass = SYSTEM_GROUP_CLASS;
}

BOOL CPellanLineSelectDlg::CreateControls()
{
    SetCaption("Pellan线精选");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(330, 200);
    AddGroupBox(static_cast<UINT>(-1), "选股范围", 5, 5, 150, 190);
    AddStatic(IDC_RANGE_LABEL, "", 10, 15, 140, 10, 0, &m_stRange);
    // LBS_NOTIFY is what makes the list box report double clicks, on which OnCommand opens the
    // stock.
    AddListBox(IDC_STOCKS, 10, 27, 140, 130, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbStocks);
    AddStatic(IDC_COUNT, "", 10, 160, 70, 10, 0, &m_stCount);
    AddButton(IDC_RANGE, "切换股票范围", 10, 175, 65, 14);
    AddButton(IDC_SAVE_TO_GROUP, "保存至板块", 80, 175, 65, 14);
    AddGroupBox(static_cast<UINT>(-1), "选股条件", 160, 5, 165, 80);
    AddEdit(IDC_VANE_BARS, 165, 16, 20, 12, WS_BORDER);
    CComboBox* pVane = AddComboBox(IDC_VANE_PERIOD, 190, 16, 40, 60, CBS_DROPDOWNLIST);
    // Below the group's title line, beside the days and period boxes.
    AddCheckBox(IDC_BUY_VANE, "风向标买入", 235, 16, 60, 10);
    // The four check boxes need consecutive ids from IDC_BUY_VANE in the order buy, sell, holding,
    // flat: DoDataExchange loops over them and OnCommand finds a box's partner by arithmetic.
    AddCheckBox(IDC_SELL_VANE, "风向标卖出", 235, 28, 60, 10);
    AddEdit(IDC_HOLD_BARS, 165, 44, 20, 12, WS_BORDER);
    CComboBox* pHold = AddComboBox(IDC_HOLD_PERIOD, 190, 44, 40, 60, CBS_DROPDOWNLIST);
    AddCheckBox(IDC_HOLDING, "Pellan线持仓", 235, 42, 70, 10);
    AddCheckBox(IDC_FLAT, "Pellan线空仓", 235, 54, 70, 10);
    // The selected index goes to LoadScreeningBars as the period without a mapping, so the entries
    // must stay in the order of the period codes 0 day, 1 week, 2 month.
    for (CComboBox* p : {pVane, pHold})
        if (p) {
            p->AddString("日线");
            p->AddString("周线");
            p->AddString("月线");
        }
    // Enter runs the screen (it closed the dialog, the conditions lost).
    AddButton(IDC_START, "开始选股", 165, 68, 60, 14, BS_DEFPUSHBUTTON);
    AddGroupBox(static_cast<UINT>(-1), "收益测试", 160, 90, 165, 60);
    AddStatic(static_cast<UINT>(-1), "起始日期", 165, 102, 40, 10);
    AddDateTime(IDC_START_DATE, 210, 100, 80, 13, 0, &m_dtStart);
    AddStatic(static_cast<UINT>(-1), "终止日期", 165, 118, 40, 10);
    AddDateTime(IDC_END_DATE, 210, 116, 80, 13, 0, &m_dtEnd);
    AddButton(IDC_TEST, "开始测试", 165, 133, 60, 14);
    AddButton(IDC_RESET, "初始化条件", 160, 175, 60, 14);
    AddButton(IDCANCEL, "退出", 265, 175, 60, 14);
    return TRUE;
}

BOOL CPellanLineSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The opening state and the reset button share one path, so the defaults are kept in one
    // place.
    Reset();
    return TRUE;
}

void CPellanLineSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_DateTimeCtrl(pDX, IDC_START_DATE, m_tStart);
    DDX_DateTimeCtrl(pDX, IDC_END_DATE, m_tEnd);
    DDX_Text(pDX, IDC_VANE_BARS, m_nVaneBars);
    DDX_Text(pDX, IDC_HOLD_BARS, m_nHoldBars);
    DDX_CBIndex(pDX, IDC_VANE_PERIOD, m_nVanePeriod);
    DDX_CBIndex(pDX, IDC_HOLD_PERIOD, m_nHoldPeriod);
    // m_bFlags follows the ids: 0 buy vane, 1 sell vane, 2 holding, 3 flat. OnStart relies on
    // these positions.
    for (int k = 0; k < 4; ++k) DDX_Check(pDX, IDC_BUY_VANE + k, m_bFlags[k]);
    DDX_LBString(pDX, IDC_STOCKS, m_strSelStock);
}

void CPellanLineSelectDlg::Reset()
{
    m_nVaneBars = 1;
    m_nHoldBars = 5;
    m_nVanePeriod = m_nHoldPeriod = 0;
    m_tStart = CTime(1990, 1, 1, 12, 0, 0);
    m_tEnd = ScreeningBaseDate();
    for (int& f : m_bFlags) f = 0;
    UpdateData(FALSE);
    // m_group is also handed to the storing and saving helpers, so its class, mask and name are
    // set again before the default range is loaded.
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    m_group.m_strName = "全部Ａ股";
    m_group.LoadGroup();
    FillStockList(m_group.m_arStocks, m_group.m_strName);
}

// Changes the list and its two labels but not m_group. A range chosen by the user therefore lives
// in the list box alone, which is why the jobs take their codes from there.
void CPellanLineSelectDlg::FillStockList(const std::vector<CGoods*>& stocks, const CString& strRange)
{
    m_lbStocks.ResetContent();
    for (const CGoods* p : stocks)
        if (p) m_lbStocks.AddString(MakeRangeEntry(*p));
    m_stRange.SetWindowText("测试股票范围:" + strRange);
    CString s;
    s.Format("股票数: %d", static_cast<int>(stocks.size()));
    m_stCount.SetWindowText(s);
}

void CPellanLineSelectDlg::OnStart()
{
    // Stops when the fields cannot be read, for instance when a bar count is not a number, so that
    // no run starts on stale values.
    if (!UpdateData(TRUE)) return;
    const bool bVane = m_bFlags[0] || m_bFlags[1], bHold = m_bFlags[2] || m_bFlags[3];
    if (!bVane && !bHold) {
        AfxMessageBox("没有任何选股条件！");
        return;
    }
    // A bar count is checked only for a pair that is in use; a zero beside unchecked boxes does
    // not matter.
    if (bVane && m_nVaneBars == 0) {
        AfxMessageBox("请指定风向标参数条件！");
        return;
    }
    if (bHold && m_nHoldBars == 0) {
        AfxMessageBox("请指定空仓或持仓参数条件！");
        return;
    }
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    // The worker gets a single rule. When boxes of both pairs are checked the hold pair decides:
    // buy vane with 1 bar and holding with 5 bars runs HRK_HOLDING over 5 bars.
    if (bHold) {
        m_nRule = m_bFlags[2] ? HRK_HOLDING : HRK_FLAT;
        m_nRuleBars = m_nHoldBars;
        m_nRulePeriod = m_nHoldPeriod;
    } else {
        m_nRule = m_bFlags[0] ? HRK_BUY_VANE : HRK_SELL_VANE;
        m_nRuleBars = m_nVaneBars;
        m_nRulePeriod = m_nVanePeriod;
    }
    // Taken here, on the UI thread, so that the worker needs no access to the list box.
    m_runRange = ListCodes(m_lbStocks);
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = PellanLineScreenProc;
    dlg.m_pOwner = this;
    dlg.DoModal();
}

UINT PellanLineScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CPellanLineSelectDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    const std::vector<int> range = pOwner->m_runRange;
    const int n = static_cast<int>(range.size());
    pDlg->m_progress.SetRange(0, std::max(0, n - 1));
    std::vector<DWORD> hits;
    for (int i = 0; i < n; ++i) {
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) break;
        // Codes, not pointers, were stored, so each is looked up again; one that is no longer
        // found is passed over.
        CGoods* pGoods = GetDataTables().FindStock(range[i]);
        if (pGoods == nullptr) continue;
        CHisDataSet set;
        LoadScreeningBars(set, *pGoods, pOwner->m_nRulePeriod);
        if (set.m_nCount > 0) {
            // The bars are adjusted in place before the line is computed, so that the rule is
            // tested on adjusted prices.
            AdjustBarsBackward(set.GetBars(), set.m_nCount);
            std::vector<float> values;
            if (EvaluateHrkLine(set.GetBars(), set.m_nCount, pGoods->GetFullCode(), values) &&
                MatchHrkRule(values, pOwner->m_nRule, pOwner->m_nRuleBars))
                hits.push_back(static_cast<DWORD>(range[i]));
        }
        CString caption;
        caption.Format("Pellan线选股:已选出%d个股票", static_cast<int>(hits.size()));
        pDlg->SetWindowText(caption);
        pDlg->m_stLine.SetWindowText("正在处理 " + pGoods->GetCodeText() + " " + pGoods->GetName());
        pDlg->m_progress.SetPos(i);
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    // Also runs after a cancel, with the hits found until then.
    StoreScreeningHits(pOwner->m_group, hits, pOwner->m_strSaveClass, pOwner->m_strSaveSector, pOwner->m_bUnsaved);
    // The list box belongs to the UI thread, so the refill is run there. Waiting for it keeps the
    // worker from ending before the list shows the new content.
    RunOnUiThreadAndWait([pOwner] { pOwner->FillStockList(pOwner->m_group.m_arStocks, pOwner->m_group.m_strName); });
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

void CPellanLineSelectDlg::OnTest()
{
    if (!UpdateData(TRUE)) return;
    m_nStartDate = DateOf(m_tStart);
    m_nEndDate = DateOf(m_tEnd);
    // Works on the packed dates, and an end equal to the start is refused as well.
    if (m_nEndDate <= m_nStartDate) {
        AfxMessageBox("结束日期必须大于起始日期！");
        return;
    }
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    m_runRange = ListCodes(m_lbStocks);
    m_records.clear();
    {
        // The inner block destroys the progress dialog before the result dialog is opened.
        CWorkerProgressDlg dlg;
        dlg.m_pfnWorker = PellanYieldTestProc;
        dlg.m_pOwner = this;
        dlg.DoModal();
    }
    // The result dialog opens on the UI thread once the worker is done.
    CPellanYieldResultDlg result(this);
    result.m_records = std::move(m_records);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. After a
    // cancelled test the result dialog still shows the stocks tested so far.
    m_records.clear();
    result.DoModal();
}

UINT PellanYieldTestProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CPellanLineSelectDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    const std::vector<int> range = pOwner->m_runRange;
    const int n = static_cast<int>(range.size());
    pDlg->m_progress.SetRange(0, std::max(0, n - 1));
    std::vector<PellanYieldRecord> records;
    for (int i = 0; i < n; ++i) {
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) break;
        CGoods* pGoods = GetDataTables().FindStock(range[i]);
        if (pGoods == nullptr) continue;
        PellanYieldRecord record;
        // A stock for which the backtest returns false gets no row, so the table can be shorter
        // than the range.
        if (BacktestPellanStock(*pGoods, pOwner->m_nStartDate, pOwner->m_nEndDate, record))
            records.push_back(record);
        pDlg->SetWindowText("Pellan线收益");
        pDlg->m_stLine.SetWindowText("正在测试 " + pGoods->GetCodeText() + " " + pGoods->GetName());
        pDlg->m_progress.SetPos(i);
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    pDlg->m_stLine.SetWindowText("Pellan线收益测试结束");
    // The records are gathered locally and handed over in one step, before the worker ends: OnTest
    // reads m_records as soon as DoModal returns.
    pOwner->m_records = std::move(records);
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

void CPellanLineSelectDlg::OnSelectRange()
{
    std::vector<CGoods*> stocks;
    CString strName;
    // If the choice is abandoned, the list and its labels stay as they are.
    if (ChooseRangeSectors(this, stocks, strName)) FillStockList(stocks, strName);
}

void CPellanLineSelectDlg::OnSaveToGroup()
{
    if (SaveHitsToChosenSector(this, m_group, m_strSaveClass, m_strSaveSector, m_bUnsaved))
        m_stRange.SetWindowText("测试股票范围:" + m_strSaveSector);
}

void CPellanLineSelectDlg::OnOpenStock()
{
    // Fetches the selected entry into m_strSelStock, which is otherwise only as fresh as the last
    // exchange.
    UpdateData(TRUE);
    OpenRangeEntry(m_strSelStock, m_openStock);
}

BOOL CPellanLineSelectDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_RESET: Reset(); return TRUE;
    case IDC_START: OnStart(); return TRUE;
    case IDC_TEST: OnTest(); return TRUE;
    case IDC_SAVE_TO_GROUP: OnSaveToGroup(); return TRUE;
    case IDC_RANGE: OnSelectRange(); return TRUE;
    case IDC_STOCKS:
        if (nCode == LBN_DBLCLK) OnOpenStock();
        return TRUE;
    case IDC_BUY_VANE:
    case IDC_SELL_VANE:
    case IDC_HOLDING:
    case IDC_FLAT: {
        // The vane pair and the hold pair are each exclusive. Only the other
        // box of the pair changes: the bar counts and dates stay as typed.
        const int k = static_cast<int>(nID) - IDC_BUY_VANE;
        if (IsDlgButtonChecked(static_cast<int>(nID)) == BST_CHECKED)
            CheckDlgButton(IDC_BUY_VANE + (k ^ 1), BST_UNCHECKED);
        return TRUE;
    }
    default: return CDialog::OnCommand(nID, nCode);
    }
}
