/*
 * Shows a stock's trades in a side panel, either as a running tick list or as a restoration page
 * built from an order-book request. Adding, withdrawing and reading data all branch on m_nMode, so
 * the mode decides which serial is used and which store is filled: m_tickList or m_book. Both
 * modes can begin from a cache file of the trade date, which the first reply replaces. A stock
 * change saves and clears the book before the new code is stored. During a replay the live
 * requests and replies are ignored, and the list is rebuilt from recorded minutes.
 */
#include "level2/tick/SBarBlock2.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/Level2Settings.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF TICK_DARK = 0x111111;

COLORREF Slot(int n) { return g_colorTable[n]; }

int LineHeight()
{
    CBlockHost* pHost = GetBlockHost();
    // At least 1, because SetRect divides by the line height.
    return pHost ? std::max<int>(pHost->GetCharSize(FALSE).cy, 1) : 16;
}

// The big-endian uint32 at p.
void PutBe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v >> 24), p[1] = static_cast<BYTE>(v >> 16), p[2] = static_cast<BYTE>(v >> 8),
    p[3] = static_cast<BYTE>(v);
}

}  // namespace

CSBarBlock2::CSBarBlock2() { Construct(); }

CSBarBlock2::CSBarBlock2(long nFullCode)
{
    Construct();
    m_nStockId = static_cast<int>(nFullCode);
    m_nNarrowWidth = SBAR_NARROW_WIDTH;
    // SetStockId with this code will do nothing, so the options are taken
    // here.
    TakeStockKind();
}

void CSBarBlock2::Construct()
{
    m_nMode = SBAR_MODE_TICK_LIST;
    Level2Settings& settings = GetLevel2Settings();
    m_nRefreshTime = settings.m_nPankouRefreshTime;
    // The shared settings hold the mode too; Init and SetRestorationMode set this flag together
    // with m_nMode, and the two must agree.
    settings.m_bTickList = 1;
}

CSBarBlock2::~CSBarBlock2()
{
    SaveExpCache();
}

void CSBarBlock2::Init()
{
    CBlockBase::Init();
    m_nMode = SBAR_MODE_TICK_LIST;
    GetLevel2Settings().m_bTickList = 1;
    m_scrollBar.Create(SKIN_BAR_VERTICAL, m_rect.right - 16, m_rect.top + LineHeight() + 2, m_rect.right,
                       m_rect.bottom);
    // A total equal to the page leaves nothing to scroll until UpdatePageScroll sets the real
    // counts.
    m_scrollBar.SetRange(10, 10);
    m_scrollBar.m_bVisible = TRUE;
    m_bScrollHeld = 0;
    m_nLastRedrawTime = 0;
}

void CSBarBlock2::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    if (m_nMode == SBAR_MODE_TICK_LIST) {
        m_nLineHeight = static_cast<short>(LineHeight());
        // One line fewer than fits, and never under one: a height of 400 with lines of 16 gives 25
        // - 1 = 24 rows. The same number is sent to the server as the size of the tick request.
        m_nRowsPerPage = static_cast<short>(std::max((bottom - top) / m_nLineHeight - 1, 1));
        if (!GetLevel2Settings().m_nTranOneSecond) TrimTicks();
    } else {
        SetPageRect(left, top, right, bottom);
    }
    m_nNarrowWidth = SBAR_NARROW_WIDTH;
}

void CSBarBlock2::RButtonDown(CPoint) {}
void CSBarBlock2::RButtonUp(CPoint) {}
void CSBarBlock2::LButtonDblClk(CPoint) {}

void CSBarBlock2::AddData()
{
    // A replay feeds the list from its own records, so no live request may go out or be answered
    // meanwhile.
    if (m_bReplay) return;
    m_book.m_rows.clear();
    if (m_nMode == SBAR_MODE_TICK_LIST) AddTickData();
    else AddExpData();
}

