/*
 * Shows how a stock's traded volume spreads over its prices, as a paged table and as a scrolling
 * histogram with a details box. AddData opens the standing request, fills m_arrLevels from the
 * day's cache file and only then asks the server; Data merges each reply into those levels,
 * repaints and writes the cache back. The histogram uses the same merging and cache code but has
 * its own layout, drawing and mouse handling. The layout from SetRect must exist before drawing or
 * paging, and the histogram's hit rectangles are valid only after a draw. A last price shared
 * through file-level variables feeds the details box until the pointer picks a level.
 */
#include "level2/PriceTableBlock.h"

#include <algorithm>
#include <cmath>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "level2/L2Common.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

float g_fLastPrice = 0;
// Stays -1 until a price is set, and is written together with g_fLastPrice so that a reader can
// tell whose price it holds.
int g_nLastPriceStock = -1;

constexpr COLORREF kGrey = RGB(182, 182, 182);
constexpr COLORREF kCyan = RGB(82, 255, 255);

}  // namespace

float GetL2LastPrice()
{
    return g_fLastPrice;
}

void SetL2LastPrice(float fPrice, int nFullCode)
{
    g_fLastPrice = fPrice;
    g_nLastPriceStock = nFullCode;
}

// Prefers the price last set through SetL2LastPrice when it belongs to this stock, otherwise takes
// the last price from the data tables. A stock the tables don't know gives 0.
float GetL2LastPriceOf(int nFullCode)
{
    if (nFullCode == g_nLastPriceStock) return g_fLastPrice;
    const CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    return pGoods ? pGoods->m_fValues[FIELD_LAST] : 0.0f;
}

// -- CPriceTableBlock

CPriceTableBlock::CPriceTableBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CPriceTableBlock::~CPriceTableBlock() = default;

void CPriceTableBlock::Init() {}

void CPriceTableBlock::ClearLevels()
{
    m_arrLevels.clear();
}

// Caches the two display options of the current stock. It looks the stock up by m_nStockId, so the
// code must be in place before the call, and it must run again when the code changes.
void CPriceTableBlock::TakeStockKind()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_bThreeDecimals = L2ThreeDecimals(pGoods);
    m_bRawVolume = L2RawVolume(pGoods);
}

// One hand is 100 shares: 12345 becomes 123.45. Stocks with m_bRawVolume set are shown in the unit
// in which their volume arrives.
float CPriceTableBlock::InHands(float fVolume) const
{
    return m_bRawVolume ? fVolume : fVolume / 100;
}

void CPriceTableBlock::SetStockId(long nFullCode)
{
    // The same code again is a no-op, which keeps the levels, the page and the picked level.
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    TakeStockKind();
    // A nonzero placeholder until ReadCache or the first reply brings the real previous close.
    m_fPreClose = 1.0f;
    ClearLevels();
    m_nFirst = 0;
    m_nEnd = m_nPageSize;
    m_bPickLastPrice = TRUE;
}

// Merges the cache file into the levels. FALSE means that no level was added: the stock is
// unknown, the file can't be read or parsed, or it belongs to another trade date.
BOOL CPriceTableBlock::ReadCache()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (!pGoods) return FALSE;
    // Taken before the file is opened, so the previous close is set even when there is no usable
    // cache.
    m_fPreClose = pGoods->m_fValues[0];
    std::string bytes;
    if (!L2ReadCacheFile(pGoods->GetPvFilePath(), bytes)) return FALSE;
    DWORD dwDate = 0;
    std::vector<PriceVolLevel> levels;
    if (!ParsePriceVolCache(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), dwDate, levels)) return FALSE;
    // Volumes add up within one trading day, so levels saved on another day must not mix with
    // today's.
    if (static_cast<int>(dwDate) != GetDataTables().GetTradeDateInt()) return FALSE;
    for (const PriceVolLevel& l : levels) InsertPriceLevel(m_arrLevels, l.fPrice, l.fVolume, l.fBuyVolume);
    return TRUE;
}

BOOL CPriceTableBlock::WriteCache()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (!pGoods) return FALSE;
    // Puts the previous close from the reply back into the stock's record, where ReadCache picks
    // it up next time.
    pGoods->m_fValues[0] = m_fPreClose;
    const DWORD dwDate = static_cast<DWORD>(GetDataTables().GetTradeDateInt());
    return L2WriteCacheFile(pGoods->GetPvFilePath(), BuildPriceVolCache(dwDate, m_arrLevels));
}

