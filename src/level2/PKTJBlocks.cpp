/*
 * Shows trade and order statistics of a stock as six stick charts on the left and a table of size
 * classes on the right. CPKTJBigBlock owns two records, one for trades and one for orders, and
 * both child panes hold plain pointers to them. A reply is decoded into its record by TakeStats,
 * which then lets the children reload through Data before it draws. Init has to create the
 * children before SetRect can place them. SetStockId replaces the request serials but sends
 * nothing, so AddData has to follow it.
 */
#include "level2/PKTJBlocks.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "level2/L2Common.h"
#include "net/SockData.h"
#include "platform/Dc.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// Clear pixels between a figure and the line beside it (an axis, a column's
// separator, the next chart's divider).
constexpr int kLineGap = 3;
// Indexed by chart slot: three trade charts, then three order charts. CPKTJDistChart::Draw picks
// the stick colour by comparing these texts, so a changed title has to be changed there too.
const char* const kTitles[CPKTJChartBlock::CHARTS] = {"逐笔统计", "买盘成交", "卖盘成交",
                                                      "逐单统计", "委托买入", "委托卖出"};

// The charts' and the table's own font: 新宋体 12 x 6, GB2312.
void MakePaneFont(CFont& font)
{
    font.CreateFont(12, 6, 0, 0, 400, FALSE, FALSE, FALSE, 134, 0, 0, 0, 2, "新宋体");
}

// The extent of a text in the view's device context with the font (none:
// the context's own); 0 x 0 without a view.
CSize MeasureInView(const char* pszText, CFont* pFont)
{
    CBlockDC dc;
    if (!dc) return CSize(0, 0);
    // Stays null when no font is passed, and then nothing is put back below.
    CFont* pOld = pFont ? dc.Get()->SelectObject(pFont) : nullptr;
    const CSize size = dc.Get()->GetTextExtent(pszText);
    if (pOld) dc.Get()->SelectObject(pOld);
    return size;
}

