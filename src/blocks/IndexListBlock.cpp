/*
 * Draws and scrolls the list of quote servers, with a clock and a connection lamp in a row beneath
 * it. The column lays out its three children and hands mouse events to the list pane, whose scroll
 * position decides which entry is shown first. Drawing the list stores a rectangle in each row it
 * paints, and double clicks and RowRect read those stored rectangles, so they find nothing until
 * the list has been drawn. Init must run before SetRect, because the scroll range is taken from
 * the number of rows.
 */
#include "blocks/IndexListBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "net/AppSession.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// Height of the clock and connection-state row.
constexpr int STATE_ROW_HEIGHT = 25;
// Width of the scroll bar strip at the pane's right edge.
constexpr int SCROLL_STRIP = 20;
constexpr int ROW_STEP = 13;
constexpr int VISIBLE_ROWS = 4;

// Runs a drawing on a device context of the main view, none without one.
template <typename F>
void OnViewDC(F draw)
{
    CBlockDC dc;
    if (dc) draw(dc.Get());
}

}  // namespace

// For "Main(abc)" o is 4 and c is 8: the name is Left(4), "Main", and the address is Left(8),
// "Main(abc", from position 5 on, "abc". The test c > o + 1 leaves the address empty for "Main()"
// and for a missing closing parenthesis.
void SplitHostEntry(const CString& strEntry, CString& strName, CString& strAddress)
{
    const int o = strEntry.Find('(');
    const int c = strEntry.Find(')');
    strName = o > 0 ? strEntry.Left(o) : CString();
    strAddress = c > o + 1 ? strEntry.Left(c).Mid(o + 1) : CString();
}

// -- the list pane

CIndexListPane::CIndexListPane()
{
    m_scrollBar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
}

CIndexListPane::~CIndexListPane() = default;

// Clearing the rows first lets this run again without doubling the list. The rows are a copy, so
// hosts added to the session later do not appear until the next call.
void CIndexListPane::Init()
{
    const CAppSession& session = GetAppSession();
    m_entries.clear();
    for (const CString& strHost : session.m_hosts) {
        auto pEntry = std::make_unique<ServerListEntry>();
        SplitHostEntry(strHost, pEntry->name, pEntry->address);
        // The address chosen at login, exactly.
        pEntry->flag = pEntry->address == session.m_strServer ? 1 : 0;
        m_entries.push_back(std::move(pEntry));
    }
    m_imgCurrent.LoadResource(PNG_CURRENT_SERVER);
}

void CIndexListPane::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_scrollBar.SetRect(right - SCROLL_STRIP, top, right, bottom);
    // At least 3 is passed as the range, even when the list is empty or holds one or two servers.
    m_scrollBar.SetRange(std::max(static_cast<int>(m_entries.size()), 3), 3);
    m_scrollBar.m_bVisible = TRUE;
    m_scrollBar.SetPos(0);
}

void CIndexListPane::Data(BOOL)
{
    m_scrollBar.SetPos(0);
    m_scrollBar.SetRange(30, 1);
    m_scrollBar.m_bVisible = TRUE;
}

// The bottom line is drawn in either mode; the list itself only when the mode is not 0.
void CIndexListPane::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    if (m_nMode != 0) DrawList(pDC);
    CPen pen(PS_SOLID, 1, SERVER_LIST_LINE);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left - 1, m_rect.bottom - 1);
    pDC->LineTo(m_rect.right, m_rect.bottom - 1);
    // The pen is a local object, so the old one must go back into the device context before the
    // pen is destroyed.
    pDC->SelectObject(pOld);
}

