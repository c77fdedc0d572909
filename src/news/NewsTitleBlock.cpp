/*
 * Lists news headlines page by page for a category and a stock, taking them first from the host's
 * store and then from the quote server. AddData and its sibling requests collect local rows and
 * send; Data replaces the local total, files the rows and redraws. m_rows is indexed by position
 * in the whole list, with two half-open ranges over it: m_nFirstShown to m_nLastShown is the page
 * on view, m_nLowLoaded to m_nHighLoaded the rows usable so far. A total of -1 means not yet
 * known, and resetting it to -1 makes the next AddData collect afresh. Paging widens the request
 * through m_nCount, and Enter opens the selected item in a CNewsTextBlock.
 */
#include "news/NewsTitleBlock.h"

#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/BodyReader.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/GbkField.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "news/NewsHost.h"
#include "news/NewsTextBlock.h"
#include "news/NewsWire.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"

// A serial of 0 takes a fresh one; a fixed one gives the pane the special handling keyed on
// m_dwDataID.
CNewsTitleBlock::CNewsTitleBlock(DWORD dwSerial)
    : m_dwDataID(dwSerial ? dwSerial : static_cast<DWORD>(GetDataTables().NextRequestSerial()))
{
}

CNewsTitleBlock::~CNewsTitleBlock() = default;

const char* CNewsTitleBlock::Caption(int nIndex)
{
    switch (nIndex) {
    case 0: return "资讯日期";
    case 1: return "公告";
    case 2: return "大盘评述";
    case 3: return "个股评述";
    default: return "Orlesk播报";
    }
}

// Panes with these ids do not follow a visible page: Data keeps asking until the whole list is
// covered and returns before the redraw.
BOOL CNewsTitleBlock::IsFramePane() const
{
    return m_dwDataID == 101 || m_dwDataID == 103 || m_dwDataID == 104 || m_dwDataID == 105;
}

// Gives null for a row outside the loaded range, so callers must test it. The pointer goes stale
// when m_rows is resized, as Data and CollectLocalRows do.
const NewsTitleRecord* CNewsTitleBlock::Row(int nIndex) const
{
    if (nIndex < m_nLowLoaded || nIndex >= m_nHighLoaded || nIndex < 0 || nIndex >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[nIndex];
}

void CNewsTitleBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    m_nStockId = nFullCode;
    // An empty code means no stock filter. Otherwise the code is padded to seven digits, 1234
    // becoming "0001234", because rows and replies are compared with it as text.
    if (nFullCode < 1)
        m_strCode.Empty();
    else
        m_strCode.Format("%07ld", nFullCode);
    m_nTotal = -1;
    UpdateCount();
}

void CNewsTitleBlock::UpdateCount()
{
    // Counts from the first row shown to the end of the list, not just one page: with 120 rows a
    // page starting at 100 needs 20, and one starting at 80 needs 40.
    m_nCount = m_nTotal < 0 ? m_nPage : static_cast<short>(m_nTotal - m_nFirstShown);
}

void CNewsTitleBlock::ClampPage()
{
    // m_nLastShown is the anchor and the first row follows from it. With 45 rows by 20, an end of
    // 25 shows 5 to 25; one more page up gives an end of 5 and a start of -15, which is put right
    // to 0 to 20. An end of 65 is cut to 45 and shows 25 to 45. An unknown total gives the empty
    // range 0 to 0.
    const short nBefore = m_nLastShown;
    m_nLastShown = std::min(m_nLastShown, m_nTotal);
    m_nFirstShown = static_cast<short>(m_nLastShown - m_nPage);
    if (m_nFirstShown < 0) {
        m_nFirstShown = 0;
        m_nLastShown = static_cast<short>(nBefore < 0 ? nBefore + m_nPage : nBefore);
        if (m_nLastShown > m_nTotal) m_nLastShown = std::max<short>(m_nTotal, 0);
        if (m_nLastShown < std::min(m_nPage, m_nTotal)) m_nLastShown = std::min(m_nPage, std::max<short>(m_nTotal, 0));
    }
}

