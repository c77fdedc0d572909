/*
 * Shows the price history of one stock and period as a paged table, requesting the rows from the
 * server and keeping them by their position in the whole series. AddData sends a request and Data
 * takes the reply, stores its rows and paints. The shown page and the loaded rows are both
 * half-open index ranges, and a total of -1 means that no reply has come yet. Keys and resizing
 * move the page through ClampPage and then ask for more rows only if the standing request does not
 * reach back far enough. A new stock or period goes through Reset, which has to come before the
 * next request.
 */
#include "blocks/HisPriceTableBlock.h"

#include <algorithm>
#include <new>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "blocks/QuoteCell.h"
#include "blocks/BodyReader.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

// When set, GrowRows behaves as if memory had run out, so tests can reach that path.
BOOL g_bFailRowsAlloc = FALSE;

constexpr int kColumns = 7;
// Row positions and the capacity are held in shorts, whose largest value this is.
constexpr int kMaxRows = 32767;
const char* const kCaptions[kColumns] = {"时间", "开盘价", "最高价", "最低价", "收盘价", "总手", "成交额"};
const char* const kPeriodNames[9] = {"日线", "周线", "月线", "季线", "年线", "5分钟", "15分钟", "30分钟", "60分钟"};

COLORREF Slot(int nIndex)
{
    return g_colorTable[nIndex];
}

void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// A vertical dashed line from y1 down to y2 in the current pen (the view's
// dashed-line helper lives above the blocks).
void DrawDashedColumn(CDC* pDC, int nDash, int nGap, int x, int y1, int y2)
{
    // The last dash is cut at y2. The dash and gap must add up to more than 0, or the loop would
    // not end.
    for (int y = y1; y < y2; y += nDash + nGap) DrawLine(pDC, x, y, x, std::min(y + nDash, y2));
}

}  // namespace

namespace blocks_testing {
void FailHisPriceRowsAlloc(BOOL bFail)
{
    g_bFailRowsAlloc = bFail;
}
}  // namespace blocks_testing

// The block takes one request id for its lifetime; sending, reading replies and withdrawing all
// use it, so a reply to an older question arrives under the same id.
CHisPriceTableBlock::CHisPriceTableBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CHisPriceTableBlock::~CHisPriceTableBlock() = default;

CString CHisPriceTableBlock::GetPeriodName(int nPeriod)
{
    // Periods count from 1 while the table of names starts at 0; any other number gives an empty
    // name.
    return nPeriod >= 1 && nPeriod <= 9 ? CString(kPeriodNames[nPeriod - 1]) : CString();
}

void CHisPriceTableBlock::Reset()
{
    // The leading space separates the title from the stock name, which Draw puts directly before
    // it.
    m_strTitle = " " + GetPeriodName(m_nPeriod) + " 明细";
    const CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_bThreeDecimals = pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
    m_fBase = 1.0f;
    // The -1 makes Data treat the next reply as the first one and open the last page.
    m_nTotal = -1;
    m_nRequestCount = m_nRowsPerPage;
    // Emptying the loaded range is enough to hide the old rows from GetRow; the array itself is
    // kept for reuse.
    m_nLoadedFirst = m_nLoadedEnd = 0;
    m_nFirstShown = m_nEndShown = 0;
}

void CHisPriceTableBlock::SetStockId(long nFullCode)
{
    // The same code again changes nothing, so the loaded rows and the page stay.
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    Reset();
}

void CHisPriceTableBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    // The title's height is measured in its own font on a memory DC; 15 pixels serve when the font
    // or the DC cannot be had.
    int nTitle = 15;
    if (CFont* pFont = GetViewFont(VIEW_FONT_ALT_NAME)) {
        CDC dc;
        if (dc.CreateCompatibleDC(nullptr)) {
            CFont* pOld = dc.SelectObject(pFont);
            nTitle = dc.GetTextExtent("天亿").cy;
            dc.SelectObject(pOld);
        }
    }
    m_nTitleHeight = static_cast<short>(nTitle + 1);
    m_nRowHeight = static_cast<short>((pHost ? pHost->GetCharSize(FALSE).cy : 7) + 1);
    // One row is taken off for the captions: a height of 300 with a title of 16 and rows of 15
    // holds 18 rows, so 17 are left for data. At least one is kept, because paging and row
    // placement divide by this number.
    const int nRows = (m_rect.Height() - m_nTitleHeight) / m_nRowHeight - 1;
    m_nRows = static_cast<short>(std::max(nRows, 1));
    m_nRowsPerPage = m_nRows;
    // A page shown keeps its last row and holds as many rows as now fit.
    if (m_nTotal > 0) ClampPage();
    AskForShownRows();
}

