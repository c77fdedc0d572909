/*
 * Fetches the lines of one news item in growing portions, pages through them and saves them to
 * disk. SetNews clears the state, AddData fills in a stored copy when the total is unknown and
 * sends the request, and Data merges the reply, draws, and writes the file. KeyDown moves the page
 * and calls AddData again when the new page needs lines not yet held. m_nTotal is -1 while
 * unknown, m_nHave counts the lines held from the start, and m_nWanted is the line count a request
 * asks for.
 */
#include "news/NewsTextBlock.h"

#include "blocks/BlockHost.h"
#include "blocks/BodyReader.h"
#include "blocks/MenuEx.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/TradingTime.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "news/NewsHost.h"
#include "news/NewsWire.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

CString WebListsWaitText()
{
    const int nAnswer = GetWebLists().m_nWebAnswer.load();
    if (nAnswer == WEB_LIST_NO_ANSWER) return WEB_NO_ANSWER_TEXT;
    if (nAnswer == WEB_LIST_NOT_ASKED) return NEWS_TEXT_WAITING;
    return CString();
}

// The serial is the key under which the request is filed, its reply taken and the request
// withdrawn.
CNewsTextBlock::CNewsTextBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CNewsTextBlock::~CNewsTextBlock() = default;

CString CNewsTextBlock::LocalPath(long nId)
{
    CString s;
    s.Format("data\\news\\%08ld.txt", nId);
    return GetAppFolder() + s;
}

void CNewsTextBlock::RecomputeWanted()
{
    m_nWanted = m_nFirst + m_nPage;
    if (m_nTotal >= 0 && m_nTotal < m_nWanted) m_nWanted = m_nTotal;
}

void CNewsTextBlock::DropLines()
{
    m_nFirst = 0;
    m_nHave = 0;
    // The total must be unknown again before RecomputeWanted, or the old item's length would cap
    // the new request.
    m_nTotal = -1;
    m_lines.clear();
    RecomputeWanted();
}

void CNewsTextBlock::SetNews(long nId, long nDate, const CString& strTitle)
{
    // Setting the same item again keeps its lines and the page being read.
    if (nId == m_nNewsId && nDate == m_nNewsDate) return;
    m_nNewsId = nId;
    m_nNewsDate = nDate;
    m_strTitle = strTitle;
    DropLines();
}

void CNewsTextBlock::ReadLocalCopy()
{
    CString strPlain;
    strPlain.Format("data\\news\\%ld.txt", m_nNewsId);
    std::string text;
    // The name without leading zeros is tried before the padded one that WriteLocalCopy uses. If
    // neither can be read the total becomes 0, which Draw shows as the waiting text.
    if (!ReadWholeFile(GetAppFolder() + strPlain, text) && !ReadWholeFile(LocalPath(m_nNewsId), text)) text.clear();
    std::vector<CString> pieces;
    if (!text.empty()) WrapTextLines(&pieces, text.data(), static_cast<int>(text.size()));
    m_lines.clear();
    for (const CString& s : pieces) m_lines.push_back(CutGbk(s.str(), 80));
    m_nTotal = static_cast<int>(m_lines.size());
    m_nHave = m_nTotal;
    m_bLocalCopy = TRUE;
}

void CNewsTextBlock::AddData()
{
    CBlockBase::AddData();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_NEWS_TEXT);
    // Comes before the test of pData, so a stored copy shows even when there is no request to
    // send. It leaves m_nWanted alone, so a short copy does not shrink this request.
    if (m_nTotal < 0) ReadLocalCopy();
    if (!pData) return;
    pData->m_header.wType = MSG_NEWS_TEXT;
    const std::vector<BYTE> body = BuildNewsTextRequest(m_nNewsId, m_nNewsDate, m_nWanted);
    std::copy(body.begin(), body.end(), pData->m_pBody);
    pData->m_nBodyLen = static_cast<short>(body.size());
    GetBlockSocket()->SendSockData(m_dwDataID);
}

void CNewsTextBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

BOOL CNewsTextBlock::WriteLocalCopy() const
{
    std::string text;
    // Stops at m_nHave, so an item fetched in part is stored in part and written again, longer,
    // after the next portion.
    for (int i = 0; i < m_nHave && i < static_cast<int>(m_lines.size()); ++i) text += m_lines[i].str() + "\r\n";
    const CString strPath = LocalPath(m_nNewsId);
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, text);
}

void CNewsTextBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // The first reply ends the use of the stored copy: the total goes back to -1, so the server's
    // total is taken below, and the view returns to the first page.
    if (m_bLocalCopy) {
        m_bLocalCopy = FALSE;
        DropLines();
    }
    NewsTextReply reply;
    if (!DecodeNewsTextReply(pData->m_pReply, GetReplyLength(pData), reply)) return;
    // A reply for another item changes nothing, not even the total.
    if (reply.nNewsId != m_nNewsId || reply.nDate != m_nNewsDate) return;
    // The total and the line slots are set up by the first matching reply; later ones fill further
    // slots of the same vector.
    if (m_nTotal < 0) {
        m_nTotal = reply.nTotal;
        if (m_nTotal > 0) m_lines.assign(static_cast<size_t>(m_nTotal), CString());
        RecomputeWanted();
    }
    const int nEnd = std::min(reply.nFirst + reply.nCount, m_nTotal);
    const int nHeld = static_cast<int>(reply.lines.size());
    for (int i = reply.nFirst; i < nEnd && i - reply.nFirst < nHeld; ++i)
        if (i >= 0 && i < static_cast<int>(m_lines.size())) m_lines[i] = reply.lines[i - reply.nFirst];
    m_nHave = std::max(0, std::min(nEnd, reply.nFirst + nHeld));
    if (m_nHave >= m_nWanted && bDraw && !m_bHide) {
        CBlockDC dc;
        if (dc) Draw(dc, FALSE);
    }
    // The news window reloads the file only once it is whole on disk.
    if (!m_lines.empty() && m_nHave > 0 && WriteLocalCopy()) {
        if (CNewsHost* pHost = GetNewsHost()) pHost->PostFrameMessage(WM_NEWS_TEXT_WRITTEN);
    }
}

void CNewsTextBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const short W = static_cast<short>(right - left), H = static_cast<short>(bottom - top);
    CBlockHost* pHost = GetBlockHost();
    const CSize size = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    m_nHeader = 2 * size.cy;
    // Centres a column 72 characters wide: a width of 800 with 8-pixel characters leaves (800 -
    // 576) / 2 = 112 on the left.
    m_nMargin = std::max(0, (W - 72 * static_cast<int>(size.cx)) / 2);
    m_nPitch = size.cy + 1;
    m_nPage = (H - m_nHeader) / std::max(1, m_nPitch) - 1;
    if (m_nPage < 2) m_nPage = 2;
    // A tall pane spreads 20 lines over its height instead of showing more. With a height of 600
    // and a header of 32 the pitch becomes 568 / 21 = 27.
    if (m_nPage > 20) {
        m_nPage = 20;
        m_nPitch = (H - m_nHeader) / 21;
    }
    RecomputeWanted();
}

void CNewsTextBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    CBlockHost* pHost = GetBlockHost();
    CFont* pTitleFont = pHost ? pHost->GetFont(VIEW_FONT_NAME) : nullptr;
    CFont* pMainFont = pHost ? pHost->GetFont(VIEW_FONT_VALUE) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    CRect rcHead(m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_nHeader);
    pDC->FillSolidRect(&rcHead, g_colorTable[COLORIDX_BACKGROUND]);
    CFont* pOld = pTitleFont ? pDC->SelectObject(pTitleFont) : nullptr;
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    pDC->DrawText(m_strTitle, &rcHead, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pMainFont) pDC->SelectObject(pMainFont);
    if (m_nTotal > 0) {
        CString strPage;
        strPage.Format("第%d页/共%d页", m_nFirst / m_nPage + 1, (m_nTotal - 1) / m_nPage + 1);
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_HINT]);
        pDC->DrawText(strPage, &rcHead, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    }
    CRect rcBody(m_rect.left, rcHead.bottom, m_rect.right, m_rect.bottom);
    pDC->FillSolidRect(&rcBody, g_colorTable[COLORIDX_BACKGROUND]);
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    if (m_nTotal > 0 && !m_lines.empty()) {
        // Lines that have not arrived are left out until Data draws again.
        const int nEnd = std::min(m_nFirst + m_nPage, m_nHave);
        for (int i = m_nFirst; i < nEnd && i < static_cast<int>(m_lines.size()); ++i) {
            CRect rc(m_rect.left + m_nMargin, rcBody.top + (i - m_nFirst) * m_nPitch, m_rect.right,
                     rcBody.top + (i - m_nFirst + 1) * m_nPitch);
            pDC->DrawText(m_lines[i], &rc, DT_VCENTER | DT_SINGLELINE);
        }
    } else if (m_nTotal == 0) {
        if (pTitleFont) pDC->SelectObject(pTitleFont);
        pDC->DrawText(NEWS_TEXT_WAITING, &rcBody, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (pOld) pDC->SelectObject(pOld);
}

int CNewsTextBlock::KeyDown(UINT nChar)
{
    if (nChar < 33 || nChar > 36) return CBlockBase::KeyDown(nChar);
    if (m_nTotal <= 0) return TRUE;
    // Pages start at multiples of m_nPage: 45 lines by 20 give 44 / 20 * 20 = 40, so the last page
    // may be short.
    const int nLastStart = (m_nTotal - 1) / m_nPage * m_nPage;
    int nFirst = m_nFirst;
    switch (nChar) {
    case 33: nFirst = std::max(0, m_nFirst - m_nPage); break;
    case 34: nFirst = m_nFirst + m_nPage >= m_nTotal ? nLastStart : m_nFirst + m_nPage; break;
    case 35: nFirst = nLastStart; break;
    default: nFirst = 0; break;
    }
    if (nFirst != m_nFirst) {
        m_nFirst = nFirst;
        const int nOldWanted = m_nWanted;
        RecomputeWanted();
        // Asks again only when the page reaches past the lines held. While the stored copy is
        // shown m_nHave equals m_nTotal, so paging sends nothing.
        if (m_nWanted != nOldWanted && m_nWanted > m_nHave) AddData();
        CBlockDC dc;
        if (dc) Draw(dc, FALSE);
    }
    return TRUE;
}

void CNewsTextBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(0, 34000, "上一页");
    pMenu->AppendOwnerDrawItem(0, 34001, "下一页");
    pMenu->AppendOwnerDrawItem(0, 34002, "最前一页");
    pMenu->AppendOwnerDrawItem(0, 34003, "最后一页");
}

int CNewsTextBlock::OnContextCommand(UINT nID)
{
    // Keys in the order of the menu items: Page Up, Page Down, Home, End. Home (36) stands before
    // End (35) because the first page is listed before the last.
    static const UINT keys[] = {33, 34, 36, 35};
    if (nID < 34000 || nID > 34003) return 0;
    return KeyDown(keys[nID - 34000]);
}

void CNewsTextBlock::LButtonDblClk(CPoint pt)
{
    CBlockBase::LButtonDblClk(pt);
    // A double click acts as the Escape key on the host's view.
    if (CBlockHost* pHost = GetBlockHost()) pHost->ViewKeyDown(27);
}
