/*
 * Builds a property sheet that collects stock conditions, runs them over a chosen range on a
 * worker and writes the hits into a chosen result sector. An indicator page turns its edits and
 * check boxes into condition objects and hands them to the sheet, which owns the one shared list
 * and mirrors it in the list box beside the pages. Starting a run copies the range, stamps the
 * base date into the conditions and opens a modal progress dialog; the worker fills the hits and
 * two outcome flags before ending it. The flags are read only after that dialog has closed. The
 * first page must be initialised before a run, since it loads the default range and holds the date
 * control.
 */
#include "screening_ui/XGTechDlg.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "screening/ScreeningRun.h"
#include "screening/XGCondition.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// Gives a condition type its common fields. The base date starts at 0 as a placeholder, because
// OnStart writes the sheet's date into every condition before each run.
template <class T>
std::unique_ptr<T> NewCondition(short nKind, short nDays)
{
    auto c = std::make_unique<T>();
    c->m_nDataPeriod = 0;
    c->m_nBaseDate = 0;
    c->m_nKind = nKind;
    c->m_nDays = nDays;
    return c;
}

// Kind is fixed at 0 here. The bounds stay as the text typed on the page; nothing at this point
// parses them or checks that low is below high.
std::unique_ptr<CXGCondition> RangeCond(const char* pszIndicator, const char* pszLine, const CString& low,
                                        const CString& high, short nDays)
{
    auto c = NewCondition<CLineRangeCond>(0, nDays);
    c->m_strIndicator = pszIndicator;
    c->m_strLine = pszLine;
    c->m_strLow = low;
    c->m_strHigh = high;
    return c;
}

// Line order matters to the caller's meaning of nKind: the pages pass 1 for the first box of a
// cross pair and 2 for the second, with the lines in the same order both times.
std::unique_ptr<CXGCondition> CrossCond(const char* pszIndicator, const char* pszLine1, const char* pszLine2,
                                        short nKind, short nDays)
{
    auto c = NewCondition<CCrossCond>(nKind, nDays);
    c->m_strIndicator = pszIndicator;
    c->m_strLine1 = pszLine1;
    c->m_strLine2 = pszLine2;
    return c;
}

// Checking one box of a pair clears the other.
void ExcludePair(CDialog* pPage, UINT nClicked, UINT nA, UINT nB)
{
    // A page calls this for every click and once per pair, so clicks on other controls must fall
    // through here. With a pair A and B, clicking A while B is checked clears B; unchecking A
    // leaves B alone, so both boxes may be off.
    if (nClicked != nA && nClicked != nB) return;
    auto* pClicked = static_cast<CButton*>(pPage->GetDlgItem(static_cast<int>(nClicked)));
    auto* pOther = static_cast<CButton*>(pPage->GetDlgItem(static_cast<int>(nClicked == nA ? nB : nA)));
    if (pClicked && pOther && pClicked->GetCheck()) pOther->SetCheck(0);
}