void CPriceTableBlock::AddData()
{
    CBlockBase::AddData();
    if (!GetOrAddRequest(m_dwDataID, MSG_PRICE_LEVELS)) return;
    // The cache goes in before the request is sent, so that the reply is merged over the cached
    // levels and the view has something to show meanwhile.
    ReadCache();
    BYTE body[4];
    L2SendRequest(m_dwDataID, MSG_PRICE_LEVELS, body, BuildCodeRequest(body, m_nStockId));
}

void CPriceTableBlock::RemoveData()
{
    // The levels can be dropped along with the request because Data saved them after the last
    // decoded reply; AddData reads them back.
    WithdrawRequest(m_dwDataID);
    ClearLevels();
}

// Merges one reply into the levels. Returns TRUE if a new level landed before m_nEnd, which moves
// rows on the page and calls for a full redraw; otherwise pUpdated, if given, receives the indexes
// of changed levels on the page. bDecoded tells a reply without visible changes from one that was
// not used at all.
BOOL CPriceTableBlock::MergeReply(const BYTE* pBody, int nLength, BOOL bSkipNegative, std::vector<int>* pUpdated,
                                  BOOL& bDecoded)
{
    bDecoded = FALSE;
    const PriceVolReply r = DecodePriceVolReply(pBody, nLength);
    // A reply for another stock, such as one that arrives after the code has changed, is dropped
    // before it touches any state.
    if (!r.bHead || r.nFullCode != m_nStockId) return FALSE;
    // The previous close arrives in thousandths: 10250 stands for 10.25.
    m_fPreClose = static_cast<float>(r.nPreClose) / 1000.0f;
    bDecoded = TRUE;
    BOOL bShifted = FALSE;
    for (const PriceVolLevel& l : r.levels) {
        if (bSkipNegative && (l.fVolume < 0 || l.fBuyVolume < 0)) continue;
        const int nResult = InsertPriceLevel(m_arrLevels, l.fPrice, l.fVolume, l.fBuyVolume);
        // Once the page has shifted it is redrawn whole, so the remaining levels are still merged
        // but their indexes no longer matter. That also covers indexes collected before the shift,
        // which may now point at other levels.
        if (bShifted) continue;
        // The result codes the index plus one, negative for an inserted level and positive for an
        // updated one. With m_nEnd at 40, -40 means inserted at 39 and shifts the page, while -41
        // means inserted at 40, just behind the page, and leaves it as it is.
        if (nResult < 0 && -nResult - 1 < m_nEnd) bShifted = TRUE;
        else if (nResult > 0 && pUpdated && nResult - 1 >= m_nFirst && nResult - 1 < m_nEnd)
            pUpdated->push_back(nResult - 1);
    }
    return bShifted;
}

void CPriceTableBlock::Data(BOOL)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    std::vector<int> updated;
    BOOL bDecoded = FALSE;
    const BOOL bShifted = MergeReply(pData->m_pReply, pData->m_nReplyLen, FALSE, &updated, bDecoded);
    // Without a decoded reply the levels are unchanged, so there is nothing to draw or save.
    if (!bDecoded) return;
    if (!m_bHide) {
        if (bShifted) {
            m_nEnd = m_nFirst + m_nPageSize;
            Redraw();
        } else if (!updated.empty()) {
            CBlockDC dc;
            if (dc)
                for (int i : updated) DrawRow(dc, i);
        }
    }
    // Saved while hidden too, since the levels are merged either way.
    WriteCache();
}

void CPriceTableBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CPriceTableBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_nHeaderHeight = L2TitleCellHeight() + 1;
    m_nRowHeight = L2ListCellHeight() + 1;
    // One row is taken off for the column headings. With a height of 500, a header of 21 and rows
    // of 20, 479 / 20 gives 23, which leaves 22 levels per column. At least one row is kept, so
    // the page size can't drop to 0 through a low panel.
    m_nRowsPerColumn = std::max((m_rect.Height() - m_nHeaderHeight) / m_nRowHeight - 1, 1);
    m_nPageSize = m_nRowsPerColumn * m_nColumns;
    // A new size keeps the first level shown and moves only the end of the page.
    m_nEnd = m_nFirst + m_nPageSize;
}

