// Geometry and drawing of the index quote block's seven layouts, and the
// fitting of a sector index's title into its header row.
#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/ClockBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr UINT kVLeft = 0x24;
constexpr UINT kCentre = 0x25;
constexpr UINT kVRight = 0x26;
constexpr UINT kTopLeft = 0x20;
constexpr UINT kPlain = 4;

constexpr COLORREF kBlockFill = RGB(0x1D, 0x1D, 0x1D);

CSize CharCell(BOOL bAlt)
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(bAlt) : CSize(8, 16);
}

// The compact block's title top and its two value rows (top and height):
// the title 8 pixels down and the rows on the block's thirds, but in a low
// block the title closer to the top and the rows below it, a line each.
struct CompactPlaces
{
    int nTitleTop, nRowTop, nRow;
};
CompactPlaces CompactRows(int nTop, int nHeight, int nTitle, int nLine)
{
    const int t = nHeight / 3;
    const int nMargin = std::clamp(nHeight - nTitle - 2 * nLine, 1, 8);
    const int y = std::max(nTop + t, nTop + nMargin + nTitle);
    return {nTop + nMargin, y, std::max(std::min(t, (nTop + nHeight - y) / 2), nLine)};
}

// Selects a font of the view for a scope.
class ViewFont
{
public:
    ViewFont(CDC* pDC, int nIndex) : m_pDC(pDC)
    {
        if (CFont* pFont = GetViewFont(nIndex)) m_pOld = pDC->SelectObject(pFont);
    }
    ~ViewFont()
    {
        if (m_pOld) m_pDC->SelectObject(m_pOld);
    }

private:
    CDC* m_pDC;
    CFont* m_pOld = nullptr;
};

void Text(CDC* pDC, const CString& str, const CRect& rc, UINT nFormat, COLORREF cr)
{
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, str, rc, nFormat);
}

void FrameWith(CDC* pDC, const CRect& rc, COLORREF cr)
{
    CBrush brush(cr);
    pDC->FrameRect(&rc, &brush);
}

void Line(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->SelectObject(pOld);
}

COLORREF Slot(int n)
{
    return g_colorTable[n];
}

// The stock's six-digit code and name, empty when it is not in the table.
void CodeAndName(int nFullCode, CString& strCode, CString& strName)
{
    CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    strCode.Empty();
    strName.Empty();
    if (!pGoods) return;
    strCode = pGoods->GetCodeText();
    strName = pGoods->GetName();
}

// Pixels a ticker entry's name box gives up on a screen of 1025 to 1280
// pixels, 10 on any other.
int TickerNameShrink()
{
    const int S = GetScreenWidthMetric();
    return S > 1024 && S <= 1280 ? (S - 1024) * 30 / 216 : 10;
}

// The room a ticker figure takes: its text as the cell draws it, and at
// least that of an ordinary one (so the entry keeps its layout while the
// values move), in the font selected in pDC.
int TickerFigureWidth(CDC* pDC, const CQuoteCell& cell)
{
    const float v = cell.m_fValue;
    CString strText, strLeast;
    switch (cell.m_nFieldId) {
    case FIELD_LAST:
        strLeast = cell.m_bThreeDecimals ? "0000.000" : "0000.00";
        strText = QuotePriceText(v, cell.m_bThreeDecimals);
        break;
    case FIELD_CHANGE:
        strLeast = cell.m_bThreeDecimals ? "+00.000" : "+00.00";
        strText = QuoteChangeText(v, cell.m_bThreeDecimals);
        break;
    default:
        strLeast = cell.m_bIndex ? "0000.00亿" : "00000.0";
        strText = QuoteAmountText(v, cell.m_bIndex);
        break;
    }
    return std::max(pDC->GetTextExtent(strText).cx, pDC->GetTextExtent(strLeast).cx);
}

// Space between a ticker entry's name box, its figures and its right edge
// (the next entry starts a pixel left of it).
constexpr int kTickerGap = 6;

}  // namespace