// Packs a date into one decimal number that sorts in date order: 15 March 2024 gives 20240000 +
// 300 + 15 = 20240315.
int DateOf(const CTime& t)
{
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

void Inform(const char* pszText)
{
    AfxMessageBox(pszText);
}

// The row is the page mode and the column is the box: first A, first B, second A, second B. The
// column order must match the kinds chosen in CXGTechSARPage::MakeConditions. The last row starts
// with two empty texts because that page hides its first pair.
const char* const kSarTexts[4][4] = {
    {"由空转多", "由多转空", "适宜做多", "适宜做空"},
    {"由黑翻红", "由红翻黑", "持续红线", "持续黑线"},
    {"当日为红", "当日为绿", "买入信号", "卖出信号"},
    {"", "", "5上穿10", "5下穿10"},
};
const char* const kSarCaptions[4] = {"SAR", "TWR", "Pellan线", "均线"};

// The "确定" of a page: its conditions go to the sheet, the page is modified.
template <class TPage>
void AddPageConditions(TPage& page)
{
    // UpdateData(TRUE) runs the page's DoDataExchange, so MakeConditions sees the values now on
    // screen. When the exchange fails, nothing is added and the page keeps its state.
    if (!page.UpdateData(TRUE) || !page.m_pOwner) return;
    if (page.m_pOwner->AddConditions(page.MakeConditions())) page.m_pOwner->RefreshConditionList();
    // Reached even when the page produced no condition. It enables the sheet's Apply button, which
    // this sheet labels "保存".
    page.SetModified(TRUE);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pages

BOOL CXGTechCondPage::CreateControls()
{
    SetDialogSize(230, 150);
    AddGroupBox(static_cast<UINT>(-1), "历史条件", 4, 2, 222, 144);
    AddListBox(IDC_HISTORY, 10, 14, 100, 126, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbHistory);
    AddButton(IDC_RANGE, "选股范围", 116, 16, 50, 14);
    AddEdit(IDC_RANGE_LABEL, 116, 33, 104, 13, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL);
    AddButton(IDC_RESULT, "结果板块", 116, 54, 50, 14);
    AddEdit(IDC_RESULT_LABEL, 116, 71, 104, 13, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "基准", 116, 96, 20, 10);
    AddDateTime(IDC_BASE_DATE, 138, 94, 82, 13, 0, &m_dtBase);
    return TRUE;
}

BOOL CXGTechCondPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_dtBase.SetTime(ScreeningBaseDate());
    // The reset waits until here because ResetRange writes into this page's two label boxes, which
    // must already exist. It also means that initialising the page discards an earlier choice of
    // range and result sector.
    if (m_pOwner) m_pOwner->ResetRange();
    FillHistory();
    return TRUE;
}

void CXGTechCondPage::FillHistory()
{
    // OnSave calls this from outside the page, so the list box window may not exist.
    if (!m_lbHistory.m_hWnd) return;
    m_lbHistory.ResetContent();
    for (const CString& name : ListConditionNames(COND_FOLDER_TECH)) m_lbHistory.AddString(name);
}

BOOL CXGTechCondPage::OnCommand(UINT nID, UINT nCode)
{
    if (!m_pOwner) return CPropertyPage::OnCommand(nID, nCode);
    switch (nID) {
    case IDC_RANGE: m_pOwner->OnSelectRange(); return TRUE;
    case IDC_RESULT: m_pOwner->OnSelectResult(); return TRUE;
    case IDC_HISTORY:
        if (nCode == LBN_SELCHANGE) {
            const int n = m_lbHistory.GetCurSel();
            CString name;
            if (n >= 0) m_lbHistory.GetText(n, name);
            // Picking a name replaces the sheet's current conditions at once, without asking. An
            // index below 0 means no selection and loads nothing.
            if (n >= 0) m_pOwner->LoadHistory(name);
        }
        return TRUE;
    default: return CPropertyPage::OnCommand(nID, nCode);
    }
}

BOOL CXGTechKDJPage::CreateControls()
{
    SetDialogSize(230, 150);
    const char* const labels[3] = {"Ｋ值", "Ｄ值", "Ｊ值"};
    // The control numbers are not consecutive (IDC_J_HIGH lies apart from the others), so the rows
    // go through these parallel arrays instead of adding to a first ID. DoDataExchange uses the
    // same order, K, D, J.
    const UINT lows[3] = {IDC_K_LOW, IDC_D_LOW, IDC_J_LOW}, highs[3] = {IDC_K_HIGH, IDC_D_HIGH, IDC_J_HIGH};
    for (int i = 0; i < 3; ++i) {
        AddStatic(static_cast<UINT>(-1), labels[i], 12, 12 + i * 20, 24, 10);
        AddEdit(lows[i], 40, 10 + i * 20, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
        AddStatic(static_cast<UINT>(-1), "至", 96, 12 + i * 20, 12, 10);
        AddEdit(highs[i], 112, 10 + i * 20, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
    }
    AddEdit(IDC_DAYS, 12, 76, 24, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "日内", 40, 78, 20, 10);
    AddCheckBox(IDC_GOLDEN, "金叉", 66, 78, 40, 10);
    AddCheckBox(IDC_DEAD, "死叉", 112, 78, 40, 10);
    AddButton(IDC_ADD, "确定", 170, 124, 50, 14);
    return TRUE;
}

void CXGTechKDJPage::DoDataExchange(CDataExchange* pDX)
{
    const UINT lows[3] = {IDC_K_LOW, IDC_D_LOW, IDC_J_LOW}, highs[3] = {IDC_K_HIGH, IDC_D_HIGH, IDC_J_HIGH};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, lows[i], m_strLow[i]);
        DDX_Text(pDX, highs[i], m_strHigh[i]);
    }
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    // The check directly follows the exchange of the days box, so a rejected value is reported
    // against that edit.
    DDV_ConditionDays(pDX, m_nDays);
    DDX_Check(pDX, IDC_GOLDEN, m_bGolden);
    DDX_Check(pDX, IDC_DEAD, m_bDead);
}

ConditionList CXGTechKDJPage::MakeConditions()
{
    ConditionList out;
    const short nDays = static_cast<short>(m_nDays);
    const char* const lines[3] = {"K", "D", "J"};
    // A row counts only when both bounds are filled; a single bound is ignored. For example, K
    // from 20 to 80, D and J blank, 3 days and "金叉" checked give two conditions: the K range, then
    // the K/D cross of kind 1.
    for (int i = 0; i < 3; ++i)
        if (!m_strLow[i].IsEmpty() && !m_strHigh[i].IsEmpty())
            out.push_back(RangeCond("KDJ", lines[i], m_strLow[i], m_strHigh[i], nDays));
    // Unlike the ranges, a cross needs at least one day. If both boxes were ever set, "金叉" would
    // win.
    if (m_nDays > 0 && (m_bGolden || m_bDead)) out.push_back(CrossCond("KDJ", "K", "D", m_bGolden ? 1 : 2, nDays));
    return out;
}

BOOL CXGTechKDJPage::OnCommand(UINT nID, UINT nCode)
{
    // The pair is settled for any click before the add button is handled; the button's own ID
    // matches neither box and changes nothing.
    if (nCode == BN_CLICKED) ExcludePair(this, nID, IDC_GOLDEN, IDC_DEAD);
    if (nID == IDC_ADD && nCode == BN_CLICKED) {
        AddPageConditions(*this);
        return TRUE;
    }
    return CPropertyPage::OnCommand(nID, nCode);
}

BOOL CXGTechMACDPage::CreateControls()
{
    SetDialogSize(230, 150);
    AddStatic(static_cast<UINT>(-1), "ＭＡＣＤ", 12, 12, 34, 10);
    AddEdit(IDC_LOW, 48, 10, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "至", 104, 12, 12, 10);
    AddEdit(IDC_HIGH, 120, 10, 50, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddEdit(IDC_DAYS, 12, 36, 24, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "日内", 40, 38, 20, 10);
    AddCheckBox(IDC_GOLDEN, "金叉", 66, 38, 40, 10);
    AddCheckBox(IDC_DEAD, "死叉", 112, 38, 40, 10);
    AddCheckBox(IDC_TO_RED, "柱差由绿转红", 66, 56, 70, 10);
    AddCheckBox(IDC_TO_GREEN, "柱差由红转绿", 140, 56, 70, 10);
    AddButton(IDC_ADD, "确定", 170, 124, 50, 14);
    return TRUE;
}

void CXGTechMACDPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_LOW, m_strLow);
    DDX_Text(pDX, IDC_HIGH, m_strHigh);
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    DDV_ConditionDays(pDX, m_nDays);
    DDX_Check(pDX, IDC_GOLDEN, m_bGolden);
    DDX_Check(pDX, IDC_DEAD, m_bDead);
    DDX_Check(pDX, IDC_TO_RED, m_bToRed);
    DDX_Check(pDX, IDC_TO_GREEN, m_bToGreen);
}