void Text(CDC* pDC, const CString& str, CRect rc, UINT nFormat)
{
    DrawBlockText(pDC, str, rc, nFormat | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// -- CPKTJDistChart

CPKTJDistChart::CPKTJDistChart()
{
    // The font has to exist before the measurement, whose width places the vertical axis and whose
    // height sets the strip of scale labels at the bottom.
    MakePaneFont(m_font);
    // The counts' column: the widest count and a gap to the axis.
    m_sizeLabel = MeasureInView("100000", &m_font);
    m_sizeLabel.cx += kLineGap;
}

CPKTJDistChart::~CPKTJDistChart() = default;

void CPKTJDistChart::Init() {}
void CPKTJDistChart::AddData() {}
void CPKTJDistChart::RemoveData() {}

// Keeps pointers into the caller's array instead of copying the counts, so the array has to
// outlive their use here. Null sets the number of values to 0, which makes the loops in Data and
// Draw do nothing.
void CPKTJDistChart::SetValues(const int* pCounts)
{
    for (int i = 0; i < PKTJ_BUCKETS; ++i) m_values[static_cast<size_t>(i)] = pCounts ? pCounts + i : nullptr;
    m_nValues = pCounts ? PKTJ_BUCKETS : 0;
}

void CPKTJDistChart::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const CSize digit = L2DigitCell();
    const int ch = L2ListCellHeight();
    m_rcTitle.SetRect(right - 8 * digit.cx - 1, top + 1, right - 1, top + ch + 2);
}

// Turns counts into stick heights and draws nothing. With a maximum of 200 and 80 pixels of plot,
// a count of 50 gives a stick of 20 pixels. SetRect has to come first, because the plot height
// depends on the pane and title rectangles.
void CPKTJDistChart::Data(BOOL)
{
    // The scale only grows over the chart's life.
    for (int i = 0; i < m_nValues; ++i) m_nMax = std::max(m_nMax, *m_values[static_cast<size_t>(i)]);
    // The sticks stand below the title, which they would run across.
    const float fPlot = std::max(0.0f, static_cast<float>(m_rect.bottom - m_sizeLabel.cy - 1 - (m_rcTitle.bottom + 1)));
    // Whole pixels between sticks; the remainder of the division stays free at the right. Offsets
    // count from the axis, and the first stick stands one step away from it.
    const int nStep = (m_rect.right - m_rect.left - m_sizeLabel.cx - 2) / PKTJ_BUCKETS;
    for (int i = 0; i < m_nValues; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A count from the server may be negative or lie above a maximum of
        // 0: the stick stays inside the plot either way.
        const float fHeight =
            m_nMax > 0 ? static_cast<float>(*m_values[k]) / static_cast<float>(m_nMax) * fPlot : 0.0f;
        m_heights[k] = std::clamp(fHeight, 0.0f, fPlot);
        m_xOffsets[k] = static_cast<short>(nStep * (i + 1));
    }
}

void CPKTJDistChart::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const int left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    const int LW = m_sizeLabel.cx, LH = m_sizeLabel.cy;
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetTextColor(kWhite);
    Text(pDC, m_strTitle, m_rcTitle, DT_RIGHT | DT_VCENTER);
    CPen pen(PS_SOLID, 1, kGrey);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // The origin of both axes; the sticks below are placed from the same point.
    const int x0 = left + LW + 1, y0 = bottom - LH - 1;
    L2Line(pDC, x0, top + 1, x0, y0);
    L2Line(pDC, x0, y0, right - 1, y0);
    pDC->SetTextColor(kYellow);
    const CRect strip(left + LW, bottom - LH, right, bottom);
    // The scale is spaced by powers of ten: in a strip 200 pixels wide, 10, 100, 1000 and 10000
    // are marked at 50, 100, 150 and 200.
    const int quarter = strip.Width() / 4;
    static const char* const kSizes[5] = {"1", "10", "100", "1000", "10000"};
    // Right to left, each label ending at its mark; one that would run into
    // the label right of it (a narrow chart's "100010000") is left out.
    const int nGap = pDC->GetTextExtent("0", 1).cx / 2 + 1;
    int nNextLeft = right;
    for (int k = 4; k >= 0; --k) {
        // The label "1" gets no mark and ends a fixed 10 pixels into the strip, as its quarter
        // position would be the axis itself.
        const int rk = k == 0 ? strip.left + 10 : strip.left + k * quarter;
        if (k >= 1) pDC->SetPixel(rk, strip.top, kYellow);
        const int w = pDC->GetTextExtent(kSizes[k]).cx;
        // The last mark lies on the chart's right edge, where the divider runs.
        const int nEnd = std::min(rk, right - kLineGap);
        // The rightmost label is exempt, since it has no neighbour to run into and could fail the
        // test: with a gap of 4 it would need right - 3 + 4, one pixel past the edge.
        if (k != 4 && nEnd + nGap > nNextLeft) continue;
        Text(pDC, kSizes[k], CRect(strip.left, strip.top, nEnd, strip.bottom), DT_RIGHT | DT_VCENTER);
        // Moved on only after a label is printed, so the next one is tested against the last
        // visible label and not against one left out.
        nNextLeft = nEnd - w;
    }
    CRect counts(left, top, left + LW - kLineGap, bottom);
    // Puts the label for half the maximum midway between the chart's top and the scale strip. An
    // odd maximum is rounded down, 5 giving 2.
    const int half = (counts.Height() - LH) / 2;
    CString str;
    str.Format("%ld", static_cast<long>(m_nMax));
    Text(pDC, str, counts, DT_RIGHT | DT_TOP);
    counts.top += half;
    str.Format("%ld", static_cast<long>(m_nMax / 2));
    Text(pDC, str, counts, DT_RIGHT | DT_TOP);
    pDC->SetPixel(left + LW, counts.top, kYellow);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
    // Buy charts get red sticks, sell charts green, and the two combined charts white.
    const COLORREF crStick = m_strTitle == "买盘成交" || m_strTitle == "委托买入"   ? RGB(255, 0, 0)
                             : m_strTitle == "卖盘成交" || m_strTitle == "委托卖出" ? RGB(0, 255, 0)
                                                                                    : kWhite;
    CPen stick(PS_SOLID, 1, crStick);
    pOldPen = pDC->SelectObject(&stick);
    for (int i = 0; i < m_nValues; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int x = x0 + m_xOffsets[k];
        // Data has limited the height to the plot, so a stick neither crosses the title nor goes
        // below the axis.
        L2Line(pDC, x, y0, x, static_cast<int>(static_cast<float>(y0) - m_heights[k]));
    }
    pDC->SelectObject(pOldPen);
}

// -- CPKTJChartBlock