void CIndexQuoteBlock::LayoutTickerCells(CDC* pDC)
{
    if (m_arCells.size() != 3 || !pDC) return;
    const int T = m_rect.top, B = m_rect.bottom;
    const int xLeft = m_rect.left + 100 - TickerNameShrink() + kTickerGap, xRight = m_rect.right - kTickerGap;
    int w[3];
    {
        ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
        for (int i = 0; i < 3; ++i) w[i] = TickerFigureWidth(pDC, *m_arCells[i]);
    }
    // A figure the entry has no room for is left out whole (the amount
    // first, then the change), never cut or drawn over its neighbour.
    auto need = [&w](int k) {
        int n = 0;
        for (int i = 0; i < k; ++i) n += w[i] + (i ? kTickerGap : 0);
        return n;
    };
    int nShown = 3;
    while (nShown > 0 && need(nShown) > xRight - xLeft) --nShown;
    // What is left over spaces the figures evenly.
    const int g = nShown > 0 ? (xRight - xLeft - need(nShown)) / (nShown + 1) : 0;
    int x = xLeft + g;
    for (int i = 0; i < 3; ++i) {
        if (i < nShown) {
            m_arCells[i]->SetRect(x, T, x + w[i], B);
            x += w[i] + kTickerGap + g;
        } else {
            m_arCells[i]->SetRect(xRight, T, xRight, B);
        }
    }
}

void CIndexQuoteBlock::LayoutTextHeaderCells(CDC* pDC)
{
    if (m_arCells.size() != 2) return;
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    auto place = [this, T, B](size_t i, int l, int r) { m_arCells[i]->SetRect(l, T - 10, r, B - 30); };
    // What the texts need in the cells' font (nothing measured without a view).
    int nLabel = 0, nPrice = 0, nPercent = 0, nChange = 0, nGap = 0;
    if (pDC) {
        // The font goes back before the device context goes.
        ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
        nLabel = pDC->GetTextExtent("最新：").cx;
        nPrice = TickerFigureWidth(pDC, *m_arCells[0]);
        nPercent = pDC->GetTextExtent("(+22.22%)").cx;
        nChange = pDC->GetTextExtent("+22.22").cx;
        nGap = pDC->GetTextExtent("0", 1).cx;
    }
    m_bPriceLabel = TRUE;
    // The percentage ends where the date line's time does, clear of the
    // band's frame line on the strip's right edge.
    const int nRight = R - 5;
    // The price ends a third of the way along and the percentage at the
    // strip's right end, in cells that do not overlap (an index's cell
    // fills its rectangle, which took the price's last digit), when the
    // price's figure fits its third.
    const int w3 = (R - 48) / 3;
    const int nThird = L + 68 + w3;
    if (w3 >= nChange && nThird - (L + 48) >= nPrice && nRight - nThird >= nPercent) {
        place(0, L + 48, nThird);
        place(1, nThird, nRight);
        return;
    }
    // Otherwise (1024 wide, not maximised) the two side by side, after the
    // "最新：" label or, failing room, in its place; a strip too narrow for
    // both figures leaves the percentage out.
    const int nAfterLabel = std::max(L + 48, L + 5 + nLabel + nGap);
    const int nBoth = nPrice + nGap + nPercent;
    if (L + 5 + nBoth <= nRight) {
        m_bPriceLabel = nAfterLabel + nBoth <= nRight;
        place(0, m_bPriceLabel ? nAfterLabel : L + 5, nRight - nPercent - nGap);
        place(1, nRight - nPercent - nGap, nRight);
        return;
    }
    m_bPriceLabel = nAfterLabel + nPrice <= nRight;
    place(0, m_bPriceLabel ? nAfterLabel : L + 5, nRight);
    place(1, R, R);
}

void CIndexQuoteBlock::LayoutStockHeaderCells(CDC* pDC)
{
    if (m_arCells.size() != 4) return;
    const int cw = CharCell(FALSE).cx;
    // Each figure's cells in characters, the room of its label before it
    // and the space after it; a figure wider than its cells (an index of
    // four digits before the point) widens them and moves the rest along.
    static const int kCells[4] = {6, 6, 8, 12};
    static const char* const kLeast[4] = {"0000.00", "+000.00", "(+00.00%)", ""};
    int need[4] = {0, 0, 0, 0};
    if (pDC) {
        ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
        const CQuoteCell& price = *m_arCells[0];
        const CQuoteCell& change = *m_arCells[1];
        for (int i = 0; i < 4; ++i) need[i] = pDC->GetTextExtent(kLeast[i]).cx;
        need[0] = std::max(need[0], static_cast<int>(pDC->GetTextExtent(QuotePriceText(price.m_fValue, price.m_bThreeDecimals)).cx));
        need[1] = std::max(need[1], static_cast<int>(pDC->GetTextExtent(QuoteChangeText(change.m_fValue, change.m_bThreeDecimals)).cx));
        const int nGap = pDC->GetTextExtent("0", 1).cx / 2;
        for (int& w : need)
            if (w > 0) w += nGap;
    }
    const int T = m_rect.top, B = m_rect.bottom;
    int x = m_rect.left + 33 * cw;
    for (size_t i = 0; i < 4; ++i) {
        const int w = std::max(kCells[i] * cw, need[i]);
        m_arCells[i]->SetRect(x, T, x + w, B);
        x += w + 8 * cw;
    }
}

