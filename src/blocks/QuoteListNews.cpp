// The hover news popup of the quote list: the day's titles of the stock under
// the mouse in a small window beside its name; a click pins it, a click
// elsewhere closes it. The popup's rectangle stays in the view's client
// coordinates; only the window is placed on the screen.
#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteListBlock.h"
#include "platform/Dc.h"

namespace {

constexpr int kMaxPopupTitles = 8;
constexpr int kMaxPopupLines = 18;

}  // namespace

void CQuoteListBlock::DeleteNewsPopup()
{
    delete m_pNewsDlg;
    m_pNewsDlg = nullptr;
}

void CQuoteListBlock::OnHoverRow(CPoint pt)
{
    if (m_pNewsDlg && !m_rcHoverKeep.PtInRect(pt)) DeleteNewsPopup();
    const short nHit = HitTestRow(pt.x, pt.y);
    // The hover acts on the name cells of the rows.
    CRect r = GetRowRect(nHit >= 0 ? nHit : 0);
    if (!m_rcNameArea.IsRectEmpty()) r.right = std::min<LONG>(r.right, m_rcNameArea.right);
    if (!r.PtInRect(pt) || (r == m_rcHoverRow && m_pNewsDlg)) return;
    m_rcHoverRow = r;

    int nTitles = 0;
    CQuoteRow* pRow = nHit >= 0 && nHit < static_cast<int>(m_visibleRows.size()) ? m_visibleRows[static_cast<size_t>(nHit)] : nullptr;
    if (pRow && m_pNewsList) {
        m_nStockId = pRow->m_nFullCode;
        const int nCode = pRow->m_nFullCode > 1000000 ? pRow->m_nFullCode - 1000000 : pRow->m_nFullCode;
        m_pNewsList->SetStockId(nCode);
        m_pNewsList->Init();
        m_pNewsList->LoadTodayNews(nCode);
        nTitles = std::min<int>(static_cast<int>(m_pNewsList->m_arTitles.size()), kMaxPopupTitles);
    }

    CBlockHost* pHost = GetBlockHost();
    const CSize cell = pHost ? pHost->GetCharSize(FALSE) : CSize(0, 0);
    const int h = cell.cy;
    const int w2 = 4 * cell.cx;
    {
        CBlockDC dc;
        if (dc) {
            CFont* pOld = nullptr;
            if (pHost) pOld = dc.Get()->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
            m_nPopupChars = dc.Get()->GetTextExtent(CString(NEWS_POPUP_HEADING) + CString(' ', 17)).cx / 9;
            if (m_pNewsList)
                for (const CString& s : m_pNewsList->m_arTitles)
                    m_nPopupChars = std::max<int>(m_nPopupChars, dc.Get()->GetTextExtent(s).cx / 9);
            if (pOld) dc.Get()->SelectObject(pOld);
        }
    }
    m_rcPopupBase.left = r.right;
    m_rcPopupBase.top = r.bottom + m_nRowHeight;
    m_nPopupLines = std::min(nTitles + 1, kMaxPopupLines);

    m_rcNewsPopup.left = m_rcPopupBase.left + 2;
    m_rcNewsPopup.top = m_rcPopupBase.top + 17;
    m_rcNewsPopup.right = std::min<int>(m_rcNewsPopup.left + (m_nPopupChars + 7) * w2, static_cast<int>(0.95 * m_rect.right));
    // Never narrower than its heading and titles in the popup's own font.
    if (m_pNewsList && nTitles > 0) {
        CBlockDC dc;
        if (dc)
            m_rcNewsPopup.right =
                std::max<int>(m_rcNewsPopup.right, m_rcNewsPopup.left + NewsFlashTextWidth(dc.Get(), m_pNewsList->m_arTitles));
    }
    m_rcNewsPopup.bottom = m_rcPopupBase.top + m_nPopupLines * (h + 1) + 19;
    m_rcNewsPopup.left += 2;
    m_rcNewsPopup.bottom += 2;
    Redraw(FALSE);

    if (nTitles >= 1) {
        DeleteNewsPopup();
        m_rcNewsPopup.bottom += nTitles - 1;
        CRect rcScreen = m_rcNewsPopup;
        if (pHost) {
            const CPoint ptTopLeft = pHost->ClientToScreen(m_rcNewsPopup.TopLeft());
            rcScreen.OffsetRect(ptTopLeft.x - m_rcNewsPopup.left, ptTopLeft.y - m_rcNewsPopup.top);
        }
        m_pNewsDlg = new CNewsFlashDlg(nullptr);
        m_pNewsDlg->m_pSourceList = m_pNewsList;
        m_pNewsDlg->m_nRowHeight = h + 1;
        m_pNewsDlg->m_rcPlace = rcScreen;
        // A press on the window is a click inside the popup's rectangle
        // (which pins it and keeps the window object).
        m_pNewsDlg->m_onPress = [this] { OnPopupClick(m_rcNewsPopup.TopLeft()); };
        m_pNewsDlg->Create(CNewsFlashDlg::IDD, nullptr);
        m_pNewsDlg->MoveWindow(&rcScreen);
        m_pNewsDlg->ShowWindow(SW_SHOW);
        m_rcHoverKeep.SetRect(r.left, r.top, m_rcNewsPopup.right, m_rcNewsPopup.bottom);
    }
    m_bPopupArmed = TRUE;
}

BOOL CQuoteListBlock::OnPopupClick(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    const BOOL bInside = m_rcNewsPopup.PtInRect(pt);
    if (m_bPopupArmed && bInside) {
        m_bPopupArmed = FALSE;
        if (pHost) pHost->Invalidate(&m_rcNewsPopup);
        g_bNewsPopupOpen = TRUE;
        if (pHost) pHost->Invalidate(nullptr);
    }
    if (!bInside && g_bNewsPopupOpen) {
        m_bPopupArmed = FALSE;
        g_bNewsPopupOpen = FALSE;
        DeleteNewsPopup();
        if (pHost) pHost->Invalidate(&m_rcNewsPopup);
    }
    return g_bNewsPopupOpen;
}
