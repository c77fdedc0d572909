#include "news/NewsHome.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsHomeData.h"
#include "news/NewsTextBlock.h"
#include "news/UrlList.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"

NewsHomeFilter& GetHomeFilter()
{
    if (CNewsHost* pHost = GetNewsHost())
        if (NewsHomeFilter* pFilter = pHost->GetNewsHomeFilter()) return *pFilter;
    static NewsHomeFilter s_filter;
    return s_filter;
}

namespace {

void InvalidateView(const CRect& rc)
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&rc);
}

}  // namespace

// -- the caption bar

CFocusNewsBlock::~CFocusNewsBlock()
{
    if (CNewsHost* pHost = GetNewsHost()) pHost->SetCaret(CRect());
}

void CFocusNewsBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcCaption = CRect(left + 10, top, left + 310, bottom);
}

void CFocusNewsBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockHost* pHost = GetBlockHost();
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        (void)bErase;
        dc->SetBkMode(TRANSPARENT);
        dc->FillSolidRect(&m_rect, RGB(18, 18, 18));
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION)) : nullptr;
        dc->SetTextColor(RGB(255, 255, 255));
        const CString& strTopic = GetHomeFilter().m_strNewsTopic;
        CRect rc = m_rcCaption;
        dc->DrawText(strTopic.IsEmpty() ? CString(NEWS_HOME_DEFAULT_TOPIC) : strTopic, &rc,
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        if (pOld) dc->SelectObject(pOld);
        dc->FillSolidRect(m_rect.left, m_rect.top, m_rect.Width(), 1, RGB(72, 72, 72));
    });
}

void CFocusNewsBlock::LButtonUp(CPoint)
{
    InvalidateView(m_rcCaption);
}

// -- the column bar

const char* const CNewsColumnBlock::s_captions[BUTTON_COUNT] = {
    "返回", "Tavrin解盘", "证券要闻", "发行上市", "实时解盘", "个股点评", "宏观研究", "基金新闻", "政策法规",
};

CNewsColumnBlock::CNewsColumnBlock()
{
    m_highlight.LoadResource(423);
}

void CNewsColumnBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_nButtonWidth = MeasureButtonWidth();
    int nGap = (right - left - 950) / 12;
    int nFirst = left + 100;
    if (nGap < BUTTON_MIN_GAP) {
        // A narrow view keeps the buttons apart, so no caption runs into its
        // neighbour's frame: the room before 返回 gives way first, then the
        // last buttons that still find none are left out whole.
        nGap = BUTTON_MIN_GAP;
        const int nAll = BUTTON_COUNT * m_nButtonWidth + (BUTTON_COUNT - 1) * nGap;
        nFirst = std::clamp(right - 1 - nAll, left + 10, left + 100);
    }
    int x = nFirst;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const BOOL bRoom = i == 0 || x + m_nButtonWidth <= right - 1;
        m_rcButtons[i] = bRoom ? CRect(x, bottom - 31, x + m_nButtonWidth, bottom - 1) : CRect();
        x += m_nButtonWidth + nGap;
    }
}

int CNewsColumnBlock::MeasureButtonWidth() const
{
    // 85 pixels, the highlight's width, or wider where the caption font of
    // a large view makes a caption wider than that, so none is cut.
    int nWidth = BUTTON_WIDTH;
    CBlockHost* pHost = GetBlockHost();
    CDC* pDC = pHost ? pHost->GetDC() : nullptr;
    if (!pDC) return nWidth;
    CFont* pOld = pDC->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION));
    for (const char* pszCaption : s_captions) {
        const CString strCaption(pszCaption);
        nWidth = std::max(nWidth, static_cast<int>(pDC->GetTextExtent(strCaption, strCaption.GetLength()).cx) + 2 * BUTTON_PADDING);
    }
    if (pOld) pDC->SelectObject(pOld);
    pHost->ReleaseDC(pDC);
    return nWidth;
}

void CNewsColumnBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockHost* pHost = GetBlockHost();
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        (void)bErase;
        dc->SetBkMode(TRANSPARENT);
        dc->FillSolidRect(&m_rect, RGB(0, 0, 0));
        CBrush frame(RGB(172, 0, 1));
        dc->FrameRect(&m_rect, &frame);
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION)) : nullptr;
        for (int i = 0; i < BUTTON_COUNT; ++i) {
            if (m_rcButtons[i].IsRectEmpty()) continue;
            if (i == m_nHighlight) {
                m_highlight.Draw(dc, m_rcButtons[i]);
                dc->SetTextColor(RGB(255, 172, 0));
            } else {
                dc->SetTextColor(RGB(255, 255, 255));
            }
            DrawBlockText(dc, s_captions[i], m_rcButtons[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
        }
        if (pOld) dc->SelectObject(pOld);
    });
}

int CNewsColumnBlock::ButtonAt(CPoint pt) const
{
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (m_rcButtons[i].PtInRect(pt)) return i;
    return -1;
}

void CNewsColumnBlock::InvalidateButtons(int nOld, int nNew)
{
    if (nOld == nNew) return;
    if (nOld >= 0 && nOld < BUTTON_COUNT) InvalidateView(m_rcButtons[nOld]);
    InvalidateView(m_rcButtons[nNew]);
}

void CNewsColumnBlock::LButtonUp(CPoint pt)
{
    const int nButton = ButtonAt(pt);
    if (nButton < 0) return;
    const int nOld = m_nHighlight;
    m_nHighlight = nButton;
    NewsHomeFilter& filter = GetHomeFilter();
    if (nButton == 0) {
        filter.m_strNewsTopic.Empty();
        InvalidateButtons(nOld, nButton);
        // Going back replaces the page: nothing of this block is used after it.
        if (CNewsHost* pHost = GetNewsHost()) pHost->GoBack();
        return;
    }
    filter.m_strNewsColumn = s_captions[nButton];
    filter.m_strNewsTopic = s_captions[nButton];
    filter.m_strNewsKeyword.Empty();
    InvalidateButtons(nOld, nButton);
}

void CNewsColumnBlock::MouseMove(CPoint pt)
{
    const int nButton = ButtonAt(pt);
    if (nButton < 0) return;
    const int nOld = m_nHighlight;
    m_nHighlight = nButton;
    GetHomeFilter().m_strNewsTopic = s_captions[nButton];
    InvalidateButtons(nOld, nButton);
}

// -- the page

CNewsHomeBlock::CNewsHomeBlock()
{
    StartHotKeyDownload();
}

CNewsHomeBlock::~CNewsHomeBlock()
{
    // The worker is stopped and joined before the strip it reports to goes.
    m_nAbort = 1;
    if (m_worker.joinable()) m_worker.join();
}

WebDownloadResult CNewsHomeBlock::DownloadHotKeys(const std::atomic<int>* pAbort, std::vector<CString>& keys)
{
    CHttpSession session;
    session.SetAbortFlag(pAbort);
    session.SetConnectRetries(0);
    std::string body;
    const CString strUrl = GetUrlList().GetWebServiceUrl() + HOT_KEY_PATH;
    // The local copy is replaced in one step: a failed transfer keeps the last one.
    const WebDownloadResult result = DownloadWebFile(session, strUrl, GetAppFolder() + HOT_KEY_FILE, &body);
    if (result != WebDownloadResult::Ok) return result;
    return ParseHotKeys(body, keys) ? WebDownloadResult::Ok : WebDownloadResult::HttpStatus;
}

