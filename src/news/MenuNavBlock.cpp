/*
 * Shows a two-level list as a collapsible, scrollable tree and writes the clicked child into the
 * home page's shared filter. SetRect measures the text and works out the page length and scroll
 * range, which drawing depends on. Draw then stores the rectangles of the rows it paints in the
 * items themselves, and LButtonUp tests the click against them, so a click acts on what was last
 * drawn. Opening or closing a group recounts the lines before the redraw.
 */
#include "news/MenuNavBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsHome.h"
#include "news/NewsTextBlock.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// The text as two lines, the second from after its first comma.
std::vector<CString> SplitAfterComma(const CString& str)
{
    // "ab,cd" gives "ab," and "cd". The length of the comma found is added because the full-width
    // one takes more than one byte. Text with neither comma stays one line.
    for (const char* pszComma : {",", "，"}) {
        int n = str.Find(pszComma);
        if (n < 0) continue;
        n += static_cast<int>(std::strlen(pszComma));
        return {str.Left(n), str.Mid(n)};
    }
    return {str};
}

}  // namespace

CMenuNavBlock::CMenuNavBlock()
{
    m_scroll.Create(1, 0, 0, 0, 0);
    m_minus.LoadResource(421);
    m_plus.LoadResource(420);
    m_arrow.LoadResource(422);
    LoadItems();
}

CMenuNavBlock::~CMenuNavBlock() = default;

void CMenuNavBlock::LoadItems()
{
    // A snapshot: the web-content thread replaces the list whole, never in place.
    const auto items = GetWebLists().m_menuNav.Get();
    // The block's own copy: open states and row rectangles are written into it without touching
    // the shared list. Loading again drops those held so far.
    m_items = *items;
}

int CMenuNavBlock::CountLines() const
{
    // Two groups, one of them open with three children, give 2 + 3 = 5. Only an nExpanded of
    // exactly 1 counts as open.
    int nLines = 0;
    for (const MenuNavItem& group : m_items) {
        if (group.nLevel != 0) continue;
        ++nLines;
        if (group.nExpanded != 1) continue;
        for (const MenuNavItem& child : m_items)
            if (child.nParentId == group.nId) ++nLines;
    }
    return nLines;
}

void CMenuNavBlock::SetScrollRange()
{
    m_nLineCount = CountLines();
    // The page passed is never longer than the list: 4 lines on a page of 10 pass 4 and 4.
    m_scroll.SetRange(m_nLineCount, m_nLineCount < m_nLinesPerPage ? m_nLineCount : m_nLinesPerPage);
}

void CMenuNavBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcList = CRect(left, top, right, bottom);
    // Used when there is no host or device context to measure with.
    CSize size(12, 12);
    if (CBlockHost* pHost = GetBlockHost()) {
        if (CDC* pDC = pHost->GetDC()) {
            size = pDC->GetTextExtent("天道", 4);
            pHost->ReleaseDC(pDC);
        }
    }
    m_nCharHeight = size.cy > 0 ? size.cy : 12;
    // The sample text has two characters, so half its width is that of one.
    m_nCharWidth = size.cx / 2 > 0 ? size.cx / 2 : 6;
    m_rcTitle = CRect(left, top + 5, right, top + 5 + m_nCharHeight);
    // With top 0, bottom 300 and text 12 high, the title ends at 17 and (300 - 17 - 10) / 22 gives
    // 12 lines.
    m_nLinesPerPage = (bottom - m_rcTitle.bottom - 10) / (m_nCharHeight + 10);
    m_rcScroll = CRect(right - 21, top + 1, right, bottom - 2);
    m_scroll.SetRect(m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    // Needs the page length worked out above. Each new rectangle also takes the tree back to its
    // first line.
    SetScrollRange();
    m_scroll.SetPos(0);
    m_nFirstLine = 0;
}

void CMenuNavBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockHost* pHost = GetBlockHost();
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        CBlockBase::Draw(dc, bErase);
        dc->SetBkMode(TRANSPARENT);
        const int l = m_rcList.left, r = m_rcList.right;
        dc->FillSolidRect(&m_rcList, RGB(30, 30, 30));
        CBrush frame(RGB(172, 0, 1));
        CRect rcFrame(l, m_rcList.top - 1, r, m_rcList.bottom + 1);
        dc->FrameRect(&rcFrame, &frame);
        // Only this first selection keeps the font it replaced. The later ones do not, so the
        // original can be put back at the end.
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION)) : nullptr;
        dc->SetTextColor(RGB(214, 214, 214));
        CRect rc(m_rcTitle.left + 10, m_rcTitle.top, m_rcTitle.right, m_rcTitle.bottom);
        dc->DrawText("菜单导航", &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        const int ySeparator = m_rcTitle.bottom + 9;
        dc->FillSolidRect(m_rcTitle.left, ySeparator, r - 2 - m_rcTitle.left, 1, RGB(60, 60, 60));
        m_strShownEmpty = m_items.empty() ? WebListsWaitText() : CString();
        if (!m_strShownEmpty.IsEmpty()) {
            // Under the title, clear of the scroll bar; split after its comma
            // rather than cut where the column is too narrow for one line.
            if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
            const int nRight = m_rcScroll.left - 5;
            std::vector<CString> lines{m_strShownEmpty};
            if (dc->GetTextExtent(m_strShownEmpty, m_strShownEmpty.GetLength()).cx > nRight - (l + 5))
                lines = SplitAfterComma(m_strShownEmpty);
            dc->SetTextColor(RGB(192, 192, 192));
            int top = ySeparator + 10;
            for (const CString& strLine : lines) {
                const CRect rcLine(l + 5, top, nRight, top + m_nCharHeight + 8);
                DrawBlockText(dc, strLine, rcLine, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
                top = rcLine.bottom;
            }
        }
        if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE));
        // Rows that are not drawn this time must not keep old rectangles, or LButtonUp would find
        // them under the click. An empty rectangle contains no point.
        for (MenuNavItem& item : m_items) item.rcText = item.rcIcon = CRect();
        // The lines of the open tree in order; those from the scroll position
        // on are drawn, at most a page and one more.
        const int W = r - l;
        int nLine = 0, nDrawn = 0;
        int top = ySeparator + 1 + 5;
        auto drawLine = [&](MenuNavItem& item, BOOL bGroup) {
            if (nLine++ < m_nFirstLine || nDrawn > m_nLinesPerPage) return;
            ++nDrawn;
            const int bottom = top + m_nCharHeight + 8;
            // The name ends a gap before the scroll bar; a name too long for
            // its indent moves left, as far as its icon's room, to stay whole.
            const int nRight = m_rcScroll.left - 5;
            const int nName = dc->GetTextExtent(item.szName, static_cast<int>(strnlen(item.szName, sizeof(item.szName)))).cx;
            const int nIndented = l + W / 10 + 5 + (bGroup ? 0 : m_nCharWidth);
            // With l 0, W 200, characters 12 wide and nRight 174, a child is indented to 37. A
            // name 150 wide moves left to 24; one 160 wide would need 14, stops at 21 and is cut
            // with an ellipsis.
            const int nTextLeft = std::max(l + 5 + 11 + 5, std::min(nIndented, nRight - nName));
            item.rcText = CRect(nTextLeft, top, nRight, bottom);
            item.rcIcon = CRect(nTextLeft - 5 - 11, top + 5, nTextLeft - 5, top + 16);
            dc->SetTextColor(bGroup ? RGB(255, 255, 255) : RGB(135, 135, 150));
            DrawBlockText(dc, item.szName, item.rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            const CPicture& icon = !bGroup ? m_arrow : item.nExpanded == 1 ? m_minus : m_plus;
            icon.Draw(dc, item.rcIcon.left, item.rcIcon.top);
            if (bGroup) dc->FillSolidRect(l, bottom, r - 2 - l, 1, RGB(60, 60, 60));
            top = bottom + 5;
        };
        for (MenuNavItem& group : m_items) {
            // An item with id 0 is no group here, or every item whose parent id is 0 would be
            // listed under it.
            if (group.nId == 0 || group.nLevel != 0) continue;
            drawLine(group, TRUE);
            if (group.nExpanded != 1) continue;
            for (MenuNavItem& child : m_items)
                if (child.nParentId == group.nId) drawLine(child, FALSE);
        }
        if (pOld) dc->SelectObject(pOld);
        m_scroll.Draw(dc);
    });
}

void CMenuNavBlock::Redraw()
{
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

void CMenuNavBlock::LButtonUp(CPoint pt)
{
    // A release anywhere on the scroll bar's strip ends here and never reaches the tree.
    if (m_scroll.LButtonUp(pt) || m_rcScroll.PtInRect(pt)) {
        m_nFirstLine = m_scroll.GetPos();
        m_bScrolling = FALSE;
        Redraw();
        return;
    }
    NewsHomeFilter& filter = GetHomeFilter();
    for (MenuNavItem& group : m_items) {
        if (group.nLevel != 0) continue;
        // The toggle comes before the children are tested. A group just closed is skipped below,
        // and the children of one just opened have no rectangles until the redraw, so one click
        // cannot both open a group and pick a column.
        if (group.rcIcon.PtInRect(pt) || group.rcText.PtInRect(pt)) group.nExpanded = group.nExpanded == 1 ? 0 : 1;
        if (group.nExpanded != 1) continue;
        for (const MenuNavItem& child : m_items) {
            if (child.nParentId != group.nId || &child == &group || !child.rcText.PtInRect(pt)) continue;
            // The full name is the filter's column, with the short name standing in when it is
            // empty. The keyword is emptied so that an earlier one does not stay in force, and the
            // topic reads "group>>child".
            filter.m_strNewsColumn = child.strFullName.IsEmpty() ? CString(child.szName) : child.strFullName;
            filter.m_strNewsKeyword.Empty();
            filter.m_strNewsTopic = CString(group.szName) + ">>" + child.szName;
        }
    }
    SetScrollRange();
    Redraw();
    m_bScrolling = FALSE;
}

void CMenuNavBlock::LButtonDown(CPoint pt)
{
    if (!m_rcScroll.PtInRect(pt)) return;
    if (m_scroll.LButtonDown(pt)) {
        m_bScrolling = TRUE;
        m_nFirstLine = m_scroll.GetPos();
    }
    Redraw();
}

void CMenuNavBlock::MouseMove(CPoint pt)
{
    // A drag repeats the press at the new point, so position and redraw take the same path as a
    // click on the bar.
    if (m_scroll.MouseMove(pt) && m_bScrolling) LButtonDown(pt);
}

int CMenuNavBlock::MouseWheel(UINT, short zDelta, CPoint)
{
    m_nFirstLine = m_scroll.GetPos();
    m_bScrolling = TRUE;
    if (m_nLineCount <= m_nLinesPerPage) return TRUE;
    if (zDelta > 0) {
        // Already at the top: nothing moves, and FALSE is returned without a redraw.
        if (m_nFirstLine - 1 < 0) {
            m_nFirstLine = 0;
            return FALSE;
        }
        --m_nFirstLine;
    } else {
        ++m_nFirstLine;
    }
    // The step down is not limited here, so the position is read back from the bar before drawing.
    m_scroll.SetPos(m_nFirstLine);
    m_nFirstLine = m_scroll.GetPos();
    Redraw();
    return TRUE;
}