CPKTJChartBlock::CPKTJChartBlock(PKTJStatRecord* pTradeStats, PKTJStatRecord* pOrderStats)
    : m_pTradeStats(pTradeStats), m_pOrderStats(pOrderStats)
{
}

CPKTJChartBlock::~CPKTJChartBlock() = default;

void CPKTJChartBlock::Init()
{
    for (int slot : {A, C, B, D, E, F}) {
        auto pChart = std::make_unique<CPKTJDistChart>();
        pChart->m_strTitle = kTitles[slot];
        pChart->Init();
        // The plain pointer handed over here stays valid after the move below, because moving the
        // unique_ptr does not move the chart itself.
        AdoptBlocks(this, {pChart.get()});
        m_pDistChart[static_cast<size_t>(slot)] = std::move(pChart);
    }
}

// Lays out three rows of two charts with one pixel between them for the dividers. An area of 300 x
// 300 from 0 gives rows 0 to 100, 101 to 201 and 202 to 300, and the right column starts at 151.
// The last row takes whatever the division by 3 leaves over.
void CPKTJChartBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int W = right - left, H = bottom - top;
    CRect& a = m_rcDist[A];
    a.SetRect(left, top, left + W / 2, top + H / 3);
    m_rcDist[B].SetRect(left, a.bottom + 1, a.right, a.bottom + H / 3 + 1);
    m_rcDist[C].SetRect(left, m_rcDist[B].bottom + 1, a.right, bottom);
    m_rcDist[D].SetRect(a.right + 1, top, right, a.bottom);
    m_rcDist[E].SetRect(a.right + 1, m_rcDist[B].top, right, m_rcDist[B].bottom);
    m_rcDist[F].SetRect(a.right + 1, m_rcDist[C].top, right, bottom);
    // Charts do not exist before Init; the rectangles are stored regardless.
    for (int i = 0; i < CHARTS; ++i)
        if (auto& p = m_pDistChart[static_cast<size_t>(i)]) {
            const CRect& rc = m_rcDist[static_cast<size_t>(i)];
            p->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        }
}

void CPKTJChartBlock::Data(BOOL bDraw)
{
    for (int i = 0; i < CHARTS; ++i) {
        auto& p = m_pDistChart[static_cast<size_t>(i)];
        if (!p) continue;
        // Slots before D read the trade record, the others the order record. The remainder picks
        // the matching distribution, so slots 1 and 4 both read dist[1].
        const PKTJStatRecord* pRecord = i < D ? m_pTradeStats : m_pOrderStats;
        p->SetValues(pRecord ? pRecord->dist[i % 3] : nullptr);
        p->Data(bDraw);
    }
}

void CPKTJChartBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    const CRect rcArea(0, m_rect.top, m_rect.right, m_rect.bottom);
    DrawOffScreen(pDC, rcArea, [&](CDC* pMem) {
        for (int slot : {A, C, B, D, E, F})
            if (auto& p = m_pDistChart[static_cast<size_t>(slot)]) p->Draw(pMem, bErase);
        // The dividers follow the charts so that no chart paints over them.
        CPen pen(PS_SOLID, 1, kGrey);
        CPen* pOld = pMem->SelectObject(&pen);
        L2Line(pMem, m_rcDist[A].left, m_rcDist[A].bottom, m_rect.right, m_rcDist[A].bottom);
        L2Line(pMem, m_rcDist[B].left, m_rcDist[B].bottom, m_rect.right, m_rcDist[B].bottom);
        L2Line(pMem, m_rcDist[A].right, m_rcDist[A].top, m_rcDist[A].right, m_rect.bottom);
        pMem->SelectObject(pOld);
    });
}

void CPKTJChartBlock::LButtonDown(CPoint) {}
void CPKTJChartBlock::LButtonUp(CPoint) {}
void CPKTJChartBlock::AddData() {}
void CPKTJChartBlock::RemoveData() {}

// -- CPKTJTableBlock

CPKTJTableBlock::CPKTJTableBlock(PKTJStatRecord* pTradeStats, PKTJStatRecord* pOrderStats)
    : m_pTradeStats(pTradeStats), m_pOrderStats(pOrderStats)
{
    MakePaneFont(m_font);
    m_sizeText = MeasureInView("汉字", &m_font);
    m_scrollBar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
}

CPKTJTableBlock::~CPKTJTableBlock() = default;

void CPKTJTableBlock::Init()
{
    // A placeholder range; Draw sets the real one from the row count and the page size.
    m_scrollBar.SetRange(1, 1);
    m_scrollBar.SetPos(0);
}