ConditionList CXGTechMACDPage::MakeConditions()
{
    ConditionList out;
    const short nDays = static_cast<short>(m_nDays);
    if (!m_strLow.IsEmpty() && !m_strHigh.IsEmpty()) out.push_back(RangeCond("MACD", "MACD", m_strLow, m_strHigh, nDays));
    if (m_nDays > 0 && (m_bGolden || m_bDead)) out.push_back(CrossCond("MACD", "DIFF", "DEA", m_bGolden ? 1 : 2, nDays));
    // A separate condition from the cross above, so one click on "确定" can add up to three: range,
    // cross and colour turn. Kind 1 is "由绿转红", kind 2 "由红转绿".
    if (m_nDays > 0 && (m_bToRed || m_bToGreen)) {
        auto c = NewCondition<CColorTurnCond>(m_bToRed ? 1 : 2, nDays);
        c->m_strIndicator = "MACD";
        c->m_strLine = "MACD";
        out.push_back(std::move(c));
    }
    return out;
}

BOOL CXGTechMACDPage::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED) {
        ExcludePair(this, nID, IDC_GOLDEN, IDC_DEAD);
        ExcludePair(this, nID, IDC_TO_RED, IDC_TO_GREEN);
    }
    if (nID == IDC_ADD && nCode == BN_CLICKED) {
        AddPageConditions(*this);
        return TRUE;
    }
    return CPropertyPage::OnCommand(nID, nCode);
}