void CNewsTitleBlock::CollectLocalRows(BOOL bTodayOnly)
{
    // With a known total the rows stay as they are, so AddData can be called while paging without
    // losing the page.
    if (m_nTotal >= 0) return;
    CBlockHost* pHost = GetBlockHost();
    std::vector<NewsTitleRecord> taken;
    const int nCount = pHost ? pHost->GetNewsCount() : 0;
    for (int i = 0; i < nCount; ++i) {
        const NewsTitleRecord* p = pHost->GetNewsAt(i);
        if (!p) continue;
        if (m_nCategory != 0 && p->nCategory != m_nCategory) continue;
        if (!m_strCode.IsEmpty() && CleanGbkText(p->szCode, 10) != m_strCode) continue;
        if (bTodayOnly && p->nDate != m_nToday) continue;
        taken.push_back(*p);
    }
    // The cap keeps the total within a short.
    m_nTotal = static_cast<short>(std::min<size_t>(taken.size(), 30000));
    m_rows = std::move(taken);
    m_rows.resize(static_cast<size_t>(m_nTotal) + 50);
    // Starts on the last page, so the end of the list is what shows first.
    m_nLastShown = m_nTotal;
    ClampPage();
    m_nLowLoaded = 0;
    m_nHighLoaded = m_nTotal;
    m_nSelected = 0;
    // Marks the rows as local, so the next reply starts over with the server's total.
    m_bDirty = TRUE;
}

void CNewsTitleBlock::WriteRequest(WORD wType, int nFrom, int nTo)
{
    CSockData* pData = GetOrAddRequest(m_dwDataID, wType);
    if (!pData) return;
    pData->m_header.wType = wType;
    // The count comes from m_nCount, so callers update it before they get here.
    const std::vector<BYTE> body = BuildHeadlineRequest(nFrom, nTo, m_nCategory, m_strCode, m_nCount);
    std::copy(body.begin(), body.end(), pData->m_pBody);
    pData->m_nBodyLen = static_cast<short>(body.size());
    GetBlockSocket()->SendSockData(m_dwDataID);
}

void CNewsTitleBlock::RequestTodayNews()
{
    // Must be set before the call below, which compares each stored date with it.
    m_nToday = GetDataTables().GetTradeDateInt();
    CollectLocalRows(TRUE);
    WriteRequest(MSG_NEWS_TITLES, m_nToday, m_nToday);
}

