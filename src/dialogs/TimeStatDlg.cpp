/*
 * Shows the statistics of a stretch of bar or minute records in two kinds of window: one painted
 * by CTimeStatBlock, the other made of static controls. Each holds its own byte copy of the
 * records and the two ends of the stretch as indexes into that copy. The arrow buttons move an
 * end, after which the texts are worked out afresh by CalcBarRangeStat or CalcMinuteRangeStat.
 * CTimeStatDlg hands its input to the block in OnInitDialog, so that input must be set before the
 * dialog opens; CBarRangeStatDlg takes its records through SetRecords.
 */
#include "dialogs/TimeStatDlg.h"

#include <cstring>

#include "controls/Picture.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/ControlsBasic.h"
#include "platform/Dc.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A null stock gives FALSE, so the result of a failed lookup can be passed straight in.
BOOL ThreeDecimalsOf(CGoods* pStock)
{
    return pStock && (pStock->IsShanghaiB() || pStock->IsFund() || pStock->IsWarrant());
}

// An arrow button face (15 x 24): a triangle pointing left or right,
// brighter while pressed or hovered.
void DrawArrow(CDC* pDC, const CRect& rc, BOOL bRight, BOOL bHot)
{
    pDC->FillSolidRect(&rc, bHot ? RGB(90, 90, 90) : RGB(50, 50, 50));
    // The points are offsets from the centre. A 15 x 24 face at 0,0 has its centre at 7,12, so the
    // right arrow has its base at x = 4 from y = 6 to 18 and its tip at 11,12. The left arrow
    // mirrors it, with the base at 10 and the tip at 3.
    const int cx = rc.left + rc.Width() / 2, cy = rc.top + rc.Height() / 2;
    POINT pts[3];
    if (bRight) {
        pts[0] = {cx - 3, cy - 6};
        pts[1] = {cx + 4, cy};
        pts[2] = {cx - 3, cy + 6};
    } else {
        pts[0] = {cx + 3, cy - 6};
        pts[1] = {cx - 4, cy};
        pts[2] = {cx + 3, cy + 6};
    }
    FillSolidPolygon(pDC, pts, 3, bHot ? RGB(255, 220, 0) : RGB(200, 200, 200));
}

}  // namespace

// ---------------------------------------------------------------------------
// CTimeStatBlock

CTimeStatBlock::CTimeStatBlock() = default;