void CSBarBlock2::RemoveData()
{
    if (m_bReplay) return;
    if (m_nMode != SBAR_MODE_TICK_LIST) {
        RemoveExpData();
        return;
    }
    CQuoteSocket* pSocket = GetBlockSocket();
    if (pSocket && pSocket->GetSockData(TICK_LIST_SERIAL)) pSocket->RemoveSockData(TICK_LIST_SERIAL);
}

void CSBarBlock2::Data(BOOL bDraw)
{
    if (m_bReplay) return;
    if (m_nMode == SBAR_MODE_TICK_LIST) TickData();
    else ExpTransData(bDraw);
}

void CSBarBlock2::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    // The cache path comes from m_nStockId, so the book must be saved while the old code is still
    // set. Saved later, the old stock's data would land in the new stock's file.
    SaveExpCache();
    m_book.Clear();
    m_nStockId = static_cast<int>(nFullCode);
    TakeStockKind();
}

// Derives the display options from the stock's kind. An unknown stock gets neither three decimals
// nor whole volumes.
void CSBarBlock2::TakeStockKind()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_bThreeDecimals = pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
    m_bWholeVolume = pGoods && (pGoods->IsIndex() || pGoods->m_cKind == 5 || pGoods->m_cKind == 6);
}

// Keeps the last known value when the stock is not in the tables.
void CSBarBlock2::TakePrevClose()
{
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) m_fPrevClose = pGoods->GetFieldValue(0);
}

void CSBarBlock2::AddTickData()
{
    CSockData* pData = GetOrAddRequest(TICK_LIST_SERIAL, MSG_TICK_LIST);
    if (!pData) return;
    m_tickList.Clear();
    TakePrevClose();
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
        if (ReadTickCache(pGoods->GetBs2FilePath(), GetDataTables().GetTradeDateInt(), m_tickList.m_ticks)) {
            // Marks the rows as coming from the file, so that TickData clears them before it adds
            // the first reply. Without it the cached trades would be followed by the same trades
            // from the server.
            m_bCacheShown = 1;
            TrimTicks();
        }
    }
    PutBe32(pData->m_pBody, static_cast<DWORD>(m_nStockId));
    // The body is the code in bytes 0 to 3 and the row count in bytes 4 to 7, both high byte
    // first. 24 rows go out as 00 00 00 18.
    PutBe32(pData->m_pBody + 4, static_cast<WORD>(m_nRowsPerPage));
    pData->m_nBodyLen = 8;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(TICK_LIST_SERIAL);
}

void CSBarBlock2::TickData()
{
    CSockData* pData = TakeReply(TICK_LIST_SERIAL);
    if (!pData) return;
    TakePrevClose();
    if (m_bCacheShown) {
        m_tickList.Clear();
        m_bCacheShown = 0;
    }
    const BOOL bTrim = !GetLevel2Settings().m_nTranOneSecond;
    const TickReplyResult r = DecodeTickReply(pData->m_pReply, pData->m_nReplyLen, m_nStockId,
                                              [&](const TickTradeRecord& t) {
                                                  // Trades are appended in the order the decoder
                                                  // yields them and trimmed one by one, unless
                                                  // m_nTranOneSecond keeps them all.
                                                  m_tickList.m_ticks.push_back(t);
                                                  if (bTrim) TrimTicks();
                                              });
    if (r.bOtherStock) return;
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
        pGoods->m_fValues[0] = m_fPrevClose;
        WriteTickCache(pGoods->GetBs2FilePath(), GetDataTables().GetTradeDateInt(), m_tickList.m_ticks);
    }
    if (!m_bHide) Redraw(FALSE);
}

void CSBarBlock2::Redraw(BOOL bErase)
{
    CBlockDC dc;
    if (dc) Draw(dc, bErase);
}