// The mask keeps the mode within 0 to 3, since it indexes the caption and text tables; 5 would
// become 1. The caption uses the parameter because the base is constructed before m_nMode.
CXGTechSARPage::CXGTechSARPage(int nMode) : CPropertyPage(IDD, kSarCaptions[nMode & 3]), m_nMode(nMode & 3) {}

BOOL CXGTechSARPage::CreateControls()
{
    SetDialogSize(230, 150);
    AddCheckBox(IDC_FIRST_A, "", 12, 12, 60, 10);
    AddCheckBox(IDC_FIRST_B, "", 80, 12, 60, 10);
    AddEdit(IDC_DAYS, 12, 34, 24, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(static_cast<UINT>(-1), "日内", 40, 36, 20, 10);
    AddCheckBox(IDC_SECOND_A, "", 66, 36, 60, 10);
    AddCheckBox(IDC_SECOND_B, "", 134, 36, 60, 10);
    AddButton(IDC_ADD, "确定", 170, 124, 50, 14);
    return TRUE;
}

BOOL CXGTechSARPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const UINT ids[4] = {IDC_FIRST_A, IDC_FIRST_B, IDC_SECOND_A, IDC_SECOND_B};
    // The boxes were created with empty captions because the four modes share one layout; the
    // mode's row supplies the texts.
    for (int i = 0; i < 4; ++i) SetDlgItemText(static_cast<int>(ids[i]), kSarTexts[m_nMode][i]);
    // The moving-average page has no first pair.
    if (m_nMode == 3)
        for (UINT id : {IDC_FIRST_A, IDC_FIRST_B})
            if (CWnd* p = GetDlgItem(static_cast<int>(id))) p->ShowWindow(SW_HIDE);
    return TRUE;
}

void CXGTechSARPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    DDV_ConditionDays(pDX, m_nDays);
    DDX_Check(pDX, IDC_FIRST_A, m_bFirst[0]);
    DDX_Check(pDX, IDC_FIRST_B, m_bFirst[1]);
    DDX_Check(pDX, IDC_SECOND_A, m_bSecond[0]);
    DDX_Check(pDX, IDC_SECOND_B, m_bSecond[1]);
}