// The side list's and the statistics' figures end clear of the panel's
// frame line at its right edge, which is the window's edge on the index page
// (they ran against both); so does a compact headline's change beside the
// next pane's divider.
constexpr int kIndexPanelFigureInset = 3;
// The room between a headline figure and the label after it.
constexpr int kHeadlineLabelGap = 3;

void CIndexQuoteBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int L = left, T = top, R = right, B = bottom;
    const int W = R - L, H = B - T, mid = (T + B) / 2;
    const CSize cell = CharCell(FALSE), big = CharCell(TRUE);
    const int cw = cell.cx, lh = cell.cy, cw2 = big.cx, lh2 = big.cy;
    const size_t n = m_arCells.size();
    auto place = [this](size_t i, int l, int t, int r, int b) { m_arCells[i]->SetRect(l, t, r, b); };
    switch (m_nLayout) {
    case INDEX_LAYOUT_TICKER:
        MeasureOnScratchDC([this](CDC* pDC) { LayoutTickerCells(pDC); });
        break;
    case INDEX_LAYOUT_HEADLINE: {
        CBlockHost* pHost = GetBlockHost();
        const BOOL bMini = pHost && pHost->IsViewOverview() && (m_nStockId == 1 || m_nStockId == FULLCODE_SZ_INDEX);
        if (n == 3 && bMini) {
            const int rt = mid - lh / 2, rb = rt + lh, w = W - 140;
            // What the title and the price, change and percentage need.
            int nTitle = 0, nName = 0, nGap = 0, need[3] = {0, 0, 0};
            MeasureOnScratchDC([&](CDC* pDC) {
                {
                    ViewFont font(pDC, 14);
                    nTitle = pDC->GetTextExtent("399001 深证成指").cx + 4;
                    nName = pDC->GetTextExtent("深证成指").cx + 4;
                }
                ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
                nGap = pDC->GetTextExtent("0", 1).cx;
                need[0] = pDC->GetTextExtent("0000.00").cx;
                need[1] = pDC->GetTextExtent("+000.00").cx;
                need[2] = pDC->GetTextExtent("(+00.00%)").cx;
            });
            m_bNameOnly = FALSE;
            if (L + 140 >= L + nTitle + nGap && w / 3 >= need[0] + nGap && w / 3 >= need[1] + nGap &&
                w / 3 >= need[2] + nGap) {
                place(0, L + 140, rt, L + 140 + w / 3, rb);
                place(1, m_arCells[0]->m_rect.right, rt, m_arCells[0]->m_rect.right + w / 3, rb);
                place(2, R - w / 3, rt, R - kIndexPanelFigureInset, rb);
            } else {
                // Narrow: each value as wide as it needs plus a share of what
                // is left, after the title or, failing room, the name alone.
                const int nValues = need[0] + need[1] + need[2] + 3 * nGap;
                m_bNameOnly = W - nTitle < nValues;
                const int x0 = L + (m_bNameOnly ? nName : nTitle);
                const int nExtra = std::max(0, R - x0 - nValues) / 3;
                int x = x0;
                for (size_t i = 0; i < 3; ++i) {
                    const int r = i == 2 ? R - kIndexPanelFigureInset : x + need[i] + nGap + nExtra;
                    place(i, x, rt, r, rb);
                    x = r;
                }
            }
        } else if (n == 7) {
            // Each figure ends kHeadlineLabelGap short of its slot, so that
            // the label drawn after it stands clear of it.
            const int g = kHeadlineLabelGap;
            const int rt = mid - lh2 / 2, rb = rt + lh2;
            place(0, L + 8 * cw2, rt, L + 16 * cw2 - g, rb);
            int x = m_arCells[0]->m_rect.right + g + 4 * cw2;
            place(1, x, rt, x + 8 * cw2 - g, rb);
            x = m_arCells[1]->m_rect.right + g + 4 * cw2;
            place(2, x, rt, x + 8 * cw2 - g, rb);
            x = m_arCells[2]->m_rect.right + g + 4 * cw;
            place(3, x, T, x + 8 * cw - g, mid);
            place(4, x, mid, x + 8 * cw - g, B);
            x = m_arCells[3]->m_rect.right + g + 4 * cw;
            place(5, x, T, x + 8 * cw, mid);
            place(6, x, mid, x + 8 * cw, B);
        }
        break;
    }
    case INDEX_LAYOUT_SIDE_LIST: {
        if (n != 7) break;
        const int y0 = m_nListMode == 3 ? T + 2 : T + lh2 + 2;
        m_nRowHeight = (H - lh2) / 7;
        const int h = m_nRowHeight;
        for (size_t i = 0; i < 7; ++i)
            place(i, L + 8 * cw, y0 + static_cast<int>(i) * h, R - kIndexPanelFigureInset, y0 + (static_cast<int>(i) + 1) * h);
        break;
    }
    case INDEX_LAYOUT_MARKET_STATS: {
        if (n != 11) break;
        // Each figure on its label's row: the rows follow the title, all
        // eleven inside the block (with a large face the title took more
        // than the rows gave up, and the last row ran out at the bottom).
        const int y0 = MarketStatsTop();
        const int h = std::max(1, std::min(H / 11 - 2, (B - y0) / 11));
        m_nRowHeight = h + 2;
        for (size_t k = 0; k < 11; ++k)
            place(k, L + 8 * cw, y0 + static_cast<int>(k) * h, R - kIndexPanelFigureInset, y0 + (static_cast<int>(k) + 1) * h);
        break;
    }
    case INDEX_LAYOUT_STOCK_HEADER:
        m_rcIcon.SetRect(L + 20 * cw, T, L + 25 * cw, B);
        if (GetBlockHost()) MeasureOnScratchDC([this](CDC* pDC) { LayoutStockHeaderCells(pDC); });
        else LayoutStockHeaderCells(nullptr);
        break;
    case INDEX_LAYOUT_TEXT_HEADER:
        if (GetBlockHost()) MeasureOnScratchDC([this](CDC* pDC) { LayoutTextHeaderCells(pDC); });
        else LayoutTextHeaderCells(nullptr);
        break;
    case INDEX_LAYOUT_COMPACT: {
        if (n != 3) break;
        const CompactPlaces at = CompactRows(T, H, lh2, lh);
        const int y = at.nRowTop, t = at.nRow;
        place(0, L + 5 * cw, y, L + 14 * cw, y + t);
        place(1, L + 5 * cw, y + t, L + 14 * cw, y + 2 * t);
        place(2, L + 14 * cw, y + t, L + 23 * cw, y + 2 * t);
        break;
    }
    default: break;
    }
}

