// The intraday chart's layout, drawing and interaction: the quote line, the
// panes of each layout mode, the time axis, the price-query cursor, the
// keys, the mouse and the context menu.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "platform/CmdUI.h"
#include "net/AppSession.h"
#include "blocks/MenuEx.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "dialogs/TimeStatDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

namespace {

// Divides the chart's rectangle among the quote row, axes, replay strip and panes, then draws them
// and turns keys, clicks and menu choices into cursor moves or layout changes. SetRect comes
// first: conversions, drawing and hit tests read the rectangles it leaves, so a change of layout
// mode or replay strip needs SetRect before the redraw. The keyboard and mouse share one cursor,
// m_nCursor and m_nCursorY, whose old lines must be drawn again to erase them before either value
// changes. Drawing the news icons also fills the lists that the mouse handler searches for a
// popup.
enum : UINT {
    ID_CANCEL_QUERY = 34120,
    ID_LAYOUT_TREND = 34121,
    ID_LAYOUT_FORCE = 34122,
    ID_LAYOUT_RATIO = 34123,
    ID_ENTER_SECTOR = 34124,
    ID_LAYOUT_BIG_ORDER = 34125,
    ID_LAYOUT_DDX = 34132,
    ID_LAYOUT_BBD = 34133,
};

// Drawing, cursor lines and hit testing all ask this before touching the volume pane. It must
// agree with the cases in SetRect that give that pane an empty rectangle.
BOOL HasVolumePane(short nLayout) { return nLayout != 4 && nLayout != 9; }

}  // namespace

// -- layout

void CMinuteChartBlock::SetRect(int left, int top, int right, int bottom)
{
    // Tips are placed from the old geometry, so a moved or resized chart drops them. A call with
    // the same rectangle keeps them, which is why SwitchLayout hides them itself.
    if (m_rect != CRect(left, top, right, bottom)) HideCursorTips();
    CBlockBase::SetRect(left, top, right, bottom);
    const ChartMetrics m = GetChartMetrics();
    m_rcChart = m_rect;
    if (m_bFrame) m_rcChart.DeflateRect(1, 1);
    if (!m_quoteCells.empty()) {
        const int y0 = m_rcChart.top, y1 = m_rcChart.top + m.LH;
        int x = m_rcChart.left;
        size_t k = 0;
        int nWidth = m_rcChart.Width();
        // A first cell with field id -1 gets a fixed width of eight character units. The remaining
        // cells share what is left of the row equally.
        if (m_quoteCells.size() > 1 && m_quoteCells[0]->m_nFieldId == -1) {
            m_quoteCells[0]->SetRect(x, y0, x + 8 * m.CW, y1);
            x += 8 * m.CW;
            nWidth -= 8 * m.CW;
            k = 1;
        }
        // Without a frame the row ends short of the chart's edge: its last
        // figure, drawn to the right, stays clear of what lies beside the
        // chart (the next chart's title in a grid).
        const int nRowRight = m_bFrame ? m_rcChart.right : m_rcChart.right - std::max(m.CW / 2, 3);
        nWidth -= m_rcChart.right - nRowRight;
        const int nCells = static_cast<int>(m_quoteCells.size() - k);
        const int w = nCells > 0 ? nWidth / nCells : 0;
        for (; k < m_quoteCells.size(); ++k) {
            // The last cell runs to the row's end and takes up the division's remainder: 100
            // pixels over 3 cells gives 33, 33 and 34.
            const int r = k + 1 == m_quoteCells.size() ? nRowRight : x + w;
            m_quoteCells[k]->SetRect(x, y0, r, y1);
            x = r;
        }
        m_rcChart.top += m.LH;
    }
    // From here the rectangle shrinks from the whole chart to the plot. The space taken off at the
    // left, right and bottom is where the axis labels go, so the order of panes below works on the
    // plot alone.
    m_rcChart.left += (m_nLayoutMode == 9 ? 6 : 8) * m.CW;
    m_nReplayBarRoom = 0;
    // Room is taken only while the bar is both wanted by this chart and visible at the host. Only
    // the strip's left edge is used here, because its top still comes from the price pane's
    // previous layout.
    if (CBlockHost* pHost = GetBlockHost(); m_bReplayBarRoom && pHost && pHost->IsReplayBarVisible())
        m_nReplayBarRoom = m_rect.right - ReplayBarStrip(pHost->GetReplayBarSize()).left;
    m_rcChart.right -= m_nReplayBarRoom;
    if (m_bRightAxis) m_rcChart.right -= 8 * m.CW;
    if (m_bTimeAxis || m_nDate != 0) m_rcChart.bottom -= m.SH;
    const int H = m_rcChart.Height();
    const int t = m_rcChart.top, l = m_rcChart.left, r = m_rcChart.right, b = m_rcChart.bottom;
    const CRect none(0, 0, 0, 0);
    CMinutePane* lower[] = {&m_forcePane, &m_bigOrderPane, &m_ratioPane, &m_ddxPane, &m_bbdPane};
    // All lower panes are emptied first, so a layout without one leaves no old rectangle behind
    // for drawing or hit tests.
    for (CMinutePane* p : lower) p->SetRect(none.left, none.top, none.right, none.bottom);
    switch (m_nLayoutMode) {
    case 0: case 3: case 7:
        // The volume pane starts exactly where the price pane ends and runs to the bottom, so
        // rounding leaves no gap. With H = 100 the price pane gets 66 pixels and the volume pane
        // 34.
        m_pricePane.SetRect(l, t, r, t + 2 * H / 3);
        m_volumePane.SetRect(l, t + 2 * H / 3, r, b);
        break;
    case 4: case 9:
        m_pricePane.SetRect(l, t, r, b);
        m_volumePane.SetRect(0, 0, 0, 0);
        break;
    case 1: case 2: case 5: case 6: case 8: case 10: case 11: case 12:
        m_pricePane.SetRect(l, t, r, t + H / 2);
        m_volumePane.SetRect(l, t + H / 2, r, t + 3 * H / 4);
        // The lower panes share one rectangle, and LowerPane() decides which of them is drawn and
        // hit. With H = 400 the price pane gets 200 pixels, the volume pane 100 and the lower pane
        // 100.
        for (CMinutePane* p : lower) p->SetRect(l, t + 3 * H / 4, r, b);
        break;
    default:
        m_pricePane.SetRect(0, 0, 0, 0);
        m_volumePane.SetRect(0, 0, 0, 0);
        break;
    }
}