ConditionList CXGTechSARPage::MakeConditions()
{
    ConditionList out;
    const short nDays = static_cast<short>(m_nDays);
    // The first pair ignores the days box and is built with a fixed 1 day below, while the second
    // pair uses the typed days and needs more than 0. Mode 3 never yields a first condition.
    const BOOL bFirst = m_nMode != 3 && (m_bFirst[0] || m_bFirst[1]);
    const BOOL bSecond = m_nDays > 0 && (m_bSecond[0] || m_bSecond[1]);
    // Turns each pair into 0 for its A box or 1 for its B box; the switch then shifts that to the
    // kind numbers of the condition type.
    const short nFirstKind = m_bFirst[0] ? 0 : 1, nSecondKind = m_bSecond[0] ? 0 : 1;
    switch (m_nMode) {
    case 0:
        // Modes 0 and 1 number the kinds in column order: the first pair gives 1 or 2, the second
        // 3 or 4. Checking second B with 5 days adds kind 1 + 3 = 4 over 5 days.
        if (bFirst) out.push_back(NewCondition<CSarCond>(nFirstKind + 1, 1));
        if (bSecond) out.push_back(NewCondition<CSarCond>(nSecondKind + 3, nDays));
        break;
    case 1:
        if (bFirst) out.push_back(NewCondition<CTwrCond>(nFirstKind + 1, 1));
        if (bSecond) out.push_back(NewCondition<CTwrCond>(nSecondKind + 3, nDays));
        break;
    case 2:
        // Here the numbering runs the other way round: the first pair gives kinds 2 and 3, the
        // second pair 0 and 1.
        if (bFirst) out.push_back(NewCondition<CPellanLineCond>(nFirstKind + 2, 1));
        if (bSecond) out.push_back(NewCondition<CPellanLineCond>(nSecondKind, nDays));
        break;
    default:
        // The moving-average page has no condition type of its own; it becomes a cross of MA1 and
        // MA2, kind 1 for "5上穿10" and 2 for "5下穿10".
        if (bSecond) out.push_back(CrossCond("MA", "MA1", "MA2", nSecondKind + 1, nDays));
        break;
    }
    return out;
}

BOOL CXGTechSARPage::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED) {
        ExcludePair(this, nID, IDC_FIRST_A, IDC_FIRST_B);
        ExcludePair(this, nID, IDC_SECOND_A, IDC_SECOND_B);
    }
    if (nID == IDC_ADD && nCode == BN_CLICKED) {
        AddPageConditions(*this);
        return TRUE;
    }
    return CPropertyPage::OnCommand(nID, nCode);
}

// ---------------------------------------------------------------------------
// The sheet

CXGTechDlg::CXGTechDlg(CWnd* pParent) : CPropertySheet("技术指标选股", pParent)
{
    // Reserves the strip on the right that CreateControls fills with the conditions list; the
    // list's 7 gap plus 110 width must fit in it.
    m_nExtraWidth = 120;
    m_lbConditions.m_pSheet = this;
    // The pages are members of the sheet, so these plain pointers stay valid for as long as the
    // pages do. A page without an owner adds nothing and handles none of the sheet's commands.
    m_condPage.m_pOwner = m_kdjPage.m_pOwner = m_macdPage.m_pOwner = this;
    m_sarPage.m_pOwner = m_twrPage.m_pOwner = m_pellanPage.m_pOwner = m_maPage.m_pOwner = this;
    AddPage(&m_condPage);
    AddPage(&m_kdjPage);
    AddPage(&m_macdPage);
    AddPage(&m_sarPage);
    AddPage(&m_twrPage);
    AddPage(&m_pellanPage);
    AddPage(&m_maPage);
}

CXGTechDlg::~CXGTechDlg() = default;

int CXGTechDlg::OpenModal(CWnd* pParent, const std::function<void(CXGTechDlg&)>& onShown)
{
    CXGTechDlg sheet(pParent);
    if (!onShown) return sheet.DoModal();
    // The hook is global to dialogs, so it compares the pointer to ignore others shown while the
    // sheet is open. It captures locals by reference, which is why the previous hook has to be put
    // back before this function returns.
    const DialogShownHook previous = SetDialogShownHook([&](CDialog* p) {
        if (p == &sheet) onShown(sheet);
    });
    const int n = sheet.DoModal();
    SetDialogShownHook(previous);
    return n;
}

BOOL CXGTechDlg::CreateControls()
{
    // Must come first: the list is placed from m_rcPages, the page area the base sheet lays out.
    if (!CPropertySheet::CreateControls()) return FALSE;
    // The conditions list takes the strip the sheet keeps on its right.
    CRect rc;
    GetClientRect(&rc);
    const int nLeft = m_rcPages.right + 7;
    const CRect rcList(nLeft, 25, nLeft + 110, m_rcPages.bottom + 31 - 17);
    if (!AddListBox(IDC_CONDITIONS, 0, 0, 10, 10, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER, &m_lbConditions))
        return FALSE;
    // The list is created with a dummy size and then moved, because its place is worked out from
    // the page area. If m_rcPages.right were 400, it would span 407 to 517.
    m_lbConditions.MoveWindow(&rcList, FALSE);
    return TRUE;
}

