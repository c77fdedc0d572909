/*
 * Lets the user choose a candlestick pattern, a stock range, a bar period, an ex-rights adjustment
 * and a base day, then tests the stocks one by one on a worker. OnOK stores the choices in members
 * and opens a modal progress dialog that runs KLinePatternScreenProc; the worker reaches this
 * dialog through m_pOwner and reads the choices there. The base day is kept as m_nOffset, which
 * SetBaseDay derives from the scroll position. The hits are full stock codes, written as one
 * sector under the pattern's name, and a cancelled run goes on to the same saving step with what
 * it found so far.
 */
#include "screening_ui/KLinePatternDlg.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "platform/Controls.h"
#include "screening/KLinePattern.h"
#include "screening/ScreeningRun.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// The overwrite question and the write both use this class, so they refer to the same sector.
constexpr char kResultClass[] = "K线组合选股";

}  // namespace

CKLinePatternDlg::CKLinePatternDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CKLinePatternDlg::CreateControls()
{
    SetCaption("Ｋ线组合选股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(156, 165);
    AddStatic(static_cast<UINT>(-1), "Ｋ线形态", 5, 7, 35, 10);
    AddComboBox(IDC_PATTERNS, 42, 5, 70, 120, CBS_DROPDOWNLIST | WS_VSCROLL, &m_cbPatterns);
    AddButton(IDC_RANGE, "选股范围", 5, 22, 45, 14);
    AddStatic(IDC_RANGE_LABEL, "全部A股", 55, 24, 95, 10);
    // The options stand below their group's title line.
    AddGroupBox(static_cast<UINT>(-1), "分析周期", 5, 40, 70, 62);
    static const char* const kPeriods[] = {"日线", "周线", "月线", "年线"};
    // The ids must be consecutive: DDX_Radio turns the checked button into an index, and
    // KLinePatternScreenProc uses that index to pick the period key. WS_GROUP on the first button
    // alone makes the four exclude each other.
    for (int k = 0; k < 4; ++k)
        AddRadio(IDC_PERIOD_FIRST + k, kPeriods[k], 10, 52 + 12 * k, 60, 10, k == 0 ? WS_GROUP : 0);
    AddGroupBox(static_cast<UINT>(-1), "除权修正", 80, 40, 70, 62);
    static const char* const kAdjust[] = {"不修正", "上修正", "下修正"};
    // The WS_GROUP on the first button here also ends the period group; without it the adjustment
    // buttons would count as further periods.
    for (int k = 0; k < 3; ++k)
        AddRadio(IDC_ADJUST_FIRST + k, kAdjust[k], 85, 52 + 12 * k, 60, 10, k == 0 ? WS_GROUP : 0);
    AddStatic(IDC_BASE_LABEL, "以当天为基准", 5, 108, 100, 10);
    // Create takes pixels, so the dialog units are converted here: the bar runs from (5, 120) to
    // (150, 130).
    m_sbBaseDay.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ,
                       CRect(DluToPixelX(5), DluToPixelY(120), DluToPixelX(150), DluToPixelY(130)), this, IDC_BASE_DAY);
    AddButton(IDOK, "选股", 50, 145, 48, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "退出", 102, 145, 48, 14);
    return TRUE;
}

BOOL CKLinePatternDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The default range. OnSelectRange later replaces only the stock list of m_group; the class
    // and name set here stay.
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    m_group.m_strName = "全部Ａ股";
    m_group.LoadGroup();
    SetDlgItemText(IDC_RANGE_LABEL, "全部A股");
    // The chosen text, not its index, is handed to RecognizeKLinePattern and names the result
    // sector, so the names must go in unchanged.
    for (const char* psz : kKLinePatternNames) m_cbPatterns.AddString(psz);
    m_cbPatterns.SetCurSel(0);
    // The range is set before the position, because a scroll bar clips its position to the range
    // it has at that moment.
    m_sbBaseDay.SetScrollRange(0, kMaxBaseDay);
    SetBaseDay(kMaxBaseDay);
    return TRUE;
}

// Sets thumb, offset and label together so that they cannot disagree. Position 31 gives offset 0,
// today; position 26 gives offset 5 and the label "以前5天为基准".
void CKLinePatternDlg::SetBaseDay(int nPos)
{
    // A page step can overshoot: from position 2 it asks for -3, which becomes 0, the oldest base
    // day with offset 31.
    nPos = std::clamp(nPos, 0, static_cast<int>(kMaxBaseDay));
    m_sbBaseDay.SetScrollPos(nPos);
    m_nOffset = static_cast<short>(kMaxBaseDay - nPos);
    CString s;
    if (nPos == kMaxBaseDay)
        s = "以当天为基准";
    else
        s.Format("以前%d天为基准", kMaxBaseDay - nPos);
    SetDlgItemText(IDC_BASE_LABEL, s);
}

void CKLinePatternDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_PERIOD_FIRST, m_nPeriod);
    DDX_Radio(pDX, IDC_ADJUST_FIRST, m_nAdjust);
}

