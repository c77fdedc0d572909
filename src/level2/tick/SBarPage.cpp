// The restoration page of the tick-detail block: layout, title and legend,
// header and row frames, the rows with their merged cells, the back button
// and the scroll bar's mouse handling.
#include <algorithm>
#include <cmath>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "level2/tick/Level2Settings.h"
#include "level2/tick/SBarBlock2.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

COLORREF Slot(int n) { return g_colorTable[n]; }

// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX makes an ampersand in
// a text print as it stands, so each of the three alignments carries these flags.
constexpr UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The index is the column number: entry k sits between xs[k] and xs[k + 1] in DrawPageGrid, and
// DrawPageRows addresses its cells by the same numbers, for instance 3 for the buy side and 5 for
// the sell side. Reordering means changing both.
const char* const kHeaders[7] = {"序号", "成交时间", "成交价格", "买盘", "成交描述", "卖盘", "成交金额"};

// Falls back to 8 by 16 pixels while there is no block host, so the layout can still be computed.
CSize CharCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// Shares to lots of 100. The division is done in float so that an odd remainder reaches the
// rounding: 1250 shares go in as 12.5 rather than as a truncated 12.
long Lots(int nShares) { return RoundToLong(static_cast<float>(nShares) / 100); }

// The price is in thousandths and the result in units of ten thousand: 500 shares at 12340 give
// 6170000 / 1000 / 10000, shown as "0.6170万". Both factors become float before the product, which
// could overflow an int on a large trade.
CString Amount(int nQty, int nPrice)
{
    const float f = static_cast<float>(nQty) * static_cast<float>(nPrice) / 1000 / 10000;
    CString s;
    s.Format("%.04f万", f);
    return s;
}

// When the view has no font for the index, the font already selected stays in use. The previous
// font is not returned, so the drawing methods fetch it beforehand and put it back themselves.
void SelectFont(CDC* pDC, int nIndex)
{
    if (CFont* pFont = GetViewFont(nIndex)) pDC->SelectObject(pFont);
}

}  // namespace

// Computes the geometry that the drawing methods read, so it has to run before the page is drawn.
// The 21 pixels taken off the right are kept out of the table's width.
void CSBarBlock2::SetPageRect(int left, int top, int right, int bottom)
{
    m_rect.SetRect(left, top, right, bottom);
    // The table needs 32 row heights: 2 for the title, 2 for the header and 28 for the trades.
    // Dividing by 34 leaves two spare at the bottom, and the minimum of 1 keeps a tiny area from
    // giving rows of no height.
    const int h = std::max((bottom - top) / 34, 1);
    m_nRowHeight = h;
    // Nine units for seven columns, because both side columns take one and a half and the
    // description takes two. A page 921 wide gives (921 - 21) / 9 = 100 pixels a unit.
    m_nColWidth = (right - 21 - left) / 9;
    m_rcTitle.SetRect(left, top, right - 21, top + 2 * h);
    m_rcBack.SetRect(right - 21 - (right - left) / 20, top + h / 2, right - 21, top + h / 2 + h);
    m_nRowsPerPage = SBAR_PAGE_ROWS;
    const int s = CharCell().cx;
    const int x = right - 21 - s + 2;
    // Starts just under the title and ends 30 row heights below it, level with the end of the 2
    // header and 28 trade rows.
    m_rcScrollBar.SetRect(x, m_rcTitle.bottom + 1, x + 21, m_rcTitle.bottom + 30 * h);
    m_scrollBar.SetRect(m_rcScrollBar.left, m_rcScrollBar.top, m_rcScrollBar.right, m_rcScrollBar.bottom);
    m_scrollBar.SetRange(m_nReceived, SBAR_PAGE_ROWS);
    // Starts at the newest rows: with 100 trades received the position is 72, which shows rows 72
    // to 99. With fewer than a page it stays 0 instead of going negative.
    m_scrollBar.SetPos(m_nReceived < SBAR_PAGE_ROWS ? 0 : m_nReceived - SBAR_PAGE_ROWS);
    m_scrollBar.m_bVisible = TRUE;
    if (!GetLevel2Settings().m_nTranOneSecond) ReSortNewTranExs(-1);
}