// A request names only a number of rows, counted back from the end of the series. Scrolling back
// therefore needs a larger count, while scrolling forward is covered by what was asked before.
// With 200 rows and pages of 20, moving from 180 to 160 raises the count from 20 to 40 and sends;
// moving back sends nothing.
void CHisPriceTableBlock::AskForShownRows()
{
    const short nOldCount = m_nRequestCount;
    UpdateRequestCount();
    // Without a standing request the next one asks for the new count.
    if (!m_askedRows.IsStanding()) return;
    if (m_nRequestCount > nOldCount) AddData();
    else m_nRequestCount = nOldCount;
}

void CHisPriceTableBlock::UpdateRequestCount()
{
    m_nRequestCount = m_nTotal < 0 ? m_nRowsPerPage : static_cast<short>(m_nTotal - m_nFirstShown);
}

// Only the end of the page is set by callers, and the start follows from it. With 50 rows and
// pages of 20, an end of 60 gives rows 30 to 50, and an end of 10 gives rows 0 to 20. With 5 rows
// in all the page is 0 to 5.
void CHisPriceTableBlock::ClampPage()
{
    m_nEndShown = std::min(m_nEndShown, m_nTotal);
    m_nFirstShown = static_cast<short>(m_nEndShown - m_nRowsPerPage);
    if (m_nFirstShown < 0) {
        m_nFirstShown = 0;
        m_nEndShown = std::min(m_nRowsPerPage, m_nTotal);
    }
}

BOOL CHisPriceTableBlock::GrowRows()
{
    // The 50 spare rows save a new allocation for each bar that is added: a total of 100 reserves
    // 150.
    const int nWanted = std::min(m_nTotal + 50, kMaxRows);
    HisPriceRow* pNew = g_bFailRowsAlloc ? nullptr : new (std::nothrow) HisPriceRow[static_cast<size_t>(nWanted)];
    if (!pNew) {
        // On failure the old rows go as well; with no array GetRow returns null and Data stores
        // nothing, so callers need not look at the result.
        m_pRows.reset();
        m_nCapacity = 0;
        return FALSE;
    }
    // The old rows are copied before reset frees them. The new array is never smaller, because
    // Data calls this only when the capacity is below the total.
    if (m_pRows) std::copy(m_pRows.get(), m_pRows.get() + m_nCapacity, pNew);
    m_pRows.reset(pNew);
    m_nCapacity = static_cast<short>(nWanted);
    return TRUE;
}

// The body is the stock code in four bytes, then the period and the row count in two bytes each.
// The destination needs room for all three.
int CHisPriceTableBlock::BuildRequestBody(BYTE* pDst) const
{
    int at = 0;
    DWORD dwCode = static_cast<DWORD>(m_nStockId);
    at += PutNetField(pDst + at, &dwCode, 4);
    WORD w = static_cast<WORD>(m_nPeriod);
    at += PutNetField(pDst + at, &w, 2);
    w = static_cast<WORD>(m_nRequestCount);
    at += PutNetField(pDst + at, &w, 2);
    return at;
}

void CHisPriceTableBlock::AddData()
{
    CBlockBase::AddData();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_HIS_PRICE_TABLE);
    if (!pData) return;
    pData->m_header.wType = MSG_HIS_PRICE_TABLE;
    pData->m_nBodyLen = static_cast<short>(BuildRequestBody(pData->m_pBody));
    GetBlockSocket()->SendSockData(m_dwDataID);
    // The count sent is noted here, so that AskForShownRows knows a request stands.
    m_askedRows.Asked(0, m_nRequestCount);
}

void CHisPriceTableBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    // With no standing request, scrolling and resizing only update the count and send nothing.
    m_askedRows.Withdrawn();
}

// The index is the row's place in the whole series, not on the page. The pointer is good only
// until GrowRows replaces the array, so it must not be kept. The capacity is tested too, because
// the loaded range can outlast an array lost to a failed allocation.
const HisPriceRow* CHisPriceTableBlock::GetRow(int nIndex) const
{
    if (!m_pRows || nIndex < m_nLoadedFirst || nIndex >= m_nLoadedEnd || nIndex >= m_nCapacity || nIndex < 0)
        return nullptr;
    return &m_pRows[static_cast<size_t>(nIndex)];
}

void CHisPriceTableBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    CBodyReader in(pData->m_pReply, GetReplyLength(pData));
    // The fixed head is 17 bytes: 4 for the code, 2 for the period, 4 for the base price, 1 for
    // the push mark and 2 each for total, first and count.
    if (!in.Has(17)) return;
    const int nCode = in.Long();
    const short nPeriod = in.Short();
    // A late reply for the stock or period shown before is dropped here; its rows would otherwise
    // mix with the new ones.
    if (nCode != m_nStockId || nPeriod != m_nPeriod) return;
    m_fBase = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
    const BOOL bPush = in.Byte() == 1;
    const short nTotal = in.Short();
    const short nFirst = in.Short();
    const short nCount = in.Short();
    if (nTotal < 0) return;

    BOOL bFollowed = FALSE;
    // The first reply opens the last page. Setting the loaded start to the total while the loaded
    // end is still 0 keeps that range empty until rows are stored.
    if (m_nTotal < 0) {
        m_nTotal = nTotal;
        m_nEndShown = nTotal;
        ClampPage();
        m_nLoadedFirst = nTotal;
    } else if (nTotal > m_nTotal) {
        // A page that showed the newest row moves along with new ones: 180 to 200 becomes 181 to
        // 201. A page further back stays where the user left it. The test has to come before
        // m_nTotal changes.
        const BOOL bAtEnd = m_nEndShown == m_nTotal;
        m_nTotal = nTotal;
        if (bAtEnd) {
            m_nEndShown = nTotal;
            ClampPage();
            bFollowed = TRUE;
        }
    }
    if (m_nCapacity < m_nTotal) GrowRows();
    // The new total counts even when the reply carries no usable rows.
    if (nFirst < 0) return;

    const int nEnd = std::min(nFirst + static_cast<int>(nCount), static_cast<int>(m_nTotal));
    int nStoredEnd = nFirst;
    // The loop ends at the announced count, at the total or where the body runs out, whichever
    // comes first.
    for (int i = nFirst; i < nEnd && in.Has(HIS_PRICE_RECORD_SIZE); ++i) {
        HisPriceRow row;
        // The reads follow the order of the record, with the amount before the volume although the
        // table shows them the other way round. Prices come in thousandths: 12340 is 12.34.
        row.nTime = in.Long();
        row.fOpen = static_cast<float>(in.Long()) / 1000.0f;
        row.fHigh = static_cast<float>(in.Long()) / 1000.0f;
        row.fLow = static_cast<float>(in.Long()) / 1000.0f;
        row.fClose = static_cast<float>(in.Long()) / 1000.0f;
        row.fAmount = static_cast<float>(in.Long());
        row.fVolume = static_cast<float>(in.Long());
        if (!m_pRows || i >= m_nCapacity) break;
        m_pRows[static_cast<size_t>(i)] = row;
        nStoredEnd = i + 1;
    }
    if (nStoredEnd > nFirst) {
        if (m_nLoadedEnd <= m_nLoadedFirst) {
            m_nLoadedFirst = nFirst;
            m_nLoadedEnd = static_cast<short>(nStoredEnd);
        } else {
            // The range is widened to take in both: 180 to 200 loaded and a reply for 160 to 200
            // give 160 to 200.
            m_nLoadedFirst = std::min(m_nLoadedFirst, nFirst);
            m_nLoadedEnd = static_cast<short>(std::max<int>(m_nLoadedEnd, nStoredEnd));
        }
    }

    // A hidden block has stored its rows by now and leaves out only the painting.
    if (!bDraw || m_bHide) return;
    CBlockDC dc;
    if (!dc) return;
    // A push repaints just the rows it brought, unless the page moved and every row changed place.
    // A normal reply paints once the whole page is loaded.
    if (bPush) {
        if (bFollowed) Draw(dc, TRUE);
        else
            for (int i = nFirst; i < nStoredEnd; ++i) DrawRow(dc, i, TRUE);
    } else if (m_nFirstShown >= m_nLoadedFirst && m_nEndShown <= m_nLoadedEnd) {
        Draw(dc, TRUE);
    }
}