void CKLinePatternDlg::OnSelectRange()
{
    std::vector<CGoods*> stocks;
    CString strName;
    if (!ChooseRangeSectors(this, stocks, strName)) return;
    m_group.m_arStocks = stocks;
    SetDlgItemText(IDC_RANGE_LABEL, strName);
}

// Does not call the base OnOK, so the dialog stays open after a run and another pattern can be
// tried.
void CKLinePatternDlg::OnOK()
{
    UpdateData(TRUE);
    const int nSel = m_cbPatterns.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and there would be no text to fetch.
    if (nSel < 0) {
        AfxMessageBox("请选择K线形态类型。");
        return;
    }
    m_cbPatterns.GetLBText(nSel, m_strPattern);
    if (m_group.m_arStocks.empty()) {
        AfxMessageBox("没有任何备选股票!");
        return;
    }
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = KLinePatternScreenProc;
    dlg.m_pOwner = this;
    dlg.DoModal();
}

BOOL CKLinePatternDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_RANGE) {
        OnSelectRange();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

void CKLinePatternDlg::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != &m_sbBaseDay) return;
    int nNew = m_sbBaseDay.GetScrollPos();
    switch (nSBCode) {
    case SB_LINEUP: nNew -= 1; break;
    case SB_LINEDOWN: nNew += 1; break;
    case SB_PAGEUP: nNew -= 5; break;
    case SB_PAGEDOWN: nNew += 5; break;
    case SB_THUMBPOSITION: nNew = nPos; break;
    // Dragging, the ends and the end of a scroll leave the base day; setting
    // it again while the thumb is held would pull the thumb back.
    default: return;
    }
    // The radio groups are read first and shown again, so a scroll keeps
    // what the user chose there; SetBaseDay keeps the day within its range.
    UpdateData(TRUE);
    SetBaseDay(nNew);
    UpdateData(FALSE);
}

LRESULT CKLinePatternDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        // The high word is the thumb position and is meaningful only for the thumb codes. lParam
        // is taken as the control object itself, which OnHScroll compares by address with
        // m_sbBaseDay.
        OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(lParam));
        return 0;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

UINT KLinePatternScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CKLinePatternDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    // The radio index is not the period code: the fourth button has index 3 while the year period
    // is 4, hence the table.
    static const int kPeriodKeys[] = {DATASET_PERIOD_DAY, DATASET_PERIOD_WEEK, DATASET_PERIOD_MONTH,
                                      DATASET_PERIOD_YEAR};
    const std::vector<CGoods*> stocks = pOwner->m_group.m_arStocks;
    const int nKey = kPeriodKeys[std::clamp(pOwner->m_nPeriod, 0, 3)];
    const int nAdjust = pOwner->m_nAdjust;
    const short nOffset = pOwner->m_nOffset;
    const CString strPattern = pOwner->m_strPattern;

    const int n = static_cast<int>(stocks.size());
    pDlg->m_progress.SetRange(0, std::max(0, n - 1));
    std::vector<DWORD> hits;
    for (int i = 0; i < n; ++i) {
        // A timeout of zero only polls the event. Breaking out, rather than returning, keeps the
        // hits so far and still reaches the saving step.
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 0) == WAIT_OBJECT_0) break;
        CGoods* pGoods = stocks[i];
        if (pGoods == nullptr) continue;
        CHisDataSet set;
        LoadScreeningBars(set, *pGoods, nKey, nOffset);
        if (set.m_nCount > 0) {
            // The adjustment changes the bars of this local set in place, so it has to come before
            // the recognition; index 0 leaves them as loaded.
            if (nAdjust == 1) AdjustBarsForward(set.GetBars(), set.m_nCount);
            if (nAdjust == 2) AdjustBarsBackward(set.GetBars(), set.m_nCount);
            // The bar count is passed as a short, so at most the newest 32767 bars are used: of
            // 40000 bars the first 7233 are skipped.
            const int nUse = std::min(set.m_nCount, 32767);
            if (RecognizeKLinePattern(set.GetBars() + (set.m_nCount - nUse), static_cast<short>(nUse), strPattern))
                hits.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
        }
        CString caption;
        caption.Format("Ｋ线组合选股:已选出%d个股票", static_cast<int>(hits.size()));
        pDlg->SetWindowText(caption);
        pDlg->m_stLine.SetWindowText("正在处理 " + pGoods->GetCodeText() + " " + pGoods->GetName());
        pDlg->m_progress.SetPos(i);
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    pDlg->SetWindowText("Ｋ线组合选股结束");
    pDlg->m_stLine.SetWindowText("");
    // Asked on the UI thread while this worker waits for the answer.
    if (!GroupFileExists(kResultClass, strPattern) ||
        AfxMessageBox("覆盖结果板块原有的内容吗？", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
        // Reached when the sector does not exist yet or the user agreed to replace it; any other
        // answer drops the hits. An empty hit list is written too.
        if (!WriteGroupFile(kResultClass, strPattern, hits)) ReportResultSectorFailure();
    }
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}
