/*
 * Draws two small pop-up windows with the figures under a chart's cursor, one for a K-line bar and
 * one for an intraday minute. The caller hands values to SetData, which stores what differs and
 * invalidates the window; OnPaint then gives the client area to Paint, which reads the stored
 * members. Show creates a window when there is none, while Fit and Place just keep the size until
 * one exists. Each window has one shared object, reached through its getter.
 */
#include "charts/history/DataWindows.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "data/TradingTime.h"
#include "data/TradingTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/SystemMetrics.h"
#include "platform/WindowRoles.h"

namespace {

COLORREF CompareColour(float a, float b)
{
    const LONG c = FloatCompare(a, b);
    return c > 0 ? ChartColor(11) : (c == 0 ? ChartColor(12) : ChartColor(13));
}

// Stores a value that differs; TRUE when it did.
template <typename T, typename V>
BOOL Store(T& member, V value)
{
    if (member == static_cast<T>(value)) return FALSE;
    member = static_cast<T>(value);
    return TRUE;
}

// Does nothing once the window exists, so callers can run it every time. Created without
// WS_VISIBLE, the pop-up stays hidden until Show.
void EnsureWindow(CWnd& wnd, const CSize& size)
{
    if (wnd.IsWindow()) return;
    CBlockHost* pHost = GetBlockHost();
    CWnd* pOwner = pHost ? pHost->GetViewWnd() : nullptr;
    const RECT rc = {0, 0, size.cx, size.cy};
    wnd.Create("查价", WS_POPUP, rc, pOwner);
}

// The top-left corner that keeps a window of the size wholly on the screen,
// as near to (x, y) as it can.
CPoint OnScreen(int x, int y, const CSize& size)
{
    // On a screen 1920 wide, a window 228 wide asked for at x 1800 lands at 1692. The max is
    // applied last, so a window larger than the screen keeps its top-left corner at 0.
    const int nRight = GetSystemMetrics(SM_CXSCREEN), nBottom = GetSystemMetrics(SM_CYSCREEN);
    return CPoint(std::max(0, std::min(x, nRight - size.cx)), std::max(0, std::min(y, nBottom - size.cy)));
}

}  // namespace

// -- quote information bar

CQuoteInfoBar::CQuoteInfoBar() = default;
CQuoteInfoBar::~CQuoteInfoBar() = default;

int CQuoteInfoBar::MeasureText(const BarRecord* pBar)
{
    if (!pBar) return 11;
    CString v, a;
    // The amount is cut to a whole number and then divided by 10, as Paint does for a stock. A
    // volume of 12345678 has 8 digits and gives 12; 7 digits or fewer leave the minimum of 11.
    v.Format("%ld", static_cast<long>(pBar->m_fVolume));
    a.Format("%ld", static_cast<long>(pBar->m_fAmount) / 10);
    return std::max({11, v.GetLength() + 4, a.GetLength() + 4});
}

BOOL CQuoteInfoBar::SetData(int nMode, float fPrevClose, float fCapital, BOOL bThreeDecimals, BOOL bIsIndex,
                            const BarRecord* pBar, const BarRecord* pPrevBar)
{
    BOOL bChanged = FALSE;
    auto set = [&](auto& member, auto value) { bChanged |= Store(member, value); };
    set(m_nMode, nMode);
    set(m_fPrevClose, fPrevClose);
    set(m_fCapital, fCapital);
    set(m_bThreeDecimals, bThreeDecimals);
    set(m_bIsIndex, bIsIndex);
    // The records are compared byte by byte. With no bar given, the last bar and the one before it
    // stay and go on being painted.
    if (pBar && std::memcmp(pBar, &m_bar, sizeof(BarRecord)) != 0) {
        m_bHasPrev = pPrevBar != nullptr;
        if (pPrevBar) m_prevBar = *pPrevBar;
        m_bar = *pBar;
        bChanged = TRUE;
    }
    if (bChanged) {
        ++m_nPaints;
        if (IsWindow()) Invalidate(FALSE);
    }
    return bChanged;
}

int CQuoteInfoBar::RowsIn(int nHeight, int nLineHeight, int* pRowHeight)
{
    // Nine rows a line apart, as high as the view's lines, or lower in a bar
    // made lower to fit its pane; lower than a face can be read in, fewer
    // rows.
    int ch = std::max(1, std::min(nLineHeight, (nHeight - 8) / 9));
    int nRows = 9;
    if (ch < kMinRowHeight) {
        ch = std::max(1, std::min(nLineHeight, kMinRowHeight));
        // Rows with one pixel between them take n * (ch + 1) - 1 pixels, hence the + 1 on both
        // sides. A height of 100 gives (100 - 8) / 9 = 10, below the minimum; with a line height
        // of 20 the rows become 12 high and 101 / 13 = 7 of them fit, in 90 pixels.
        nRows = std::clamp((nHeight + 1) / (ch + 1), 1, 9);
    }
    if (pRowHeight) *pRowHeight = ch;
    return nRows;
}

