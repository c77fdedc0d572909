/*
 * Opens the bar-range statistics on one stock's day bars, with the bars nearest to two chosen
 * dates marked as start and end. Typed letters and digits are diverted to the keyboard wizard, and
 * OnWizardEntry keeps the chosen stock as a number in m_nFullCode. OnReview reads the dates, lets
 * PrepareReview copy the bars and find both indexes, and then shows the statistics dialog. The
 * stock is looked up again from its code at each review, so no pointer to it is kept between them.
 */
#include "screening_ui/PellanReviewDlg.h"

#include <cctype>

#include "data/HisDataSet.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/TimeStatDlg.h"
#include "platform/Message.h"

namespace {

// Packs a date into one number that sorts like the date, for comparison with m_nDate: 5 March 2024
// gives 20240305.
int DateOf(const CTime& t)
{
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

// The last bar index from 1 on whose date is at or before the date, else 0.
short LastBarAtOrBefore(const std::vector<BarRecord>& bars, int nDate)
{
    // With bars dated 20240102, 20240103 and 20240105, the date 20240104 gives index 1. Bar 0 is
    // not compared, as 0 is also the answer when nothing matches.
    short nIndex = 0;
    for (size_t i = 1; i < bars.size(); ++i)
        if (bars[i].m_nDate <= nDate) nIndex = static_cast<short>(i);
    return nIndex;
}

}  // namespace

CPellanReviewDlg::CPellanReviewDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_timeEnd = CTime::GetCurrentTime();
    // The range opens as the last 100 calendar days, not 100 bars.
    m_timeStart = m_timeEnd - CTimeSpan(100, 0, 0, 0);
}

BOOL CPellanReviewDlg::CreateControls()
{
    SetCaption("Pellan揭密");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(180, 92);
    AddStatic(static_cast<UINT>(-1), "股票代码:", 8, 10, 44, 10);
    // Read-only, so the text changes only through OnWizardEntry, together with m_nFullCode.
    AddEdit(IDC_CODE, 54, 8, 118, 13, WS_BORDER | ES_READONLY, &m_edCode);
    AddStatic(static_cast<UINT>(-1), "起始日期:", 8, 30, 44, 10);
    AddDateTime(IDC_START, 54, 28, 118, 13);
    AddStatic(static_cast<UINT>(-1), "结束日期:", 8, 50, 44, 10);
    AddDateTime(IDC_END, 54, 48, 118, 13);
    AddButton(IDOK, "Pellan揭密", 30, 70, 56, 15, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 96, 70, 56, 15);
    return TRUE;
}

void CPellanReviewDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_DateTimeCtrl(pDX, IDC_START, m_timeStart);
    DDX_DateTimeCtrl(pDX, IDC_END, m_timeEnd);
}

BOOL CPellanReviewDlg::PreTranslateMessage(MSG* pMsg)
{
    // The test against 0x80 must come first: isalnum is defined only for unsigned char values and
    // EOF, and a wide character could lie beyond them.
    if (pMsg && pMsg->message == WM_CHAR && pMsg->wParam < 0x80 && std::isalnum(static_cast<int>(pMsg->wParam))) {
        CKeyWizardDlg wizard(this);
        wizard.StartWithTypedKey(static_cast<int>(pMsg->wParam));
        if (wizard.DoModal() == IDOK && wizard.m_pSelEntry)
            OnWizardEntry(wizard.m_pSelEntry->m_nKind, wizard.m_pSelEntry->m_strCode);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPellanReviewDlg::OnWizardEntry(int nKind, const CString& strCode)
{
    if (nKind != 2) return;
    // Only a stock's code is taken: an indicator's name, read as a number,
    // would forget the stock the code field still shows.
    if (strCode.IsEmpty() || strCode.SpanIncluding("0123456789").GetLength() != strCode.GetLength()) return;
    const int nFullCode = std::atoi(strCode);
    // Held over both the lookup and GetName, so the stock is used under the same lock that found
    // it. An unknown code leaves the previous stock and its text in place.
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    if (CGoods* pGoods = GetDataTables().FindStock(nFullCode)) {
        m_nFullCode = nFullCode;
        CString strText;
        // The remainder drops a seventh digit and the format restores leading zeros: 1000001 is
        // shown as 000001.
        strText.Format("%06ld %s", static_cast<long>(nFullCode % 1000000), static_cast<LPCSTR>(pGoods->GetName()));
        if (m_edCode.m_hWnd) m_edCode.SetWindowText(strText);
    }
}

BOOL CPellanReviewDlg::PrepareReview(int nFullCode, int nStartDate, int nEndDate, std::vector<BarRecord>& bars,
                                     short& nStart, short& nEnd)
{
    bars.clear();
    CGoods* pGoods = nFullCode ? GetDataTables().FindStock(nFullCode) : nullptr;
    if (!pGoods) return FALSE;
    CHisDataSet set;
    set.m_pOwner = pGoods;
    set.m_nKind = DATASET_DAY_BARS;
    set.m_nKey = DATASET_PERIOD_DAY;
    set.Load();
    if (set.m_nCount <= 0 || !set.GetBars()) return FALSE;
    // The bars are copied because the data set is local and ends with this method.
    bars.assign(set.GetBars(), set.GetBars() + set.m_nCount);
    nStart = LastBarAtOrBefore(bars, nStartDate);
    nEnd = LastBarAtOrBefore(bars, nEndDate);
    return TRUE;
}

void CPellanReviewDlg::OnReview()
{
    if (!UpdateData(TRUE)) return;
    std::vector<BarRecord> bars;
    short nStart = 0, nEnd = 0;
    // The vector is declared before the dialog and outlives it, so the pointer given to SetRecords
    // stays valid until DoModal has returned.
    if (!PrepareReview(m_nFullCode, DateOf(m_timeStart), DateOf(m_timeEnd), bars, nStart, nEnd)) return;
    CGoods* pGoods = GetDataTables().FindStock(m_nFullCode);
    if (!pGoods) return;
    CBarRangeStatDlg dlg(this);
    dlg.m_pStock = pGoods;
    dlg.m_bBarMode = 1;
    dlg.m_nPeriod = 1;  // day bars: the average cost price is shown
    dlg.SetRecords(bars.data(), static_cast<int>(bars.size()), TRUE);
    dlg.m_nStart = nStart;
    dlg.m_nEnd = nEnd;
    dlg.m_bThreeDecimals = pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant();
    dlg.DoModal();
}

BOOL CPellanReviewDlg::OnCommand(UINT nID, UINT nCode)
{
    // Handled here without the base class, so the dialog stays open and another range can be
    // reviewed.
    if (nID == IDOK) {
        OnReview();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
