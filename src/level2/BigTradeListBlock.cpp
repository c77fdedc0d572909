/*
 * Requests the big trades of one stock, keeps them in a list that later replies extend, and draws
 * them as time, price and volume beside a scroll bar. AddData sends the request and empties the
 * list, Data takes a reply and has DecodeReply merge it, and a draw copies the trades due for
 * showing into m_arrShown, fits the columns to them and draws the rows from that copy. While the
 * scroll bar is held the copy stays as it is, though replies still enter the list. SetRect
 * supplies the row height and page size that the request and the drawing use.
 */
#include "level2/BigTradeListBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/L2Common.h"
#include "level2/tick/TickTrades.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {
constexpr COLORREF kDarkFill = RGB(17, 17, 17);
}  // namespace

CBigTradeListBlock::CBigTradeListBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CBigTradeListBlock::CBigTradeListBlock(long nFullCode) : CBigTradeListBlock()
{
    m_nStockId = static_cast<int>(nFullCode);
}

CBigTradeListBlock::~CBigTradeListBlock() = default;

void CBigTradeListBlock::Init()
{
    CBlockBase::Init();
    m_listTrades.clear();
    m_arrShown.clear();
    m_rcScroll = m_rect;
    m_rcScroll.left = m_rcScroll.right - 16;
    m_rcScroll.top += L2ListCellHeight() + 2;
    m_scrollBar.Create(SKIN_BAR_VERTICAL, m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    m_scrollBar.SetRange(10, 10);
    m_scrollBar.SetPos(10);
    m_bFirstReply = TRUE;
}

// Trades of the former stock are dropped at once, so none of them can be drawn under the new code;
// the new ones come after AddData. Setting the same code again keeps the list.
void CBigTradeListBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    m_listTrades.clear();
    m_arrShown.clear();
    m_nShown = 0;
    CBlockBase::SetStockId(nFullCode);
}

void CBigTradeListBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top - 1, right, bottom);
    m_nRowHeight = L2ListCellHeight() + 1;
    // One row's height is kept back, and a block too low for any row still gets one: with a height
    // of 202 and rows of 20, (202 - 2) / 20 - 1 gives 9. m_nRowHeight must be set first.
    m_nPageRows = static_cast<short>(std::max((m_rect.Height() - 2) / m_nRowHeight - 1, 1));
    m_rcScroll.SetRect(right - 21, top, right, bottom);
    m_scrollBar.SetRect(m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    m_scrollBar.SetRange(m_nReceived, m_nPageRows);
    m_scrollBar.SetPos(std::max<int>(m_nReceived, m_nPageRows));
}

void CBigTradeListBlock::AddData()
{
    CBlockBase::AddData();
    if (!GetOrAddRequest(m_dwDataID, MSG_BIG_TRADES)) return;
    m_bThreeDecimals = FALSE;
    m_bIndex = FALSE;
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
        m_fPreClose = pGoods->m_fValues[0];
        m_bThreeDecimals = L2ThreeDecimals(pGoods);
        m_bIndex = pGoods->IsIndex();
    }
    BYTE body[6];
    L2SendRequest(m_dwDataID, MSG_BIG_TRADES, body, BuildBigTradeRequest(body, m_nPageRows, m_nStockId));
    // The first reply brings the day's newest trades whole: a list asked
    // again (a reconnect, a replay begun or ended) starts from it, and holds
    // none of them twice.
    m_listTrades.clear();
    m_nReceived = 0;
    m_bFirstReply = TRUE;
}

void CBigTradeListBlock::BeginReplay()
{
    CBlockBase::BeginReplay();
    // The day's big trades stand through the replay: it shows those done by
    // its moment, nothing before its first step.
    m_nReplayMoment = 0;
    AddData();
    Redraw();
}

void CBigTradeListBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    m_nReplayTime = static_cast<int>(nTime);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    // Replay data of another type gives moment 0, at which trades with a positive time stay
    // hidden.
    const long nMoment = pSet ? ReplayedMomentAt(pSet->ReplayRecords(nTime), nTime).nTime : 0;
    if (nMoment == m_nReplayMoment) return;
    m_nReplayMoment = nMoment;
    if (m_bDragging) return;
    UpdateScroll();
    Redraw();
}

// The moment itself is included: at 1000, trades timed 999 and 1000 show and 1001 does not.
BOOL CBigTradeListBlock::IsShown(const BigOrderRecord& r) const
{
    return !m_bReplay || r.nTime <= m_nReplayMoment;
}

void CBigTradeListBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

// Appended records go to the end and the others to the front, so X, Y, Z without the append mark
// stand as Z, Y, X. In a later reply the first appended record replaces the list's last one: A, B,
// C followed by C', D gives A, B, C', D, and m_nReceived becomes 3 + 2 - 1 = 4. The first reply
// replaces nothing.
void CBigTradeListBlock::DecodeReply(const BYTE* pBody, int nLength)
{
    const std::vector<BigOrderRecord> records = DecodeBigTradeReply(pBody, nLength);
    m_nReceived += static_cast<int>(records.size());
    BOOL bReplaced = FALSE;
    for (const BigOrderRecord& r : records) {
        if (r.nAppend != 0) {
            // A push repeats the list's last trade first, brought up to date.
            if (!m_bFirstReply && !m_listTrades.empty() && !bReplaced) {
                m_listTrades.pop_back();
                --m_nReceived;
                bReplaced = TRUE;
            }
            m_listTrades.push_back(r);
        } else {
            m_listTrades.push_front(r);
        }
    }
    m_bFirstReply = FALSE;
}

// Counts the trades that may show, not m_nReceived, because a replay hides later ones. The
// position asked for is the end, where pushed trades are added.
void CBigTradeListBlock::UpdateScroll()
{
    const int nCount =
        static_cast<int>(std::count_if(m_listTrades.begin(), m_listTrades.end(), [&](const BigOrderRecord& r) { return IsShown(r); }));
    m_scrollBar.SetRange(nCount, m_nPageRows);
    m_scrollBar.SetPos(nCount);
}

void CBigTradeListBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    DecodeReply(pData->m_pReply, pData->m_nReplyLen);
    // The reply is decoded before this test, so trades that arrive while the bar is held are kept;
    // only the view waits.
    if (m_bDragging) return;
    UpdateScroll();
    if (bDraw && !m_bHide) Redraw();
}

void CBigTradeListBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// The copy lets rows be reached by number and stay put while the bar is held. The range is set but
// not the position, so a redraw does not send a user who is reading older trades back to the end.
void CBigTradeListBlock::TakeSnapshot()
{
    m_arrShown.clear();
    for (const BigOrderRecord& r : m_listTrades)
        if (IsShown(r)) m_arrShown.push_back(r);
    m_nShown = static_cast<int>(m_arrShown.size());
    m_scrollBar.SetRange(m_nShown, m_nPageRows);
}

void CBigTradeListBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawTradeList(pMem, bErase); });
}