BOOL CXGTechDlg::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // The sheet's four standard buttons are reused under new captions; OnOK, OnApplyNow and OnHelp
    // are overridden to match. "退出" keeps the ordinary cancel behaviour.
    SetDlgItemText(IDOK, "选股");
    SetDlgItemText(IDCANCEL, "退出");
    SetDlgItemText(ID_APPLY_NOW, "保存");
    SetDlgItemText(ID_HELP, "清除");
    m_lbConditions.ResetContent();
    return TRUE;
}

// Clearing the result sector here means OnStart refuses to run until the user picks one.
void CXGTechDlg::ResetRange()
{
    m_range.m_strClass = SYSTEM_GROUP_CLASS;
    m_range.m_nTypeMask = 0x2002;
    m_range.m_strName = "全部Ａ股";
    m_range.m_arCodes.clear();
    // Loads the stocks for the class, mask and name set above, so it has to follow them; the old
    // codes are dropped first.
    m_range.LoadGroup();
    m_strResultClass.Empty();
    m_strResultSector.Empty();
    m_condPage.SetDlgItemText(CXGTechCondPage::IDC_RANGE_LABEL, "全部Ａ股");
    m_condPage.SetDlgItemText(CXGTechCondPage::IDC_RESULT_LABEL, "");
}

void CXGTechDlg::RefreshConditionList()
{
    if (!m_lbConditions.m_hWnd) return;
    m_lbConditions.ResetContent();
    // Row n must stay condition n, because DeleteCondition uses the list selection as an index. A
    // sorted list box would break that.
    for (const auto& c : m_conditions) m_lbConditions.AddString(c->Describe());
}

BOOL CXGTechDlg::AddConditions(ConditionList conditions)
{
    const BOOL bAdded = !conditions.empty();
    // Ownership of each condition moves from the page's temporary list to the sheet, after
    // whatever was there. Duplicates are not filtered out.
    for (auto& c : conditions) m_conditions.push_back(std::move(c));
    return bAdded;
}

void CXGTechDlg::DeleteCondition(int nIndex)
{
    // Also covers a double-click with no selected row, where GetCurSel returns -1.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_conditions.size())) return;
    m_conditions.erase(m_conditions.begin() + nIndex);
    RefreshConditionList();
}

void CXGTechDlg::OnClear()
{
    m_conditions.clear();
    RefreshConditionList();
    // An emptied list differs from what was last saved, so "保存" is made available again.
    if (CWnd* pApply = GetDlgItem(ID_APPLY_NOW)) pApply->EnableWindow(TRUE);
}

void CXGTechDlg::OnSelectRange()
{
    std::vector<CGoods*> stocks;
    CString strName;
    // Cancelling the choice leaves both the range and its label as they were.
    if (!ChooseRangeSectors(this, stocks, strName)) return;
    m_range.m_arStocks = stocks;
    m_condPage.SetDlgItemText(CXGTechCondPage::IDC_RANGE_LABEL, strName);
}

void CXGTechDlg::OnSelectResult()
{
    CString strClass, strSector;
    if (!ChooseResultSector(this, strClass, strSector)) return;
    // Only the choice is kept: the sector is written after a completed screen,
    // never emptied by choosing it.
    m_strResultClass = strClass;
    m_strResultSector = strSector;
    m_condPage.SetDlgItemText(CXGTechCondPage::IDC_RESULT_LABEL, strSector);
}

void CXGTechDlg::LoadHistory(const CString& strName)
{
    m_conditions.clear();
    ReadConditionFile(GetConditionFilePath(COND_FOLDER_TECH, strName), COND_FOLDER_TECH, m_conditions);
    RefreshConditionList();
}

