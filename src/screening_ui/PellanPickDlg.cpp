/*
 * Runs one condition, at a level picked from a list of three, over the stocks in a list box, and
 * then shows the hits in that same list. The base dialog owns layout, range and run, while the two
 * derived dialogs supply the level names, the screen's title and the condition object. OnStart
 * copies the listed codes and the level into members before it opens the progress dialog.
 * PellanPickScreenProc works from those members, stores the hits in m_group and has the list
 * refilled on the UI thread.
 */
#include "screening_ui/PellanPickDlg.h"

#include <algorithm>
#include <memory>

#include "controls/WorkerProgressDlg.h"
#include "data/Goods.h"
#include "platform/Controls.h"
#include "screening/ScreeningRun.h"
#include "screening/XGCondition.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// The order matters in both tables: a name's position plus one becomes the condition's m_nKind, so
// moving a name changes what is screened under it.
const char* const kSoarLevels[] = {"Pellan初现", "Pellan飞跃", "Pellan凌空"};
const char* const kSetLevels[] = {"Pellan波段", "Pellan领涨", "Pellan能量"};

}  // namespace

// Only the pointer to the level names is kept, so the array must outlive the dialog and hold at
// least three entries. nDefault is a zero-based index: 2 preselects the third name, which runs as
// level 3.
CPellanPickDlg::CPellanPickDlg(UINT nIDTemplate, CWnd* pParent, const char* const* ppszLevels, int nDefault)
    : CDialog(nIDTemplate, pParent), m_ppszLevels(ppszLevels), m_nDefault(nDefault)
{
    m_strSaveClass = SYSTEM_GROUP_CLASS;
}

CPellanSoarPickDlg::CPellanSoarPickDlg(CWnd* pParent) : CPellanPickDlg(IDD, pParent, kSoarLevels, 2) {}

std::unique_ptr<CXGCondition> CPellanSoarPickDlg::MakeCondition(short nLevel) const
{
    // Sets only the kind; the worker adds period, day count and base date, the same for both
    // screens.
    auto c = std::make_unique<CPellanSoarCond>();
    c->m_nKind = nLevel;
    return c;
}

CPellanSetPickDlg::CPellanSetPickDlg(CWnd* pParent) : CPellanPickDlg(IDD, pParent, kSetLevels, 2) {}

std::unique_ptr<CXGCondition> CPellanSetPickDlg::MakeCondition(short nLevel) const
{
    auto c = std::make_unique<CPellanSetCond>();
    c->m_nKind = nLevel;
    return c;
}

BOOL CPellanPickDlg::CreateControls()
{
    SetCaption(ScreenName());
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(260, 190);
    AddStatic(IDC_RANGE_LABEL, "", 5, 5, 150, 10, 0, &m_stRange);
    AddGroupBox(static_cast<UINT>(-1), "选股范围", 5, 17, 150, 168);
    AddListBox(IDC_STOCKS, 10, 28, 140, 125, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbStocks);
    AddStatic(IDC_COUNT, "", 10, 157, 70, 10, 0, &m_stCount);
    AddButton(IDC_RANGE, "切换股票范围", 10, 168, 65, 14);
    AddButton(IDC_SAVE_TO_GROUP, "保存至板块", 80, 168, 65, 14);
    // Without LBS_SORT, so that a line's index stays the index into m_ppszLevels.
    AddListBox(IDC_CONDITIONS, 162, 17, 92, 60, WS_BORDER | LBS_NOTIFY, &m_lbConditions);
    AddButton(IDC_START, "开始选股", 162, 85, 92, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "退出", 162, 168, 92, 14);
    return TRUE;
}

BOOL CPellanPickDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    m_group.m_strName = "全部Ａ股";
    m_group.LoadGroup();
    FillStockList(m_group.m_arStocks, m_group.m_strName);
    // The names must be in the list before SetCurSel can select one of them.
    for (int k = 0; k < 3; ++k) m_lbConditions.AddString(m_ppszLevels[k]);
    m_nSelCondition = m_nDefault;
    m_lbConditions.SetCurSel(m_nDefault);
    return TRUE;
}

void CPellanPickDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_LBString(pDX, IDC_STOCKS, m_strSelStock);
    DDX_LBIndex(pDX, IDC_CONDITIONS, m_nSelCondition);
}

void CPellanPickDlg::FillStockList(const std::vector<CGoods*>& stocks, const CString& strRange)
{
    m_lbStocks.ResetContent();
    for (const CGoods* p : stocks)
        if (p) m_lbStocks.AddString(MakeRangeEntry(*p));
    m_stRange.SetWindowText("股票范围:" + strRange);
    CString s;
    s.Format("股票数: %d", static_cast<int>(stocks.size()));
    m_stCount.SetWindowText(s);
}

void CPellanPickDlg::OnStart()
{
    UpdateData(TRUE);
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    m_runRange.clear();
    // The codes come from the list box and not from m_group, because OnSelectRange changes only
    // the list. After a run the list holds the hits, so a second start screens within them.
    for (int k = 0; k < m_lbStocks.GetCount(); ++k) {
        CString line;
        m_lbStocks.GetText(k, line);
        m_runRange.push_back(RangeEntryCode(line));
    }
    // Levels count from 1: list index 0 gives level 1, index 2 gives level 3.
    m_nRunLevel = static_cast<short>(m_nSelCondition + 1);
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = PellanPickScreenProc;
    dlg.m_pOwner = this;
    dlg.DoModal();
}

UINT PellanPickScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CPellanPickDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        // The progress dialog must be ended on this path too, or OnStart would stay in DoModal.
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    // The newest day bar of each stock: period 0, no window, base date 0.
    std::unique_ptr<CXGCondition> cond = pOwner->MakeCondition(pOwner->m_nRunLevel);
    cond->m_nDataPeriod = 0;
    cond->m_nDays = 0;
    cond->m_nBaseDate = 0;
    CScreeningRun run;
    run.m_range = pOwner->m_runRange;
    // The run holds a plain pointer; cond keeps ownership and has to live until the screening
    // returns.
    run.m_conditions = {cond.get()};
    const std::vector<DWORD> hits = RunScreeningOnProgress(pDlg, run, pOwner->ScreenName());
    StoreScreeningHits(pOwner->m_group, hits, pOwner->m_strSaveClass, pOwner->m_strSaveSector, pOwner->m_bUnsaved);
    // The hits must already be in m_group, since the refill reads them from there. Waiting for the
    // UI thread gets the list filled before the progress dialog is ended.
    RunOnUiThreadAndWait([pOwner] { pOwner->FillStockList(pOwner->m_group.m_arStocks, pOwner->m_group.m_strName); });
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

void CPellanPickDlg::OnSelectRange()
{
    std::vector<CGoods*> stocks;
    CString strName;
    // A cancelled choice leaves the list and its label as they were.
    if (ChooseRangeSectors(this, stocks, strName)) FillStockList(stocks, strName);
}

void CPellanPickDlg::OnSaveToGroup()
{
    if (SaveHitsToChosenSector(this, m_group, m_strSaveClass, m_strSaveSector, m_bUnsaved))
        m_stRange.SetWindowText("股票范围:" + m_strSaveSector);
}

void CPellanPickDlg::OnOpenStock()
{
    UpdateData(TRUE);
    OpenRangeEntry(m_strSelStock, m_openStock);
}

BOOL CPellanPickDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_START: OnStart(); return TRUE;
    case IDC_RANGE: OnSelectRange(); return TRUE;
    case IDC_SAVE_TO_GROUP: OnSaveToGroup(); return TRUE;
    case IDC_STOCKS:
        // Other list notifications, such as a changed selection, count as handled and do nothing.
        if (nCode == LBN_DBLCLK) OnOpenStock();
        return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}