CRect CMinuteChartBlock::ReplayBarStrip(const CSize& sizeBar) const
{
    // Two pixels inside the chart's edge and four clear of the axis labels;
    // the plot keeps two thirds of the chart at least.
    const CRect rcRoom = FloatingBarStripIn(m_rect, sizeBar);
    // An empty strip puts the left edge on the chart's right edge, so SetRect computes a room of 0
    // and the panes keep their full width.
    const int nLeft = rcRoom.IsRectEmpty() ? m_rect.right : rcRoom.left;
    return CRect(nLeft, m_pricePane.m_rect.top, m_rect.right - 2, m_rect.bottom - 2);
}

// The strip is computed in view coordinates and shifted to the screen, since the host places the
// bar there. pHost must not be null; without a view window the rectangle stays in view
// coordinates.
CRect CMinuteChartBlock::ReplayBarStripOnScreen(CBlockHost* pHost) const
{
    CRect rc = ReplayBarStrip(pHost->GetReplayBarSize());
    if (CWnd* pView = pHost->GetViewWnd()) pView->ClientToScreen(&rc);
    return rc;
}

// One pixel is kept free at each side of the plot, and the rest is divided by the slot count. A
// plot 484 pixels wide with 241 slots gives 482 / 241 = 2.0 pixels a minute. The result is
// fractional on purpose: rounding it would add up to a visible shift by the last minute.
double CMinuteChartBlock::SlotWidth() const
{
    return (m_rcChart.right - m_rcChart.left - 2) / static_cast<double>(m_nSlots > 0 ? m_nSlots : MINUTE_SLOTS);
}

// Returns the middle of the minute's slot. At 2.0 pixels a slot, minute 10 lies at left + 21, and
// XToIndex turns that back into (21 - 1) / 2 = 10.
int CMinuteChartBlock::IndexToX(short nIndex)
{
    return m_rcChart.left + static_cast<int>(SlotWidth() * (nIndex + 0.5));
}

// Gives the minute whose slot holds x, or -1 when the chart has no minutes. Points outside are
// clamped, so a point left of the plot is minute 0 and one beyond the last received minute is that
// last minute. Callers must test for -1 before indexing the records.
short CMinuteChartBlock::XToIndex(int x)
{
    if (m_nMinuteCount <= 0) return -1;
    const double step = SlotWidth();
    // A pane too narrow for a slot of one pixel has every point on minute 0.
    if (step <= 0) return 0;
    const int i = static_cast<int>((x - m_rcChart.left - 1) / step);
    return static_cast<short>(std::clamp(i, 0, m_nMinuteCount - 1));
}

int CMinuteChartBlock::XToData(int x)
{
    // An empty chart yields the time of minute 0, so a caller that needs to know whether there is
    // data cannot tell it from this value.
    const short i = XToIndex(x);
    return MinuteIndexToHhmm(i < 0 ? 0 : i);
}

int CMinuteChartBlock::DataToX(int nKey) { return IndexToX(HhmmToMinuteIndex(static_cast<short>(nKey))); }

float CMinuteChartBlock::YToPrice(int y) { return m_pricePane.YToPrice(y); }

int CMinuteChartBlock::PriceToY(float fPrice) { return m_pricePane.PriceToY(fPrice, FALSE); }

CRect* CMinuteChartBlock::GetPriceRect(CRect* pOut)
{
    if (pOut) *pOut = m_pricePane.m_rect;
    return pOut;
}

// Fits a line through the prices of minutes nFirst to nLast, both included, and measures how far
// the prices stray from it. It returns FALSE and leaves the outputs untouched when the range is
// empty, reversed or reaches outside the received minutes. Each output pointer may be null.
BOOL CMinuteChartBlock::CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                                       float* pMaxBelow)
{
    if (m_nMinuteCount <= 0 || nFirst < 0 || nLast >= m_nMinuteCount || nFirst > nLast) return FALSE;
    const int n = nLast - nFirst + 1;
    std::vector<float> prices(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) prices[static_cast<size_t>(k)] = m_pMinutes[nFirst + k].price;
    float start = 0, end = 0;
    FitRegressionLine(prices.data(), n, &start, &end);
    float up = 0, down = 0;
    // The line is interpolated with k / (n - 1), so a single minute must skip this to avoid a
    // division by zero; both deviations then stay 0.
    if (n > 1) {
        for (int k = 0; k < n; ++k) {
            // Deviations are signed. On a line from 10 to 12 over three minutes, a middle price of
            // 10.5 lies against 11 and gives -0.5, so pMaxBelow normally receives a negative
            // number.
            const float d = prices[static_cast<size_t>(k)] - (start + (end - start) * k / (n - 1));
            if (k == 0 || d > up) up = d;
            if (k == 0 || d < down) down = d;
        }
    }
    if (pStart) *pStart = start;
    if (pEnd) *pEnd = end;
    if (pMaxAbove) *pMaxAbove = up;
    if (pMaxBelow) *pMaxBelow = down;
    return TRUE;
}