void CXGTechDlg::OnStart()
{
    if (m_conditions.empty()) {
        Inform("当前没有任何选股条件!");
        return;
    }
    // Copies the range into plain codes so that the worker does not touch the CGoods objects or
    // the group. Null entries are skipped.
    m_runRange.clear();
    for (const CGoods* p : m_range.m_arStocks)
        if (p) m_runRange.push_back(p->GetFullCode());
    if (m_range.m_arStocks.empty()) {
        Inform("没有任何供选择股票!");
        return;
    }
    if (m_strResultSector.IsEmpty()) {
        Inform("请选择结果板块!");
        return;
    }
    // Checked before any base date is written, so a refused run leaves the conditions unchanged.
    if (!ConditionIndicatorsFound(m_conditions)) return;
    CTime base;
    m_condPage.m_dtBase.GetTime(base);
    m_nBaseDate = DateOf(base);
    // The conditions read the base date's bar (a negative date is not shown
    // in their descriptions).
    for (auto& c : m_conditions) c->m_nBaseDate = -m_nBaseDate;
    // Both flags are cleared before the worker starts; otherwise a cancelled run could show the
    // outcome of the previous one.
    m_bRunComplete = FALSE;
    m_bResultWritten = FALSE;
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = XGTechScreenProc;
    dlg.m_pOwner = this;
    // DoModal blocks until the worker ends the dialog. A cancelled run stops here without a
    // message.
    if (dlg.DoModal() != IDOK || !m_bRunComplete) return;
    // Tested before the hit count, since a failed write matters even when hits were found, and the
    // closing text claims that the result was saved.
    if (!m_bResultWritten) {
        Inform(kResultSectorFailedText);
        return;
    }
    if (m_hits.empty()) {
        Inform("没有符合条件的股票!");
        return;
    }
    CString text;
    text.Format("共选出%d个股票,\r\n结果保存在%s板块", static_cast<int>(m_hits.size()),
                static_cast<LPCSTR>(m_strResultSector));
    Inform(text);
}

// Thread body of the progress dialog. It hands results back only through the owner's members, and
// ends the dialog last on every path that has one, because OnStart resumes and reads them from
// then on.
UINT XGTechScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CXGTechDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        // The dialog must be ended even without an owner, or the modal loop waiting on it would
        // not return.
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    pOwner->m_hits.clear();
    CScreeningRun run;
    run.m_range = pOwner->m_runRange;
    // The run borrows raw pointers, so the sheet's list must not change until it finishes; OnStart
    // is held in the progress dialog meanwhile.
    for (const auto& c : pOwner->m_conditions) run.m_conditions.push_back(c.get());
    pOwner->m_hits = RunScreeningOnProgress(pDlg, run, "技术指标选股");
    // Leaves before the write, so a cancelled run keeps the sector's earlier content and
    // m_bRunComplete stays FALSE.
    if (run.m_bCancelled) {
        EndScreeningWorker(pDlg, IDCANCEL);
        return 0;
    }
    pOwner->m_bRunComplete = TRUE;
    // Also called with no hits, so a completed screen that finds nothing is still written to the
    // chosen sector.
    pOwner->m_bResultWritten = WriteGroupFile(pOwner->m_strResultClass, pOwner->m_strResultSector, pOwner->m_hits);
    EndScreeningWorker(pDlg, IDOK);
    return 0;
}

void CXGTechDlg::OnSave()
{
    // If the save does not go through, the history list and the "保存" button stay as they are.
    if (!SaveConditionsAs(this, COND_FOLDER_TECH, m_conditions)) return;
    m_condPage.FillHistory();
    if (CWnd* pApply = GetDlgItem(ID_APPLY_NOW)) pApply->EnableWindow(FALSE);
}

void CXGTechDlg::OnOK()
{
    // "选股" screens and keeps the sheet open.
    OnStart();
}

void CXGTechDlg::OnApplyNow()
{
    OnSave();
}

void CXGTechDlg::OnHelp()
{
    OnClear();
}

BOOL CXGTechDlg::OnCommand(UINT nID, UINT nCode)
{
    // Takes every notification of the conditions list, but only a double-click acts: it removes
    // that condition.
    if (nID == IDC_CONDITIONS) {
        if (nCode == LBN_DBLCLK) DeleteCondition(m_lbConditions.GetCurSel());
        return TRUE;
    }
    return CPropertySheet::OnCommand(nID, nCode);
}
