/*
 * Computes one row of figures per stock of a sector over a date range and shows the rows in a
 * sortable list. The setup dialog keeps the chosen sector and the two dates as fields; its OnOK
 * checks them and then starts the worker through the progress dialog, naming itself as the owner.
 * The worker reads those fields, builds a heap-allocated row from each stock's adjusted bars, and
 * hands the rows to the result dialog, which runs on the user-interface thread while the worker
 * waits. From then on the result dialog owns the rows and deletes them in its destructor.
 */
#include "dialogs/GroupStageStatDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/WorkerProgressDlg.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "dialogs/SelectGroupDlg.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"

// ---------------------------------------------------------------------------
// The result list

CGroupStageResultDlg::CGroupStageResultDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strTitle("板块阶段统计结果") {}

CGroupStageResultDlg::~CGroupStageResultDlg()
{
    FreeItems();
}

void CGroupStageResultDlg::FreeItems()
{
    // Emptying the vector after the deletes lets the destructor run after an explicit FreeItems
    // without deleting a row twice.
    for (GroupStageItem* p : m_items) delete p;
    m_items.clear();
}

BOOL CGroupStageResultDlg::CreateControls()
{
    SetCaption("板块阶段统计结果");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    // Wide enough for the twelve columns and a vertical scroll bar: the last
    // (最低日期) ran past the list's edge.
    SetDialogSize(540, 280);
    if (!AddListCtrl(IDC_RESULT_LIST, 5, 5, 530, 250, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_list))
        return FALSE;
    AddButton(IDCANCEL, "退出", 485, 260, 50, 14);
    return TRUE;
}

// m_items and m_strTitle must be filled before the dialog is run, because the rows are built here
// and later changes to m_items do not reach the list.
BOOL CGroupStageResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    static const struct
    {
        const char* pszCaption;
        int nWidth;
    } kColumns[] = {{"股票代码", 60}, {"股票简称", 70}, {"涨跌幅%", 60}, {"换手率%", 60},
                    {"最高涨%", 60},  {"震  幅%", 60},  {"开盘价", 60},  {"收盘价", 60},
                    {"最高价", 60},   {"最高日期", 80}, {"最低价", 60},  {"最低日期", 80}};
    int nCol = 0;
    for (const auto& c : kColumns) m_list.InsertColumn(nCol++, c.pszCaption, LVCFMT_RIGHT, c.nWidth);
    for (const GroupStageItem* pItem : m_items) {
        // The texts come in the order of kColumns; the first creates the row and the others fill
        // its remaining cells.
        const std::vector<CString> texts = GroupStageRowTexts(*pItem);
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), texts[0]);
        for (int i = 1; i < static_cast<int>(texts.size()); ++i) m_list.SetItemText(nRow, i, texts[static_cast<size_t>(i)]);
        // The full code, not the row number or the item pointer, identifies a row while sorting.
        // CompareItems gets it back and looks the row up by it.
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(pItem->nFullCode));
    }
    return TRUE;
}

// Linear search for the first row carrying this code, or -1. Two rows with the same code could not
// be told apart here.
int CGroupStageResultDlg::FindRow(LPARAM lParam) const
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (static_cast<LPARAM>(m_list.GetItemData(i)) == lParam) return i;
    return -1;
}

// Static because SortItems takes a plain function; the dialog arrives through lParamSort. The
// comparison works on the displayed cell texts, so it follows what the user sees in the sort
// column. A code without a row compares as equal.
int CGroupStageResultDlg::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* pDlg = reinterpret_cast<CGroupStageResultDlg*>(lParamSort);
    const int n1 = pDlg->FindRow(lParam1), n2 = pDlg->FindRow(lParam2);
    if (n1 < 0 || n2 < 0) return 0;
    return CompareGroupStageTexts(pDlg->m_list.GetItemText(n1, pDlg->m_nSortCol),
                                  pDlg->m_list.GetItemText(n2, pDlg->m_nSortCol), pDlg->m_nSortCol, pDlg->m_nSortDir);
}