void CMinuteChartBlock::ShowRangeStat(const CRect* pRange)
{
    // The period statistics popup over the minutes of the range.
    const int nCount = m_nMinuteCount;
    if (!pRange || nCount <= 0 || !m_pMinutes) return;
    short s = XToIndex(pRange->left), e = XToIndex(pRange->right);
    // A range dragged from right to left arrives with its ends exchanged, and the dialog is given
    // the earlier minute as its start.
    if (s > e) std::swap(s, e);
    if (s < 0 || s > nCount - 1) s = 0;
    if (e < 0 || e > nCount - 1) e = static_cast<short>(nCount - 1);
    CTimeStatDlg dlg;
    dlg.m_nCount = static_cast<short>(nCount);
    // The dialog gets a plain pointer into the chart's own records; the chart keeps ownership, and
    // the dialog object ends with this function.
    dlg.m_pMinutes = m_pMinutes.get();
    dlg.m_nFullCode = m_nStockId;
    dlg.m_nStart = s;
    dlg.m_nEnd = e;
    dlg.m_bBarMode = 0;
    dlg.DoModal();
}

// -- drawing

void CMinuteChartBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    // The base block is drawn directly and the tool layer only at the end of this method, so that
    // the user's drawn lines lie over the panes and not under them.
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    // The frame is a line round the chart: a redraw without erase keeps the
    // ground under it (filled with the frame's colour, it turned the chart red).
    if (m_bFrame) {
        CBrush frame(ChartColor(45));
        pDC->FrameRect(&m_rect, &frame);
    }
    if (m_bFrame && bErase) {
        CRect inner = m_rect;
        inner.DeflateRect(1, 1);
        pDC->FillSolidRect(&inner, ChartColor(0));
    }
    for (auto& pCell : m_quoteCells) pCell->Draw(pDC, bErase, 0, 0, 0, "");
    m_pricePane.Draw(pDC, bErase);
    if (HasVolumePane(m_nLayoutMode)) m_volumePane.Draw(pDC, bErase);
    if (CMinutePane* p = LowerPane()) p->Draw(pDC, bErase);
    if (m_bTimeAxis || m_nDate != 0) DrawTimeAxis(pDC, bErase);
    if (m_bNewsIcons && m_bInteractive) DrawNewsIcons(pDC);
    CDrawToolBlock::Draw(pDC, bErase);
}

// -- news icons

void CMinuteChartBlock::DrawNewsIcons(CDC* pDC)
{
    // The two lists are rebuilt on each draw and filled in step: entry k of the times belongs to
    // rectangle k. ShowNewsFlash relies on that to find an icon's news.
    m_iconRects.clear();
    m_iconTimes.clear();
    if (!pDC || !m_pNewsList) return;
    const int L = m_rcChart.left;
    // Width in pixels of half a session, 120 minutes or 7200 seconds. The afternoon begins one
    // such width from the left, since the lunch break takes no room on the axis.
    const int Ws = IndexToX(240) - IndexToX(120);
    int nPre = 0, nLunch = 0, nAfter = 0;
    auto icon = [&](int x, const CString& strTime, BOOL bMany) {
        const CRect rc(x, m_rcChart.top + 2, x + 7, m_rcChart.top + 9);
        m_iconRects.push_back(rc);
        m_iconTimes.push_back(strTime);
        DrawNewsIcon(pDC, rc.left, rc.top, bMany);
    };
    const std::vector<CString>& times = m_pNewsList->m_arTimes;
    for (size_t k = 0; k < times.size(); ++k) {
        const int t = std::atoi(times[k].GetString());
        if (t < 93000) {
            ++nPre;
        } else if (t >= 113000 && t <= 130000) {
            ++nLunch;
        } else if (t > 150000) {
            ++nAfter;
        } else if ((t > 93000 && t < 113000) || (t > 130000 && t < 150000)) {
            // Several items with the same time string would draw their icons on top of each other,
            // so only the first one in the list gets an icon.
            if (std::find(times.begin(), times.begin() + static_cast<long>(k), times[k]) != times.begin() + static_cast<long>(k))
                continue;
            const int s = t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100;
            // Seconds since the session's start are scaled to the half's width; 34200 is 9:30 and
            // 46800 is 13:00. News at 103000 gives 37800 - 34200 = 3600 seconds, half of 7200, so
            // its icon stands at L + Ws / 2.
            const int x = t < 113000 ? L + (s - 34200) * Ws / 7200 : L + (s - 46800) * Ws / 7200 + Ws;
            icon(x, times[k], FALSE);
        }
    }
    // The grouped icons carry a fixed time as their label. ShowNewsFlash passes it to
    // NewsFlashTakesRow, so it selects the group's rows and is not the time of one item.
    if (nPre > 0) icon(L, "93000", nPre > 1);
    if (nLunch > 0) icon(L + Ws, "113000", nLunch > 1);
    if (nAfter > 0) icon(L + IndexToX(240) - IndexToX(0), "150000", nAfter > 1);
}

// The popup goes before its list, because it holds a plain pointer to that list in m_pSourceList.
void CMinuteChartBlock::HideNewsFlash()
{
    m_pNewsFlash.reset();
    m_pNewsFlashList.reset();
}