void CIndexQuoteBlock::Draw(CDC* pDC, BOOL)
{
    if (m_bHide || !pDC) return;
    pDC->FillSolidRect(&m_rect, kBlockFill);
    // A ticker or strip figure grown by a digit takes its room before it is
    // drawn.
    if (m_nLayout == INDEX_LAYOUT_TICKER) LayoutTickerCells(pDC);
    if (m_nLayout == INDEX_LAYOUT_TEXT_HEADER && GetBlockHost()) LayoutTextHeaderCells(pDC);
    if (m_nLayout == INDEX_LAYOUT_STOCK_HEADER) LayoutStockHeaderCells(pDC);
    DrawKindParts(pDC);
    const BOOL bNoTrade = HasNoTrade();
    for (CQuoteCell* p : m_arCells) {
        p->m_bNoTrade = bNoTrade;
        // A ticker or strip figure left out for want of room draws nothing.
        if ((m_nLayout == INDEX_LAYOUT_TICKER || m_nLayout == INDEX_LAYOUT_TEXT_HEADER) && p->m_rect.Width() <= 0)
            continue;
        p->m_nFullCode = m_nStockId;
        p->Draw(pDC, FALSE, 0, -1, 0, CString());
    }
}

void CIndexQuoteBlock::DrawKindParts(CDC* pDC)
{
    switch (m_nLayout) {
    case INDEX_LAYOUT_TICKER: DrawTicker(pDC); break;
    case INDEX_LAYOUT_HEADLINE: DrawHeadline(pDC); break;
    case INDEX_LAYOUT_SIDE_LIST: DrawSideList(pDC); break;
    case INDEX_LAYOUT_MARKET_STATS: DrawMarketStats(pDC); break;
    case INDEX_LAYOUT_STOCK_HEADER: DrawStockHeader(pDC); break;
    case INDEX_LAYOUT_TEXT_HEADER: DrawTextHeader(pDC); break;
    case INDEX_LAYOUT_COMPACT: DrawCompact(pDC); break;
    default: break;
    }
}