void CTimeStatBlock::Init()
{
    LOGFONT lf{};
    // A negative height asks for the character height, not the cell height with its internal
    // leading.
    lf.lfHeight = -12;
    lf.lfWeight = 700;
    lf.lfCharSet = 134;
    // The structure starts zeroed and one byte is held back, so the face name stays terminated.
    std::strncpy(lf.lfFaceName, "新宋体", sizeof lf.lfFaceName - 1);
    // Releasing the previous font first lets Init run more than once on the same block.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

// Nothing is cached: the texts follow the current ends at each call. An empty block gives default
// texts. The byte buffer can be read as BarRecord because in bar mode OnInitDialog filled it with
// whole bars.
RangeStatTexts CTimeStatBlock::Values() const
{
    if (m_nCount <= 0 || m_records.empty()) return RangeStatTexts();
    if (m_bBarMode)
        return CalcBarRangeStat(reinterpret_cast<const BarRecord*>(m_records.data()), m_nCount, m_nStart, m_nEnd,
                                m_nPeriod, m_pStock, m_bThreeDecimals, RANGE_STYLE_BLOCK);
    return CalcMinuteRangeStat(m_records.data(), m_nCount, m_nStart, m_nEnd, m_pStock, m_bThreeDecimals);
}

void CTimeStatBlock::SetRect(int left, int top, int right, int bottom)
{
    m_rcBlock = CRect(left, top, right, bottom);
    m_rect = m_rcBlock;
    // The button positions depend on the mode, so m_bBarMode has to be set before SetRect. With
    // left and top 0 in bar mode, the left arrow of the start time spans x 164 to 179 and the
    // right arrow 180 to 195, both from y 35 to 59.
    const int nStartLeft = left + (m_bBarMode ? 164 : 127);
    const int nEndLeft = m_bBarMode ? 364 : 327;
    m_rcButtons[BTN_START_LEFT] = CRect(nStartLeft, top + 35, nStartLeft + 15, top + 59);
    m_rcButtons[BTN_START_RIGHT] = CRect(nStartLeft + 16, top + 35, nStartLeft + 31, top + 59);
    m_rcButtons[BTN_END_LEFT] = CRect(nEndLeft, top + 35, nEndLeft + 15, top + 59);
    m_rcButtons[BTN_END_RIGHT] = CRect(nEndLeft + 16, top + 35, nEndLeft + 31, top + 59);
    m_rcButtons[BTN_CLOSE] = CRect(right - 23, top + 3, right + 1, top + 27);
}

void CTimeStatBlock::DrawButton(CDC* pDC, int nButton) const
{
    // The highlight depends on m_nHover alone, which MouseMove keeps up to date.
    const BOOL bHot = m_nHover == nButton;
    const CRect& rc = m_rcButtons[nButton];
    if (nButton == BTN_CLOSE) {
        pDC->FillSolidRect(&rc, bHot ? RGB(200, 40, 40) : RGB(112, 112, 112));
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(kWhite);
        // DrawText takes a rectangle it may write to, so it gets a copy of the stored one.
        CRect r = rc;
        pDC->DrawText("×", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    DrawArrow(pDC, rc, nButton == BTN_START_RIGHT || nButton == BTN_END_RIGHT, bHot);
}

// Paints from back to front: background, caption strip, white frame, texts, then buttons. The
// background fill covers the whole block, which is why bErase is not needed and Redraw can
// invalidate without erasing.
void CTimeStatBlock::Draw(CDC* pDC, BOOL bErase)
{
    (void)bErase;
    if (!pDC) return;
    const CRect& rc = m_rcBlock;
    pDC->FillSolidRect(&rc, RGB(18, 18, 18));
    pDC->FillSolidRect(rc.left, rc.top + 1, rc.Width(), 25, RGB(112, 112, 112));
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, kWhite);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, kWhite);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), kWhite);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), kWhite);
    pDC->FillSolidRect(rc.left, rc.top + 25, rc.Width(), 1, kWhite);
    // Without a created font the device context keeps its own, and the null pOld skips the restore
    // at the end.
    CFont* pOld = m_font.GetSafeHandle() ? pDC->SelectObject(const_cast<CFont*>(&m_font)) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kWhite);
    CRect rcTitle(rc.left, rc.top + 1, rc.right, rc.top + 25);
    pDC->DrawText(" 时段统计", &rcTitle, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (m_nCount > 0 && !m_records.empty()) {
        const RangeStatTexts v = Values();
        const char* const labels[6][2] = {{"起始时间：", "终止时间："}, {"最新价：", "开盘价："},
                                          {"最高价：", "最低价："},     {"成交量：", "成交额："},
                                          {"均价：", "换手："},         {"涨跌幅：", "振幅："}};
        // Must keep the same row and column order as the labels above, since both tables are read
        // with the same indexes.
        const CString values[6][2] = {{v.strStart, v.strEnd},   {v.strLast, v.strOpen},
                                      {v.strHigh, v.strLow},     {v.strVolume, v.strAmount},
                                      {v.strAverage, v.strTurnover}, {v.strChange, v.strAmplitude}};
        const UINT fmt = DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS;
        for (int row = 0; row < 6; ++row) {
            // Rows are 22 pixels apart and 20 high: row 0 starts 36 below the top, and row 5
            // starts at 146 and ends at 166. The amount in row 3 gets a field 120 wide instead of
            // 100.
            const int y = rc.top + 36 + row * 22;
            CRect r1(rc.left + 2, y, rc.left + 82, y + 20), v1(rc.left + 82, y, rc.left + 182, y + 20);
            CRect r2(rc.left + 202, y, rc.left + 282, y + 20),
                v2(rc.left + 282, y, rc.left + (row == 3 ? 402 : 382), y + 20);
            pDC->DrawText(labels[row][0], &r1, fmt | DT_RIGHT);
            pDC->DrawText(values[row][0], &v1, fmt | DT_LEFT);
            pDC->DrawText(labels[row][1], &r2, fmt | DT_RIGHT);
            pDC->DrawText(values[row][1], &v2, fmt | DT_LEFT);
        }
    }
    // Takes m_font out of the device context again, so the block can delete the font later.
    if (pOld) pDC->SelectObject(pOld);
    // Buttons come after the texts because they overlap the value columns: the first column runs
    // from 82 to 182 and the bar-mode arrows begin at 164. The loop covers values 1 to 4;
    // BTN_START_RIGHT is 0 and so needs the call that follows.
    for (int i = BTN_START_LEFT; i <= BTN_CLOSE; ++i) DrawButton(pDC, i);
    DrawButton(pDC, BTN_START_RIGHT);
}

