/*
 * Gathers the day's news for one code and shows titles in a small popup. LoadTodayNews fills
 * arrays that share one index per news item. When its window is set up, CNewsFlashDlg either
 * copies the titles handed to it or, given a source list, picks rows through NewsFlashTakesRow,
 * and passes them to a CNewsFlashBlock. The block's Draw records the row rectangles that its
 * LButtonDown tests, so a title can be clicked only after it has been painted. A press on the
 * popup also closes it.
 */
#include "blocks/NewsListBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/NewsTitle.h"
#include "platform/DateTime.h"
#include "platform/Fonts.h"
#include "platform/Gbk.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

const char* const NEWS_POPUP_HEADING = "新闻 - 即时信息";

void CNewsListBlock::Init()
{
    m_arTitles.clear();
}

void CNewsListBlock::LoadTodayNews(int nCode)
{
    // The arrays are emptied before the host is checked, so a failed load leaves an empty list and
    // not the news of the previous code.
    m_arTitles.clear();
    m_arTimes.clear();
    m_arDates.clear();
    m_arIds.clear();
    m_arAuthors.clear();
    m_arSources.clear();
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    const int nDay = NewsListToday();
    // The day's news index, not the headline list of the news panes: that
    // one fills only while a news window asks the quote server.
    const auto today = pHost->GetTodayNews();
    if (!today) return;
    for (size_t i = 0; i < today->size() && static_cast<int>(m_arTitles.size()) < NEWS_LIST_MAX_TITLES; ++i) {
        const NewsTitleRecord* pRecord = &(*today)[i];
        if (pRecord->nDate != nDay) continue;
        const int nFull = NewsRecordFullCode(*pRecord);
        // Only the last six digits are compared: a full code of 1600000 matches 600000. A negative
        // full code is skipped.
        if (nFull < 0 || nFull % 1000000 != nCode) continue;
        // strnlen stops at the field's size, so a text that fills its field without a closing zero
        // is still read within bounds.
        m_arTitles.emplace_back(pRecord->szTitle, static_cast<int>(strnlen(pRecord->szTitle, sizeof(pRecord->szTitle))));
        CString strTime, strDate;
        // Six digits with leading zeros: 93000 becomes "093000". NewsFlashTakesRow compares such
        // texts directly in its last case.
        strTime.Format("%06d", static_cast<int>(pRecord->nTime));
        strDate.Format("%d", static_cast<int>(pRecord->nDate));
        m_arTimes.push_back(strTime);
        m_arDates.push_back(strDate);
        CString strId;
        strId.Format("%d", static_cast<int>(pRecord->nNewsId));
        m_arIds.push_back(strId);
        m_arAuthors.emplace_back(pRecord->szAuthor, static_cast<int>(strnlen(pRecord->szAuthor, sizeof(pRecord->szAuthor))));
        m_arSources.emplace_back(pRecord->szSource, static_cast<int>(strnlen(pRecord->szSource, sizeof(pRecord->szSource))));
    }
}

// -- the news-flash popup

BOOL NewsFlashTakesRow(const CString& strKey, const CString& strTime, int nDate, int nToday)
{
    const int nKey = std::atoi(strKey);
    const int t = std::atoi(strTime);
    // An early key takes what came up to that time and all earlier days: for key 93000 a row of
    // 84500 passes, while one of 100000 passes only with an older date.
    if (nKey <= 93000) return t <= nKey || nDate < nToday;
    // A key inside the midday range takes the whole range, so 120000 also accepts a row of 125000
    // from today.
    if (nKey >= 113000 && nKey <= 130000) return nDate == nToday && t >= 113000 && t <= 130000;
    if (nKey >= 150000) return nDate == nToday && t >= 150000;
    // At other times only the same moment counts, and as text: "093100" and "93100" would not
    // match.
    return nDate == nToday && strTime == strKey;
}

int NewsListToday()
{
    // The trade date is preferred and the local date stands in until one is known. Loading and
    // filtering both ask here, so they agree on the day.
    return GetDataTables().m_nTradeDate > 0 ? GetDataTables().m_nTradeDate : GetLocalDateInt();
}

void CNewsFlashBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcOwn = CRect(left, top, right, bottom);
}

int NewsFlashTextWidth(CDC* pDC, const std::vector<CString>& titles)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost || !pDC) return 0;
    CFont* pOld = pDC->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION));
    // The heading starts 40 pixels left of the middle; titles after the
    // indent of two characters.
    const CString strHeading(NEWS_POPUP_HEADING);
    // The part of the heading right of the middle must fit in half the width, so it counts twice;
    // 8 is the width of the right border bar. A heading 102 wide gives 2 * (102 - 40) + 8 = 132.
    int nWidth = 2 * (static_cast<int>(pDC->GetTextExtent(strHeading, strHeading.GetLength()).cx) - 40) + 8;
    const int nIndent = 2 * pHost->GetCharSize(FALSE).cx;
    for (const CString& s : titles)
        nWidth = std::max(nWidth, static_cast<int>(pDC->GetTextExtent(s, s.GetLength()).cx) + nIndent + 8);
    if (pOld) pDC->SelectObject(pOld);
    return nWidth;
}

void CNewsFlashBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    CBlockHost* pHost = GetBlockHost();
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION)) : nullptr;
    const int nIndent = 2 * (pHost ? pHost->GetCharSize(FALSE).cx : 6);
    pDC->SetTextColor(RGB(255, 255, 255));
    m_rowRects.clear();
    // Row 0 is the heading, so there is one row more than titles and title i - 1 belongs to row i.
    for (size_t i = 0; i <= m_titles.size(); ++i) {
        const int top = m_rcOwn.top + static_cast<int>(i) * (m_nRowHeight + 2);
        // Rows are m_nRowHeight + 2 apart but m_nRowHeight + 5 high, so each one paints over the
        // last 3 pixels of the row above.
        CRect rc(m_rcOwn.left + 1, top, m_rcOwn.right, top + m_nRowHeight + 5);
        if (i == 0) {
            pDC->FillSolidRect(&rc, RGB(246, 147, 0));
            pDC->Draw3dRect(&rc, RGB(245, 147, 0), RGB(245, 147, 0));
            m_rcHeader = rc;
            CRect rcText(rc.left + rc.Width() / 2 - 40, rc.top, rc.right, rc.bottom);
            pDC->DrawText(NEWS_POPUP_HEADING, &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            continue;
        }
        pDC->FillSolidRect(&rc, RGB(34, 34, 34));
        rc.left += nIndent;
        pDC->DrawText(m_titles[i - 1], &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        // Stored after the indent was added, so a press in the indent hits no title.
        m_rowRects.push_back(rc);
    }
    if (pOld) pDC->SelectObject(pOld);
    // The borders come last because the row fills would otherwise cover them.
    const COLORREF crBorder = RGB(164, 164, 164);
    pDC->FillSolidRect(m_rcOwn.left, m_rcOwn.top, m_rcOwn.Width(), 1, crBorder);
    pDC->FillSolidRect(m_rcOwn.right - 8, m_rcOwn.top, 8, m_rcOwn.Height(), crBorder);
    pDC->FillSolidRect(m_rcOwn.left, m_rcOwn.bottom - 1, m_rcOwn.Width(), 1, crBorder);
}

void CNewsFlashBlock::LButtonDown(CPoint pt)
{
    if (m_rcHeader.PtInRect(pt)) return;
    int nRow = -1;
    // The loop does not stop at the first hit: where two rows overlap, the lower one, which was
    // painted on top, wins.
    for (size_t i = 0; i < m_rowRects.size(); ++i)
        if (m_rowRects[i].PtInRect(pt)) nRow = static_cast<int>(i);
    if (nRow < 0) return;
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    if (m_bHistory || !m_pSource) {
        // An array shorter than the titles yields an empty text instead of a read past its end.
        auto at = [nRow](const std::vector<CString>& v) { return nRow < static_cast<int>(v.size()) ? v[nRow] : CString(); };
        pHost->OpenNewsViewer(6, nullptr, m_strTime, {at(m_titles), at(m_ids), at(m_authors), at(m_sources), at(m_dates)});
        return;
    }
    // The source's selected row: the title's place among the rows shown.
    m_pSource->m_nSelected = nRow;
    pHost->OpenNewsViewer(1, m_pSource, m_strTime, {});
}

CNewsFlashDlg::CNewsFlashDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CNewsFlashDlg::~CNewsFlashDlg()
{
    // The window has to go while the object that handles its messages still exists.
    if (IsWindow()) DestroyWindow();
}

BOOL CNewsFlashDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP);
    SetDialogSize(100, 40);
    return TRUE;
}

BOOL CNewsFlashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pFlash = std::make_unique<CNewsFlashBlock>(m_nRowHeight, m_pSourceList);
    m_pFlash->Init();
    CNewsFlashBlock& block = *m_pFlash;
    if (!m_pSourceList) {
        block.m_bHistory = 1;
        block.m_titles = m_titles;
        block.m_ids = m_ids;
        block.m_authors = m_authors;
        block.m_dates = m_dates;
        block.m_sources = m_sources;
    } else {
        block.m_titles.clear();
        const int nToday = NewsListToday();
        const CNewsListBlock& src = *m_pSourceList;
        block.m_strTime = m_strTime;
        for (size_t i = 0; i < src.m_arTitles.size(); ++i) {
            // A title without a matching time or date counts as time "" and date 0, which reads as
            // older than today.
            const CString strTime = i < src.m_arTimes.size() ? src.m_arTimes[i] : CString();
            const int nDate = i < src.m_arDates.size() ? std::atoi(src.m_arDates[i]) : 0;
            if (m_strTime.IsEmpty() || NewsFlashTakesRow(m_strTime, strTime, nDate, nToday))
                block.m_titles.push_back(src.m_arTitles[i]);
        }
    }
    CRect rc;
    GetClientRect(&rc);
    block.SetRect(rc.left, rc.top, rc.left + m_rcPlace.Width() + 5, rc.top + m_rcPlace.Height() + 5);
    return TRUE;
}

void CNewsFlashDlg::OnPaint(CDC* pDC)
{
    if (m_pFlash) m_pFlash->Draw(pDC, TRUE);
}

void CNewsFlashDlg::OnLButtonDown(UINT, CPoint point)
{
    // The block gets the press first, so the viewer is opened before the popup closes. The popup
    // closes wherever it was hit, the heading included.
    if (m_pFlash) m_pFlash->LButtonDown(point);
    // The opener may drop its pointer from its handler; the window is
    // destroyed, the object stays until the opener deletes it.
    std::function<void()> onPress = m_onPress;
    if (IsWindow()) DestroyWindow();
    if (onPress) onPress();
}

void CNewsFlashDlg::OnLButtonUp(UINT, CPoint point)
{
    if (m_pFlash) m_pFlash->LButtonUp(point);
}

std::vector<CString> CNewsFlashDlg::GetLines() const
{
    std::vector<CString> lines{NEWS_POPUP_HEADING};
    if (m_pFlash)
        for (const CString& s : m_pFlash->m_titles) lines.push_back(s);
    return lines;
}

CRect CNewsFlashDlg::GetWindowRect() const
{
    CRect rc;
    CWnd::GetWindowRect(&rc);
    return rc;
}