BOOL CIndexQuoteBlock::HasNoTrade() const
{
    // The block's own last price is the newest; a block without one (the
    // market statistics) reads the index record its siblings keep.
    for (const CQuoteCell* p : m_arCells)
        if (p->m_nFieldId == FIELD_LAST) return HasNoTradeToday(p->m_fValue);
    const long nCode = m_nLayout == INDEX_LAYOUT_MARKET_STATS ? GetMarketIndexCode(GetMarketByte()) : m_nStockId;
    const CGoods* pGoods = GetDataTables().FindStock(nCode);
    return HasNoTradeToday(pGoods ? pGoods->m_fValues[FIELD_LAST] : 0.0f);
}

void CIndexQuoteBlock::DrawIcon(CDC* pDC, const CDrawnPicture& up, const CDrawnPicture& down, int x, int y)
{
    // No rise or fall before the first trade.
    if (HasNoTrade()) return;
    const BOOL bUp = m_arCells.size() < 2 || m_arCells[1]->m_fValue >= 0;
    (bUp ? up : down).Draw(pDC, x, y);
}

void CIndexQuoteBlock::DrawTicker(CDC* pDC)
{
    if (m_arCells.size() != 3) return;
    const CRect rcName(m_rect.left, m_rect.top, m_rect.left + 100 - TickerNameShrink(), m_rect.bottom);
    pDC->FillSolidRect(&rcName, RGB(0, 0, 0));
    FrameWith(pDC, rcName, RGB(0x48, 0x48, 0x48));
    ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
    Text(pDC, GetTickerEntryName(g_nTickerState), rcName, kCentre, RGB(255, 255, 255));
}

void CIndexQuoteBlock::DrawHeadline(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom, mid = (T + B) / 2;
    CBlockHost* pHost = GetBlockHost();
    if (pHost && pHost->IsViewOverview()) {
        if (m_arCells.size() != 3 && m_arCells.size() != 7) return;
        pDC->FillSolidRect(&m_rect, kBlockFill);
        Line(pDC, L, B, R, B, RGB(0x7F, 0x00, 0x01));
        ViewFont font(pDC, 14);
        const int ext = pDC->GetTextExtent("399001 深证成指").cx;
        const char* pszText = m_nStockId == 1                   ? "000001 上证综指"
                              : m_nStockId == FULLCODE_SZ_INDEX ? "399001 深证成指"
                                                                : "沪深领先";
        if (m_bNameOnly && std::strchr(pszText, ' ')) pszText = std::strchr(pszText, ' ') + 1;
        // Centred in the whole strip: the title's face draws its Chinese
        // glyphs above its ascent, which a box of the cell's height cut.
        Text(pDC, pszText, CRect(L + 2, T, L + 4 + ext, B), kVLeft, RGB(0xFF, 0xFF, 0x52));
        return;
    }
    if (m_arCells.size() != 7) return;
    const CRect* c[7];
    for (int i = 0; i < 7; ++i) c[i] = &m_arCells[i]->m_rect;
    {
        ViewFont font(pDC, VIEW_FONT_ALT_NAME);
        const COLORREF cr = Slot(COLORIDX_STOCK_NAME);
        const int rt = c[0]->top, rb = c[0]->bottom;
        const char* pszTitle = m_nStockId == 1 ? "上证综指" : m_nStockId == FULLCODE_SZ_INDEX ? "深证成指" : "沪深领先";
        const int g = kHeadlineLabelGap;
        Text(pDC, pszTitle, CRect(L, rt, c[0]->left, rb), kVLeft, cr);
        Text(pDC, "涨跌", CRect(c[0]->right + g, rt, c[1]->left, rb), kVLeft, cr);
        Text(pDC, "幅度", CRect(c[1]->right + g, rt, c[2]->left, rb), kVLeft, cr);
    }
    ViewFont font(pDC, VIEW_FONT_NAME);
    const COLORREF cr = Slot(COLORIDX_STOCK_NAME);
    const int g = kHeadlineLabelGap;
    Text(pDC, "最高", CRect(c[2]->right + g, T, c[3]->left, mid), kVLeft, cr);
    Text(pDC, "最低", CRect(c[2]->right + g, mid, c[3]->left, B), kVLeft, cr);
    Text(pDC, "昨收", CRect(c[4]->right + g, T, c[5]->left, mid), kVLeft, cr);
    Text(pDC, "今开", CRect(c[4]->right + g, mid, c[5]->left, B), kVLeft, cr);
}