void CSBarBlock2::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    if (m_nMode != SBAR_MODE_TICK_LIST) {
        // The restoration page is drawn directly on the given DC, and the host's chart bars and
        // tips are put away. The tick list below goes through a memory DC instead.
        DrawPage(pDC);
        if (CBlockHost* pHost = GetBlockHost()) {
            pHost->HideChartBars();
            pHost->HideTip(1);
            pHost->HideTip(2);
        }
        return;
    }
    DrawOffScreen(pDC, m_rect, [this](CDC* pMem) {
        pMem->FillSolidRect(&m_rect, 0);
        DrawTicks(pMem);
    });
}

void CSBarBlock2::DrawTicks(CDC* pDC)
{
    const CRect& rc = m_rect;
    CBrush frame(Slot(COLORIDX_LIST_FRAME));
    pDC->FrameRect(&rc, &frame);
    CRect rcList(rc.left + 1, rc.top, rc.right - 1, rc.bottom);
    pDC->FillSolidRect(&rcList, TICK_DARK);
    pDC->SetBkMode(TRANSPARENT);
    const int w = rc.Width();
    const int h = m_nLineHeight;
    const int x0 = rc.left + w / 4 + 10;
    CFont* pListFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (pListFont) pDC->SelectObject(pListFont);
    // Columns by what they hold in the list's font: the time (or its minutes
    // and seconds when the full time leaves no room for the widest price
    // shown), the prices right-aligned half a digit short of the widest volume
    // shown, the volumes with their marks at the right.
    const int cw = pDC->GetTextExtent("0", 1).cx;
    // A first pass over the trades finds the widest price and volume; the columns are placed from
    // these before anything is drawn.
    int nPriceWidth = 0, nVolumeWidth = 0;
    for (const TickTradeRecord& t : m_tickList.m_ticks) {
        nPriceWidth =
            std::max(nPriceWidth, static_cast<int>(pDC->GetTextExtent(QuotePriceText(t.m_fPrice, m_bThreeDecimals)).cx));
        nVolumeWidth = std::max(
            nVolumeWidth, VolumeWithMarkWidth(pDC, static_cast<float>(t.m_nVolume), pListFont, m_bWholeVolume));
    }
    const int nVolumeRight = rc.right - 3;
    const int nGap = std::max(cw / 2, 2);
    // The price column ends at its usual place unless the volumes need the room. For a panel from
    // x 0 to 200, x0 is 60 and the usual edge 60 + 66 + 15 = 141. With a gap of 4, volumes 50 wide
    // allow up to 143, so 141 holds; volumes 70 wide pull the edge in to 123.
    const int nPriceRight = std::min(x0 + w / 3 + 15, nVolumeRight - nVolumeWidth - nGap);
    const int nFullTime = pDC->GetTextExtent("00:00:00", 8).cx;
    // With the edge at 123, a full time of 64, a gap of 4 and prices 48 wide need 2 + 64 + 4 + 48
    // = 118, and the full time fits. Prices 56 wide need 126, and the short time is used.
    const BOOL bNarrow = w < m_nNarrowWidth || rc.left + 2 + nFullTime + nGap + nPriceWidth > nPriceRight;
    // Numbering within a second goes on from the trades trimmed off the top. If three trades of
    // 10:30:05 were dropped and the first one shown has the same time, it counts as number 4.
    int nIndex = m_tickList.m_nDroppedSameSecond;
    int nPrevTime = m_tickList.m_lastDropped.m_nTime;
    int y = rc.top;
    int nRow = 0;
    for (const TickTradeRecord& t : m_tickList.m_ticks) {
        if (t.m_nTime == nPrevTime) {
            ++nIndex;
        } else {
            nIndex = 1;
            nPrevTime = t.m_nTime;
        }
        const CString strTime = TradeTimeText(t.m_nTime, !bNarrow);
        // The first trade of a second shows its time and the following ones their number, so three
        // trades at 10:30:05 read as the time, 2, 3. The top row shows the time whatever its
        // number, or the page would open without one.
        if (nRow == 0 || nIndex == 1) {
            pDC->SetTextColor(Slot(COLORIDX_DATE_TIME));
            CRect rcTime(rc.left + 2, y, std::max(x0 + 15, rc.left + 2 + pDC->GetTextExtent(strTime).cx), y + h);
            DrawBlockText(pDC, strTime, rcTime, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            CString strIndex;
            strIndex.Format("%d", nIndex);
            pDC->SetTextColor(Slot(COLORIDX_RISE));
            const int nRight = rc.left + 4 + pDC->GetTextExtent(strTime).cx;
            CRect rcIndex(rc.left + 2, y, nRight, y + h);
            DrawBlockText(pDC, strIndex, rcIndex, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        const float pc = m_fPrevClose;
        // The band of half a cent absorbs float rounding. Against a previous close of 10.00, a
        // price above 10.005 is a rise and one from 9.995 up to there is flat.
        const COLORREF crPrice = t.m_fPrice > pc + 0.005f    ? Slot(COLORIDX_RISE)
                                 : t.m_fPrice >= pc - 0.005f ? Slot(COLORIDX_QUOTE_FLAT)
                                                             : Slot(COLORIDX_FALL);
        CRect rcPrice(nPriceRight - nPriceWidth, y, nPriceRight, y + h);
        DrawPriceWithMark(pDC, t.m_fPrice, rcPrice, crPrice, pListFont, pListFont, m_bThreeDecimals, FALSE, FALSE,
                          CString());
        CRect rcVolume(rcPrice.right + 1, y, nVolumeRight, y + h);
        DrawTradeVolume(pDC, static_cast<float>(t.m_nVolume), static_cast<char>(t.m_nDirection), rcVolume,
                        Slot(COLORIDX_CUR_VOLUME), pListFont, m_bWholeVolume);
        y += h;
        ++nRow;
    }
    m_nListPerSecond = nIndex;
    // Fills the unused rows of the page, cut off at the panel's bottom edge.
    for (; nRow < m_nRowsPerPage; ++nRow, y += h) {
        CRect rcRow(rc.left + 1, y, rc.right - 1, std::min<int>(y + h, rc.bottom));
        if (rcRow.top < rcRow.bottom) pDC->FillSolidRect(&rcRow, TICK_DARK);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

CRect CSBarBlock2::RowRect(int nRow) const
{
    // The trades of the list, one a line from the top (the restoration page
    // is a grid of cells, not rows).
    if (m_bHide || m_nMode != SBAR_MODE_TICK_LIST || nRow < 0 || m_nLineHeight <= 0) return CRect();
    if (nRow >= static_cast<int>(m_tickList.m_ticks.size())) return CRect();
    const int y = m_rect.top + nRow * m_nLineHeight;
    // A row that is only partly visible has no rectangle. With lines of 16 in a panel from 0 to
    // 400, row 24 ends at 400 and counts; row 25 does not.
    if (y + m_nLineHeight > m_rect.bottom) return CRect();
    return CRect(m_rect.left + 1, y, m_rect.right - 1, y + m_nLineHeight);
}

void CSBarBlock2::BeginReplay()
{
    CBlockBase::BeginReplay();
    // The live trades are the wall clock's: the list shows only replayed ones.
    if (m_nMode == SBAR_MODE_TICK_LIST) ShowReplayTicks(std::vector<TickTradeRecord>());
}

void CSBarBlock2::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    CMinuteDataSet* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    // The replay data may be of another type, or absent, and the cast then yields null; the list
    // is left as it stands.
    if (!pSet || m_bHide || m_nMode != SBAR_MODE_TICK_LIST) return;
    const std::span<const ReviewRecord> records = pSet->ReplayRecords(nTime);
    if (records.empty()) return;
    // The trades done by the replay's moment, which the board shows too:
    // none of the running minute's after it, none before the first record.
    const ReplayedMoment moment = ReplayedMomentAt(records, nTime);
    ShowReplayTicks(moment.Known() ? ReplayTicksAt(records.data(), static_cast<int>(records.size()), moment.nTime,
                                                   m_nRowsPerPage)
                                   : std::vector<TickTradeRecord>());
}

std::vector<TickTradeRecord> CSBarBlock2::ReplayTicksAt(const ReviewRecord* pRecs, int nCount, long nTime, int nRows)
{
    // The trades done by the time, newest last: the minutes' records up to
    // its minute, newest first, until the page is full; a record's trades
    // after the time (its minute's last push came later) are left out. The
    // set holds its records in the order they came (a push that came before
    // a subscription's day stands first), so they are taken by their time.
    std::vector<int> order(static_cast<size_t>(std::max(nCount, 0)));
    // Indices are sorted instead of the records, which belong to the data set and stay in place.
    // The stable sort keeps records of equal time in the order they came.
    for (int k = 0; k < nCount; ++k) order[static_cast<size_t>(k)] = k;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pRecs[a].m_nTime < pRecs[b].m_nTime; });
    std::vector<TickTradeRecord> ticks;
    for (auto it = order.rbegin(); it != order.rend() && static_cast<int>(ticks.size()) < nRows; ++it) {
        const int k = *it;
        // Minutes are compared here, not full times. For a moment of 10:30:20 the record stamped
        // 10:30:58 is still taken, and the filter below drops its trades after 10:30:20.
        if (ReviewMinute(pRecs[k].m_nTime) > ReviewMinute(static_cast<int>(nTime))) continue;
        std::vector<TickTradeRecord> minute = GetReplayTicks(reinterpret_cast<const BYTE*>(&pRecs[k]), REVIEW_RECORD_SIZE);
        std::erase_if(minute, [&](const TickTradeRecord& t) { return t.m_nTime > nTime; });
        // The walk goes backwards through time, so each earlier minute is put in front and the
        // result stays oldest first.
        ticks.insert(ticks.begin(), minute.begin(), minute.end());
    }
    // Whole minutes are added, so the last one can overshoot. With 24 rows wanted, 20 held and 15
    // more added, the oldest 11 of the 35 are removed.
    if (nRows >= 0 && static_cast<int>(ticks.size()) > nRows) ticks.erase(ticks.begin(), ticks.end() - nRows);
    return ticks;
}

void CSBarBlock2::ShowReplayTicks(const std::vector<TickTradeRecord>& ticks)
{
    // A fresh CTickList also resets the record of dropped trades, which would otherwise carry the
    // numbering of the live list into the replayed one.
    m_tickList = CTickList();
    m_tickList.m_ticks = ticks;
    TakePrevClose();
    if (!m_bHide) Redraw(FALSE);
}

// -- restoration data

void CSBarBlock2::AddExpData()
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return;
    CSockData* pData = pSocket->GetSockData(ORDER_BOOK_SERIAL);
    // The cache is looked for only when the request is new; asking again under a standing request
    // leaves m_bCacheToday as it was.
    if (!pData) {
        pData = GetOrAddRequest(ORDER_BOOK_SERIAL, MSG_ORDER_BOOK);
        if (!pData) return;
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        m_bCacheToday =
            pGoods && HasLevel2CacheOfDate(pGoods->GetTranExpFilePath(), GetDataTables().GetTradeDateInt());
    }
    m_book.m_list.clear();
    // The body has six bytes: a zero, the number of rows asked for, then the code high byte first.
    pData->m_pBody[0] = 0;
    pData->m_pBody[1] = ORDER_BOOK_ROWS_ASKED;
    PutBe32(pData->m_pBody + 2, static_cast<DWORD>(m_nStockId));
    pData->m_nBodyLen = 6;
    pSocket->SendSockData(ORDER_BOOK_SERIAL);
    m_bScrollHeld = 0;
    m_nLastRedrawTime = 0;
}

void CSBarBlock2::RemoveExpData()
{
    CQuoteSocket* pSocket = GetBlockSocket();
    CSockData* pData = pSocket ? pSocket->GetSockData(ORDER_BOOK_SERIAL) : nullptr;
    if (!pData) return;
    pData->m_header.wType = 0;
    pData->m_nBodyLen = 0;
    pSocket->RemoveSockData(ORDER_BOOK_SERIAL);
}

void CSBarBlock2::ExpTransData(BOOL bDraw)
{
    CSockData* pData = TakeReply(ORDER_BOOK_SERIAL);
    if (!pData) return;
    const BYTE* pBody = pData->m_pReply;
    const int nLength = pData->m_nReplyLen;
    // Bytes 8 and 9 hold a count, high byte first, and are read only when the reply is long
    // enough. 0x01 0x2C adds 300.
    if (nLength >= 10) m_nReceived += pBody[8] << 8 | pBody[9];
    if (m_bCacheToday) {
        m_book.m_list.clear();
        m_bCacheToday = 0;
    }
    const TranExReplyResult r = m_book.Decode(pBody, nLength, m_nStockId);
    if (r.bOtherStock) return;
    // While the user has scrolled back, replies are still decoded into the book but the page is
    // not redrawn under them. The reply that ends the data is drawn regardless.
    if (m_bScrollHeld && !r.bEnded) return;
    const int nNow = GetLocalTimeInt();
    // Between the first and the last reply, redraws are held to the refresh interval; the ending
    // one does not wait for it.
    if (!r.bEnded && !IsRedrawDue(nNow, m_nLastRedrawTime, m_nRefreshTime)) return;
    if (bDraw && !m_bHide) {
        CBlockDC dc;
        if (dc) {
            if (r.bEnded) UpdatePageScroll();
            Draw(dc, FALSE);
        }
    }
    m_nLastRedrawTime = nNow;
}

void CSBarBlock2::UpdatePageScroll()
{
    const int n = static_cast<int>(m_book.m_list.size());
    m_scrollBar.SetRange(n, m_nRowsPerPage);
    // Scrolls to the last page: 100 entries with 24 rows give position 76, and fewer entries than
    // rows give 0.
    m_scrollBar.SetPos(n < m_nRowsPerPage ? 0 : n - m_nRowsPerPage);
    ReSortNewTranExs(-1);
    m_scrollBar.m_bVisible = TRUE;
}

void CSBarBlock2::ScrollRows(int nRows)
{
    if (m_nMode == SBAR_MODE_TICK_LIST || nRows == 0) return;
    m_scrollBar.SetPos(m_scrollBar.GetPos() + nRows);
    // The page counts as held while it stands before the last full page. With 100 entries and 24
    // rows, position 71 is below 76 and holds it; going back to 76 lets live redraws resume.
    m_bScrollHeld = m_scrollBar.GetPos() < m_scrollBar.GetTotal() - m_scrollBar.GetPage();
    Redraw(FALSE);
}

void CSBarBlock2::SetRestorationMode(BOOL bRestoration)
{
    // The mode changes before the caller withdraws the requests: the record
    // of the mode left stays in the socket.
    m_nMode = bRestoration ? SBAR_MODE_RESTORATION : SBAR_MODE_TICK_LIST;
    GetLevel2Settings().m_bTickList = bRestoration ? 0 : 1;
    m_bHide = FALSE;
    if (bRestoration) m_bScrollHeld = 0;
}

// Writes the book under the current stock and trade date, so callers must run it before the code
// or the book changes. An unknown stock has no path, and nothing is written.
void CSBarBlock2::SaveExpCache() const
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (pGoods) m_book.SaveCache(pGoods->GetTranExpFilePath(), GetDataTables().GetTradeDateInt());
}