void CPKTJTableBlock::AddData() {}

void CPKTJTableBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int dh = L2DigitCell().cy;
    m_rcScroll.SetRect(right - 21, top + 5 * dh + 5, right, bottom);
    m_scrollBar.SetRect(m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    m_nRowHeight = static_cast<short>(m_sizeText.cy + 1);
    // Six row heights are set aside for the tabs, the summary and the heading, and one further row
    // is held back. Rows of 13 in a pane 300 high give (300 - 78) / 15 = 14, less 1 = 13. In a
    // very low pane the result can be zero or negative, and Draw then shows no rows.
    m_nPageRows = static_cast<short>((bottom - top - 6 * m_nRowHeight) / (m_nRowHeight + 2) - 1);
}

// Loads the record of the selected tab. The rows are pointers into that record, while the summary
// figures are copied. Without a record the row list is emptied and the summary keeps its last
// figures.
void CPKTJTableBlock::Data(BOOL)
{
    const PKTJStatRecord* p = m_bTradeMode ? m_pTradeStats : m_pOrderStats;
    m_rowList.clear();
    if (!p) return;
    for (const SizeClassRow& row : p->classes) m_rowList.push_back(&row);
    m_nTotal = p->total;
    m_nMaxClassLow = p->maxClassLow;
    m_nMaxClassLots = p->maxClassLots;
    m_nMaxSingle = p->maxSingle;
    m_nAvgLotsX100 = p->avgLotsX100;
}

void CPKTJTableBlock::Redraw(BOOL bErase)
{
    CBlockDC dc;
    if (dc) Draw(dc, bErase);
}

void CPKTJTableBlock::LButtonDown(CPoint pt)
{
    m_scrollBar.LButtonDown(pt);
    if (!m_rcScroll.PtInRect(pt)) return;
    // While this is set, Draw keeps its copied rows and the scroll range, so a reply arriving
    // during a drag does not change the rows under the pointer.
    m_bScrolling = 1;
    Redraw(FALSE);
}

void CPKTJTableBlock::LButtonUp(CPoint pt)
{
    if (m_scrollBar.LButtonUp(pt)) Redraw(TRUE);
    if (m_rcScroll.PtInRect(pt)) {
        m_bScrolling = 0;
        return;
    }
    // DrawHeader sets the tab rectangles, so they answer to clicks once the table has been drawn.
    if (m_rcTabOrder.PtInRect(pt)) m_bTradeMode = 0;
    else if (m_rcTabTrade.PtInRect(pt)) m_bTradeMode = 1;
    // The rows and summary still belong to the former tab until Data reloads them, so this has to
    // precede the redraw. A click beside both tabs keeps the mode.
    Data(TRUE);
    Redraw(TRUE);
}

void CPKTJTableBlock::MouseMove(CPoint pt)
{
    if (m_scrollBar.MouseMove(pt) != 0) Redraw(FALSE);
}

int CPKTJTableBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The scroll bar receives the wheel wherever the pointer is, but the table is redrawn only
    // with the pointer over the rows.
    m_scrollBar.MouseWheel(nFlags, zDelta, pt);
    if (m_rcRows.PtInRect(pt)) Redraw(FALSE);
    return 1;
}

void CPKTJTableBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) {
        CBlockBase::Draw(pMem, bErase);
        if (!m_bScrolling) {
            m_rows.clear();
            // Copied by value, so the rows shown during a drag do not depend on the record, which
            // a new reply overwrites.
            for (const SizeClassRow* p : m_rowList) m_rows.push_back(*p);
            m_nRowCount = static_cast<short>(m_rows.size());
            m_scrollBar.SetRange(m_nRowCount, m_nPageRows);
            m_scrollBar.m_bVisible = TRUE;
        }
        // The first pass only computes the layout, because DrawClassRow needs m_rcRows. The second
        // pass paints after the rows, whose black background would otherwise cover the column
        // lines.
        DrawHeader(pMem, FALSE);
        const int p = m_scrollBar.GetPos();
        CFont* pOld = pMem->SelectObject(&m_font);
        // Shows one page from the scroll position: position 2 and 13 rows a page put rows 2 to 14
        // into slots 0 to 12.
        for (int i = p; i < m_nRowCount && i - p <= m_nPageRows - 1; ++i)
            DrawClassRow(pMem, i - p, m_rows[static_cast<size_t>(i)]);
        pMem->SelectObject(pOld);
        DrawHeader(pMem, TRUE);
        m_scrollBar.m_bVisible = TRUE;
        m_scrollBar.Draw(pMem);
    });
}