void CIndexQuoteBlock::DrawSideList(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int lh2 = CharCell(TRUE).cy;
    FrameWith(pDC, CRect(L, T, R, B + 1), Slot(COLORIDX_SMALL_FRAME));
    Line(pDC, L, T, R, T, RGB(0x11, 0x11, 0x11));
    const CRect rcHeader(L, T, R, T + lh2);
    {
        ViewFont font(pDC, VIEW_FONT_ALT_NAME);
        pDC->SetTextColor(Slot(COLORIDX_STOCK_NAME));
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        if (pGoods && pGoods->IsSectorIndex()) {
            CString strName;
            if (CBlockHost* pHost = GetBlockHost()) pHost->GetSectorIndexName(pGoods->m_nCode, strName);
            DrawSectorIndexTitle(pDC, rcHeader, m_nStockId, strName);
        } else if (m_nListMode != 3) {
            CString strName = pGoods ? pGoods->GetName() : CString();
            Text(pDC, strName, CRect(L + 2, T, R, T + lh2), kVLeft, Slot(COLORIDX_STOCK_NAME));
            ViewFont code(pDC, VIEW_FONT_ALT_VALUE);
            CString strCode;
            strCode.Format("%06ld", static_cast<long>(m_nStockId >= 1000000 ? m_nStockId - 1000000 : m_nStockId));
            Text(pDC, strCode, CRect(L, T, R - 2, T + lh2), kVRight, Slot(COLORIDX_STOCK_CODE));
        }
    }
    ViewFont font(pDC, VIEW_FONT_NAME);
    static const char* const kLabels[7] = {"最新指数", "指数涨跌", "总成交额", "总成交量", "今日开盘", "今日最高", "今日最低"};
    const int y0 = m_nListMode == 3 ? T + 2 : T + lh2 + 2;
    for (int i = 0; i < 7; ++i)
        Text(pDC, kLabels[i], CRect(L + 2, y0 + i * m_nRowHeight, R - 2, y0 + (i + 1) * m_nRowHeight), kVLeft,
             Slot(54));
}

int CIndexQuoteBlock::MinHeight() const
{
    const int lh = CharCell(FALSE).cy, lh2 = CharCell(TRUE).cy;
    switch (m_nLayout) {
    case INDEX_LAYOUT_SIDE_LIST: return lh2 + 7 * lh + 2;  // rows of (height - lh2) / 7
    case INDEX_LAYOUT_MARKET_STATS: return 11 * (lh + 1);  // rows of height / 11 - 2 from lh + 5
    default: return 0;
    }
}

int CIndexQuoteBlock::MarketStatsTop() const
{
    return m_rect.top + CharCell(FALSE).cy + 5;
}

void CIndexQuoteBlock::DrawMarketStats(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int lh2 = CharCell(TRUE).cy;
    FrameWith(pDC, CRect(L, T, R, B + 1), Slot(COLORIDX_SMALL_FRAME));
    ViewFont font(pDC, VIEW_FONT_NAME);
    const int nMarket = m_nStockId / 1000000;
    if (nMarket == 0 || nMarket == 1)
        Text(pDC, nMarket == 0 ? "上证信息" : "深证信息", CRect(L + 2, T, R - 2, T + lh2 - 2), kVLeft, Slot(54));
    static const char* const kLabels[11] = {"委买(万手)", "委卖(万手)", "委比",     "委差(万手)", "涨跌幅",  "均价",
                                            "昨日收盘",   "上涨家数",   "平盘家数", "下跌家数",   "停牌家数"};
    const int h = m_nRowHeight - 2;
    int y = MarketStatsTop();
    for (const char* pszLabel : kLabels) {
        Text(pDC, pszLabel, CRect(L + 2, y, R - 2, y + h), kVLeft, Slot(54));
        y += h;
    }
}

void CIndexQuoteBlock::DrawStockHeader(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int cw = CharCell(FALSE).cx;
    Line(pDC, L, B - 1, R, B - 1, RGB(0xAA, 0x00, 0x00));
    ViewFont font(pDC, VIEW_FONT_NAME);
    const int ext = pDC->GetTextExtent("600000").cx;
    CString strCode, strName;
    CodeAndName(m_nStockId, strCode, strName);
    Text(pDC, strCode, CRect(L + 10, T, L + 12 + ext, B), kVLeft, RGB(0x52, 0xFF, 0xFF));
    Text(pDC, strName, CRect(L + 16 + ext, T, L + 16 + ext + 8 * cw, B), kVRight, Slot(COLORIDX_STOCK_NAME));
    DrawIcon(pDC, m_imgUp5, m_imgDown5, m_rcIcon.left, m_rcIcon.top + 4);
    if (m_arCells.size() != 4) return;
    static const char* const kLabels[4] = {"最新：", "涨跌：", "涨跌幅", "总手："};
    for (int i = 0; i < 4; ++i) {
        const CRect& c = m_arCells[i]->m_rect;
        Text(pDC, kLabels[i], CRect(c.left - 6 * cw, T, c.left, B), kVRight, RGB(0xC2, 0xC2, 0xC2));
    }
}