int CPriceTableBlock::KeyDown(UINT nChar)
{
    if (nChar != VK_PRIOR && nChar != VK_NEXT && nChar != VK_HOME && nChar != VK_END) return CBlockBase::KeyDown(nChar);
    const int nCount = GetLevelCount();
    if (nCount == 0 || m_nPageSize <= 0) return 1;
    // Start of the last page. For 100 levels and pages of 44, 99 / 44 * 44 is 88; for exactly 88
    // levels it is 44, and the -1 is what prevents an empty third page.
    const int nLastStart = (nCount - 1) / m_nPageSize * m_nPageSize;
    int nFirst = m_nFirst;
    switch (nChar) {
    case VK_PRIOR: nFirst = std::max(m_nFirst - m_nPageSize, 0); break;
    case VK_NEXT: nFirst = std::min(m_nFirst + m_nPageSize, nLastStart); break;
    case VK_HOME: nFirst = 0; break;
    default: nFirst = nLastStart; break;
    }
    // Already on the wanted page: the key counts as handled, but nothing is redrawn.
    if (nFirst == m_nFirst) return 1;
    m_nFirst = nFirst;
    m_nEnd = m_nFirst + m_nPageSize;
    Redraw();
    return 1;
}

void CPriceTableBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    L2AppendPagingMenu(pMenu);
}

int CPriceTableBlock::OnContextCommand(UINT nID)
{
    return L2PagingCommand(this, nID);
}

void CPriceTableBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const CRect& rc = m_rect;
    const int nTitleBottom = rc.top + m_nHeaderHeight - 1;
    const int nGroupWidth = rc.Width() / std::max(m_nColumns, 1);
    CPen gridPen(PS_SOLID, 1, g_colorTable[COLORIDX_SMALL_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&gridPen);
    for (int i = 0; i < m_nRowsPerColumn; ++i) {
        const int y = rc.top + m_nHeaderHeight + m_nRowHeight * (i + 1) - 1;
        L2Line(pDC, rc.left, y, rc.right, y);
    }
    for (int j = 0; j < m_nColumns; ++j) L2DashedColumn(pDC, rc.left + j * nGroupWidth + nGroupWidth / 2, nTitleBottom, rc.bottom - 1);
    CPen framePen(PS_SOLID, 1, g_colorTable[COLORIDX_FRAME]);
    pDC->SelectObject(&framePen);
    L2Line(pDC, rc.left, nTitleBottom, rc.right, nTitleBottom);
    for (int j = 0; j < m_nColumns; ++j) L2Line(pDC, rc.left + j * nGroupWidth, nTitleBottom, rc.left + j * nGroupWidth, rc.bottom);
    // The original pen goes back before the early return below and before the two local pens are
    // destroyed, as GDI must not lose a pen that is still selected.
    pDC->SelectObject(pOldPen);
    const CRect rcTitle(rc.left, rc.top, rc.right, nTitleBottom);
    L2DrawTitle(pDC, GetDataTables().FindStock(m_nStockId), " 分价表", rcTitle);
    const int nCount = GetLevelCount();
    if (nCount == 0 || m_nPageSize <= 0) return;
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    L2DrawPageCount(pDC, m_nFirst / m_nPageSize + 1, (nCount - 1) / m_nPageSize + 1, rcTitle);
    // The headings fill the first row under the title, the one SetRect left out of
    // m_nRowsPerColumn.
    const int y = rc.top + m_nHeaderHeight;
    for (int j = 0; j < m_nColumns; ++j) {
        const int x = rc.left + j * nGroupWidth;
        CRect rcPrice(x, y, x + nGroupWidth / 2, y + m_nRowHeight - 1);
        CRect rcVolume(x + nGroupWidth / 2, y, x + nGroupWidth, y + m_nRowHeight - 1);
        DrawBlockText(pDC, "成交价", rcPrice, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        DrawBlockText(pDC, "成交量", rcVolume, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // m_nEnd may lie past the last level on a partly filled page; DrawRow ignores such indexes.
    for (int i = m_nFirst; i < m_nEnd; ++i) DrawRow(pDC, i);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Draws one level by its index in m_arrLevels, not by its place on the page. Data also calls it
// alone for a changed level, so it must leave the device context's font as found and cover the old
// figures itself.
void CPriceTableBlock::DrawRow(CDC* pDC, int nIndex)
{
    if (!pDC || nIndex < 0 || nIndex >= GetLevelCount() || m_nRowsPerColumn <= 0) return;
    const CRect rcRow = SlotRect(nIndex - m_nFirst);
    if (rcRow.IsRectEmpty()) return;
    const PriceVolLevel& l = m_arrLevels[static_cast<size_t>(nIndex)];
    const int nGroupWidth = m_rect.Width() / std::max(m_nColumns, 1);
    const int nHalf = nGroupWidth / 2;
    const int x0 = rcRow.left;
    const int y = rcRow.top;
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    pDC->SetBkMode(TRANSPARENT);
    DrawPriceWithMark(pDC, l.fPrice, CRect(x0 + 2, y, x0 + nHalf - 2, y + m_nRowHeight - 1),
                      L2PriceColour(m_fPreClose, l.fPrice), pFont, pFont, m_bThreeDecimals, FALSE, FALSE, CString());
    CRect rcVolume(x0 + nHalf + 2, y, x0 + nGroupWidth - 2, y + m_nRowHeight - 1);
    // Text is drawn transparently, so without this fill a changed volume would be printed over the
    // previous one.
    pDC->FillSolidRect(&rcVolume, g_colorTable[COLORIDX_BACKGROUND]);
    if (pFont) pDC->SelectObject(pFont);
    CString str;
    str.Format("%ld", std::lround(InHands(l.fVolume)));
    pDC->SetTextColor(g_colorTable[COLORIDX_QUOTE_VOLUME]);
    DrawBlockText(pDC, str, rcVolume, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

CRect CPriceTableBlock::SlotRect(int nSlot) const
{
    if (nSlot >= m_nPageSize) return CRect();
    return L2PageSlotRect(m_rect, nSlot, m_nColumns, m_nRowsPerColumn, m_nHeaderHeight, m_nRowHeight);
}

// Here nRow counts from the first level on the page. Hidden panels, negative rows and places
// behind the last level give an empty rectangle.
CRect CPriceTableBlock::RowRect(int nRow) const
{
    if (m_bHide || nRow < 0) return CRect();
    const int nIndex = std::max(m_nFirst, 0) + nRow;
    if (nIndex >= std::min(m_nEnd, GetLevelCount())) return CRect();
    return SlotRect(nIndex - m_nFirst);
}

// -- CPriceBarBlock

CPriceBarBlock::CPriceBarBlock(long nFullCode)
{
    m_nStockId = static_cast<int>(nFullCode);
    // SetStockId with this code will do nothing: the options are taken here.
    TakeStockKind();
    m_bPickLastPrice = TRUE;
    m_scrollBar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
}

CPriceBarBlock::~CPriceBarBlock() = default;

void CPriceBarBlock::RemoveData()
{
    // The histogram's request stays standing and its levels stay.
    m_rcHits.clear();
}

void CPriceBarBlock::Data(BOOL)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    BOOL bDecoded = FALSE;
    // Levels with a negative volume are skipped here, unlike in the table, and no list of updated
    // rows is needed: a changed volume alters the total and with it the shares of the other bars,
    // so the panel is redrawn whole.
    const BOOL bShifted = MergeReply(pData->m_pReply, pData->m_nReplyLen, TRUE, nullptr, bDecoded);
    if (!bDecoded) return;
    // Levels moved: the hit rectangles of the last draw no longer match.
    m_rcHits.clear();
    if (!m_bHide) {
        if (bShifted) m_nEnd = m_nFirst + m_nListRows;
        Redraw();
    }
    WriteCache();
}

void CPriceBarBlock::SetRect(int l, int t, int r, int b)
{
    CBlockBase::SetRect(l, t - 1, r, b);
    // The bottom is set in the next line because it depends on the top; the 21 pixels on the right
    // are kept for the scroll bar.
    m_rcList.SetRect(l, m_rect.top + L2TitleCellHeight(), r - 21, 0);
    // The list takes two thirds of the height below the title and the details box the rest. With
    // the list's top at 30 and b at 600, 570 / 3 is 190, so the list ends at 410.
    m_rcList.bottom = b - (b - m_rcList.top) / 3;
    m_nListRows = std::max(m_rcList.Height() / (L2ListCellHeight() + 2), 0);
    // A neutral range and position for the new layout; DrawList sets the real range from the level
    // count.
    m_scrollBar.SetRange(1, 1);
    m_scrollBar.SetPos(0);
    m_rcScroll.SetRect(m_rcList.right, m_rcList.top, r, m_rcList.bottom);
    m_scrollBar.SetRect(m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    m_rcDetails.SetRect(m_rect.left, m_rcList.bottom, m_rect.right, m_rect.bottom);
}

// Sums magnitudes, since levels from the cache may be negative and would otherwise cancel out
// others. ComputeBar takes the magnitude as well, so that shares and total fit together.
float CPriceBarBlock::TotalVolume() const
{
    float f = 0;
    for (const PriceVolLevel& l : m_arrLevels) f += std::fabs(l.fVolume);
    return f;
}

// Returns the buy part of the bar, measured from its left edge, and the level's percentage of the
// total in fShare. For a volume of 2000 with 500 bought, a bar 100 wide and a total of 50000, the
// buy part is 25 wide and the share is 4.
CRect CPriceBarBlock::ComputeBar(const CRect& rcBar, const PriceVolLevel& level, float fTotal, float& fShare)
{
    const float fVolume = std::fabs(level.fVolume);
    float fRatio = fVolume > 0 ? std::fabs(level.fBuyVolume) / fVolume : 0.0f;
    // A cache's volumes may be no numbers (or both infinite): no bar then.
    if (!(fRatio >= 0.0f)) fRatio = 0.0f;
    // Buys above the level's volume would push the buy part out of the bar.
    fRatio = std::min(fRatio, 1.0f);
    CRect rcBuy = rcBar;
    rcBuy.right = rcBar.left + static_cast<int>(rcBar.Width() * fRatio);
    fShare = fTotal > 0 ? fVolume / fTotal * 100 : 0;
    if (!std::isfinite(fShare)) fShare = 0;
    return rcBuy;
}

// Chooses where the percentage goes so that it doesn't straddle the two colours. In a bar from 0
// to 100, a text 40 wide is centred at 30 to 70: a split at 25 leaves it there, while a split at
// 50 moves it into the buy part, 49 wide. In a bar 60 wide split at 30 neither part holds it, so a
// box is painted. That fill is a side effect, so the bar must be drawn first.
CRect CPriceBarBlock::ShareTextBox(CDC* pDC, const CString& strShare, const CRect& rcBar, const CRect& rcBuy)
{
    // The glyphs' ink may reach a pixel past their advance.
    const int nText = static_cast<int>(pDC->GetTextExtent(strShare).cx) + 2;
    const int nSplit = rcBuy.Width() > 0 ? rcBuy.right : rcBar.left;
    const int nLeft = rcBar.left + (rcBar.Width() - nText) / 2;
    if (nLeft >= nSplit || nLeft + nText <= nSplit) return rcBar;
    // Inside the frame line on either end.
    const CRect rcBuyPart(rcBar.left + 1, rcBar.top, nSplit, rcBar.bottom);
    const CRect rcSellPart(nSplit, rcBar.top, rcBar.right - 1, rcBar.bottom);
    // Must stay a reference: the box colour below is chosen by comparing addresses, which a copy
    // would break.
    const CRect& rcLarger = rcBuyPart.Width() >= rcSellPart.Width() ? rcBuyPart : rcSellPart;
    if (rcLarger.Width() >= nText) return rcLarger;
    // Neither part holds it: a box of the larger part's colour under it.
    const CRect rcBox(nLeft, rcBar.top + 1, nLeft + nText, rcBar.bottom - 1);
    pDC->FillSolidRect(&rcBox, &rcLarger == &rcBuyPart ? RGB(255, 80, 80) : RGB(2, 226, 244));
    return rcBox;
}

void CPriceBarBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    // The panel is painted as one picture off screen, because it is redrawn whole on each reply
    // and pointer pick.
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawContent(pMem, bErase); });
}

void CPriceBarBlock::DrawContent(CDC* pDC, BOOL bErase)
{
    CBlockBase::Draw(pDC, bErase);
    pDC->FillSolidRect(&m_rect, RGB(17, 17, 17));
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    L2Line(pDC, m_rect.left, m_rect.top, m_rect.left, m_rect.bottom);
    L2Line(pDC, m_rect.right - 1, m_rect.top, m_rect.right - 1, m_rect.bottom);
    pDC->SelectObject(pOldPen);
    DrawTitle(pDC);
    DrawList(pDC);
    DrawDetails(pDC);
}

void CPriceBarBlock::DrawTitle(CDC* pDC)
{
    CRect rcTitle(m_rect.left, m_rect.top, m_rect.right, m_rcList.top);
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    L2Line(pDC, rcTitle.left, rcTitle.top, rcTitle.right - 1, rcTitle.top);
    L2Line(pDC, rcTitle.right - 1, rcTitle.top, rcTitle.right - 1, rcTitle.bottom - 1);
    L2Line(pDC, rcTitle.right - 1, rcTitle.bottom - 1, rcTitle.left, rcTitle.bottom - 1);
    L2Line(pDC, rcTitle.left, rcTitle.bottom - 1, rcTitle.left, rcTitle.top);
    L2Line(pDC, m_rcList.left, m_rcList.bottom, m_rect.right, m_rcList.bottom);
    pDC->SelectObject(pOldPen);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_ALT_NAME)) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 80));
    DrawBlockText(pDC, "分价表", rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CPriceBarBlock::DrawList(CDC* pDC)
{
    const int nCount = GetLevelCount();
    // The range is left alone during a drag, so that new levels don't move the thumb under the
    // pointer. It is never less than one page, even with few levels.
    if (!m_bDragging) m_scrollBar.SetRange(std::max(nCount, m_nListRows), m_nListRows);
    // One entry per level, not per visible row. Levels scrolled out of view keep an empty
    // rectangle, which contains no point, so MouseMove can't pick them.
    m_rcHits.assign(static_cast<size_t>(nCount), CRect());
    // An index's prices and a busy level's hands are wider than a stock's
    // usual figures: the columns take the widest of the day, so that the
    // rows line up and no figure runs into the next.
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    int nPriceText = pDC->GetTextExtent("00000").cx;
    float fTopVolume = 0;
    if (nCount > 0) {
        // Measuring only the first and last price relies on the levels being kept in price order;
        // volumes have no such order, so the loop below looks at all of them.
        nPriceText = std::max({nPriceText, pDC->GetTextExtent(ListPriceText(m_arrLevels.front().fPrice)).cx,
                               pDC->GetTextExtent(ListPriceText(m_arrLevels.back().fPrice)).cx});
        for (const PriceVolLevel& l : m_arrLevels) fTopVolume = std::max(fTopVolume, std::fabs(l.fVolume));
    }
    CString strVolume;
    strVolume.Format("%0.0f", InHands(fTopVolume));
    m_nPriceColumn = nPriceText + 10;
    // Six digits are the least width, so the bars don't jump while volumes are small.
    m_nVolumeColumn = std::max(pDC->GetTextExtent("000000").cx, pDC->GetTextExtent(strVolume).cx + 4);
    if (pOldFont) pDC->SelectObject(pOldFont);
    const int p = m_scrollBar.GetPos();
    for (int i = p; i < p + m_nListRows && i < nCount; ++i) DrawListRow(pDC, i, p);
    m_scrollBar.Draw(pDC);
}

// Draws the level nIndex with the list scrolled to nPos. It needs the column widths and the
// m_rcHits size that DrawList has just set.
void CPriceBarBlock::DrawListRow(CDC* pDC, int nIndex, int nPos)
{
    CRect rcRow = ListRowRect(nIndex - nPos);
    // The text and bar reach into the next row's top a little.
    rcRow.bottom += 2;
    if (nIndex < 0 || nIndex >= GetLevelCount()) return;
    const PriceVolLevel& l = m_arrLevels[static_cast<size_t>(nIndex)];
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kGrey);
    CString str = ListPriceText(l.fPrice);
    DrawBlockText(pDC, str, rcRow, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect rc = rcRow;
    rc.left += m_nPriceColumn;
    str.Format("%0.0f", InHands(std::fabs(l.fVolume)));
    DrawBlockText(pDC, str, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect rcBar(rc.left + m_nVolumeColumn, rcRow.top + 2, rcRow.right - 2, rcRow.bottom - 2);
    m_rcHits[static_cast<size_t>(nIndex)] = rcBar;
    float fShare = 0;
    const CRect rcBuy = ComputeBar(rcBar, l, TotalVolume(), fShare);
    // On a narrow panel the two text columns can use up the row, which leaves no width for a bar.
    if (rcBar.Width() > 0) {
        // The whole bar is painted in the sell colour first, then the buy part over its left end.
        pDC->FillSolidRect(&rcBar, RGB(2, 226, 244));
        if (rcBuy.Width() > 0) pDC->FillSolidRect(&rcBuy, RGB(255, 80, 80));
        CPen pen(PS_SOLID, 1, kGrey);
        CPen* pOldPen = pDC->SelectObject(&pen);
        L2Line(pDC, rcBar.left, rcBar.top, rcBar.right - 1, rcBar.top);
        L2Line(pDC, rcBar.right - 1, rcBar.top, rcBar.right - 1, rcBar.bottom - 1);
        L2Line(pDC, rcBar.right - 1, rcBar.bottom - 1, rcBar.left, rcBar.bottom - 1);
        L2Line(pDC, rcBar.left, rcBar.bottom - 1, rcBar.left, rcBar.top);
        pDC->SelectObject(pOldPen);
        str.Format("%0.2f%%", fShare);
        pDC->SetTextColor(RGB(0, 0, 0));
        DrawBlockText(pDC, str, ShareTextBox(pDC, str, rcBar, rcBuy), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Decimals follow the first two digits of the six-digit code, not m_bThreeDecimals. Code 1500001
// is cut to 500001, begins with 50 and gets three decimals; 1600000 becomes 600000 and gets two.
// The zero padding matters, as 1 must read 000001 for its first two digits to count.
CString CPriceBarBlock::ListPriceText(float fPrice) const
{
    CString strCode;
    strCode.Format("%06d", m_nStockId % 1000000);
    const CString strHead = strCode.Left(2);
    CString str;
    str.Format(strHead == "58" || strHead == "50" || strHead == "90" ? "%0.3f" : "%0.2f", fPrice);
    return str;
}

void CPriceBarBlock::DrawDetails(CDC* pDC)
{
    if (m_bPickLastPrice) {
        // Until the pointer picks a level the box follows the last trade:
        // its price as the board shows it, and that price's level as far as
        // the levels have come (a price and a level's price decoded apart
        // differ in their last bits).
        m_fPickPrice = GetL2LastPriceOf(m_nStockId);
        // Zero stands when no level has the last price yet, and the volume and share lines then
        // show 0.
        m_fPickVolume = m_fPickBuyVolume = 0;
        for (const PriceVolLevel& l : m_arrLevels)
            if (std::fabs(l.fPrice - m_fPickPrice) < 0.0005f) {
                m_fPickVolume = l.fVolume;
                m_fPickBuyVolume = l.fBuyVolume;
                break;
            }
    }
    CRect rcBox = m_rcDetails;
    rcBox.DeflateRect(2, 2);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    const int nCell = L2ListCellHeight();
    CRect rcHint(rcBox.left, rcBox.top, rcBox.right, rcBox.top + 2 * nCell);
    pDC->SetTextColor(kGrey);
    DrawBlockText(pDC, "移动鼠标到柱状图的相应位置，可查看详情", rcHint, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Each line at least as high as its text; a box too low for all five
    // leaves out the last lines whole rather than print them over each other.
    const int nStep = std::max((rcBox.bottom - rcHint.bottom - 10) / 5, L2FontHeight(GetViewFont(VIEW_FONT_NAME)));
    const float fTotal = TotalVolume();
    // A level of no volume has no shares to show.
    const float fBuyShare = m_fPickVolume != 0 ? m_fPickBuyVolume / m_fPickVolume : 0;
    struct Line
    {
        const char* pszLabel;
        CString strValue;
        const char* pszUnit;
    } lines[5];
    lines[0] = {"成交价", CString(), "元"};
    lines[0].strValue.Format("%.2f", m_fPickPrice);
    lines[1] = {"共成交量", CString(), "手"};
    lines[1].strValue.Format("%.2f", InHands(m_fPickVolume));
    lines[2] = {"占总成交量的", CString(), ""};
    lines[2].strValue.Format("%.2f %%", fTotal > 0 ? m_fPickVolume / fTotal * 100 : 0.0f);
    lines[3] = {"其中买入占(红色)", CString(), ""};
    lines[3].strValue.Format("%.2f %%", fBuyShare * 100);
    lines[4] = {"其中卖出占(绿色)", CString(), ""};
    // Buy and sell shares add up to 100: 500 bought of 2000 gives 25 and 75. With no volume both
    // are 0, not 0 and 100.
    lines[4].strValue.Format("%.2f %%", m_fPickVolume != 0 ? (1 - fBuyShare) * 100 : 0.0f);
    for (int i = 0; i < 5; ++i) {
        const int y = rcHint.bottom + 10 + nStep * i;
        // With 60 pixels under the hint and a font 16 high, (60 - 10) / 5 is only 10, so the step
        // is 16. The lines end at 26, 42 and 58, and the fourth would end at 74, so three are
        // drawn.
        if (y + nStep > rcBox.bottom) break;
        CRect rcLine(rcBox.left, y, rcBox.right, y + nStep);
        pDC->SetTextColor(kGrey);
        DrawBlockText(pDC, lines[i].pszLabel, rcLine, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (*lines[i].pszUnit) DrawBlockText(pDC, lines[i].pszUnit, rcLine, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The figure ends clear of its unit (a few pixels between their inks),
        // whose face may be wider than the 15 pixels kept for it (a large
        // screen's).
        CRect rcValue = rcLine;
        if (*lines[i].pszUnit)
            rcValue.right -= std::max(15, static_cast<int>(pDC->GetTextExtent(lines[i].pszUnit).cx) + 5);
        pDC->SetTextColor(kCyan);
        DrawBlockText(pDC, lines[i].strValue, rcValue, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CPriceBarBlock::LButtonDown(CPoint pt)
{
    m_scrollBar.LButtonDown(pt);
    if (m_rcScroll.PtInRect(pt)) {
        // Freezes the scroll range in DrawList until the button is released.
        m_bDragging = TRUE;
        Redraw();
    }
}

void CPriceBarBlock::LButtonUp(CPoint pt)
{
    if (m_scrollBar.LButtonUp(pt)) {
        m_bDragging = FALSE;
        Redraw();
    }
}

void CPriceBarBlock::MouseMove(CPoint pt)
{
    // The scroll bar is asked first; a move it reacts to must not also pick a level.
    if (m_scrollBar.MouseMove(pt) != 0) {
        Redraw();
        return;
    }
    // Both sizes are checked because the rectangles date from the last draw and the levels may
    // have been cleared since, as SetStockId does.
    for (size_t i = 0; i < m_rcHits.size() && i < m_arrLevels.size(); ++i)
        if (m_rcHits[i].PtInRect(pt)) {
            // From here on the details box keeps the picked figures, copied from the level, even
            // after the pointer leaves the bar. SetStockId with another code makes it follow the
            // last price again.
            m_bPickLastPrice = FALSE;
            m_fPickPrice = m_arrLevels[i].fPrice;
            m_fPickVolume = m_arrLevels[i].fVolume;
            m_fPickBuyVolume = m_arrLevels[i].fBuyVolume;
            Redraw();
            return;
        }
}

int CPriceBarBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    m_scrollBar.MouseWheel(nFlags, zDelta, pt);
    if (m_rcList.PtInRect(pt)) Redraw();
    return 1;
}

CRect CPriceBarBlock::ListRowRect(int nPlace) const
{
    // The same row height as in SetRect's count of m_nListRows; if the two differ, rows run past
    // the list or leave a gap. With a cell height of 18 and the list's top at 30, place 2 spans 71
    // to 91.
    const int nRowHeight = L2ListCellHeight() + 2;
    const int nTop = m_rcList.top + 1 + nRowHeight * nPlace;
    return CRect(m_rcList.left + 2, nTop, m_rcList.right, nTop + nRowHeight);
}

CRect CPriceBarBlock::RowRect(int nRow) const
{
    // The levels the list shows from its scroll position; none while the
    // panel is hidden or laid out without a list.
    if (m_bHide || nRow < 0 || nRow >= m_nListRows || m_rcList.IsRectEmpty()) return CRect();
    if (m_scrollBar.GetPos() + nRow >= GetLevelCount()) return CRect();
    return ListRowRect(nRow);
}