void CIndexListPane::DrawList(CDC* pDC)
{
    if (!pDC) return;
    pDC->FillSolidRect(&m_rect, SERVER_LIST_FILL);
    CBlockHost* pHost = GetBlockHost();
    CFont* pFont = pHost ? pHost->GetFont(VIEW_FONT_THIN) : nullptr;
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    // A negative scroll position counts as 0, which keeps the index below valid. With 5 entries
    // and position 2 the loop draws entries 2, 3 and 4 and stops, as 2 + 3 is no longer below 5.
    const int first = std::max(m_scrollBar.GetPos(), 0);
    for (int j = 0; j < VISIBLE_ROWS && first + j < static_cast<int>(m_entries.size()); ++j) {
        ServerListEntry& e = *m_entries[static_cast<size_t>(first + j)];
        const int y = m_rect.top + ROW_STEP * j + 5;
        e.rectangle = CRect(m_rect.left + 20, y, m_rect.right - 20, y + ROW_STEP * (j + 1));
        CRect rc = e.rectangle;
        pDC->DrawText(e.name, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (e.flag == 1) m_imgCurrent.Draw(pDC, m_rect.left + 2, y);
    }
    if (pOld) pDC->SelectObject(pOld);
    // The bar is painted after the fill, which covers the whole pane and would otherwise wipe it
    // out.
    m_scrollBar.m_bVisible = TRUE;
    m_scrollBar.Draw(pDC);
}

void CIndexListPane::LButtonDown(CPoint pt)
{
    // The bar gets the press before its position is read, so the value saved below is the one the
    // press left behind.
    m_scrollBar.LButtonDown(pt);
    m_bPressed = TRUE;
    if (m_scrollBar.m_bVisible && m_scrollBar.GetRect().PtInRect(pt)) {
        m_nSavedPos = m_scrollBar.GetPos();
        m_scrollBar.SetPos(m_nSavedPos);
        OnViewDC([this](CDC* pDC) { DrawList(pDC); });
    } else {
        // A press elsewhere in the ticker brings back the position of the
        // last press on the bar; the list shows it at its next drawing.
        m_scrollBar.SetPos(m_nSavedPos);
    }
}

void CIndexListPane::LButtonUp(CPoint)
{
    m_bPressed = FALSE;
}

// The pressed flag is set by a press anywhere the column passes on, so dragging into the strip
// from outside it scrolls too.
void CIndexListPane::MouseMove(CPoint pt)
{
    // Holding the button on an arrow and moving keeps scrolling.
    if (m_bPressed && pt.x >= m_rect.right - SCROLL_STRIP && pt.x < m_rect.right && pt.y >= m_rect.top &&
        pt.y < m_rect.bottom)
        LButtonDown(pt);
}

int CIndexListPane::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CBlockBase::MouseWheel(nFlags, zDelta, pt);
    if (m_rect.PtInRect(pt)) {
        m_scrollBar.MouseWheel(nFlags, zDelta, pt);
        OnViewDC([this](CDC* pDC) { DrawList(pDC); });
    }
    return TRUE;
}

// Works in two passes: the first takes the mark off the flagged row, the second gives it to the
// first row whose stored rectangle holds the point.
void CIndexListPane::LButtonDblClk(CPoint pt)
{
    for (auto& e : m_entries) {
        if (e->flag != 1) continue;
        e->flag = 0;
        break;
    }
    for (auto& e : m_entries) {
        // Rows scrolled out of view keep the rectangle of their last drawing.
        if (!e->rectangle.PtInRect(pt)) continue;
        e->flag = 1;
        OnViewDC([this](CDC* pDC) { DrawList(pDC); });
        break;
    }
    OnViewDC([this](CDC* pDC) { Draw(pDC, FALSE); });
}

// nRow counts from the first visible row: at scroll position 2, nRow 1 is entry 3. The result is
// empty for a hidden list or a row past the end.
CRect CIndexListPane::RowRect(int nRow) const
{
    const int first = std::max(m_scrollBar.GetPos(), 0);
    if (m_nMode == 0 || nRow < 0 || nRow >= VISIBLE_ROWS || first + nRow >= static_cast<int>(m_entries.size()))
        return CRect();
    return m_entries[static_cast<size_t>(first + nRow)]->rectangle;
}

int CIndexListPane::GetTipLines(int, int, std::vector<CString>*)
{
    return TRUE;
}

// -- the column

void CIndexListBlock::Init()
{
    m_clock.Init();
    m_connState.Init();
    m_pane.Init();
}