void CIndexQuoteBlock::DrawTextHeader(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    pDC->SetBkMode(TRANSPARENT);
    const CRect rcBand(L, T - 36, R, B);
    pDC->FillSolidRect(&rcBand, RGB(0x1E, 0x1E, 0x1E));
    FrameWith(pDC, rcBand, RGB(0x48, 0x48, 0x48));
    CString strCode, strName;
    CodeAndName(m_nStockId, strCode, strName);
    {
        ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
        Text(pDC, strCode, CRect(L + 5, T - 27, R, B), kTopLeft, RGB(0x52, 0xFF, 0xFF));
        // A face wider than the code's 58 pixels (a large screen's) moves
        // the name along, clear of the code.
        const int nNameLeft = std::max(L + 63, L + 5 + static_cast<int>(pDC->GetTextExtent(strCode + "0").cx));
        Text(pDC, strName, CRect(nNameLeft, T - 27, R, B), kTopLeft, RGB(0xFF, 0xFF, 0x52));
        DrawIcon(pDC, m_imgUp67, m_imgDown67, R - 20, T - 31);
        // The label and the date line stand at fixed places of the view.
        // A face wider than the label's 45 pixels (a large screen's) keeps
        // it whole.
        if (m_bPriceLabel) {
            const int nLabelRight = std::max(50, L + 5 + static_cast<int>(pDC->GetTextExtent("最新：").cx));
            Text(pDC, "最新：", CRect(L + 5, 66, nLabelRight, 86), kVLeft, RGB(0xC0, 0xC0, 0xC0));
        }
    }
    ViewFont font(pDC, VIEW_FONT_THIN);
    // The market's date and time, as the view's clock shows them (the
    // server's; the computer's may be another day and hour).
    int nDate = 0, nTime = 0;
    CClockBlock::GetShownNow(nDate, nTime);
    const int nHour = nTime / 10000, nMinute = nTime / 100 % 100, nSecond = nTime % 100;
    CString strDate, strTime;
    strDate.Format("%04d年%d月%d日", nDate / 10000, nDate / 100 % 100, nDate % 100);
    CBlockHost* pHost = GetBlockHost();
    if (pHost && pHost->IsFrameMaximized())
        strTime.Format("%s%02d:%02d:%02d", nHour <= 12 ? "上午" : "下午", nHour, nMinute, nSecond);
    else
        strTime.Format("%02d:%02d:%02d", nHour, nMinute, nSecond);
    const CRect rcLine(L + 5, 86, R - 5, 116);
    Text(pDC, strDate, rcLine, kVLeft, RGB(0xC0, 0xC0, 0xC0));
    Text(pDC, strTime, rcLine, kVRight, RGB(0xC0, 0xC0, 0xC0));
}

void CIndexQuoteBlock::DrawCompact(CDC* pDC)
{
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, H = m_rect.Height();
    const CSize cell = CharCell(FALSE);
    const int cw = cell.cx, lh = cell.cy, lh2 = CharCell(TRUE).cy;
    const CompactPlaces at = CompactRows(T, H, lh2, lh);
    const int y = at.nRowTop, t = at.nRow, yTitle = at.nTitleTop;
    FrameWith(pDC, m_rect, RGB(0xD5, 0x00, 0x00));
    DrawIcon(pDC, m_imgUp67, m_imgDown67, L + 15 * cw + 32, T + lh2);
    ViewFont font(pDC, VIEW_FONT_BOLD_VALUE);
    CString strCode, strName;
    CodeAndName(m_nStockId, strCode, strName);
    Text(pDC, strCode, CRect(L + 10, yTitle, R, yTitle + 2 + lh2), kTopLeft, RGB(0x52, 0xFF, 0xFF));
    Text(pDC, strName, CRect(L + 10 + 8 * cw + lh * 5 / 9, yTitle, R, yTitle + 2 + lh2), kTopLeft,
         RGB(0xFF, 0xFF, 0x52));
    Text(pDC, "最新:", CRect(L + 2, y, R, y + t), kVLeft, RGB(255, 255, 255));
    Text(pDC, "涨跌:", CRect(L + 2, y + t, R, y + 2 * t), kVLeft, RGB(255, 255, 255));
}