// Row 0 holds the date across the full width, rows 1 to 8 a label and its value. nRows counts the
// date row too, so row k is drawn only while k is below nRows.
void CQuoteInfoBar::Paint(CDC* pDC, const CRect& C)
{
    if (!pDC) return;
    const ChartMetrics m = GetChartMetrics(pDC);
    int ch = 0;
    const int nRows = RowsIn(C.Height(), m.LH, &ch);
    const int cw = m.CW;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&C, ChartColor(0));
    CPen pen(PS_SOLID, 1, ChartColor(4));
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int P = C.left + cw * 4 + 2;
    pDC->MoveTo(P, C.top + ch + 1);
    pDC->LineTo(P, C.bottom);
    CFont* pLabel = ChartMessageFont();
    CFont* pDigit = ChartValueFont();
    CFont* pOldFont = pLabel ? pDC->SelectObject(pLabel) : nullptr;
    pDC->SetTextColor(ChartColor(8));
    static const char* const kLabels[8] = {"开盘", "最高", "最低", "收盘", "成交", "金额", "换手", "涨跌"};
    for (int k = 1; k < nRows; ++k) {
        const int top = C.top + k * (ch + 1);
        DrawChartText(pDC, kLabels[k - 1], CRect(C.left, top, P, top + ch), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        pDC->MoveTo(C.left, top - 1);
        pDC->LineTo(C.right, top - 1);
    }
    if (pDigit) pDC->SelectObject(pDigit);
    pDC->SetTextColor(ChartColor(9));
    CString s;
    const long d = m_bar.m_nDate;
    // No bar drawn under the cursor yet: the rows stay empty.
    if (d == 0) {
        // The pen is a local object, so it must be out of the device context before this return
        // destroys it.
        if (pOldFont) pDC->SelectObject(pOldFont);
        pDC->SelectObject(pOldPen);
        return;
    }
    // These modes read the date as YYYYMMDD: 20240105 splits into 2024, 01 and 05. The others read
    // month, day, hour and minute, so 1051430 becomes 0105/14:30.
    if (m_nMode >= 101 && m_nMode <= 105) {
        static const char* const kWeek[7] = {"日", "一", "二", "三", "四", "五", "六"};
        std::tm tm{};
        tm.tm_year = static_cast<int>(d / 10000) - 1900;
        tm.tm_mon = static_cast<int>(d / 100 % 100) - 1;
        tm.tm_mday = static_cast<int>(d % 100);
        tm.tm_hour = 12;
        // mktime works out the weekday. Noon keeps an hour's daylight-saving shift from reaching
        // the neighbouring day.
        std::mktime(&tm);
        s.Format("%04ld/%02ld/%02ld", d / 10000, d / 100 % 100, d % 100);
        s += kWeek[(tm.tm_wday % 7 + 7) % 7];
    } else {
        s.Format("%04ld/%02ld:%02ld", d / 10000, d % 10000 / 100, d % 100);
    }
    DrawChartText(pDC, s, CRect(C.left, C.top, C.right - 1, C.top + ch), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // With no bar before it, a bar's prices are coloured against its own open.
    const float fRef = m_bHasPrev ? m_prevBar.m_fClose : m_bar.m_fOpen;
    const float prices[4] = {m_bar.m_fOpen, m_bar.m_fHigh, m_bar.m_fLow, m_bar.m_fClose};
    auto rowRect = [&](int k) { return CRect(P + 1, C.top + k * (ch + 1), C.right - 1, C.top + k * (ch + 1) + ch); };
    for (int k = 0; k < 4 && k + 1 < nRows; ++k)
        DrawPriceWithMark(pDC, prices[k], rowRect(k + 1), CompareColour(prices[k], fRef), pDigit, pDigit,
                          m_bThreeDecimals, FALSE, FALSE, "");
    pDC->SetTextColor(ChartColor(14));
    if (m_bIsIndex) s.Format("%.2f万手", m_bar.m_fVolume / 10000);
    else s.Format("%ld手", static_cast<long>(m_bar.m_fVolume));
    if (nRows > 5) DrawChartText(pDC, s, rowRect(5), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(ChartColor(16));
    // An amount of 1234567 shows as 12.35亿 for an index and 123456万 for a stock: 10 units make one
    // 万, 100000 one 亿.
    if (m_bIsIndex) s.Format("%.2f亿", m_bar.m_fAmount / 10000 / 10);
    else s.Format("%ld万", static_cast<long>(m_bar.m_fAmount) / 10);
    if (nRows > 6) DrawChartText(pDC, s, rowRect(6), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (m_fCapital > 1000 && nRows > 7) {
        // The quotient already counts as a percentage: a volume of 50000 against a capital of
        // 25000 reads 2.00%. With a capital of 1000 or less the row keeps its label but has no
        // value.
        s.Format("%.02f%%", m_bar.m_fVolume / m_fCapital);
        DrawChartText(pDC, s, rowRect(7), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The first bar of a series has no bar before it: no change is shown.
    if (m_bHasPrev && m_prevBar.m_fClose != 0 && nRows > 8) {
        pDC->SetTextColor(CompareColour(m_bar.m_fClose, m_prevBar.m_fClose));
        s.Format("%.02f%%", (m_bar.m_fClose - m_prevBar.m_fClose) / m_prevBar.m_fClose * 100);
        DrawChartText(pDC, s, rowRect(8), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CQuoteInfoBar::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    Paint(pDC, rc);
}

void CQuoteInfoBar::Show(BOOL bShow)
{
    if (bShow) EnsureWindow(*this, m_size);
    // Shown without being activated, the bar leaves the keyboard focus where it was.
    if (IsWindow()) ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

BOOL CQuoteInfoBar::IsShown() const { return IsHelperShown(this); }

void CQuoteInfoBar::PlaceAt(int x, int y)
{
    EnsureWindow(*this, m_size);
    if (IsWindow()) MoveWindow(x, y, m_size.cx, m_size.cy, FALSE);
}

void CQuoteInfoBar::Fit(CSize size, const CString& strCaption)
{
    // The minimum overrules a lower limit: with m_nMaxHeight at 10 the bar may still be 25 high,
    // room for the date and one row.
    if (m_nMaxHeight > 0) size.cy = std::min<LONG>(size.cy, std::max(m_nMaxHeight, kMinHeight));
    // Shorter figures alone do not narrow the bar: 240 stays when 228 is asked for. Once the
    // height or caption differs, the new size is taken whole, even if narrower.
    if (m_size.cx >= size.cx && m_size.cy == size.cy && m_strCaption == strCaption) return;
    m_size = size;
    m_strCaption = strCaption;
    if (!IsWindow()) return;
    CRect rc;
    GetWindowRect(&rc);
    SetWindowText(strCaption);
    // A wider bar near the screen's edge moves in rather than running off it.
    const CPoint pt = OnScreen(rc.left, rc.top, size);
    MoveWindow(pt.x, pt.y, size.cx, size.cy);
}

// -- K-line data window

CKLineDataBar::CKLineDataBar() = default;
CKLineDataBar::~CKLineDataBar() = default;

namespace {

// A stock's minute volume is divided by 100, an index's is not: 12345 becomes 123 for a stock.
// Measuring and painting share this text, so the width counted is that of the text drawn.
CString MinuteVolumeText(BOOL bIsIndex, const MinuteRecord& rec)
{
    CString s;
    s.Format("%ld", static_cast<long>(RoundToLong(bIsIndex ? rec.minuteVolume : rec.minuteVolume / 100)));
    return s;
}

}  // namespace

int CKLineDataBar::MeasureVolumeText(int nKind, BOOL bIsIndex, const MinuteRecord* pRec)
{
    if (nKind == 3 || !pRec) return 8;
    return std::max(8, MinuteVolumeText(bIsIndex, *pRec).GetLength());
}

BOOL CKLineDataBar::SetData(int nKind, float fPrevClose, BOOL bThreeDecimals, BOOL bIsIndex, short nMinute,
                            const MinuteRecord* pRec)
{
    BOOL bChanged = FALSE;
    auto set = [&](auto& member, auto value) { bChanged |= Store(member, value); };
    set(m_nKind, nKind);
    set(m_fPrevClose, fPrevClose);
    set(m_bThreeDecimals, bThreeDecimals);
    set(m_bIsIndex, bIsIndex);
    set(m_nMinute, nMinute);
    // A null record leaves the last minute in place, though the fields above are still updated.
    if (pRec && std::memcmp(pRec, &m_rec, sizeof(MinuteRecord)) != 0) {
        m_rec = *pRec;
        bChanged = TRUE;
    }
    if (bChanged) {
        ++m_nPaints;
        if (IsWindow()) Invalidate(FALSE);
    }
    return bChanged;
}

void CKLineDataBar::Paint(CDC* pDC, const CRect& C)
{
    if (!pDC) return;
    const int ch = GetChartMetrics(pDC).LH;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&C, ChartColor(0));
    CBrush frame(ChartColor(4));
    pDC->FrameRect(&C, &frame);
    CFont* pLabel = ChartMessageFont();
    CFont* pDigit = ChartValueFont();
    CFont* pOldFont = pLabel ? pDC->SelectObject(pLabel) : nullptr;
    // Both flags steer the label pass and the value pass alike; if the passes differed, a value
    // would stand under the wrong label.
    const BOOL bAverage = !m_bIsIndex || m_nKind == 2;
    const BOOL bVolume = m_nKind != 3;
    pDC->SetTextColor(ChartColor(10));
    CRect rc(C.left, C.top, C.right, C.top + ch);
    auto label = [&](const char* psz) {
        DrawChartText(pDC, psz, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Labels and values take alternate lines, so each pass steps by two: at a line height of
        // 20 the labels start at 0, 40 and 80, the values at 20, 60 and 100.
        rc.OffsetRect(0, 2 * ch);
    };
    label("时间");
    label(m_bIsIndex ? "指数" : "价格");
    if (bAverage) label("均价");
    if (bVolume) label("现手");
    if (pDigit) pDC->SelectObject(pDigit);
    rc = CRect(C.left, C.top + ch, C.right - 1, C.top + 2 * ch);
    const int hhmm = MinuteIndexToHhmm(m_nMinute);
    CString s;
    s.Format("%d:%02d", hhmm / 100, hhmm % 100);
    pDC->SetTextColor(ChartColor(9));
    DrawChartText(pDC, s, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    rc.OffsetRect(0, 2 * ch);
    auto price = [&](float v) {
        const COLORREF cr = v > m_fPrevClose ? ChartColor(52) : (v < m_fPrevClose ? ChartColor(53) : ChartColor(12));
        DrawPriceWithMark(pDC, v, rc, cr, pDigit, pDigit, m_bThreeDecimals, FALSE, FALSE, "");
        rc.OffsetRect(0, 2 * ch);
    };
    price(m_rec.price);
    if (bAverage) price(m_rec.avgPrice);
    if (bVolume) {
        pDC->SetTextColor(ChartColor(15));
        DrawChartText(pDC, MinuteVolumeText(m_bIsIndex, m_rec), rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CKLineDataBar::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    Paint(pDC, rc);
}

void CKLineDataBar::OnKeyDown(UINT nChar, UINT, UINT)
{
    // The number pad's digits 96 to 105 are passed on as the character codes 48 to 57, so pad key
    // 4 (100) arrives as 52. Other keys pass unchanged.
    if (m_keyTarget) m_keyTarget(nChar >= 96 && nChar <= 105 ? nChar - 48 : nChar, TRUE);
}

void CKLineDataBar::OnKeyUp(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    // Only these keys have their release passed on; a digit's press is forwarded but its release
    // is not.
    case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_RIGHT:
        if (m_keyTarget) m_keyTarget(nChar, FALSE);
        break;
    default: break;
    }
}

void CKLineDataBar::Show(BOOL bShow)
{
    if (bShow) EnsureWindow(*this, m_size);
    if (IsWindow()) ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

BOOL CKLineDataBar::IsShown() const { return IsHelperShown(this); }

void CKLineDataBar::Place(CPoint ptOffset, const CSize& size)
{
    m_size = size;
    // Before the window exists only the size is kept, not the position, so Place has to be called
    // again after the first Show.
    if (!IsWindow()) return;
    CBlockHost* pHost = GetBlockHost();
    // With an origin of (0, 30), an offset of (5, 10) is the client point (5, 40), which the host
    // turns into screen coordinates.
    CPoint pt(m_ptViewOrigin.x + ptOffset.x, m_ptViewOrigin.y + ptOffset.y);
    if (pHost) pt = pHost->ClientToScreen(pt);
    MoveWindow(pt.x, pt.y, size.cx, size.cy);
}

// Both live as long as the program: their windows must not outlive the
// widget application, so the objects are never destroyed at exit.
CQuoteInfoBar& GetQuoteInfoBar()
{
    static CQuoteInfoBar* pBar = new CQuoteInfoBar;
    return *pBar;
}

CKLineDataBar& GetKLineDataBar()
{
    static CKLineDataBar* pBar = new CKLineDataBar;
    return *pBar;
}