void CGroupStageResultDlg::OnColumnClick(int nColumn)
{
    // The direction takes the values 1 and 3, and 4 minus one gives the other: 4 - 1 = 3, 4 - 3 =
    // 1. Another column keeps the current direction. As m_nSortCol starts at -1, the first click
    // on any column sorts with direction 1.
    if (nColumn == m_nSortCol) m_nSortDir = static_cast<short>(4 - m_nSortDir);
    else m_nSortCol = static_cast<short>(nColumn);
    m_list.SortItems(&CGroupStageResultDlg::CompareItems, reinterpret_cast<DWORD_PTR>(this));
}

BOOL CGroupStageResultDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_RESULT_LIST && pHdr && pHdr->code == LVN_COLUMNCLICK) {
        OnColumnClick(reinterpret_cast<NMLISTVIEW*>(pHdr)->iSubItem);
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

// ---------------------------------------------------------------------------
// The setup dialog

CGroupStageStatDlg::CGroupStageStatDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CGroupStageStatDlg::CreateControls()
{
    SetCaption("板块阶段统计");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(200, 110);
    AddButton(IDC_SELECT_GROUP, "统计板块", 10, 10, 50, 14);
    AddEdit(IDC_GROUP_NAME, 65, 10, 125, 14, ES_READONLY, &m_groupName);
    AddStatic(static_cast<UINT>(-1), "起始日期:", 10, 35, 50, 10);
    AddDateTime(IDC_START_DATE, 65, 33, 125, 14);
    AddStatic(static_cast<UINT>(-1), "终止日期:", 10, 58, 50, 10);
    AddDateTime(IDC_END_DATE, 65, 56, 125, 14);
    AddButton(IDOK, "开始统计", 40, 85, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "退出", 110, 85, 50, 14);
    return TRUE;
}

void CGroupStageStatDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_DateTimeCtrl(pDX, IDC_START_DATE, m_startTime);
    DDX_DateTimeCtrl(pDX, IDC_END_DATE, m_endTime);
}

BOOL CGroupStageStatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The category's own mask, or the usual markets when the table has none.
    LoadAllStocksGroup(m_group);
    m_groupName.SetWindowText(m_group.m_strName);
    return TRUE;
}

int CGroupStageStatDlg::RunProgress(CWorkerProgressDlg& dlg)
{
    return dlg.DoModal();
}

int CGroupStageStatDlg::RunSelectGroup(CSelectGroupDlg& dlg)
{
    return dlg.DoModal();
}

int CGroupStageStatDlg::RunResult(CGroupStageResultDlg& dlg)
{
    return dlg.DoModal();
}

// Replaces the sector only when the chooser is confirmed with exactly one item; otherwise the
// previous sector stays in place.
void CGroupStageStatDlg::OnSelectGroup()
{
    CSelectGroupDlg dlg(this);
    dlg.m_nMode = SELGROUP_MODE_SELECT;
    if (RunSelectGroup(dlg) != IDOK || dlg.m_items.size() != 1) return;
    m_group.m_strClass = dlg.m_items.front()->m_strClass;
    m_group.m_strName = dlg.m_items.front()->m_strGroup;
    // Cleared first so that a mask from an earlier system sector does not stay with a sector of
    // another class. Class, name and mask are all set before LoadGroup, which takes no arguments
    // and works from the object.
    m_group.m_nTypeMask = 0;
    if (m_group.m_strClass == SYSTEM_GROUP_CLASS)
        m_group.m_nTypeMask =
            m_group.m_strName == "全部股票" ? GetAllStocksTypeMask() : GetCategoryMask(m_group.m_strName);
    m_group.LoadGroup();
    m_groupName.SetWindowText(m_group.m_strName);
}

// Checks the input and runs the statistics. The base OnOK is not called, so the setup dialog stays
// open and another range or sector can be tried.
void CGroupStageStatDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // Year, month and day are packed into one integer whose numeric order is the calendar order: 5
    // March 2024 becomes 20240000 + 300 + 5 = 20240305. The worker takes the dates from these
    // fields, so they are set before the progress dialog runs.
    m_nStartDate = m_startTime.GetYear() * 10000 + m_startTime.GetMonth() * 100 + m_startTime.GetDay();
    m_nEndDate = m_endTime.GetYear() * 10000 + m_endTime.GetMonth() * 100 + m_endTime.GetDay();
    // Equal dates are refused too, so the range spans at least two calendar days.
    if (m_nStartDate >= m_nEndDate) {
        AfxMessageBox("结束日期必须大于起始日期！");
        return;
    }
    if (m_group.m_arStocks.empty()) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    auto pProgress = std::make_unique<CWorkerProgressDlg>();
    pProgress->m_pfnWorker = &GroupStageStatWorker;
    pProgress->m_pOwner = this;
    RunProgress(*pProgress);
}