void CPKTJTableBlock::DrawClassRow(CDC* pDC, int nSlot, const SizeClassRow& row)
{
    const int left = m_rect.left, w = m_rect.Width();
    // Slots are the row height plus 2 apart, and the extra pixel clears the line under the
    // heading. With a row height of 13, slot 2 starts 31 pixels below m_rcRows.top.
    const int y = m_rcRows.top + (m_nRowHeight + 2) * nSlot + 1;
    const CRect rcRow(left + 1, y, m_rcScroll.left, y + m_nRowHeight + 2);
    pDC->FillSolidRect(&rcRow, RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(g_colorTable[COLORIDX_DATE_TIME]);
    // These edges lie one pixel right of the separators x1 and x2 in DrawHeader: for left 0 and
    // width 150 they are 61 and 101 against 60 and 100. Both places have to change together.
    const int c1 = left + 1 + w / 3 + 10;
    const int c2 = c1 + w / 3 - 10;
    // Each figure ends clear of its column's separator.
    Text(pDC, PKTJClassLabel(row.classLow), CRect(left + 1, rcRow.top, c1 - kLineGap, rcRow.bottom),
         DT_RIGHT | DT_VCENTER);
    CString str;
    str.Format("%ld", static_cast<long>(row.volume));
    Text(pDC, str, CRect(c1 + 1, rcRow.top, c2 - kLineGap, rcRow.bottom), DT_RIGHT | DT_VCENTER);
    // The two factors amount to a division by 100, so 1250 prints as 12.50.
    str.Format("%0.02f", static_cast<float>(row.shareX10000) / 1000.0f * 10.0f);
    // The share ends clear of the scroll bar, which is drawn over the rows.
    Text(pDC, str + "%", CRect(c2 + 1, rcRow.top, m_rcScroll.left - 3, rcRow.bottom), DT_RIGHT | DT_VCENTER);
}

// Computes the tab and row rectangles on both passes and paints only when bPaint is set. The tab
// rectangles also serve LButtonUp as click areas.
void CPKTJTableBlock::DrawHeader(CDC* pDC, BOOL bPaint)
{
    const int left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    const int w = m_rect.Width();
    const int dh = L2DigitCell().cy;
    CFont* pOldFont = pDC->SelectObject(&m_font);
    // Two tabs, each its caption and a margin wide, inside the block's
    // right edge (a tab ending on it lost the last pixels of "逐单").
    const int nTab = pDC->GetTextExtent("逐笔").cx + 6;
    // Placed from the right edge inwards, so the trade tab depends on the order tab and has to be
    // set second.
    m_rcTabOrder.SetRect(right - 2 - nTab, top, right - 2, top + m_nRowHeight);
    m_rcTabTrade.SetRect(m_rcTabOrder.left - nTab, top, m_rcTabOrder.left, top + m_nRowHeight);
    int y = top + m_nRowHeight;
    const int nSummaryTop = y;
    y += 4 * (dh + 1);
    const int nHeadTop = y + 1;
    const int nHeadBottom = nHeadTop + dh + 1;
    // With top 0, row height 13 and digit height 12, the summary covers 13 to 65, the heading
    // starts at 66 and the rows at 80.
    m_rcRows.SetRect(left, nHeadBottom + 1, right, bottom);
    if (!bPaint) {
        pDC->SelectObject(pOldFont);
        return;
    }
    pDC->SetBkMode(TRANSPARENT);
    // The grey fill marks the selected tab and has to come before the captions.
    pDC->FillSolidRect(m_bTradeMode ? &m_rcTabTrade : &m_rcTabOrder, RGB(151, 151, 151));
    pDC->SetTextColor(RGB(238, 251, 84));
    Text(pDC, "逐笔", m_rcTabTrade, DT_CENTER | DT_VCENTER);
    pDC->SetTextColor(RGB(70, 58, 58));
    Text(pDC, "逐单", m_rcTabOrder, DT_CENTER | DT_VCENTER);
    {
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* pOld = pDC->SelectObject(&red);
        L2Line(pDC, left, m_rcTabTrade.bottom, right, m_rcTabTrade.bottom);
        L2Line(pDC, m_rcTabTrade.left, top, m_rcTabTrade.left, m_rcTabTrade.bottom);
        L2Line(pDC, m_rcTabOrder.left, top, m_rcTabOrder.left, m_rcTabOrder.bottom);
        pDC->SelectObject(pOld);
    }
    // The summary rows.
    pDC->SetTextColor(kWhite);
    const BOOL bTrade = m_bTradeMode != 0;
    CString values[4];
    values[0].Format("%ld", static_cast<long>(m_nTotal));
    values[1].Format("%ld手", static_cast<long>(m_nMaxClassLots));
    values[2].Format("%ld手", static_cast<long>(m_nMaxSingle));
    // The average is held in hundredths: 1234 prints as 12.34.
    values[3].Format("%.2f手", static_cast<double>(m_nAvgLotsX100) / 100);
    const char* const labels[4] = {bTrade ? "成交统计" : "委托统计", "最大分布",
                                   bTrade ? "单笔最大成交" : "单笔最大委托", bTrade ? "平均成交量" : "平均委托量"};
    for (int r = 0; r < 4; ++r) {
        const int ry = nSummaryTop + r * (dh + 1);
        Text(pDC, labels[r], CRect(left, ry, right - w / 3, ry + dh + 1), DT_LEFT | DT_VCENTER);
        // The figure ends clear of the line on the block's right edge.
        Text(pDC, values[r], CRect(right - w / 3, ry, right - kLineGap, ry + dh + 1), DT_RIGHT | DT_VCENTER);
        // The largest class has two parts, its label in the eight cells left of the figure and the
        // volume in the figure column.
        if (r == 1) {
            const int lw = L2ListCellWidth();
            Text(pDC, PKTJSummaryClassLabel(m_nMaxClassLow),
                 CRect(right - w / 3 - 8 * lw, ry, right - w / 3, ry + dh + 1), DT_RIGHT | DT_VCENTER);
        }
    }
    // The column heading.
    CPen grey(PS_SOLID, 1, kGrey);
    CPen* pOldPen = pDC->SelectObject(&grey);
    L2Line(pDC, left, nHeadTop, right, nHeadTop);
    L2Line(pDC, left, nHeadBottom + 1, right, nHeadBottom + 1);
    const int x1 = left + w / 3 + 10;
    const int x2 = x1 + w / 3 - 10;
    Text(pDC, " 成交手数", CRect(left, nHeadTop, x1, nHeadBottom), DT_LEFT | DT_VCENTER);
    Text(pDC, " 成交量", CRect(x1, nHeadTop, x2, nHeadBottom), DT_LEFT | DT_VCENTER);
    Text(pDC, " 比例", CRect(x2, nHeadTop, right, nHeadBottom), DT_LEFT | DT_VCENTER);
    // Both separators run through the rows to the bottom of the pane.
    L2Line(pDC, x1, nHeadTop, x1, bottom);
    L2Line(pDC, x2, nHeadTop, x2, bottom);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
}

// -- CPKTJBigBlock

CPKTJBigBlock::CPKTJBigBlock()
    : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())),
      m_dwDataID2(static_cast<DWORD>(GetDataTables().NextRequestSerial())),
      m_pTradeStats(std::make_unique<PKTJStatRecord>()),
      m_pOrderStats(std::make_unique<PKTJStatRecord>())
{
}