void CIndexQuoteBlock::DrawSectorIndexTitle(CDC* pDC, CRect rc, long nFullCode, CString strName)
{
    if (!pDC) return;
    CString strCode;
    strCode.Format("%ld", nFullCode);
    // The name and the code stand a blank apart ("科技行业 991002").
    const int nw = pDC->GetTextExtent(strName).cx;
    int cwid = 0, nGap = 0;
    {
        ViewFont code(pDC, VIEW_FONT_ALT_VALUE);
        cwid = pDC->GetTextExtent(strCode).cx;
        nGap = strName.IsEmpty() ? 0 : pDC->GetTextExtent("0", 1).cx;
    }
    if (rc.Width() >= nw + nGap + cwid) {
        DrawBlockText(pDC, strName, rc, kVLeft);
        rc.left += nw + nGap;
        ViewFont code(pDC, VIEW_FONT_ALT_VALUE);
        Text(pDC, strCode, rc, kVLeft, Slot(COLORIDX_STOCK_CODE));
        return;
    }
    pDC->SetTextColor(Slot(COLORIDX_STOCK_CODE));
    const CString strText = strName.IsEmpty() ? strCode : strName + " " + strCode;
    for (int nDiv = 2; nDiv <= 3; ++nDiv) {
        CFont font;
        font.CreateFont(rc.Height() / nDiv, 0, 0, 0, 700, 0, 0, 0, 134, 0, 0, 0, VARIABLE_PITCH, "楷体_GB2312");
        CFont* pOld = pDC->SelectObject(&font);
        const int tw = pDC->GetTextExtent(strText).cx;
        const int w = rc.Width();
        BOOL bDone = TRUE;
        if (w >= tw) {
            DrawBlockText(pDC, strText, rc, kCentre);
        } else if (w >= tw / 2 || (nDiv == 3 && w >= tw / 3)) {
            CString s1, s2, s3;
            SplitTitleLines(pDC, w, strName, strCode, s1, s2, s3);
            if (nDiv == 3 && w < tw / 2) {
                const int h = rc.Height() / 3;
                DrawBlockText(pDC, s1, CRect(rc.left, rc.top, rc.right, rc.top + h), kPlain);
                DrawBlockText(pDC, s2, CRect(rc.left, rc.top + h, rc.right, rc.top + 2 * h), kPlain);
                DrawBlockText(pDC, s3, CRect(rc.left, rc.top + 2 * h, rc.right, rc.bottom), kPlain);
            } else {
                const int m = rc.top + rc.Height() / 2;
                DrawBlockText(pDC, s1, CRect(rc.left, rc.top, rc.right, m), kPlain);
                DrawBlockText(pDC, s2, CRect(rc.left, m, rc.right, rc.bottom), kPlain);
            }
        } else {
            bDone = FALSE;
        }
        pDC->SelectObject(pOld);
        if (bDone) return;
    }
}

void CIndexQuoteBlock::SplitTitleLines(CDC* pDC, int nWidth, CString strText, CString strSuffix, CString& strLine1,
                                       CString& strLine2, CString& strLine3)
{
    if (!pDC || nWidth <= 0) return;
    CString* lines[3] = {&strLine1, &strLine2, &strLine3};
    for (CString* pLine : lines) {
        pLine->Empty();
        int i = 0;
        const int n = strText.GetLength();
        while (i < n) {
            const int nStep = (static_cast<BYTE>(strText[i]) & 0x80) && i + 1 < n ? 2 : 1;
            const CString strCandidate = strText.Left(i + nStep);
            if (pDC->GetTextExtent(strCandidate).cx >= nWidth) break;
            *pLine = strCandidate;
            i += nStep;
        }
        strText = strText.Mid(i);
        if (strText.IsEmpty()) break;
    }
    // The suffix goes a blank after the text on its last line, or alone on
    // the next.
    const CString strAfter = " " + strSuffix;
    if (!strLine3.IsEmpty()) {
        strLine3 += strAfter;
    } else if (strLine2.IsEmpty()) {
        if (pDC->GetTextExtent(strLine1 + strAfter).cx < nWidth) strLine1 += strAfter;
        else strLine2 = strSuffix;
    } else {
        if (pDC->GetTextExtent(strLine2 + strAfter).cx < nWidth) strLine2 += strAfter;
        else strLine3 = strSuffix;
    }
}