void CNewsHomeBlock::StartHotKeyDownload()
{
    if (m_nHotKeyState != HOT_KEYS_MISSING) return;
    // The worker of a failed download has ended.
    if (m_worker.joinable()) m_worker.join();
    m_nHotKeyState = HOT_KEYS_RUNNING;
    m_hotKeyRetry.Clear();
    CHotKeyBlock* pStrip = &m_hotKeys;
    m_worker = std::thread([this, pStrip] {
        std::vector<CString> keys;
        const WebDownloadResult result = DownloadHotKeys(&m_nAbort, keys);
        if (m_nAbort) return;
        // The strip is the user-interface thread's: what came (the keywords
        // whole, or whether the server answered) is handed over, and only
        // while the page lives.
        const BOOL bNoAnswer = IsWebNoAnswer(result);
        if (result != WebDownloadResult::Ok) {
            m_nHotKeyState = HOT_KEYS_MISSING;
            m_hotKeyRetry.Failed();
            m_uiCalls.PostCall([pStrip, bNoAnswer] {
                if (pStrip->m_bNoAnswer == bNoAnswer) return;
                pStrip->m_bNoAnswer = bNoAnswer;
                if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&pStrip->m_rect);
            });
            return;
        }
        m_nHotKeyState = HOT_KEYS_COME;
        m_uiCalls.PostCall([pStrip, keys = std::move(keys)]() mutable {
            pStrip->m_hotKeys = std::move(keys);
            pStrip->m_bNoAnswer = FALSE;
            // Shown at once rather than at the strip's next repaint.
            if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&pStrip->m_rect);
        });
    });
}

void CNewsHomeBlock::AddData()
{
    CBlockBase::AddData();
    StartHotKeyDownload();
}

void CNewsHomeBlock::Init()
{
    m_hotKeys.Init();
    m_menuNav.Init();
    m_focus.Init();
    m_columns.Init();
    m_list.Init();
}

void CNewsHomeBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    m_hotKeys.Draw(pDC, bErase);
    m_focus.Draw(pDC, bErase);
    m_columns.Draw(pDC, bErase);
    m_menuNav.Draw(pDC, bErase);
    m_list.Draw(pDC, bErase);
}

void CNewsHomeBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcPage = CRect(left, top, right, bottom);
    // One sixth of the right edge's coordinate, not of the width.
    const int w = right / 6;
    m_rcColumns = CRect(left, top, right, top + 50);
    m_rcMenu = CRect(left, top + 50, left + w, bottom);
    m_rcHotKeys = CRect(left + w, top + 50, right, top + 80);
    m_rcCaption = CRect(left + w, top + 80, right, static_cast<int>(top + 80 + 30 * 1.5));
    m_rcList = CRect(left + w, m_rcCaption.bottom, right, bottom);
    m_columns.SetRect(m_rcColumns.left, m_rcColumns.top, m_rcColumns.right, m_rcColumns.bottom);
    m_menuNav.SetRect(m_rcMenu.left, m_rcMenu.top, m_rcMenu.right, m_rcMenu.bottom);
    m_hotKeys.SetRect(m_rcHotKeys.left, m_rcHotKeys.top, m_rcHotKeys.right, m_rcHotKeys.bottom);
    m_focus.SetRect(m_rcCaption.left, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
    m_list.SetRect(m_rcList.left, m_rcList.top, m_rcList.right, m_rcList.bottom);
}

CBlockBase* CNewsHomeBlock::BlockAt(CPoint pt)
{
    if (m_rcHotKeys.PtInRect(pt)) return &m_hotKeys;
    if (m_rcMenu.PtInRect(pt)) return &m_menuNav;
    if (m_rcCaption.PtInRect(pt)) return &m_focus;
    if (m_rcColumns.PtInRect(pt)) return &m_columns;
    if (m_rcList.PtInRect(pt)) return &m_list;
    return nullptr;
}

void CNewsHomeBlock::InvalidateRect(const CRect& rc)
{
    InvalidateView(rc);
}

void CNewsHomeBlock::LButtonDown(CPoint pt)
{
    if (CBlockBase* pBlock = BlockAt(pt)) pBlock->LButtonDown(pt);
}