// UpdateWindow has the host paint at once, so a moved end or a hover change shows without waiting
// for the message queue. Without a host window nothing happens.
void CTimeStatBlock::Redraw()
{
    if (m_pHostWnd) {
        m_pHostWnd->Invalidate(FALSE);
        m_pHostWnd->UpdateWindow();
    }
}

// Pressing has no effect; the buttons act on release, in LButtonUp.
void CTimeStatBlock::LButtonDown(CPoint pt)
{
    (void)pt;
}

// Moves one end by one record, working on int copies that are clamped and stored at the end. The
// arrows try to keep the start at least one record below the end: with 5 and 6, moving the start
// right gives 6, which is pulled back to 5. A click outside the buttons changes nothing.
void CTimeStatBlock::LButtonUp(CPoint pt)
{
    // Having at least one record also keeps the upper bound of the clamp below from going
    // negative.
    if (m_nCount <= 0) return;
    if (m_rcButtons[BTN_CLOSE].PtInRect(pt)) {
        // SendMessage returns only after the close has been handled, so nothing in the block is
        // touched afterwards.
        if (m_pHostWnd) m_pHostWnd->SendMessage(WM_CLOSE);
        return;
    }
    int s = m_nStart, e = m_nEnd;
    if (m_rcButtons[BTN_START_LEFT].PtInRect(pt)) {
        s = s - 1 < 0 ? 0 : s - 1;
    } else if (m_rcButtons[BTN_START_RIGHT].PtInRect(pt)) {
        // m_nFirstIndex turns the block's index into one of the source array, and the step is
        // refused when it would reach m_nViewEnd. With a first index of 100 and a view end of 150,
        // 48 may go to 49 but 49 stays. An m_nLimit of 0 turns the check off, as in minute mode,
        // where OnInitDialog leaves it at its default.
        if (!(m_nLimit && s + 1 + m_nFirstIndex >= m_nViewEnd)) ++s;
        if (s >= e) s = e - 1;
    } else if (m_rcButtons[BTN_END_LEFT].PtInRect(pt)) {
        --e;
        // Pushing the end up to s + 1 can pass the last record when the start is already there;
        // the clamp below brings it back.
        if (e <= s) e = s + 1;
    } else if (m_rcButtons[BTN_END_RIGHT].PtInRect(pt)) {
        if (!(m_nLimit && e + 1 + m_nFirstIndex >= m_nViewEnd)) ++e;
        if (e > 240) e = 240;
    } else {
        return;
    }
    // Holds both ends within 0 to m_nCount - 1. As m_nCount is a short, the casts below lose
    // nothing.
    auto clamp = [this](int n) { return n < 0 ? 0 : (n > m_nCount - 1 ? m_nCount - 1 : n); };
    m_nStart = static_cast<short>(clamp(s));
    m_nEnd = static_cast<short>(clamp(e));
    Redraw();
}

void CTimeStatBlock::MouseMove(CPoint pt)
{
    int nHover = -1;
    for (int i = 0; i < BTN_COUNT; ++i)
        if (m_rcButtons[i].PtInRect(pt)) nHover = i;
    // Repaints only when the pointer enters or leaves a button, not at each mouse move. A value of
    // -1 means no button.
    if (nHover != m_nHover) {
        m_nHover = nHover;
        Redraw();
    }
}

// ---------------------------------------------------------------------------
// CTimeStatDlg

CTimeStatDlg::CTimeStatDlg(CWnd* pParent) : CBlockPopupDlg(IDD, pParent) {}

BOOL CTimeStatDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP | WS_BORDER);
    SetDialogSize(199 * 2 + 20, 94 * 2);
    return TRUE;
}