// Finds the icon under the point, gathers its news into a list of its own, measures the text and
// opens the popup beside the pointer. Off the icons it does nothing, and over the icon whose popup
// is open it keeps that popup, so repeated mouse moves do not rebuild it.
void CMinuteChartBlock::ShowNewsFlash(int x, int y)
{
    size_t k = 0;
    for (; k < m_iconRects.size(); ++k)
        if (m_iconRects[k].PtInRect(CPoint(x, y))) break;
    if (k == m_iconRects.size()) return;
    if (m_iconRects[k] == m_rcHotIcon && m_pNewsFlash) return;
    m_rcHotIcon = m_iconRects[k];
    m_nHotIcon = static_cast<int>(k);
    if (!m_pNewsList || m_pNewsList->m_arTitles.empty()) return;
    m_bNewsHover = 1;
    // The hot area starts at the icon here and gets its right and bottom from the popup at the
    // end. It spans both, so the pointer can travel from the icon into the popup without MouseMove
    // closing it.
    m_rcNewsHot.left = m_rcHotIcon.left;
    m_rcNewsHot.top = m_rcHotIcon.top;
    // The news of the icon: its minute, or the whole group.
    const int nToday = GetDataTables().m_nTradeDate;
    auto popupList = std::make_unique<CNewsListBlock>();
    for (size_t i = 0; i < m_pNewsList->m_arTitles.size(); ++i) {
        const int d = std::atoi(m_pNewsList->m_arDates[i].GetString());
        if (!NewsFlashTakesRow(m_iconTimes[k], m_pNewsList->m_arTimes[i], d, nToday)) continue;
        // The popup lists these rows; the viewer it opens reads their lists.
        auto copyRow = [i](const std::vector<CString>& from, std::vector<CString>& to) {
            if (i < from.size()) to.push_back(from[i]);
        };
        copyRow(m_pNewsList->m_arTitles, popupList->m_arTitles);
        copyRow(m_pNewsList->m_arTimes, popupList->m_arTimes);
        copyRow(m_pNewsList->m_arDates, popupList->m_arDates);
        copyRow(m_pNewsList->m_arIds, popupList->m_arIds);
        copyRow(m_pNewsList->m_arAuthors, popupList->m_arAuthors);
        copyRow(m_pNewsList->m_arSources, popupList->m_arSources);
    }
    const int r = static_cast<int>(popupList->m_arTitles.size());
    if (r == 0) return;
    const int nLines = r > 18 ? 18 : r + 1;
    CBlockDC dc;
    if (!dc) return;
    const ChartMetrics m = GetChartMetrics(dc);
    CFont* pFont = ChartMessageFont();
    CFont* pOld = pFont ? dc.Get()->SelectObject(pFont) : nullptr;
    int nWidest = dc.Get()->GetTextExtent("新闻 - 信息雷                 ").cx;
    for (const CString& s : popupList->m_arTitles) nWidest = std::max(nWidest, dc.Get()->GetTextExtent(s).cx);
    const int h = dc.Get()->GetTextExtent("0", 1).cy;
    // The old font goes back before the device context is released, since a context must not be
    // given up with a borrowed font still selected.
    if (pOld) dc.Get()->SelectObject(pOld);
    m_nNewsTextUnits = nWidest / 9;
    const int L = m_rcChart.left;
    m_rcNewsList = CRect(L + 2, m_rcChart.top + 17, 0, m_rcChart.top + nLines * (m.LH + 1) + 19);
    // The width follows the widest title but is capped at 95 percent of the plot's right edge. The
    // minimum applied next wins over this cap.
    m_rcNewsList.right = std::min(m_rcNewsList.left + (m_nNewsTextUnits + 7) * m.CW, static_cast<int>(0.95 * m_rcChart.right));
    // Never narrower than its heading and titles in the popup's own font.
    m_rcNewsList.right = std::max(m_rcNewsList.right, m_rcNewsList.left + NewsFlashTextWidth(dc.Get(), popupList->m_arTitles));
    m_bNewsListShown = 1;
    m_rcNewsList.OffsetRect(15, 0);
    m_rcNewsList.top += 2 * h + 2;
    m_rcNewsList.bottom += 2 * h + 6;
    m_rcNewsList.bottom -= r + 1;
    // The new rows were collected in a local list because this call frees the member list. Only
    // after it may the members be filled again.
    HideNewsFlash();
    m_pNewsFlashList = std::move(popupList);
    m_pNewsFlash = std::make_unique<CNewsFlashDlg>(nullptr);
    m_pNewsFlash->m_pSourceList = m_pNewsFlashList.get();
    m_pNewsFlash->m_nRowHeight = h;
    m_pNewsFlash->m_strTime = m_iconTimes[k];
    CRect rcPopup(x, m_rcNewsList.top, x + m_rcNewsList.Width(), m_rcNewsList.bottom);
    CBlockHost* pHost = GetBlockHost();
    // The popup is a window without a parent here, so it needs screen coordinates. m_rcNewsList
    // and m_rcNewsHot stay in view coordinates, because mouse points are tested against them.
    const CPoint tl = pHost ? pHost->ClientToScreen(rcPopup.TopLeft()) : rcPopup.TopLeft();
    const CRect rcScreen(tl.x, tl.y, tl.x + rcPopup.Width(), tl.y + rcPopup.Height());
    m_pNewsFlash->m_rcPlace = rcScreen;
    m_pNewsFlash->Create(CNewsFlashDlg::IDD, nullptr);
    m_pNewsFlash->MoveWindow(&rcScreen);
    m_pNewsFlash->ShowWindow(SW_SHOW);
    m_rcNewsHot.right = rcPopup.right;
    m_rcNewsHot.bottom = rcPopup.bottom;
}