void CBigTradeListBlock::DrawTradeList(CDC* pDC, BOOL bErase)
{
    CBlockBase::Draw(pDC, bErase);
    pDC->SetBkMode(TRANSPARENT);
    CPen framePen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&framePen);
    const CRect& rc = m_rect;
    L2Line(pDC, rc.left, rc.top, rc.right - 1, rc.top);
    L2Line(pDC, rc.right - 1, rc.top, rc.right - 1, rc.bottom - 1);
    L2Line(pDC, rc.right - 1, rc.bottom - 1, rc.left, rc.bottom - 1);
    L2Line(pDC, rc.left, rc.bottom - 1, rc.left, rc.top);
    pDC->SelectObject(pOldPen);
    CRect rcFill(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom);
    pDC->FillSolidRect(&rcFill, kDarkFill);
    // Comes before GetPos and FitColumns, which work with the range and the trades it sets.
    if (!m_bDragging) TakeSnapshot();

    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    const int p = m_scrollBar.GetPos();
    FitColumns(pDC, p);
    for (int i = p; i < m_nShown && i < p + m_nPageRows; ++i) DrawTradeRow(pDC, i, p);
    if (m_nShown == 0) {
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        const char* pszText = pGoods && pGoods->m_cMarket == 1 ? "暂不提供" : "暂无大单";
        CRect rcText(rc.left, rc.top + 2, rc.right, rc.top + 2 + L2ListCellHeight());
        pDC->SetTextColor(RGB(255, 255, 80));
        DrawBlockText(pDC, pszText, rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    m_scrollBar.Draw(pDC);
}

void CBigTradeListBlock::FitColumns(CDC* pDC, int nPos)
{
    // Right to left in the number font: the volume with its mark ends a list
    // cell short of the scroll bar, the price a gap before it (no further
    // right than its own column), the time in what is left. A time without
    // room for its seconds shows hours and minutes; a list too narrow for
    // that leaves the time out, and one too narrow for the price too leaves
    // the price out: a figure is left out whole, never cut.
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int nDigit = pDC->GetTextExtent("0", 1).cx;
    const int nGap = std::max(nDigit / 2, 2);
    // Only rows on the current page are measured, so scrolling can change the widths. The font is
    // the one DrawTradeRow uses; measured in another, the widths would not fit the drawn text.
    int nPriceWidth = 0, nVolumeWidth = 0;
    for (int i = nPos; i < m_nShown && i < nPos + m_nPageRows; ++i) {
        const BigOrderRecord& r = m_arrShown[static_cast<size_t>(i)];
        const float fPrice = static_cast<float>(r.nPrice) / 1000.0f;
        nPriceWidth = std::max(nPriceWidth, static_cast<int>(pDC->GetTextExtent(QuotePriceText(fPrice, m_bThreeDecimals)).cx));
        nVolumeWidth = std::max(nVolumeWidth, VolumeWithMarkWidth(pDC, static_cast<float>(r.nVolume), pFont, FALSE));
    }
    const int nWidth = m_rect.Width();
    const int nLeft = m_rect.left + 1;
    const int nTimeRight = nLeft + nWidth / 4 + 15;
    m_columns.nVolumeRight = m_rcScroll.left - L2ListCellWidth();
    m_columns.nVolumeWidth = nVolumeWidth;
    // Example with m_rect.left 0, width 200, scroll bar at 179, cell width 8, volume width 60 and
    // gap 4: the price's own column ends at 66 + 1 + 50 = 117, the volume leaves it 171 - 60 - 4 =
    // 107, so 107 is taken. An index gets a third of the width instead of a quarter, 133, under
    // the same limit.
    m_columns.nPriceRight = std::min(nTimeRight + 1 + (m_bIndex ? nWidth / 3 : nWidth / 4),
                                     m_columns.nVolumeRight - nVolumeWidth - nGap);
    m_columns.nPriceWidth = nPriceWidth;
    const int nPriceLeft = m_columns.nPriceRight - nPriceWidth;
    m_columns.bPrice = nPriceLeft >= nLeft;
    m_columns.nTimeForm = 0;
    // With a price 40 wide in that example, nPriceLeft is 67. If the two time texts measure 64 and
    // 42, seconds need 1 + 64 + 4 = 69 and do not fit, while hours and minutes need 1 + 42 + 4 =
    // 47 and do, so the form is 1.
    if (m_columns.bPrice && nLeft + static_cast<int>(pDC->GetTextExtent(" 00:00:00", 9).cx) + nGap <= nPriceLeft)
        m_columns.nTimeForm = 2;
    else if (m_columns.bPrice && nLeft + static_cast<int>(pDC->GetTextExtent(" 00:00", 6).cx) + nGap <= nPriceLeft)
        m_columns.nTimeForm = 1;
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CBigTradeListBlock::DrawTradeRow(CDC* pDC, int nIndex, int nPos)
{
    if (nIndex < 0 || nIndex >= m_nShown) return;
    const BigOrderRecord& r = m_arrShown[static_cast<size_t>(nIndex)];
    const CRect rcRow = TradeRowRect(nIndex, nPos);
    pDC->FillSolidRect(&rcRow, kDarkFill);
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (pFont) pDC->SelectObject(pFont);
    const Columns& c = m_columns;
    if (c.nTimeForm > 0) {
        // The leading blank is part of the widths FitColumns measured, so both must change
        // together.
        const CString str = " " + TradeTimeText(r.nTime, c.nTimeForm == 2);
        CRect rcTime(rcRow.left, rcRow.top, c.nPriceRight - c.nPriceWidth, rcRow.bottom);
        pDC->SetTextColor(g_colorTable[COLORIDX_DATE_TIME]);
        DrawBlockText(pDC, str, rcTime, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (c.bPrice) {
        const float fPrice = static_cast<float>(r.nPrice) / 1000.0f;
        CRect rcPrice(c.nPriceRight - c.nPriceWidth, rcRow.top, c.nPriceRight, rcRow.bottom);
        DrawPriceWithMark(pDC, fPrice, rcPrice, L2PriceColour(m_fPreClose, fPrice), pFont, pFont, m_bThreeDecimals,
                          FALSE, FALSE, CString());
    }
    const char* pszSide = BigTradeSideText(r.nSide);
    // The direction is taken from the words BigTradeSideText returns, so a change of wording there
    // must be made here too, or the direction becomes 0.
    const char cDir = std::strcmp(pszSide, "卖出") == 0 ? -1 : std::strcmp(pszSide, "买入") == 0 ? 1 : 0;
    CRect rcVolume(c.nVolumeRight - c.nVolumeWidth, rcRow.top, c.nVolumeRight, rcRow.bottom);
    DrawVolumeWithMark(pDC, static_cast<float>(r.nVolume), cDir, rcVolume, g_colorTable[COLORIDX_CUR_VOLUME], pFont,
                       FALSE);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// With the bar's top at 50, rows of 20, index 12 and position 10, y is 50 + 2 * 20 + 1 = 91 and
// the bottom edge 110; the next row starts at 111, which leaves one pixel between them.
CRect CBigTradeListBlock::TradeRowRect(int nIndex, int nPos) const
{
    const int y = m_rcScroll.top + (nIndex - nPos) * m_nRowHeight + 1;
    return CRect(m_rect.left + 1, y, m_rcScroll.left, y + m_nRowHeight - 1);
}

CRect CBigTradeListBlock::RowRect(int nRow) const
{
    // The trades the last draw showed, from the scroll bar's position.
    const int nPos = m_scrollBar.GetPos();
    if (m_bHide || nRow < 0 || nRow >= m_nPageRows || nPos + nRow < 0 || nPos + nRow >= m_nShown) return CRect();
    return TradeRowRect(nPos + nRow, nPos);
}

void CBigTradeListBlock::LButtonDown(CPoint pt)
{
    m_scrollBar.LButtonDown(pt);
    if (m_scrollBar.GetRect().PtInRect(pt)) {
        // From here on draws keep the old m_arrShown, so new trades do not shift the rows under
        // the moving bar.
        m_bDragging = TRUE;
        Redraw();
    }
}

void CBigTradeListBlock::LButtonUp(CPoint pt)
{
    if (m_scrollBar.LButtonUp(pt)) Redraw();
    if (m_scrollBar.GetRect().PtInRect(pt)) m_bDragging = FALSE;
}

void CBigTradeListBlock::MouseMove(CPoint pt)
{
    if (m_scrollBar.MouseMove(pt) != 0) Redraw();
}

int CBigTradeListBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // One row per wheel message, whatever its size: 120 goes up one, -120 down one.
    m_scrollBar.SetPos(m_scrollBar.GetPos() + (zDelta <= 0 ? 1 : -1));
    Redraw();
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}
