#include "screening_ui/XgTopDlg.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "platform/Controls.h"
#include "screening/ScreeningRun.h"
#include "screening_ui/ScreeningDlgSupport.h"

BOOL IsVolcanoSignal(CGoods& goods, int nDay)
{
    // A day before the first bar gives no value (0): no hit.
    return goods.CalcIndicatorValue("TOP-TOP", nDay - 1) > 99 ? TRUE : FALSE;
}

CXgTopDlg::CXgTopDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strResultClass = SYSTEM_GROUP_CLASS;
}

BOOL CXgTopDlg::CreateControls()
{
    SetCaption("海底火山选股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(291, 159);
    AddGroupBox(static_cast<UINT>(-1), "选股范围", 5, 5, 150, 149);
    AddButton(IDC_RANGE, "切换股票范围", 10, 15, 65, 14);
    AddStatic(IDC_COUNT, "股票数：34", 80, 18, 70, 10, 0, &m_stCount);
    AddListBox(IDC_STOCKS, 10, 33, 140, 116, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbStocks);
    AddGroupBox(static_cast<UINT>(-1), "选股条件", 160, 5, 126, 40);
    AddEdit(IDC_DAY, 165, 20, 20, 12, WS_BORDER);
    AddStatic(static_cast<UINT>(-1), "日  发出信号", 190, 22, 60, 10);
    AddButton(IDC_START, "开始选股", 165, 55, 60, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_SAVE_TO_GROUP, "保存至板块", 165, 75, 60, 14);
    AddButton(IDCANCEL, "退出", 226, 140, 60, 14);
    return TRUE;
}

BOOL CXgTopDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    m_group.m_strName = "全部Ａ股";
    m_group.LoadGroup();
    ShowStockList(m_group.m_strName, m_group.m_arStocks);
    return TRUE;
}

void CXgTopDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DAY, m_nDay);
    DDV_MinMaxInt(pDX, m_nDay, 1, 60);
    DDX_LBString(pDX, IDC_STOCKS, m_strSelStock);
}

void CXgTopDlg::ShowStockList(const CString&, const std::vector<CGoods*>& stocks)
{
    m_lbStocks.ResetContent();
    for (const CGoods* p : stocks)
        if (p) m_lbStocks.AddString(MakeRangeEntry(*p));
    CString s;
    s.Format("股票数: %d", static_cast<int>(stocks.size()));
    m_stCount.SetWindowText(s);
}

void CXgTopDlg::OnStart()
{
    if (!UpdateData(TRUE)) return;
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    // The signal is the TOP indicator's line: renamed or deleted, no stock
    // would show one.
    if (!GetDataTables().GetFormulas().FindFormula("TOP")) {
        TellIndicatorMissing("TOP");
        return;
    }
    m_runRange.clear();
    for (int k = 0; k < m_lbStocks.GetCount(); ++k) {
        CString line;
        m_lbStocks.GetText(k, line);
        m_runRange.push_back(RangeEntryCode(line));
    }
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = XgTopScreenProc;
    dlg.m_pOwner = this;
    dlg.DoModal();
}

UINT XgTopScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CXgTopDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    const std::vector<int> range = pOwner->m_runRange;
    const int nDay = pOwner->m_nDay;
    const int n = static_cast<int>(range.size());
    pDlg->m_progress.SetRange(0, std::max(0, n - 1));
    std::vector<DWORD> hits;
    for (int i = 0; i < n; ++i) {
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) break;
        CGoods* pGoods = GetDataTables().FindStock(range[i]);
        if (pGoods == nullptr) continue;
        if (IsVolcanoSignal(*pGoods, nDay)) hits.push_back(static_cast<DWORD>(range[i]));
        CString caption;
        caption.Format("海底火山选股:已选出%d个股票", static_cast<int>(hits.size()));
        pDlg->SetWindowText(caption);
        pDlg->m_stLine.SetWindowText("正在处理 " + pGoods->GetCodeText() + " " + pGoods->GetName());
        pDlg->m_progress.SetPos(i);
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    StoreScreeningHits(pOwner->m_group, hits, pOwner->m_strResultClass, pOwner->m_strResultSector,
                       pOwner->m_bUnsaved);
    RunOnUiThreadAndWait([pOwner] { pOwner->ShowStockList(pOwner->m_strResultSector, pOwner->m_group.m_arStocks); });
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

BOOL CXgTopDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_START: OnStart(); return TRUE;
    case IDC_RANGE: {
        std::vector<CGoods*> stocks;
        CString strName;
        if (ChooseRangeSectors(this, stocks, strName)) ShowStockList(strName, stocks);
        return TRUE;
    }
    case IDC_SAVE_TO_GROUP:
        SaveHitsToChosenSector(this, m_group, m_strResultClass, m_strResultSector, m_bUnsaved);
        return TRUE;
    case IDC_STOCKS:
        if (nCode == LBN_DBLCLK) {
            UpdateData(TRUE);
            OpenRangeEntry(m_strSelStock, m_openStock);
        }
        return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}