// Copies the dialog's input into the block. If the count is not positive or the record pointer for
// the mode is null, it stops early: the block's count stays 0 and OnPaint shows a plain
// background.
BOOL CTimeStatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nCount <= 0) return TRUE;
    if (m_bBarMode) {
        if (!m_pBars) return TRUE;
        // Record 0 of the block is bar m_nFirstIndex of the source: a first index of 100 and a
        // count of 50 copy bars 100 to 149. m_nStart and m_nEnd therefore count from there, not
        // from the start of the source.
        const char* p = reinterpret_cast<const char*>(m_pBars + m_nFirstIndex);
        m_block.m_records.assign(p, p + static_cast<size_t>(m_nCount) * sizeof(BarRecord));
        m_block.m_nFirstIndex = m_nFirstIndex;
        m_block.m_nViewEnd = m_nViewEnd;
        m_block.m_nLimit = m_nLimit;
        m_block.m_bBarMode = TRUE;
        m_block.m_nPeriod = m_nPeriod;
    } else {
        if (!m_pMinutes) return TRUE;
        const char* p = static_cast<const char*>(m_pMinutes);
        // Minute records are copied from the start of the array; m_nFirstIndex plays no part in
        // this mode.
        m_block.m_records.assign(p, p + static_cast<size_t>(m_nCount) * RANGE_MINUTE_RECORD_BYTES);
        m_block.m_bBarMode = FALSE;
    }
    m_block.m_nCount = m_nCount;
    m_block.m_pStock = GetDataTables().FindStock(m_nFullCode);
    // Needs the stock found on the line before.
    m_block.m_bThreeDecimals = ThreeDecimalsOf(m_block.m_pStock);
    m_block.m_pHostWnd = this;
    m_block.Init();
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    // Taken over as given. LButtonUp clamps the ends only when an arrow is clicked, so the caller
    // must supply indexes within the copied records.
    m_block.m_nStart = m_nStart;
    m_block.m_nEnd = m_nEnd;
    return TRUE;
}

void CTimeStatDlg::OnPaint(CDC* pDC)
{
    if (m_block.m_nCount > 0) m_block.Draw(pDC, TRUE);
    else {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(18, 18, 18));
    }
}




// ---------------------------------------------------------------------------
// CBarRangeStatDlg

CBarRangeStatDlg::CBarRangeStatDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // No records are held yet, so this call returns at once.
    Refresh();
}

// A null pointer or a count that is not positive empties the buffer. The stretch ends are left
// alone and nothing is redrawn, so the caller sets m_nStart and m_nEnd to suit the new records and
// calls Refresh if the window is already open.
void CBarRangeStatDlg::SetRecords(const void* pRecords, int nCount, BOOL bBarMode)
{
    m_bBarMode = bBarMode;
    // Has to match what the calculation in Refresh expects, as the buffer itself does not record
    // which kind it holds.
    const size_t nSize = bBarMode ? sizeof(BarRecord) : RANGE_MINUTE_RECORD_BYTES;
    const char* p = static_cast<const char*>(pRecords);
    m_records.assign(p, p + (pRecords && nCount > 0 ? static_cast<size_t>(nCount) * nSize : 0));
    m_nCount = static_cast<short>(pRecords && nCount > 0 ? nCount : 0);
}

BOOL CBarRangeStatDlg::CreateControls()
{
    SetCaption("时段统计");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(256, 170);
    // Labels wide enough for "平均成本价:", values for a year's amount in
    // 万元 (ten digits and the unit).
    auto pair = [this](const char* pszLabel, UINT nId, int x, int y, UINT nLabelId = static_cast<UINT>(-1)) {
        // The label takes 50 units and the value starts 53 to the right. With x = 2 the value
        // spans 55 to 127, just short of the arrows at 130; with x = 129 it ends at 254, inside
        // the width of 256.
        AddStatic(nLabelId, pszLabel, x, y + 2, 50, 10, SS_RIGHT);
        AddStatic(nId, "", x + 53, y, 72, 12, SS_SUNKEN);
    };
    pair("起始时间:", IDC_START_TIME, 2, 8);
    AddButton(IDC_START_LEFT, "<", 130, 8, 12, 12);
    AddButton(IDC_START_RIGHT, ">", 143, 8, 12, 12);
    pair("终止时间:", IDC_END_TIME, 2, 24);
    AddButton(IDC_END_LEFT, "<", 130, 24, 12, 12);
    AddButton(IDC_END_RIGHT, ">", 143, 24, 12, 12);
    pair("最新价:", IDC_LAST, 2, 44);
    pair("开盘价:", IDC_OPEN, 129, 44);
    pair("最高价:", IDC_HIGH, 2, 60);
    pair("最低价:", IDC_LOW, 129, 60);
    pair("成交量:", IDC_VOLUME, 2, 76);
    pair("成交金额:", IDC_AMOUNT, 129, 76);
    // This label gets an id of its own because Refresh may replace its text.
    pair("均  价:", IDC_AVERAGE, 2, 92, IDC_AVERAGE_LABEL);
    pair("换手率:", IDC_TURNOVER, 129, 92);
    pair("涨跌幅:", IDC_CHANGE, 2, 108);
    pair("震  幅:", IDC_AMPLITUDE, 129, 108);
    // Kept but not shown.
    AddStatic(IDC_COUNT, "", 0, 0, 1, 1);
    AddStatic(IDC_CAPITAL, "", 0, 0, 1, 1);
    // Hidden, but Refresh still writes the count and capital texts into them.
    GetDlgItem(IDC_COUNT) ? GetDlgItem(IDC_COUNT)->ShowWindow(SW_HIDE) : FALSE;
    GetDlgItem(IDC_CAPITAL) ? GetDlgItem(IDC_CAPITAL)->ShowWindow(SW_HIDE) : FALSE;
    AddButton(IDOK, "返回", 103, 145, 50, 14, BS_DEFPUSHBUTTON);
    return TRUE;
}