BOOL CGroupStageStatDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_SELECT_GROUP && nCode == BN_CLICKED) {
        OnSelectGroup();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

// ---------------------------------------------------------------------------
// The worker

UINT GroupStageStatWorker(void* pProgressDlg)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pProgressDlg);
    // The owner must be a CGroupStageStatDlg: the cast that follows is not checked at run time.
    if (!pDlg || !pDlg->m_pOwner) return 1;
    auto* pSetup = static_cast<CGroupStageStatDlg*>(pDlg->m_pOwner);
    // The setup dialog does not change while its progress dialog runs.
    const std::vector<CGoods*> stocks = pSetup->m_group.m_arStocks;
    const int nStart = pSetup->m_nStartDate, nEnd = pSetup->m_nEndDate;
    const int n = static_cast<int>(stocks.size());
    pDlg->m_progress.SetRange(0, n - 1);
    // Rows the result dialog never took go with the list.
    std::shared_ptr<std::vector<GroupStageItem*>> items(new std::vector<GroupStageItem*>,
                                                        [](std::vector<GroupStageItem*>* p) {
                                                            for (GroupStageItem* pItem : *p) delete pItem;
                                                            delete p;
                                                        });
    for (int i = 0; i < n; ++i) {
        // Polls the cancel event with a wait of up to one millisecond per stock. Cancelling leaves
        // the loop only, so the rows finished so far are still shown.
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 1) == WAIT_OBJECT_0) break;
        CGoods* pStock = stocks[static_cast<size_t>(i)];
        if (!pStock) continue;
        CHisDataSet set;
        set.m_pOwner = pStock;
        set.m_nKind = 4;
        set.m_nKey = 0;
        set.m_nSkip = 0;
        set.m_nLimit = -1;
        set.m_nFromDate = nStart;
        set.m_nToDate = nEnd;
        set.Load();
        // A stock without bars in the range gets no row, so the list can be shorter than the
        // sector.
        if (set.m_nCount > 0 && set.GetBars()) {
            // The adjustment rewrites the bars in place, so it works on a copy and leaves the data
            // set's own bars alone. It has to come before BuildGroupStageItem, which computes the
            // row from the adjusted prices.
            std::vector<BarRecord> bars(set.GetBars(), set.GetBars() + set.m_nCount);
            AdjustBarsForExRights(bars.data(), set.m_nCount);
            items->push_back(new GroupStageItem(BuildGroupStageItem(bars.data(), set.m_nCount, pStock->GetFullCode(),
                                                                    pStock->GetName(), StockCapital(pStock))));
        }
        pDlg->SetWindowText("板块阶段统计");
        pDlg->m_stLine.SetWindowText("正在统计 " + pStock->GetCodeText() + " " + pStock->GetName());
        pDlg->m_progress.SetPos(i);
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    pDlg->m_stLine.SetWindowText("板块阶段统计结束.");
    const CString strTitle = GroupStageTitle(pSetup->m_group.m_strName, nStart, nEnd);
    // The result dialog belongs to the user-interface thread: it runs there
    // while the progress dialog is still up and this worker waits, which
    // closes the progress dialog afterwards.
    RunOnUiThreadAndWait([&] {
        CGroupStageResultDlg result;
        // Ownership moves here: the pointers are copied to the dialog and the shared list is
        // emptied at once. Without the clear, the dialog's destructor and the list's deleter would
        // both delete the same rows.
        result.m_items = *items;
        items->clear();
        result.m_strTitle = strTitle;
        pSetup->RunResult(result);
    });
    pDlg->EndWorker(IDCANCEL);
    return 0;
}