void CIndexListBlock::SetRect(int left, int top, int right, int bottom)
{
    // The mode is taken before the layout because the Draw at the end of this method depends on
    // it.
    m_nMode = m_nLayoutFlag;
    CBlockBase::SetRect(left, top, right, bottom);
    m_pane.SetRect(left, top, right, bottom - STATE_ROW_HEIGHT);
    CBlockDC dc;
    // Without a device context the text cannot be measured, so the clock and the connection state
    // keep their former rectangles; the pane is already placed.
    if (!dc) return;
    CBlockHost* pHost = GetBlockHost();
    CFont* pFont = pHost ? pHost->GetFont(VIEW_FONT_THIN) : nullptr;
    CFont* pOld = pFont ? dc.Get()->SelectObject(pFont) : nullptr;
    const int w = dc.Get()->GetTextExtent("00:00:00").cx;
    if (pOld) dc.Get()->SelectObject(pOld);
    // The clock gets the text width plus a third as margin. A width of 48 gives 48 + 16 = 64
    // pixels at the right edge, and the connection state takes the rest of the row.
    m_clock.SetRect(right - w - w / 3, bottom - STATE_ROW_HEIGHT, right, bottom);
    m_connState.SetRect(left, bottom - STATE_ROW_HEIGHT, right - w - w / 3, bottom);
    Draw(dc, FALSE);
}

void CIndexListBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    pDC->FillSolidRect(&m_rect, SERVER_LIST_FILL);
    CBlockHost* pHost = GetBlockHost();
    CFont* pFont = pHost ? pHost->GetFont(VIEW_FONT_BOLD_VALUE) : nullptr;
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    if (m_nMode != 0) {
        // The pane learns the mode only here, so its RowRect follows a mode change after the next
        // drawing.
        m_pane.m_nMode = m_nMode;
        m_pane.Draw(pDC, TRUE);
    }
    if (pOld) pDC->SelectObject(pOld);
}

void CIndexListBlock::LButtonDown(CPoint pt)
{
    if (m_nMode != 0) m_pane.LButtonDown(pt);
}

void CIndexListBlock::LButtonUp(CPoint pt)
{
    if (m_nMode != 0) m_pane.LButtonUp(pt);
}

void CIndexListBlock::MouseMove(CPoint pt)
{
    if (m_nMode != 0) m_pane.MouseMove(pt);
}

int CIndexListBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CBlockBase::MouseWheel(nFlags, zDelta, pt);
    m_pane.MouseWheel(nFlags, zDelta, pt);
    return TRUE;
}

void CIndexListBlock::LButtonDblClk(CPoint pt)
{
    if (m_pane.m_rect.PtInRect(pt)) m_pane.LButtonDblClk(pt);
    if (m_connState.m_rect.PtInRect(pt)) m_connState.LButtonDblClk(pt);
}

CRect CIndexListBlock::RowRect(int nRow) const
{
    return m_nMode != 0 ? m_pane.RowRect(nRow) : CRect();
}

void CIndexListBlock::Data(BOOL bDraw)
{
    m_pane.Data(bDraw);
}

void CIndexListBlock::OnTimer()
{
    // The lamp follows the view's connection-state block, which the
    // connection watchdog sets.
    if (CBlockHost* pHost = GetBlockHost())
        if (auto* pView = dynamic_cast<CConnStateBlock*>(pHost->GetConnStateBlock()))
            m_connState.m_bLampOn = pView->m_bLampOn;
    OnViewDC([this](CDC* pDC) {
        m_clock.Draw(pDC, TRUE);
        m_connState.Draw(pDC, TRUE);
    });
}

// Only the clock and the connection state are asked for tips; a point over the list gives FALSE.
int CIndexListBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    if (m_clock.m_rect.PtInRect(pt)) return m_clock.GetTipLines(x, y, pLines);
    if (m_connState.m_rect.PtInRect(pt)) return m_connState.GetTipLines(x, y, pLines);
    return FALSE;
}