// Builds the whole page off screen before it is shown. The background has to come first; the grid
// step also draws the rows and the scroll bar, and the back button goes last because it lies over
// the title's right end.
void CSBarBlock2::DrawPage(CDC* pDC)
{
    // Skipped while the bar is held, so that a repaint during a drag does not reset the position
    // the user is choosing.
    if (!m_bScrollHeld) UpdatePageScroll();
    DrawOffScreen(pDC, m_rect, [this](CDC* pMem) {
        pMem->FillSolidRect(&m_rect, 0);
        DrawPageTitle(pMem);
        DrawPageGrid(pMem);
        DrawBackButton(pMem);
    });
}

void CSBarBlock2::DrawPageTitle(CDC* pDC)
{
    const CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_strPageTitle.Format("%s 盘口还原", pGoods ? pGoods->GetName().GetString() : "");
    CFont* pOldFont = pDC->GetCurrentFont();
    pDC->SetBkMode(TRANSPARENT);
    SelectFont(pDC, VIEW_FONT_BOLD_VALUE);
    pDC->SetTextColor(PAGE_TITLE_TEXT);
    DrawBlockText(pDC, m_strPageTitle, m_rcTitle, kLeft);

    // The legend in the title's middle band.
    const int h = m_nRowHeight, c = m_nColWidth, w = CharCell().cx;
    // Half a row is cut off above and below, which leaves a band one row high, level with the back
    // button.
    const int top = m_rcTitle.top + h / 2, bottom = m_rcTitle.bottom - h / 2;
    int x = m_rcTitle.left + static_cast<int>(2.5 * c);
    SelectFont(pDC, VIEW_FONT_NAME);
    pDC->SetTextColor(Slot(COLORIDX_SYSTEM_TEXT));
    const struct
    {
        COLORREF cr;
        const char* text;
    } swatches[2] = {{PAGE_BUY_FILL, "还原的买单"}, {PAGE_SELL_FILL, "还原的卖单"}};
    // Each entry takes a swatch two characters wide, a gap of one character and a text one column
    // unit wide; x carries the running left edge on to the callout.
    for (const auto& sw : swatches) {
        CRect rcSwatch(x, top, x + 2 * w, bottom);
        pDC->FillSolidRect(&rcSwatch, sw.cr);
        x = rcSwatch.right + w;
        CRect rcText(x, top, x + c, bottom);
        DrawBlockText(pDC, sw.text, rcText, kLeft);
        x = rcText.right;
    }
    CRect rcCallout(x, top, x + 3 * w, bottom);
    // The legend's callout: a white outline filled dark blue, white dots.
    CPen whitePen(PS_SOLID, 3, 0xFFFFFF);
    CBrush fill(PAGE_CALLOUT_FILL);
    CPen* pOldPen = pDC->SelectObject(&whitePen);
    CBrush* pOldBrush = pDC->SelectObject(&fill);
    pDC->RoundRect(&rcCallout, CPoint(4, 4));
    // The pen and brush are locals, and GDI objects must not be destroyed while still selected, so
    // the old ones go back before the scope ends. The small font below is handled the same way.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    CFont small;
    small.CreateFont(8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    CFont* pPrev = pDC->SelectObject(&small);
    pDC->SetTextColor(0xFFFFFF);
    DrawBlockText(pDC, "。。。", rcCallout, kCentre);
    pDC->SelectObject(pPrev);
    x = rcCallout.right + w;
    // The right limit leaves a column unit and a character free for the back button. On a narrow
    // page that limit can fall left of x, and the maximum then gives an empty rectangle instead of
    // an inverted one.
    CRect rcNote(x, top, std::max(x, m_rcTitle.right - c - w), bottom);
    pDC->SetTextColor(PAGE_TITLE_TEXT);
    pDC->SetBkMode(OPAQUE);
    pDC->SetBkColor(0);
    DrawBlockText(pDC, "当前委托此次被成交手数", rcNote, kLeft);
    pDC->SetBkMode(TRANSPARENT);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Draws the header and the frame for 28 rows however few trades there are, so an empty book still
// shows a framed page. The rows come after the frame, and the scroll bar last, over the lines at
// its left edge.
void CSBarBlock2::DrawPageGrid(CDC* pDC)
{
    const int h = m_nRowHeight, c = m_nColWidth;
    const int x0 = m_rcTitle.left;
    const int nHeaderTop = m_rcTitle.bottom, nHeaderBottom = m_rcTitle.bottom + 2 * h;
    // Column edges, which must stay equal to those in DrawPageRows or the cells leave their
    // headers. With x0 = 0 and c = 100 they are 0, 100, 200, 300, 450, 650, 800 and 900.
    const int xs[8] = {x0, x0 + c, x0 + 2 * c, x0 + 3 * c, x0 + 9 * c / 2, x0 + 13 * c / 2, x0 + 8 * c, x0 + 9 * c};
    CPen grid(PS_SOLID, 1, PAGE_GRID);
    CPen* pOldPen = pDC->SelectObject(&grid);
    CFont* pOldFont = pDC->GetCurrentFont();
    SelectFont(pDC, VIEW_FONT_CAPTION);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Slot(COLORIDX_SYSTEM_HINT));
    for (int k = 0; k < 7; ++k) {
        CRect rcHead(xs[k], nHeaderTop, xs[k + 1], nHeaderBottom);
        DrawBlockText(pDC, kHeaders[k], rcHead, kCentre);
    }
    for (int k = 0; k <= 7; ++k) Line(pDC, xs[k], nHeaderTop, xs[k], nHeaderBottom);
    Line(pDC, x0, nHeaderTop, m_rcScrollBar.left, nHeaderTop);
    Line(pDC, x0, nHeaderBottom, m_rcScrollBar.left, nHeaderBottom);
    for (int r = 0; r < SBAR_PAGE_ROWS; ++r) {
        const int y = nHeaderBottom + r * h;
        Line(pDC, x0 + 1, y, x0 + 1, y + h);
        Line(pDC, m_rcScrollBar.left, y, m_rcScrollBar.left, y + h);
    }
    const int yEnd = nHeaderBottom + SBAR_PAGE_ROWS * h;
    Line(pDC, x0, yEnd, m_rcScrollBar.left, yEnd);
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
    DrawPageRows(pDC, m_scrollBar.GetPos());
    m_scrollBar.Draw(pDC);
}

// Decides a row's content without drawing, so it depends only on the book, the settings and the
// colour table. An index outside the book gives an empty plan. The caller passes the group's first
// row on this page, which may come after the group's real start.
PageRowPlan CSBarBlock2::PlanPageRow(int i, int nFirst, int nGroupFirst) const
{
    PageRowPlan plan;
    const std::vector<TranExRow>& rows = m_book.m_rows;
    const int n = static_cast<int>(rows.size());
    if (i < 0 || i >= n) return plan;
    const int nLast = std::min(nFirst + SBAR_PAGE_ROWS, n) - 1;
    const TranExRow& S = rows[i];
    const TranExRow* U = i + 1 < n ? &rows[i + 1] : nullptr;
    const BOOL W = i == nLast;
    const TranExRow& V = rows[GetGroupEnd(i)];
    // Joined quantities are read from T. On the page's last row T is the group's end, even if that
    // lies below the page, so a group cut off by the page edge still shows the figures of its end
    // row.
    const TranExRow& T = W ? V : S;
    const BOOL R = S.m_strDir == "买入";
    const CString b = S.m_strDir == "未知" ? CString("平盘") : S.m_strDir;
    const int N = GetSingleGroupPos(i), O = GetMultiGroupPos(i);
    int P = N, Q = O;
    if (i == nFirst) {
        if (P == 1) P = 0;
        else if (Q == 1) Q = 0;
    }
    plan.bGroupEnds = !U || U->m_bGroupStart;
    const BOOL bEndsOnPage = W || (U && U->m_bGroupStart);
    plan.bInGroup = P != -1 || Q != -1;
    // One row draws the merged cells for the whole group: its last one on the page. With the page
    // at row 10 and a group of rows 8 to 12, rows 10 and 11 draw no merged cell and row 12 draws
    // one reaching from row 10 to 12.
    plan.bDrawMerged = plan.bInGroup && bEndsOnPage;
    plan.nMergeFrom = std::max(nGroupFirst, nFirst);

    const int nIndex = S.m_cur.m_nSecondIndex;
    const int t = S.m_cur.m_nTime;
    // The time is packed as HHMMSS, so 93005 prints as 09:30:05. The full time appears at the
    // first trade of a second and at the top of the page, where it would otherwise be unknown;
    // other rows show their number within the second.
    if (i == nFirst || nIndex == 1) plan.strTime.Format(" %02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
    else plan.strTime.Format(nIndex > 9 ? "%d" : " %d", nIndex);

    const int nKind = S.m_cur.GetOrderKind();
    const long nTradeLots = Lots(S.m_cur.m_nQty);
    const int nHighlight = GetLevel2Settings().m_nPankouHilightCount;
    const COLORREF crSide = R ? PAGE_BUY_FILL : b == "卖出" ? PAGE_SELL_FILL : 0xFFFFFF;
    auto lots = [&](long v) {
        PageSideCell cell;
        cell.nKind = PageSideCell::LOTS;
        cell.nLots = v;
        return cell;
    };
    // The figure shown and the figure that decides the highlight are separate, since an order's
    // size can exceed what has traded. The threshold itself does not highlight: with a setting of
    // 500, it takes 501 lots.
    auto merged = [&](long nShown, long nDeciding) {
        PageSideCell cell;
        cell.nKind = PageSideCell::MERGED;
        cell.nLots = nShown;
        cell.bHighlight = nDeciding > nHighlight;
        cell.crFill = cell.bHighlight ? crSide : Slot(COLORIDX_BACKGROUND);
        return cell;
    };
    // Shows the larger of the order's size and its joined quantity, but highlights by the joined
    // one. An order of 10000 shares with 3000 joined shows 100, is judged by 30 and carries a
    // callout of 30. Once the joined quantity reaches the order's size the callout is dropped.
    auto orderCell = [&](COLORREF crBubble) {
        if (Q == -1) return lots(Lots(S.m_cur.m_order.m_nOrderQty));
        const long nJoined = Lots(T.m_nJoinedOrderQty);
        PageSideCell cell = merged(std::max(Lots(T.m_cur.m_order.m_nOrderQty), nJoined), nJoined);
        if (T.m_nJoinedOrderQty < T.m_cur.m_order.m_nOrderQty) {
            cell.nBubbleLots = nJoined;
            cell.crBubble = crBubble;
        }
        return cell;
    };
    auto joinedCell = [&]() { return P == -1 ? lots(nTradeLots) : merged(Lots(T.m_nJoinedQty), Lots(T.m_nJoinedQty)); };
    // For a multiple order the order cell goes on the side opposite the trade's direction, with
    // the trade's own lots on its own side. In the other kinds the joined cell is on the trade's
    // side. A trade without direction leaves both cells empty for multiple and single orders, and
    // is laid out like a buy otherwise.
    if (nKind == ORDER_KIND_MULTIPLE) {
        if (b == "卖出") plan.buy = orderCell(PAGE_CALLOUT_FILL), plan.sell = lots(nTradeLots);
        else if (b == "买入") plan.buy = lots(nTradeLots), plan.sell = orderCell(PAGE_BUY_FILL);
    } else if (nKind == ORDER_KIND_SINGLE) {
        if (b == "买入") plan.buy = joinedCell(), plan.sell = lots(nTradeLots);
        else if (b == "卖出") plan.sell = joinedCell(), plan.buy = lots(nTradeLots);
    } else {
        if (b == "卖出") plan.buy = lots(nTradeLots), plan.sell = joinedCell();
        else plan.buy = joinedCell(), plan.sell = lots(nTradeLots);
    }

    if (b == "平盘") {
        plan.strLead = "平盘";
        plan.crLead = 0xFFFFFF;
    } else {
        plan.strLead = R ? "多方" : "空方";
        plan.crLead = R ? PAGE_BUY_FILL : PAGE_SELL_FILL;
        const CString strKind = S.m_cur.GetKindText();
        if (strKind == "单笔" || strKind == "多笔") plan.strDesc += strKind + "委托";
        // A single order reads as active, and so does a multiple one at position 0 of its group;
        // later rows of that group and the remaining kinds read as passive.
        plan.strDesc += nKind == ORDER_KIND_SINGLE || (nKind == ORDER_KIND_MULTIPLE && O == 0) ? "主动" : "被动";
        if (strKind == "隐性") plan.strDesc += "隐性";
        plan.strDesc += S.m_strDir;
    }

    // Inside a group the amount stays empty except on the row that draws the merged cells. There
    // it is the joined quantity times that row's own price.
    if (!plan.bInGroup) plan.strAmount = Amount(S.m_cur.m_nQty, S.m_cur.m_nPrice);
    else if (plan.bDrawMerged)
        plan.strAmount = Amount(O != -1 ? T.m_nJoinedOrderQty : T.m_nJoinedQty, S.m_cur.m_nPrice);
    return plan;
}

namespace {

// The integer part in the list font right-aligned in the left half, the
// fraction in the fraction font left-aligned in the right half.
void DrawSplitPrice(CDC* pDC, int nPrice, BOOL bThreeDecimals, const CRect& rc, COLORREF cr)
{
    long long v = std::llabs(static_cast<long long>(nPrice));
    long long nInt = v / 1000, nFrac = v % 1000;
    // Rounds thousandths to hundredths and carries into the integer part: 12345 gives 12 and 35,
    // while 12996 gives a fraction of 100, which becomes 13 and 00.
    if (!bThreeDecimals) {
        nFrac = (nFrac + 5) / 10;
        if (nFrac >= 100) nInt += 1, nFrac -= 100;
    }
    CString strInt, strFrac;
    strInt.Format("%d", static_cast<int>(nInt));
    strFrac.Format(bThreeDecimals ? "%03d" : "%02d", static_cast<int>(nFrac));
    pDC->SetTextColor(cr);
    const int xm = (rc.left + rc.right) / 2;
    SelectFont(pDC, VIEW_FONT_VALUE);
    DrawBlockText(pDC, strInt, CRect(rc.left, rc.top, xm, rc.bottom), kRight);
    SelectFont(pDC, VIEW_FONT_THIN);
    DrawBlockText(pDC, strFrac, CRect(xm, rc.top, rc.right, rc.bottom), kLeft);
}

// The "成交%d" callout over a merged cell.
void DrawTradeBubble(CDC* pDC, long nLots, COLORREF crFill, CPoint ptCentre, int nLineHeight)
{
    CString s;
    s.Format("成交%d", static_cast<int>(nLots));
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    CFont* pOld = pDC->SelectObject(&font);
    // Measured after the callout's font is selected, as the extent depends on the current font.
    const CSize sz = pDC->GetTextExtent(s);
    // Begins at the given x and grows to the right, with its bottom 2 pixels below the point half
    // a line above the centre. For a centre y of 100, a line height of 16 and text 12 high it
    // spans 80 to 94.
    CRect rc(ptCentre.x, ptCentre.y - nLineHeight / 2 - sz.cy, ptCentre.x + sz.cx + 6,
             ptCentre.y - nLineHeight / 2 + 2);
    pDC->FillSolidRect(&rc, crFill);
    pDC->SetTextColor(0xFFFFFF);
    DrawBlockText(pDC, s, rc, kCentre);
    pDC->SelectObject(pOld);
}

}  // namespace

// Draws from top to bottom, and the merged cells rely on that order: a group's last row paints
// over the rows already drawn above it. A negative position counts as 0, and a short book ends the
// loop early.
void CSBarBlock2::DrawPageRows(CDC* pDC, int nPos)
{
    const int n = static_cast<int>(m_book.m_rows.size());
    if (n == 0) return;
    const int h = m_nRowHeight, c = m_nColWidth, w = CharCell().cx;
    const int x0 = m_rcTitle.left;
    const int xs[8] = {x0, x0 + c, x0 + 2 * c, x0 + 3 * c, x0 + 9 * c / 2, x0 + 13 * c / 2, x0 + 8 * c, x0 + 9 * c};
    const int nFirst = std::max(0, nPos);
    const int nEnd = std::min(nFirst + SBAR_PAGE_ROWS, n);
    const int yTop = m_rcTitle.bottom + 2 * h;
    CFont* pOldFont = pDC->GetCurrentFont();
    CPen grid(PS_SOLID, 1, PAGE_GRID);
    CPen* pOldPen = pDC->SelectObject(&grid);
    pDC->SetBkMode(TRANSPARENT);
    int nGroupFirst = nFirst;
    for (int i = nFirst; i < nEnd; ++i) {
        const TranExRow& S = m_book.m_rows[i];
        // The page's top row counts as a group start even if its group began earlier, so a merged
        // cell never reaches above the first row.
        if (i == nFirst || S.m_bGroupStart) nGroupFirst = i;
        const PageRowPlan plan = PlanPageRow(i, nFirst, nGroupFirst);
        const int y = yTop + (i - nFirst) * h;
        auto cell = [&](int k) { return CRect(xs[k], y, xs[k + 1], y + h); };
        // 序号
        CString strSeq;
        strSeq.Format("%d", S.m_cur.m_nSeq);
        SelectFont(pDC, VIEW_FONT_VALUE);
        pDC->SetTextColor(Slot(COLORIDX_DATE_TIME));
        CRect rcSeq = cell(0);
        rcSeq.right -= 2 * w;
        DrawBlockText(pDC, strSeq, rcSeq, kRight);
        // 成交时间
        CRect rcTime = cell(1);
        // The right edge lies four characters past the middle, which centres an eight-character
        // time. Right alignment then lines up the shorter numbers within the second with the end
        // of the times.
        rcTime.right = (rcTime.left + rcTime.right) / 2 + 4 * w;
        rcTime.left = cell(1).left;
        DrawBlockText(pDC, plan.strTime, rcTime, kRight);
        // 成交价格
        const LONG nCmp = FloatCompare(static_cast<float>(S.m_cur.m_nPrice) / 1000, m_fPrevClose);
        const COLORREF crPrice = nCmp == 0 ? Slot(COLORIDX_QUOTE_FLAT) : nCmp > 0 ? Slot(COLORIDX_RISE) : Slot(COLORIDX_FALL);
        DrawSplitPrice(pDC, S.m_cur.m_nPrice, m_bThreeDecimals, cell(2), crPrice);
        // 买盘 and 卖盘
        const int nMergeTop = yTop + (plan.nMergeFrom - nFirst) * h;
        auto drawSide = [&](const PageSideCell& side, int k) {
            SelectFont(pDC, VIEW_FONT_VALUE);
            CString s;
            s.Format("%ld", side.nLots);
            if (side.nKind == PageSideCell::LOTS) {
                CRect rc = cell(k);
                rc.DeflateRect(1, 1);
                pDC->FillSolidRect(&rc, Slot(COLORIDX_BACKGROUND));
                pDC->SetTextColor(Slot(COLORIDX_CUR_VOLUME));
                DrawBlockText(pDC, s, rc, kCentre);
            } else if (side.nKind == PageSideCell::MERGED && plan.bDrawMerged) {
                const BOOL bMulti = S.m_cur.GetOrderKind() == ORDER_KIND_MULTIPLE;
                // Spans from the group's first row on the page to the bottom of this one. For the
                // third to fifth rows at 20 pixels each, that is yTop + 42 to yTop + 98.
                CRect rc(xs[k] + (bMulti ? 1 : 2), nMergeTop + 2, xs[k + 1] - 2, y + h - 2);
                pDC->FillSolidRect(&rc, side.crFill);
                pDC->SetTextColor(side.bHighlight ? Slot(COLORIDX_BACKGROUND) : Slot(COLORIDX_CUR_VOLUME));
                DrawBlockText(pDC, s, rc, kCentre);
                if (side.nBubbleLots >= 0)
                    DrawTradeBubble(pDC, side.nBubbleLots, side.crBubble,
                                    CPoint(rc.CenterPoint().x + c / 4, rc.CenterPoint().y), m_nLineHeight);
            }
        };
        drawSide(plan.buy, 3);
        drawSide(plan.sell, 5);
        // 成交描述
        SelectFont(pDC, VIEW_FONT_NAME);
        CRect rcDesc = cell(4);
        // Lead and rest are measured together in the font that draws them, so the two pieces are
        // centred as one text.
        const int nWidth = pDC->GetTextExtent(plan.strLead).cx + pDC->GetTextExtent(plan.strDesc).cx;
        const int xText = (rcDesc.left + rcDesc.right - nWidth) / 2;
        pDC->SetTextColor(plan.crLead);
        CRect rcLead(xText, y, rcDesc.right, y + h);
        DrawBlockText(pDC, plan.strLead, rcLead, kLeft);
        if (!plan.strDesc.IsEmpty()) {
            CRect rcRest(xText + pDC->GetTextExtent(plan.strLead).cx, y, rcDesc.right, y + h);
            DrawBlockText(pDC, plan.strDesc, rcRest, kLeft);
        }
        // 成交金额
        CRect rcAmount = cell(6);
        if (plan.bInGroup) {
            CRect rcFill = rcAmount;
            rcFill.DeflateRect(1, 1);
            pDC->FillSolidRect(&rcFill, Slot(COLORIDX_BACKGROUND));
            // The amount is centred over the group's full height, so its text can fall in rows
            // above. It has to wait for the last row, since each row in a group fills its own
            // amount cell and would wipe out text drawn earlier.
            if (plan.bDrawMerged) rcAmount.top = nMergeTop;
        }
        if (!plan.strAmount.IsEmpty()) {
            SelectFont(pDC, VIEW_FONT_VALUE);
            pDC->SetTextColor(Slot(COLORIDX_CUR_VOLUME));
            DrawBlockText(pDC, plan.strAmount, rcAmount, kCentre);
        }
        // Grid lines between the columns; only a group's end closes it below.
        for (int k = 0; k <= 7; ++k) Line(pDC, xs[k], y, xs[k], y + h);
        if (plan.bGroupEnds) Line(pDC, x0, y + h, m_rcScrollBar.left, y + h);
        Line(pDC, m_rcScrollBar.left, y, m_rcScrollBar.left, y + h);
    }
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CSBarBlock2::DrawBackButton(CDC* pDC)
{
    const CRect& rc = m_rcBack;
    const COLORREF crFill = Slot(m_bBackHover ? 49 : 47);
    // Two overlapping fills, one inset by 2 pixels at the sides and one at top and bottom, leave
    // the corners unpainted and so make the button look rounded.
    CRect rcWide(rc.left + 2, rc.top, rc.right - 2, rc.bottom);
    CRect rcTall(rc.left, rc.top + 2, rc.right, rc.bottom - 2);
    pDC->FillSolidRect(&rcWide, crFill);
    pDC->FillSolidRect(&rcTall, crFill);
    CFont* pOldFont = pDC->GetCurrentFont();
    SelectFont(pDC, VIEW_FONT_NAME);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Slot(m_bBackHover ? 50 : 48));
    DrawBlockText(pDC, "返回", rc, kCentre);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CSBarBlock2::LButtonDown(CPoint pt)
{
    if (m_nMode == SBAR_MODE_TICK_LIST) return;
    m_scrollBar.LButtonDown(pt);
    // Holding needs a bar with something to scroll and a press inside it. The flag makes DrawPage
    // leave the scroll position alone from the next paint on.
    if (m_scrollBar.m_nTotal > 0 && m_scrollBar.GetRect().PtInRect(pt)) {
        m_bScrollHeld = 1;
        Redraw(FALSE);
    }
}

void CSBarBlock2::LButtonUp(CPoint pt)
{
    if (m_nMode == SBAR_MODE_TICK_LIST) return;
    // The redraw comes before the flag is cleared, so a page painted by it keeps the position
    // where the drag ended.
    if (m_scrollBar.LButtonUp(pt)) Redraw(FALSE);
    if (m_scrollBar.GetRect().PtInRect(pt)) m_bScrollHeld = 0;
}

void CSBarBlock2::MouseMove(CPoint pt)
{
    if (m_nMode == SBAR_MODE_TICK_LIST) return;
    // Repaints only when the bar reports a change, so plain mouse movement over the page costs no
    // redraw.
    if (m_scrollBar.MouseMove(pt) != 0) Redraw(FALSE);
}