BOOL CBarRangeStatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Other than for bars of period 1, the window is cut to four fifths of its height, so 300
    // pixels become 240. SWP_NOMOVE makes the zero position count for nothing.
    if (!(m_bBarMode && m_nPeriod == 1)) {
        CRect rc;
        GetWindowRect(&rc);
        SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height() * 4 / 5, SWP_NOMOVE | SWP_NOZORDER);
    }
    SetWindowText("时段统计");
    Refresh();
    return TRUE;
}

// Works out all the texts again and writes them to the controls. It does nothing without records
// or a window, so it may be called before either exists.
void CBarRangeStatDlg::Refresh()
{
    if (m_nCount <= 0 || m_records.empty() || !GetSafeHwnd()) return;
    const RangeStatTexts v =
        m_bBarMode ? CalcBarRangeStat(reinterpret_cast<const BarRecord*>(m_records.data()), m_nCount, m_nStart, m_nEnd,
                                      m_nPeriod, m_pStock, m_bThreeDecimals, RANGE_STYLE_DIALOG)
                   : CalcMinuteRangeStat(m_records.data(), m_nCount, m_nStart, m_nEnd, m_pStock, m_bThreeDecimals);
    SetDlgItemText(IDC_START_TIME, v.strStart);
    SetDlgItemText(IDC_END_TIME, v.strEnd);
    SetDlgItemText(IDC_COUNT, v.strCount);
    SetDlgItemText(IDC_OPEN, v.strOpen);
    SetDlgItemText(IDC_LAST, v.strLast);
    SetDlgItemText(IDC_CHANGE, v.strChange);
    SetDlgItemText(IDC_CAPITAL, v.strCapital);
    SetDlgItemText(IDC_HIGH, v.strHigh);
    SetDlgItemText(IDC_LOW, v.strLow);
    SetDlgItemText(IDC_AMPLITUDE, v.strAmplitude);
    SetDlgItemText(IDC_VOLUME, v.strVolume);
    SetDlgItemText(IDC_AMOUNT, v.strAmount);
    SetDlgItemText(IDC_AVERAGE, v.strAverage);
    SetDlgItemText(IDC_TURNOVER, v.strTurnover);
    // The label stays changed for the rest of the dialog's life.
    if (v.bCostPrice) SetDlgItemText(IDC_AVERAGE_LABEL, "平均成本价:");
}

BOOL CBarRangeStatDlg::OnCommand(UINT nID, UINT nCode)
{
    // The range test relies on the four arrow ids being consecutive.
    if (nCode == BN_CLICKED && nID >= IDC_START_LEFT && nID <= IDC_END_RIGHT) {
        BOOL bChanged = FALSE;
        // Keeps 0 <= m_nStart <= m_nEnd <= m_nCount - 1, provided it held before. Unlike the
        // arrows of CTimeStatBlock, these let both ends meet on one record: from 5 and 6 the start
        // may move to 6.
        switch (nID) {
        case IDC_START_LEFT: if (m_nStart > 0) { --m_nStart; bChanged = TRUE; } break;
        case IDC_START_RIGHT: if (m_nStart < m_nEnd) { ++m_nStart; bChanged = TRUE; } break;
        case IDC_END_LEFT: if (m_nEnd > m_nStart) { --m_nEnd; bChanged = TRUE; } break;
        case IDC_END_RIGHT: if (m_nEnd < m_nCount - 1) { ++m_nEnd; bChanged = TRUE; } break;
        default: break;
        }
        // A click at a bound still counts as handled but skips the recalculation.
        if (bChanged) Refresh();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