namespace {

// Seven days before the date without a stock, else a year before.
int DateFrom(int nTo, BOOL bStock)
{
    // The dates are yyyymmdd numbers, so taking off 10000 goes back one year: 20240315 becomes
    // 20230315.
    if (bStock) return nTo - 10000;
    // A week can cross a month, which plain subtraction on the number would get wrong: 20240303
    // has to become 20240225.
    CTime t(nTo / 10000, nTo / 100 % 100, nTo % 100, 0, 0, 0);
    t = t - CTimeSpan(7, 0, 0, 0);
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

}  // namespace

void CNewsTitleBlock::AddData()
{
    CBlockBase::AddData();
    // Set by OpenSelected. Coming back from the text draws the rows already held and sends no new
    // request.
    if (m_bReturn) {
        Redraw();
        m_bReturn = FALSE;
        return;
    }
    CollectLocalRows(FALSE);
    const int nTo = GetDataTables().GetTradeDateInt();
    WriteRequest(MSG_NEWS_TITLES, DateFrom(nTo, !m_strCode.IsEmpty()), nTo);
}

void CNewsTitleBlock::RequestNewsList()
{
    // Withdrawn under the old id first, because the next line overwrites it.
    WithdrawRequest(m_dwDataID);
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    CollectLocalRows(FALSE);
    const int nTo = GetDataTables().GetTradeDateInt();
    WriteRequest(MSG_NEWS_LIST, DateFrom(nTo, !m_strCode.IsEmpty()), nTo);
}

void CNewsTitleBlock::RequestMore()
{
    // Pane 101 may create its request here; for other panes a request that is gone means nothing
    // is sent.
    CSockData* pData = m_dwDataID == 101 ? GetOrAddRequest(m_dwDataID, MSG_NEWS_TITLES) : nullptr;
    if (!pData && GetBlockSocket()) pData = GetBlockSocket()->GetSockData(m_dwDataID);
    if (!pData) return;
    UpdateCount();
    pData->m_bReply = 0;
    const int nTo = GetDataTables().GetTradeDateInt();
    // Keeps the type of the request being continued, so one begun by RequestNewsList goes on as
    // MSG_NEWS_LIST.
    const WORD wType = pData->m_header.wType ? pData->m_header.wType : static_cast<WORD>(MSG_NEWS_TITLES);
    WriteRequest(wType, DateFrom(nTo, !m_strCode.IsEmpty()), nTo);
}

void CNewsTitleBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

void CNewsTitleBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    if (m_bDirty) {
        // Forgetting the local total sends this reply through the else branch below, which sets up
        // the page and the loaded range anew.
        m_nTotal = -1;
        if (!IsFramePane()) UpdateCount();
        m_bDirty = FALSE;
    }
    HeadlineReply reply;
    if (!DecodeHeadlineReply(pData->m_pReply, GetReplyLength(pData), reply)) return;
    // Drops a reply to a question asked before the category or stock changed.
    if (reply.nCategory != static_cast<unsigned short>(m_nCategory) || reply.strCode != m_strCode) return;
    if (reply.nTotal < 0) return;
    // With rows already known just the total is refreshed, so the page the user has moved to
    // stays.
    if (m_nTotal > 0) {
        m_nTotal = static_cast<short>(reply.nTotal);
    } else {
        m_nTotal = static_cast<short>(reply.nTotal);
        if (!IsFramePane()) {
            m_nLastShown = m_nTotal;
            ClampPage();
        }
        // Low above high is an empty range that the min and max further down widen: with a total
        // of 45, a reply with nFirst 25 and nLast 45 makes it 25 to 45.
        m_nLowLoaded = m_nTotal;
        m_nHighLoaded = 0;
    }
    if (static_cast<int>(m_rows.size()) < m_nTotal) m_rows.resize(static_cast<size_t>(m_nTotal) + 50);
    if (reply.nFirst < 0) return;
    if (m_dwDataID != 101) {
        CNewsHost* pHost = GetNewsHost();
        for (const auto& [nIndex, record] : reply.rows) {
            if (nIndex >= 0 && nIndex < static_cast<int>(m_rows.size())) m_rows[nIndex] = record;
            // Looked up by date and id first, because widened requests can bring the same record
            // again.
            if (pHost && !pHost->FindNews(record.nDate, record.nNewsId)) pHost->InsertNews(record);
        }
        // A reply from row 0 reaches the start of the list, so the frame is told then and not
        // after each portion.
        if (reply.nFirst == 0 && pHost) pHost->PostFrameMessage(WM_NEWS_TITLES_STORED);
    }
    if (IsFramePane()) {
        // Asks again while the count needed exceeds the one last asked for. From row 0, a first
        // request for 20 that reports a total of 45 leads to one for 45; the reply to that needs
        // no more and the chain ends.
        const short nOld = m_nCount;
        UpdateCount();
        if (nOld < m_nCount)
            RequestMore();
        else
            m_nCount = nOld;
        return;
    }
    m_nLowLoaded = static_cast<short>(std::min<int>(m_nLowLoaded, reply.nFirst));
    m_nHighLoaded = static_cast<short>(std::max<int>(m_nHighLoaded, reply.nLast));
    // Waits until the loaded range covers the whole page, so a page is not drawn with gaps.
    if (m_nFirstShown >= m_nLowLoaded && m_nHighLoaded >= m_nLastShown && bDraw && !m_bHide) Redraw();
}