CPKTJBigBlock::~CPKTJBigBlock() = default;

void CPKTJBigBlock::Init()
{
    m_pChartBlock.reset();
    // Both children receive the same two records, which this block owns. Replacing a record later
    // would leave the children with dangling pointers; replies are therefore decoded into the
    // existing ones.
    m_pTableBlock = std::make_unique<CPKTJTableBlock>(m_pTradeStats.get(), m_pOrderStats.get());
    m_pTableBlock->Init();
    m_pChartBlock = std::make_unique<CPKTJChartBlock>(m_pTradeStats.get(), m_pOrderStats.get());
    m_pChartBlock->Init();
    AdoptBlocks(this, {m_pTableBlock.get(), m_pChartBlock.get()});
}

void CPKTJBigBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // Measured in the view's own font, none selected.
    const int cx = MeasureInView("   成交手数 成交量 比例", nullptr).cx;
    // The table takes 1.3 times the width of its heading text and the charts get the rest: a text
    // 130 pixels wide gives a table of 169. Without a view the measured width is 0 and the charts
    // get the whole pane.
    m_rcTable.SetRect(static_cast<int>(right - 1.3 * cx), top, right, bottom);
    if (m_pTableBlock) m_pTableBlock->SetRect(m_rcTable.left, top, right, bottom);
    m_rcChart.SetRect(left, top, m_rcTable.left, bottom);
    if (m_pChartBlock) m_pChartBlock->SetRect(left, top, m_rcTable.left, bottom);
}

void CPKTJBigBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    if (m_pTableBlock) m_pTableBlock->Draw(pDC, bErase);
    if (m_pChartBlock) m_pChartBlock->Draw(pDC, bErase);
    CPen pen(PS_SOLID, 1, kGrey);
    CPen* pOld = pDC->SelectObject(&pen);
    // Drawn after both children, on the last pixel column of the chart area, where the charts
    // would otherwise paint over it.
    L2Line(pDC, m_rcChart.right - 1, m_rect.top, m_rcChart.right - 1, m_rect.bottom);
    pDC->SelectObject(pOld);
}

void CPKTJBigBlock::AddData()
{
    BYTE body[4];
    // One body serves both requests; the replies are told apart by their serials.
    const int n = BuildCodeRequest(body, m_nStockId);
    L2SendRequest(m_dwDataID, MSG_TRADE_STATS, body, n);
    L2SendRequest(m_dwDataID2, MSG_ORDER_STATS, body, n);
}

void CPKTJBigBlock::RemoveData()
{
    if (m_pTableBlock) m_pTableBlock->RemoveData();
    if (m_pChartBlock) m_pChartBlock->RemoveData();
    WithdrawRequest(m_dwDataID);
    WithdrawRequest(m_dwDataID2);
}

// Both children reload whichever record changed, since each of them reads from both. They reload
// even while the pane is hidden, so their figures are current when it is shown again.
BOOL CPKTJBigBlock::TakeStats(PKTJStatRecord& record, const BYTE* pBody, int nLength, BOOL bDraw)
{
    // Neither child is reloaded or redrawn for a reply that does not decode.
    if (!DecodePKTJReply(pBody, nLength, record)) return FALSE;
    if (m_pChartBlock) m_pChartBlock->Data(bDraw);
    if (m_pTableBlock) m_pTableBlock->Data(bDraw);
    if (bDraw && !m_bHide) {
        CBlockDC dc;
        if (dc) Draw(dc, TRUE);
    }
    return TRUE;
}

void CPKTJBigBlock::Data(BOOL bDraw)
{
    // The two replies are handled independently, so one record can be filled and shown while the
    // other is still outstanding.
    if (CSockData* pData = TakeReply(m_dwDataID)) TakeStats(*m_pTradeStats, pData->m_pReply, pData->m_nReplyLen, bDraw);
    if (CSockData* pData = TakeReply(m_dwDataID2)) TakeStats(*m_pOrderStats, pData->m_pReply, pData->m_nReplyLen, bDraw);
}

void CPKTJBigBlock::SetStockId(long nFullCode)
{
    // The standing requests of the old serials would go on being answered
    // for nobody: they are withdrawn before the new serials are drawn.
    WithdrawRequest(m_dwDataID);
    WithdrawRequest(m_dwDataID2);
    // Data asks only for the current serials, so a late reply to the former stock is not taken for
    // the new one.
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    m_dwDataID2 = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    CBlockBase::SetStockId(nFullCode);
}

void CPKTJBigBlock::LButtonDown(CPoint pt)
{
    // Both children get the click and test the point against their own areas.
    if (m_pTableBlock) m_pTableBlock->LButtonDown(pt);
    if (m_pChartBlock) m_pChartBlock->LButtonDown(pt);
}

void CPKTJBigBlock::LButtonUp(CPoint pt)
{
    if (m_pTableBlock) m_pTableBlock->LButtonUp(pt);
    if (m_pChartBlock) m_pChartBlock->LButtonUp(pt);
}

void CPKTJBigBlock::MouseMove(CPoint pt)
{
    if (m_pTableBlock) m_pTableBlock->MouseMove(pt);
}

int CPKTJBigBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The table sees the wheel only over its own area, while the base class gets it in either case
    // and supplies the result.
    if (m_pTableBlock && m_rcTable.PtInRect(pt)) m_pTableBlock->MouseWheel(nFlags, zDelta, pt);
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}