// A chart with a date set shows that date under the plot, for example 20240315 as 2024/03/15. With
// m_nDate 0 it writes clock labels centred on five minutes, an hour's slots apart.
void CMinuteChartBlock::DrawTimeAxis(CDC* pDC, BOOL bErase)
{
    const ChartMetrics m = GetChartMetrics(pDC);
    CRect row(m_rect.left, m_rcChart.bottom, m_rect.right, m_rect.bottom);
    if (bErase) pDC->FillSolidRect(&row, ChartColor(0));
    CFont* pFont = ChartSmallFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(44));
    if (m_nDate != 0) {
        CString s;
        s.Format("%ld/%02ld/%02ld", static_cast<long>(m_nDate / 10000), static_cast<long>(m_nDate / 100 % 100),
                 static_cast<long>(m_nDate % 100));
        CRect rc(IndexToX(0), row.top, IndexToX(240), row.bottom);
        DrawChartText(pDC, s, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        for (short i : {0, 60, 120, 180, 240}) {
            const int hhmm = MinuteIndexToHhmm(i);
            CString s;
            s.Format("%d:%02d", hhmm / 100, hhmm % 100);
            const int x = IndexToX(i);
            CRect rc(x - 4 * m.SD, row.top, x + 4 * m.SD, row.bottom);
            DrawChartText(pDC, s, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    if (pOld) pDC->SelectObject(pOld);
}

// Drawing the same lines a second time erases them, so the method serves both purposes. It reads
// the cursor members, which must therefore still hold the old position when it is called to erase.
void CMinuteChartBlock::DrawCursorLines(CDC* pDC)
{
    if (!m_bDataArrived || !pDC) return;
    m_pricePane.DrawCursor(pDC, m_nCursor, m_nCursorY);
    if (HasVolumePane(m_nLayoutMode)) m_volumePane.DrawCursor(pDC, m_nCursor, m_nCursorY);
    if (CMinutePane* p = LowerPane()) p->DrawCursor(pDC, m_nCursor, m_nCursorY);
}

// Refreshes the figures that belong to the cursor's minute: the data window through the price
// pane, and the lower pane's title. The volume pane has no part in it.
void CMinuteChartBlock::DrawCursorTitles(CDC* pDC)
{
    if (!pDC) return;
    m_pricePane.UpdateDataWindow(pDC, m_nCursor);
    if (CMinutePane* p = LowerPane()) p->DrawTitle(pDC, m_nCursor, TRUE);
}

void CMinuteChartBlock::MoveCursor(short nMinute, int y)
{
    CBlockDC dc;
    if (!dc) {
        // Without a device context nothing can be drawn, but the position is still recorded so
        // that later key steps start from the right minute.
        m_nCursor = nMinute;
        m_nCursorY = y;
        return;
    }
    DrawCursorLines(dc);
    const BOOL bChanged = nMinute != m_nCursor;
    m_nCursor = nMinute;
    m_nCursorY = y;
    DrawCursorLines(dc);
    // A purely vertical move changes only the lines; the figures depend on the minute alone and
    // are left as they are.
    if (bChanged) DrawCursorTitles(dc);
}

// Ends the query. The lines are erased while the members still hold their position, then the
// minute is set to -1 and the titles are drawn for no selected minute. With bKeepWindow the data
// window and the cursor's height are kept.
void CMinuteChartBlock::LeavePriceQuery(BOOL bKeepWindow)
{
    m_bPriceQuery = 0;
    if (!bKeepWindow) GetKLineDataBar().Show(FALSE);
    CBlockDC dc;
    if (dc) DrawCursorLines(dc);
    m_nCursor = -1;
    if (!bKeepWindow) m_nCursorY = -1;
    if (dc) DrawCursorTitles(dc);
}

// Returns the visible pane under the point, or null on the axes, quote row and replay strip. The
// lower panes share a rectangle, so only the one chosen by LowerPane() is tested.
CMinutePane* CMinuteChartBlock::PaneAt(CPoint pt)
{
    if (m_pricePane.m_rect.PtInRect(pt)) return &m_pricePane;
    if (HasVolumePane(m_nLayoutMode) && m_volumePane.m_rect.PtInRect(pt)) return &m_volumePane;
    CMinutePane* p = LowerPane();
    return p && p->m_rect.PtInRect(pt) ? p : nullptr;
}

// -- keys

namespace {

// The price query's data window shown again after something hid it (the
// frame's maximise or restore): at the view's corner as the view stands
// now, not where the old layout had it.
void ShowDataWindowAgain()
{
    CKLineDataBar& bar = GetKLineDataBar();
    if (bar.IsShown()) return;
    // A bar with no window yet is shown once first, so that Place has a window to move.
    if (!bar.IsWindow()) bar.Show(TRUE);
    bar.Place(CPoint(1, 1), bar.m_size);
    bar.Show(TRUE);
}

}  // namespace

// Returns TRUE for a key that was used here. Delete acts in either state; after that the keys
// split by whether the price query is on. In the query they move or end the cursor, otherwise they
// start it or change the layout.
int CMinuteChartBlock::KeyDown(UINT nChar)
{
    m_bNewsListShown = 0;
    if (nChar == VK_DELETE) {
        RemoveSelectedTool();
        return FALSE;
    }
    if (m_bPriceQuery) {
        if (nChar == VK_ESCAPE || nChar == VK_SPACE) {
            LeavePriceQuery(FALSE);
            return TRUE;
        }
        short nNew = m_nCursor;
        switch (nChar) {
        case VK_LEFT: if (m_nCursor > 0) nNew = static_cast<short>(m_nCursor - 1); break;
        // The cursor stops at the last received minute and does not wrap. With 120 minutes, Right
        // goes from 118 to 119 and then has no effect.
        case VK_RIGHT: if (m_nCursor >= 0 && m_nCursor <= m_nMinuteCount - 2) nNew = static_cast<short>(m_nCursor + 1); break;
        case VK_HOME: nNew = 0; break;
        case VK_END: nNew = static_cast<short>(m_nMinuteCount - 1); break;
        // Other keys leave before the data window is brought back, so they cannot make it appear.
        default: return FALSE;
        }
        // The data window belongs to the price query: one hidden with the
        // frame's size change comes back with the next cursor key.
        ShowDataWindowAgain();
        // The horizontal line takes the height of the last mouse point, since the keys choose only
        // the minute.
        if (nNew != m_nCursor) MoveCursor(nNew, m_ptMouse.y);
        return TRUE;
    }
    switch (nChar) {
    case VK_RETURN:
        if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand("05");
        return FALSE;
    case VK_SPACE:
    case VK_LEFT:
        m_bPriceQuery = 1;
        GetKLineDataBar().Show(TRUE);
        // The query starts on the latest minute, whichever of the two keys opened it.
        MoveCursor(static_cast<short>(m_nMinuteCount - 1), m_ptMouse.y);
        {
            // MoveCursor draws the titles only when the minute changes. Drawing them here fills
            // the data window just shown even if the cursor already stood on that minute.
            CBlockDC dc;
            if (dc) DrawCursorTitles(dc);
        }
        return TRUE;
    case VK_HOME:
    case VK_END:
        if (m_nLayoutMode > 2) return FALSE;
        // Cycles through layouts 0 to 2: End steps forward and Home back, adding 2 in place of
        // subtracting 1 so the remainder never goes negative. From 0, Home gives 2 and End gives
        // 1.
        SwitchLayout(static_cast<short>((m_nLayoutMode + (nChar == VK_HOME ? 2 : 1)) % 3), FALSE);
        return TRUE;
    default: return FALSE;
    }
}

// Changes the mode, lays the panes out again, refreshes the lower pane and then asks for the data
// the new mode needs. Menu choices also cancel the requests of other Level-2 panes; the Home and
// End keys leave those alone.
void CMinuteChartBlock::SwitchLayout(short nLayout, BOOL bMenuChoice)
{
    if (bMenuChoice) {
        // Choosing the Level-2 layout already shown does nothing, so its running request is not
        // cancelled and sent again.
        if (nLayout == m_nLayoutMode && (nLayout == 10 || nLayout == 11 || nLayout == 12)) return;
        CancelBigOrderFlow();
        if (nLayout != 11) CancelDdx();
        if (nLayout != 12) CancelBbd();
        if (nLayout == 10) m_bKind1Sent = 0;
    }
    m_nLayoutMode = nLayout;
    HideCursorTips();
    // The rectangle is the same, but SetRect divides it by the new mode, so the mode must be set
    // before this call.
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    UpdateLowerPane(0, m_nMinuteCount);
    UpdateDataKind();
    // The data kind has just been updated for the new mode. When AddData runs, the pane requests
    // in the branches below are skipped.
    if (!m_bKind1Sent && m_nDataKind == 1) AddData();
    // A Level-2 pane's own request goes out at once with its layout.
    else if (bMenuChoice && nLayout == 10) RequestBigOrderFlow();
    else if (bMenuChoice && nLayout == 11) RequestDdx();
    else if (bMenuChoice && nLayout == 12) RequestBbd();
    RedrawBlock(this);
}

// -- mouse

void CMinuteChartBlock::LButtonDown(CPoint pt)
{
    m_ptMouse = pt;
    if (m_bNewsListShown) {
        CBlockHost* pHost = GetBlockHost();
        const BOOL bInList = m_rcNewsList.PtInRect(pt);
        // A click in the list closes it and goes no further. A click away from both list and icon
        // closes it too but may still reach the drawing tools, while one on the icon leaves the
        // list open.
        if (bInList || !m_rcIcon.PtInRect(pt)) {
            m_bNewsListShown = 0;
            if (pHost) {
                pHost->Invalidate(&m_rcIcon);
                pHost->Invalidate(&m_rcNewsList);
            }
            if (bInList) return;
        } else if (pHost) {
            pHost->Invalidate(&m_rcIcon);
        }
    }
    // Tools are drawn in the price pane only.
    if (m_nToolCmd != 0 && m_pricePane.m_rect.PtInRect(pt)) CDrawToolBlock::LButtonDown(pt);
}

void CMinuteChartBlock::LButtonUp(CPoint pt)
{
    m_ptMouse = pt;
    if (m_pNewsFlash && !m_rcNewsList.PtInRect(pt)) HideNewsFlash();
    if (m_nToolCmd != 0) {
        // The tool host; a click that no tool took comes back here with
        // m_nToolCmd 0. With drawing mode off a band no wider than a click
        // is a click on the pane: it still enters the price query.
        const BOOL bBand = m_pNewTool && m_nToolCmd == TOOL_CMD_OFF;
        // The band test is taken before this call, because the tool host may finish the tool and
        // change the members it reads.
        CDrawToolBlock::LButtonUp(pt);
        // Only the horizontal width counts: a band of 10 pixels or less goes on as a click, one of
        // 11 was a real drag and ends here.
        if (!bBand || std::abs(m_rcDragged.right - m_rcDragged.left) > 10) return;
    }
    if (!m_bInteractive || !PaneAt(pt)) return;
    const short i = XToIndex(pt.x);
    // A click on the cursor's own minute changes nothing, and -1 means there are no minutes to
    // point at.
    if (i < 0 || i == m_nCursor) return;
    if (!m_bPriceQuery) {
        m_bPriceQuery = 1;
        GetKLineDataBar().Show(TRUE);
    }
    MoveCursor(i, pt.y);
}

// Converts the point's height through the scale of its pane and picks the number format by pane.
// An empty string means there is no value to show, and ShowCursorTips then hides the value tip.
CString CMinuteChartBlock::FormatValueAt(CPoint pt)
{
    CMinutePane* pPane = PaneAt(pt);
    if (!pPane) return CString();
    const float v = pPane->YToValue(pt.y);
    CString s;
    if (pPane == &m_pricePane) {
        s.Format(m_bThreeDecimals ? "%.03f" : "%.02f", v);
    } else if (pPane == &m_volumePane) {
        if (m_nLayoutMode == 4) return CString();
        CGoods* pStock = GetStock();
        // A stock's volume is divided by 100 and an index's is shown as it is: 12345 reads 123 for
        // a stock. A stock the table lacks is treated like a stock, not an index.
        s.Format("%.0f", pStock && pStock->IsIndex() ? v : v / 100);
    } else if (pPane == &m_ddxPane) {
        s.Format("%f", v);
    } else if (pPane == &m_bbdPane) {
        s.Format("%.3f", v);
    } else if (pPane == &m_ratioPane) {
        s.Format(m_nDataKind == 4 ? "%.0f" : "%.02f", v);
    } else {
        // The buy/sell force and the big-order flow.
        s.Format("%.0f", v);
    }
    return s;
}

void CMinuteChartBlock::ShowCursorTips(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    const ChartMetrics m = GetChartMetrics();
    const short i = XToIndex(pt.x);
    if (m_bTimeAxis && i >= 0) {
        const int hhmm = MinuteIndexToHhmm(i);
        CString s;
        s.Format("%d:%02d", hhmm / 100, hhmm % 100);
        const int w = (s.GetLength() + 2) * m.SD;
        // The right edge is built from the left plus w, so an odd width survives the halving: with
        // w = 49 the tip runs from x - 24 to x + 25.
        const CRect rc(pt.x - w / 2, m_rcChart.bottom, pt.x - w / 2 + w, m_rcChart.bottom + m.SH + 1);
        pHost->ShowTip(CHART_TIP_TIME, rc, s);
    }
    const CString strValue = FormatValueAt(pt);
    if (strValue.IsEmpty()) {
        pHost->HideTip(CHART_TIP_VALUE);
        return;
    }
    const int h = m.SH + 1;
    // The value tip covers the left axis column at the pointer's height and reaches one pixel into
    // the plot.
    const CRect rc(m_rect.left, pt.y - h / 2, m_rcChart.left + 1, pt.y - h / 2 + h);
    pHost->ShowTip(CHART_TIP_VALUE, rc, strValue);
}

// Handles the news popup first, then tips and the data window, then the drawing tools, and last
// the query cursor. The order matters because hovering the open popup's icon returns early and
// skips the rest.
void CMinuteChartBlock::MouseMove(CPoint pt)
{
    m_ptMouse = pt;
    if (m_pNewsFlash && !m_rcNewsHot.PtInRect(pt)) HideNewsFlash();
    if (m_bNewsIcons) {
        // Hovering the icon of the open popup again keeps it as it is.
        if (m_pNewsFlash && m_rcHotIcon.PtInRect(pt)) return;
        ShowNewsFlash(pt.x, pt.y);
    }
    const BOOL bInside = m_rcChart.PtInRect(pt);
    if (bInside) {
        if (m_bPriceQuery && !GetKLineDataBar().IsShown()) GetKLineDataBar().Show(TRUE);
        ShowCursorTips(pt);
    } else {
        // Leaving the plot hides the read-outs and the cursor but does not end the query:
        // m_bPriceQuery stays set, so the window and cursor come back when the pointer returns.
        if (GetKLineDataBar().IsShown()) GetKLineDataBar().Show(FALSE);
        HideCursorTips();
        if (m_nCursor >= 0 || m_nCursorY >= 0) {
            CBlockDC dc;
            // Erases the lines at their old position, which must happen before both members are
            // reset.
            if (dc) DrawCursorLines(dc);
            m_nCursor = -1;
            m_nCursorY = -1;
        }
    }
    // A tool being drawn or dragged gets the moves even outside the price pane, so it does not
    // stick at the edge. Otherwise the tool host hears only of moves inside that pane.
    if (m_pNewTool || (m_tracker.m_pTool && m_tracker.m_nPart)) CDrawToolBlock::MouseMove(pt);
    else if (m_nToolCmd != 0 && m_pricePane.m_rect.PtInRect(pt)) CDrawToolBlock::MouseMove(pt);
    if (!bInside || !m_bPriceQuery || !PaneAt(pt)) return;
    const short i = XToIndex(pt.x);
    if (i >= 0 && (i != m_nCursor || pt.y != m_nCursorY)) MoveCursor(i, pt.y);
}

void CMinuteChartBlock::ShowControlBars()
{
    // The replay bar stays in the strip left for it in the new layout.
    if (CBlockHost* pHost = GetBlockHost(); m_nReplayBarRoom > 0 && pHost && pHost->IsReplayBarVisible()) {
        // The strip was reserved by SetRect, so this has to run after the new layout to find the
        // right place.
        pHost->PlaceReplayBar(ReplayBarStripOnScreen(pHost));
    }
    if (m_bPriceQuery) ShowDataWindowAgain();
    // An active tool command brings the tool bar back if it was hidden along with the frame's
    // change.
    if (m_nToolCmd >= ID_TOOL_SELECT && m_nToolCmd <= ID_TOOL_DELETE)
        if (CBlockHost* pHost = GetBlockHost(); pHost && !pHost->IsDrawToolBarVisible()) pHost->ShowDrawToolBar(TRUE);
}

// -- menu

void CMinuteChartBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (!pMenu) return;
    if (m_bPriceQuery) pMenu->AppendOwnerDrawItem(0, ID_CANCEL_QUERY, "取消查价");
    pMenu->AppendOwnerDrawItem(m_nLayoutMode == 0 ? MF_CHECKED : 0, ID_LAYOUT_TREND, "分时走势");
    pMenu->AppendOwnerDrawItem(m_nLayoutMode == 1 ? MF_CHECKED : 0, ID_LAYOUT_FORCE, "买卖力道");
    pMenu->AppendOwnerDrawItem(m_nLayoutMode == 2 ? MF_CHECKED : 0, ID_LAYOUT_RATIO, "委比量比");
    CGoods* pStock = GetStock();
    // A stock missing from the table gets only the three plain layouts, since the other items
    // depend on its kind and market.
    if (pStock) AppendStockMenuItems(pMenu, pStock);
    // The tool host's items end the chart's part of the menu.
    CDrawToolBlock::AppendContextMenu(pMenu, pt);
}

// Offers only what suits the stock: big-order flow for anything but an index, DDX further limited
// to market 0, BBD for full code 1 alone, and the stock list for a sector index. pStock must not
// be null.
void CMinuteChartBlock::AppendStockMenuItems(CMenuEx* pMenu, CGoods* pStock)
{
    if (!pStock->IsIndex()) {
        pMenu->AppendOwnerDrawItem(m_nLayoutMode == 10 ? MF_CHECKED : 0, ID_LAYOUT_BIG_ORDER, "大单流向");
        if (pStock->m_cMarket == 0)
            pMenu->AppendOwnerDrawItem(m_nLayoutMode == 11 ? MF_CHECKED : 0, ID_LAYOUT_DDX, "分时DDX");
    }
    if (m_nStockId == 1) pMenu->AppendOwnerDrawItem(m_nLayoutMode == 12 ? MF_CHECKED : 0, ID_LAYOUT_BBD, "上证BBD");
    if (pStock->IsSectorIndex()) pMenu->AppendOwnerDrawItem(0, ID_ENTER_SECTOR, "进入板块...");
}

int CMinuteChartBlock::OnContextCommand(UINT nID)
{
    switch (nID) {
    case ID_CANCEL_QUERY:
        if (!m_bPriceQuery) return FALSE;
        // Goes through the Escape key's path, so the menu and keyboard end the query in the same
        // way.
        return KeyDown(VK_ESCAPE);
    case ID_LAYOUT_TREND: SwitchLayout(0, TRUE); return TRUE;
    case ID_LAYOUT_FORCE: SwitchLayout(1, TRUE); return TRUE;
    case ID_LAYOUT_RATIO: SwitchLayout(2, TRUE); return TRUE;
    case ID_LAYOUT_BIG_ORDER: SwitchLayout(10, TRUE); return TRUE;
    case ID_LAYOUT_DDX: SwitchLayout(11, TRUE); return TRUE;
    case ID_LAYOUT_BBD: SwitchLayout(12, TRUE); return TRUE;
    case ID_ENTER_SECTOR:
        // The sector's stock list, as the keyboard code "SHOW<full code>".
        if (CGoods* pStock = GetStock(); pStock && pStock->IsSectorIndex())
            if (CBlockHost* pHost = GetBlockHost()) {
                CString strCode;
                strCode.Format("SHOW%ld", static_cast<long>(pStock->GetFullCode()));
                pHost->RunKeyCommand(strCode);
            }
        return FALSE;
    default: return FALSE;
    }
}

int CMinuteChartBlock::OnCommand(UINT nID)
{
    CBlockHost* pHost = GetBlockHost();
    switch (nID) {
    case 32815:
        if (pHost && pHost->IsReplayBarVisible()) {
            pHost->ShowReplayBar(FALSE, CRect());
            m_bReplayBarRoom = FALSE;
            // The flag is cleared first, so this layout gives the strip's room back to the panes.
            SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
            RedrawBlock(this);
        } else if (pHost && !HasReplayDay()) {
            // Nothing of the shown day to replay: the page stays as it is.
            AfxMessageBox("本股当日没有可重现的行情记录。", MB_OK | MB_ICONINFORMATION);
        } else if (pHost) {
            // The bar floats in a strip the chart leaves at its right, beside
            // its right axis: clear of the plot, the axes' labels and the
            // quote board, tick list and tabs beside and below the chart.
            m_bReplayBarRoom = TRUE;
            // The bar must be visible before SetRect runs, because SetRect reserves the strip only
            // for a visible bar.
            pHost->ShowReplayBar(TRUE, ReplayBarStripOnScreen(pHost));
            SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
            RedrawBlock(this);
        }
        return TRUE;
    case 32819:
        if (pHost) pHost->StopReplay();
        break;
    case 32820:
        if (m_bPriceQuery) KeyDown(VK_ESCAPE);
        break;
    default:
        break;
    }
    // Ending a replay or the query also passes the command on to the tool host, while the replay
    // bar's command has returned already.
    return CDrawToolBlock::OnCommand(nID);
}

int CMinuteChartBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI) return FALSE;
    if (pCmdUI->m_nID == 32815) {
        CString strUser = GetAppSession().m_strUser;
        // Upper case makes the comparison below ignore how the name was typed, so Guest and guest
        // both leave the replay command disabled.
        strUser.MakeUpper();
        CBlockHost* pHost = GetBlockHost();
        pCmdUI->Enable(strUser != "GUEST");
        pCmdUI->SetCheck(pHost && pHost->IsReplayBarVisible());
        return TRUE;
    }
    if (pCmdUI->m_nID == 32819) {
        pCmdUI->Enable(TRUE);
        return TRUE;
    }
    return CDrawToolBlock::OnUpdateCommand(pCmdUI);
}