void CNewsTitleBlock::Redraw()
{
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CNewsTitleBlock::OpenSelected()
{
    const int nIndex = m_nFirstShown + m_nSelected;
    const NewsTitleRecord* p = Row(nIndex);
    // The selection counts from the top of the page, and a short page may end above it.
    if (m_nTotal <= 0 || !p || nIndex >= m_nLastShown || nIndex >= m_nTotal) return;
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    auto* pText = new CNewsTextBlock;
    pText->SetNews(p->nNewsId, p->nDate, FieldText(p->szTitle));
    pText->SetStockId(m_nStockId);
    pText->m_nStockId = m_nStockId;
    pHost->ShowScreen(pText, 3);
    // Makes the next AddData a plain redraw.
    m_bReturn = TRUE;
}

int CNewsTitleBlock::KeyDown(UINT nChar)
{
    switch (nChar) {
    case 9:
        // Tab steps through indexes 0 to 3 and wraps; index 2 stands for category 300.
        m_nCategoryIndex = static_cast<short>(m_nCategoryIndex + 1 > 3 ? 0 : m_nCategoryIndex + 1);
        m_nCategory = static_cast<short>(m_nCategoryIndex * 100 + 100);
        m_nTotal = -1;
        UpdateCount();
        AddData();
        Redraw();
        return TRUE;
    case 13:
        OpenSelected();
        return CBlockBase::KeyDown(nChar);
    case 33:
    case 34:
    case 35:
    case 36: {
        // A list that fits one page, or whose total is unknown, has nowhere to move.
        if (m_nPage >= m_nTotal) return TRUE;
        const short nBefore = m_nLastShown;
        m_nLastShown = static_cast<short>(nChar == 33   ? m_nLastShown - m_nPage
                                          : nChar == 34 ? m_nLastShown + m_nPage
                                          : nChar == 35 ? m_nTotal
                                                        : m_nPage);
        ClampPage();
        if (m_nLastShown != nBefore) {
            // A request goes out only when the page moves nearer the start than before. With 120
            // rows by 20, going up from the last page raises the count from 20 to 40 and asks.
            // Going down again needs 20, but 40 is kept, so the next move up does not ask twice.
            const short nOld = m_nCount;
            UpdateCount();
            if (nOld < m_nCount)
                AddData();
            else
                m_nCount = nOld;
            Redraw();
        }
        return TRUE;
    }
    case 38:
    case 40: {
        if (m_nTotal <= 0) return TRUE;
        const int nShown = std::max(1, m_nLastShown - m_nFirstShown);
        // Adding nShown - 1 is a step up without going negative: with 20 rows, up from 0 gives 19
        // and down from 19 gives 0.
        m_nSelected = static_cast<short>((m_nSelected + (nChar == 40 ? 1 : nShown - 1)) % nShown);
        Redraw();
        return TRUE;
    }
    default:
        return CBlockBase::KeyDown(nChar);
    }
}

int CNewsTitleBlock::OnKeyCode(CString strCode)
{
    CNewsHost* pHost = GetNewsHost();
    const int nCode = pHost ? pHost->ParseStockCode(strCode) : -1;
    // Text that is no stock code is left to the base class.
    if (nCode <= 0) return CBlockBase::OnKeyCode(strCode);
    if (nCode != m_nStockId) {
        SetStockId(nCode);
        AddData();
        Redraw();
    }
    return TRUE;
}

int CNewsTitleBlock::OnContextCommand(UINT nID)
{
    if (nID == 34000) return KeyDown(33);
    if (nID == 34001) return KeyDown(34);
    if (nID >= 34002 && nID <= 34007) {
        const short nIndex = static_cast<short>(nID - 34002);
        if (nIndex != m_nCategoryIndex) {
            m_nCategoryIndex = nIndex;
            m_nTotal = -1;
            UpdateCount();
            AddData();
        }
    }
    return 0;
}

int CNewsTitleBlock::RowAt(CPoint pt) const
{
    if (m_nRowHeight <= 0) return -1;
    int nRow = (pt.y - m_rect.top) / m_nRowHeight - (m_bHeader ? 1 : 0);
    // The test of pt.y is needed besides nRow, since division rounds towards zero: 5 pixels above
    // the pane would otherwise count as row 0 when there is no header.
    if (pt.y < m_rect.top || nRow < 0 || nRow >= m_nPage) return -1;
    const NewsTitleRecord* p = Row(m_nFirstShown + nRow);
    if (!p || m_nFirstShown + nRow >= m_nLastShown) return -1;
    CBlockHost* pHost = GetBlockHost();
    const int cx = pHost ? pHost->GetCharSize(FALSE).cx : 8;
    // Only the text itself can be hit, not the blank space after it: with the header, a title of
    // 20 bytes and 8-pixel characters, (20 + 12) * 8 = 256 pixels.
    const int nWidth = (static_cast<int>(strnlen(p->szTitle, 256)) + (m_bHeader ? 12 : 6)) * cx;
    if (pt.x < m_rect.left - 1 || pt.x > m_rect.left + nWidth + 1) return -1;
    return nRow;
}

void CNewsTitleBlock::LButtonUp(CPoint pt)
{
    const int nRow = RowAt(pt);
    if (nRow < 0 || nRow == m_nSelected) return;
    m_nSelected = static_cast<short>(nRow);
    Redraw();
}

void CNewsTitleBlock::LButtonDblClk(CPoint pt)
{
    const int nRow = RowAt(pt);
    if (nRow < 0) return;
    // Selected first, because the Enter key opens whatever m_nSelected names.
    m_nSelected = static_cast<short>(nRow);
    KeyDown(13);
}

void CNewsTitleBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    m_nRowHeight = static_cast<short>((pHost ? pHost->GetCharSize(FALSE).cy : 15) + 1);
    // The header takes one row: a height of 340 with rows of 17 leaves 19. ClampPage depends on
    // this page size and UpdateCount on the first row it sets, so the order matters.
    m_nPage = static_cast<short>((bottom - top) / m_nRowHeight - (m_bHeader ? 1 : 0));
    if (m_nPage < 2) m_nPage = 2;
    ClampPage();
    UpdateCount();
}

void CNewsTitleBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase && !m_bTransparent);
    CBlockHost* pHost = GetBlockHost();
    const int cx = pHost ? pHost->GetCharSize(FALSE).cx : 8;
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    int y = m_rect.top;
    if (m_bHeader) {
        CRect rcHead(m_rect.left, y, m_rect.right, y + m_nRowHeight);
        pDC->FillSolidRect(m_rect.left, rcHead.bottom - 1, m_rect.Width(), 1, g_colorTable[COLORIDX_LIST_FRAME]);
        pDC->SetTextColor(g_colorTable[COLORIDX_QUOTE_TITLE]);
        pDC->DrawText(Caption(m_nCategoryIndex), &rcHead, DT_VCENTER | DT_SINGLELINE);
        CRect rcTitle = rcHead;
        rcTitle.left += 12 * cx;
        pDC->DrawText("资讯标题", &rcTitle, DT_VCENTER | DT_SINGLELINE);
        if (m_nTotal > 0) {
            CString s;
            // Counted from the end of the page: with 45 rows by 20, an end of 25 is page 2 of 3
            // and an end of 45 is page 3.
            s.Format("第%d页/共%d页", (m_nLastShown - 1) / m_nPage + 1, (m_nTotal - 1) / m_nPage + 1);
            pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_HINT]);
            pDC->DrawText(s, &rcHead, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
        }
        y = rcHead.bottom;
    } else if (!m_bTransparent) {
        pDC->FillSolidRect(&m_rect, g_colorTable[COLORIDX_BACKGROUND]);
    }
    if (m_nTotal == 0) {
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
        CRect rc = m_rect;
        pDC->DrawText(m_strCode.IsEmpty() ? "无该类信息!" : "无该股信息!", &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int i = m_nFirstShown; m_nTotal > 0 && i < m_nLastShown; ++i) {
        const NewsTitleRecord* p = Row(i);
        // A row not loaded yet leaves its place empty, as positions follow from i.
        if (!p) continue;
        CRect rc(m_rect.left + 1, y + m_nRowHeight * (i - m_nFirstShown), m_rect.right,
                 y + m_nRowHeight * (i - m_nFirstShown + 1));
        // A row that would be cut off at the bottom is not drawn.
        if (rc.bottom > m_rect.bottom) break;
        const BOOL bSelected = i == m_nFirstShown + m_nSelected;
        // COLORREF holds blue, green, red from high to low, so 0x0093F6 is orange.
        const COLORREF crRow = m_bTransparent ? (bSelected ? 0x0093F6 : 0x222222)
                                              : (bSelected ? g_colorTable[COLORIDX_HIGHLIGHT_BK] : g_colorTable[COLORIDX_BACKGROUND]);
        pDC->FillSolidRect(&rc, crRow);
        CString strDate;
        if (m_bHeader)
            strDate.Format(" %d/%02d/%02d", p->nDate / 10000, p->nDate / 100 % 100, p->nDate % 100);
        else
            strDate.Format(" %02d.%02d", p->nDate / 100 % 100, p->nDate % 100);
        pDC->SetTextColor(m_bTransparent ? 0xFFFFFF : g_colorTable[COLORIDX_SYSTEM_TEXT]);
        pDC->DrawText(strDate, &rc, DT_VCENTER | DT_SINGLELINE);
        CRect rcTitle = rc;
        // Leaves room for the date: " 2024/03/15" takes 11 characters of 12, " 03.15" takes 6 of
        // 7.
        rcTitle.left += (m_bHeader ? 12 : 7) * cx;
        pDC->DrawText(FieldText(p->szTitle), &rcTitle, DT_VCENTER | DT_SINGLELINE);
    }
    if (pOld) pDC->SelectObject(pOld);
}