// Each key names only the wanted end of the page and leaves the limits to ClampPage. Home asks for
// an end of one page, which gives the first. End rounds up to whole pages: 205 rows in pages of 20
// give 220, which ClampPage cuts to 205, showing rows 185 to 205.
int CHisPriceTableBlock::KeyDown(UINT nChar)
{
    int nEnd = 0;
    switch (nChar) {
    case VK_PRIOR: nEnd = m_nEndShown - m_nRowsPerPage; break;
    case VK_NEXT: nEnd = m_nEndShown + m_nRowsPerPage; break;
    case VK_HOME: nEnd = m_nRowsPerPage; break;
    case VK_END:
        nEnd = m_nTotal > 0 && m_nRowsPerPage > 0 ? m_nRowsPerPage * ((m_nTotal - 1) / m_nRowsPerPage + 1) : 0;
        break;
    default: return CBlockBase::KeyDown(nChar);
    }
    if (m_nTotal <= 0) return 1;
    const short nOldFirst = m_nFirstShown;
    const short nOldEnd = m_nEndShown;
    // The value is limited before the cast, since a larger number would wrap round in a short.
    m_nEndShown = static_cast<short>(std::clamp(nEnd, -32768, 32767));
    ClampPage();
    // At either end of the table nothing moved, so there is neither a request nor a repaint; the
    // key still counts as handled.
    if (m_nFirstShown == nOldFirst && m_nEndShown == nOldEnd) return 1;
    AskForShownRows();
    Redraw();
    return 1;
}

int CHisPriceTableBlock::OnKeyCode(CString strCode)
{
    int nPeriod = 0;
    // A single digit picks the period directly, and "08" steps to the next one, going from 9 back
    // to 1.
    if (strCode.GetLength() == 1 && strCode[0] >= '1' && strCode[0] <= '9') nPeriod = strCode[0] - '0';
    else if (strCode == "08") nPeriod = m_nPeriod >= 9 ? 1 : m_nPeriod + 1;
    else return CBlockBase::OnKeyCode(strCode);
    if (nPeriod != m_nPeriod) {
        m_nPeriod = static_cast<short>(nPeriod);
        // Reset puts the request count back to one page, and AddData sends that count, so the
        // order matters.
        Reset();
        AddData();
        Redraw();
    }
    return 1;
}

void CHisPriceTableBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CHisPriceTableBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const CRect& rc = m_rect;
    // Columns get whole pixels, so up to six are left over at the right edge.
    const int nColWidth = rc.Width() / kColumns;
    const int nTitleBottom = rc.top + m_nTitleHeight - 1;

    CPen gridPen(PS_SOLID, 1, Slot(COLORIDX_LIST_FRAME));
    CPen* pOldPen = pDC->SelectObject(&gridPen);
    for (int i = 0; i < m_nRows; ++i) {
        const int y = rc.top + m_nTitleHeight + m_nRowHeight * (i + 1) - 1;
        DrawLine(pDC, rc.left, y, rc.right, y);
    }
    for (int k = 1; k < kColumns; ++k) {
        const int x = rc.left + nColWidth * k;
        DrawDashedColumn(pDC, 3, 3, x, nTitleBottom, rc.bottom);
    }
    CPen framePen(PS_SOLID, 1, Slot(COLORIDX_FRAME));
    pDC->SelectObject(&framePen);
    DrawLine(pDC, rc.left, nTitleBottom, rc.right, nTitleBottom);
    DrawLine(pDC, rc.left, rc.top, rc.left, rc.bottom);
    // The original pen returns before both local pens are destroyed, since a selected pen must not
    // be deleted.
    pDC->SelectObject(pOldPen);

    pDC->SetBkMode(TRANSPARENT);
    CRect rcTitle(rc.left, rc.top, rc.right, nTitleBottom);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_ALT_NAME)) pDC->SelectObject(pFont);
    const CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    const CString strName = pGoods ? pGoods->GetName() : CString();
    pDC->SetTextColor(Slot(COLORIDX_STOCK_NAME));
    DrawBlockText(pDC, strName, rcTitle, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect rcAfter = rcTitle;
    // The name is measured while its font is still selected, so that the title starts exactly
    // where the name ends.
    rcAfter.left += pDC->GetTextExtent(strName).cx;
    pDC->SetTextColor(Slot(COLORIDX_SYSTEM_TEXT));
    DrawBlockText(pDC, m_strTitle, rcAfter, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if (m_nTotal > 0 && m_nRowsPerPage > 0) {
        if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
        CString strPage;
        // Both numbers are rounded up to whole pages: with 205 rows in pages of 20, an end of 205
        // is page 11 of 11 and an end of 185 is page 10.
        strPage.Format("第%d页/共%d页", (m_nEndShown - 1) / m_nRowsPerPage + 1, (m_nTotal - 1) / m_nRowsPerPage + 1);
        pDC->SetTextColor(Slot(COLORIDX_SYSTEM_HINT));
        DrawBlockText(pDC, strPage, rcTitle, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
        pDC->SetTextColor(Slot(COLORIDX_SYSTEM_TEXT));
        const int y = rc.top + m_nTitleHeight;
        for (int k = 0; k < kColumns; ++k) {
            CRect rcCap(rc.left + nColWidth * k, y, rc.left + nColWidth * (k + 1), y + m_nRowHeight - 1);
            DrawBlockText(pDC, kCaptions[k], rcCap, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        for (int i = m_nFirstShown; i < m_nEndShown; ++i) DrawRow(pDC, i, FALSE);
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CHisPriceTableBlock::DrawRow(CDC* pDC, int nIndex, BOOL bErase)
{
    const HisPriceRow* pRow = GetRow(nIndex);
    // A row off the shown page has no place on the screen.
    if (!pDC || !pRow || nIndex < m_nFirstShown || nIndex >= m_nEndShown || m_nRows <= 0) return;
    const int nColWidth = m_rect.Width() / kColumns;
    // The added 1 skips the caption row: with a page starting at 180, index 183 stands in the
    // fourth row below the captions.
    const int y = m_rect.top + m_nTitleHeight + m_nRowHeight * ((nIndex - m_nFirstShown) % m_nRows + 1);
    auto cell = [&](int k) {
        return CRect(m_rect.left + nColWidth * k, y, m_rect.left + nColWidth * (k + 1), y + m_nRowHeight - 1);
    };
    // A pushed row is painted over its old figures and needs the background first; the cells end
    // one pixel early, which spares the rule below them.
    if (bErase)
        for (int k = 0; k < kColumns; ++k) {
            CRect rcCell = cell(k);
            pDC->FillSolidRect(&rcCell, Slot(COLORIDX_BACKGROUND));
        }
    pDC->SetBkMode(TRANSPARENT);
    CFont* pValueFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (pValueFont) pDC->SelectObject(pValueFont);

    const long t = pRow->nTime;
    CString str;
    // Minute periods, 6 to 9, pack month, day, hour and minute: 12291430 shows as "1229/14:30".
    // The longer ones pack a date: 20231229 shows as "2023/12/29".
    if (m_nPeriod > 5) str.Format("%04ld/%02ld:%02ld", t / 10000, t % 10000 / 100, t % 100);
    else str.Format("%ld/%02ld/%02ld", t / 10000, t % 10000 / 100, t % 100);
    CRect rcTime = cell(0);
    rcTime.DeflateRect(2, 0);
    pDC->SetTextColor(Slot(COLORIDX_DATE_TIME));
    DrawBlockText(pDC, str, rcTime, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    const float prices[4] = {pRow->fOpen, pRow->fHigh, pRow->fLow, pRow->fClose};
    // All four prices are coloured against the one base price from the latest reply, not against
    // the previous bar.
    for (int k = 0; k < 4; ++k)
        DrawPriceWithMark(pDC, prices[k], cell(k + 1), BaseColor(m_fBase, prices[k]), pValueFont, pValueFont,
                          m_bThreeDecimals, FALSE, FALSE, CString());

    str.Format("%ld", static_cast<long>(pRow->fVolume));
    pDC->SetTextColor(Slot(COLORIDX_QUOTE_VOLUME));
    DrawBlockText(pDC, str, cell(5), DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    str.Format("%ld", static_cast<long>(pRow->fAmount));
    pDC->SetTextColor(Slot(COLORIDX_QUOTE_AMOUNT));
    DrawBlockText(pDC, str, cell(6), DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// nRow counts only loaded rows, so it can differ from the row's place on the page. If the page is
// 180 to 200 and only 190 to 200 are loaded, row 0 is index 190 and lies ten rows down. An empty
// rectangle means that there is no such row.
CRect CHisPriceTableBlock::RowRect(int nRow) const
{
    // The bars the page shows, top to bottom, as DrawRow places them.
    if (m_bHide || nRow < 0 || m_nRows <= 0) return CRect();
    int nIndex = m_nFirstShown;
    for (; nIndex < m_nEndShown; ++nIndex)
        if (GetRow(nIndex) && nRow-- == 0) break;
    if (nIndex >= m_nEndShown) return CRect();
    const int y = m_rect.top + m_nTitleHeight + m_nRowHeight * ((nIndex - m_nFirstShown) % m_nRows + 1);
    return CRect(m_rect.left, y, m_rect.left + m_rect.Width() / kColumns * kColumns, y + m_nRowHeight - 1);
}