void CNewsHomeBlock::LButtonUp(CPoint pt)
{
    NewsHomeFilter& filter = GetHomeFilter();
    const CString strColumn = filter.m_strNewsColumn;
    if (m_rcColumns.PtInRect(pt)) {
        // 返回 goes back one screen, which deletes this page: it is left at once.
        if (m_columns.m_rcButtons[0].PtInRect(pt)) {
            m_columns.LButtonUp(pt);
            return;
        }
        m_columns.LButtonUp(pt);
        m_list.LButtonUp(pt);
        InvalidateRect(m_rcCaption);
    } else if (m_rcMenu.PtInRect(pt)) {
        m_menuNav.LButtonUp(pt);
        m_list.LButtonUp(pt);
        InvalidateRect(m_rcCaption);
    } else if (m_rcHotKeys.PtInRect(pt)) {
        m_hotKeys.LButtonUp(pt);
        m_list.LButtonUp(pt);
        InvalidateRect(m_rcCaption);
    } else if (m_rcCaption.PtInRect(pt)) {
        m_focus.LButtonUp(pt);
        InvalidateRect(m_rcCaption);
        m_list.LoadItems();
    }
    if (m_rcList.PtInRect(pt)) m_list.LButtonUp(pt);
    if (filter.m_strNewsColumn != strColumn) InvalidateRect(m_rcList);
}

void CNewsHomeBlock::MouseMove(CPoint pt)
{
    if (CBlockBase* pBlock = BlockAt(pt)) pBlock->MouseMove(pt);
}

int CNewsHomeBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (CBlockBase* pBlock = BlockAt(pt)) pBlock->MouseWheel(nFlags, zDelta, pt);
    return TRUE;
}

void CNewsHomeBlock::OnTimer()
{
    // The keywords that failed come by themselves while the page shows.
    if (m_hotKeyRetry.TakeDue()) StartHotKeyDownload();
    ShowListsThatCame();
    m_hotKeys.OnTimer();
    m_menuNav.OnTimer();
    m_focus.OnTimer();
    m_columns.OnTimer();
    m_list.OnTimer();
}

void CNewsHomeBlock::ShowListsThatCame()
{
    // Only an empty menu or list is filled: one the user reads keeps its place.
    if (m_menuNav.m_items.empty() && !GetWebLists().m_menuNav.Get()->empty()) {
        m_menuNav.LoadItems();
        m_menuNav.SetRect(m_rcMenu.left, m_rcMenu.top, m_rcMenu.right, m_rcMenu.bottom);
        InvalidateRect(m_rcMenu);
    }
    // A menu still without columns says what became of them, as the list does.
    if (m_menuNav.m_items.empty() && WebListsWaitText() != m_menuNav.m_strShownEmpty) InvalidateRect(m_rcMenu);
    if (m_list.m_nItemCount == 0 && !GetWebLists().m_f9News.Get()->empty()) {
        m_list.LoadItems();
        if (m_list.m_nItemCount > 0) InvalidateRect(m_rcList);
    }
    // A list still without rows says what became of its headlines: on their
    // way, no answer from the web server, or none of the column.
    if (m_list.m_nItemCount == 0 && m_list.EmptyListText() != m_list.m_strShownEmpty) InvalidateRect(m_rcList);
}

void CNewsHomeBlock::LButtonDblClk(CPoint pt)
{
    if (m_rcList.PtInRect(pt)) m_list.LButtonDblClk(pt);
}

void CNewsHomeBlock::Char(UINT nChar)
{
    if (nChar == 13) {
        const CString strTyped = m_hotKeys.TypedText();
        if (strTyped == GetHomeFilter().m_strNewsKeyword && m_list.OpenSelected()) return;
    }
    m_hotKeys.Char(nChar);
    if (!m_hotKeys.m_bKeywordCommitted) return;
    m_list.LoadItems();
    InvalidateRect(m_rcHotKeys);
    // The caption names the keyword searched, as after a click on 搜索.
    InvalidateRect(m_rcCaption);
    InvalidateRect(m_rcList);
}
