/*
 * Draws the row of tabs under the single-stock page's tab panel and reports the chosen one to the
 * page host as WM_PAGE_VIEW_TAB. Drawing also does the layout: it sets the tab count and each
 * tab's rectangle, which the mouse handlers then read, so hit tests reflect the last drawing. The
 * block changes only its own current index; switching the panel is left to the receiver of the
 * message.
 */
#include "pages/PicTabBlock.h"

#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "pages/PageHost.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kCurrentFill = RGB(17, 17, 17);
constexpr int kFrameColor = 45;

const char* const kTips[5] = {"成交明细", "即时走势", "大势走势", "财务", "筹码"};

}  // namespace

// All five items exist from the start, even while four are shown, so Draw can index them freely.
// The block owns them and the destructor deletes them.
CPicTabBlock::CPicTabBlock()
{
    static const char* const kCaptions[5] = {"成交", "日线", "大势", "财务", "筹码"};
    for (int i = 0; i < 5; ++i) {
        auto* p = new CPicTabItem;
        p->caption = kCaptions[i];
        p->index = i;
        m_tabs.push_back(p);
    }
}

CPicTabBlock::~CPicTabBlock()
{
    for (CPicTabItem* p : m_tabs) delete p;
}

void CPicTabBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const COLORREF crFrame = g_colorTable[kFrameColor];
    CRect rcFrame = m_rect;
    // FrameRect draws inside its rectangle, so the extra row puts the bottom line just below the
    // bar.
    rcFrame.bottom += 1;
    CBrush frame(crFrame);
    pDC->FrameRect(&rcFrame, &frame);

    m_nTabCount = m_bFiveTabs ? 5 : 4;
    // The second tab offers the chart that the main area is not showing.
    m_tabs[1]->caption = m_bFiveTabs ? "分时" : "日线";
    // The extra pixel makes the widths add up past the right edge, where the last tab is clamped.
    // A bar from 0 to 200 with four tabs steps by 51: edges at 51, 102 and 153, then 204 becomes
    // 199.
    const double fWidth = static_cast<double>(m_rect.Width()) / m_nTabCount + 1.0;
    CPen pen(PS_SOLID, 1, crFrame);
    CPen penTop(PS_SOLID, 1, kCurrentFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont fontNormal, fontBold;
    fontNormal.CreateFont(14, 7, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "新宋体");
    fontBold.CreateFont(14, 7, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "新宋体");
    CFont* pOldFont = pDC->SelectObject(&fontNormal);
    int x = m_rect.left;
    for (int i = 0; i < m_nTabCount; ++i) {
        CPicTabItem* p = m_tabs[static_cast<size_t>(i)];
        const int nSum = static_cast<int>(x + fWidth);
        const int nRight = nSum >= m_rect.right ? m_rect.right - 1 : nSum;
        p->rect = CRect(x, m_rect.top, nRight, m_rect.bottom);
        m_bDrawCurrent = i == m_nCurTab;
        const COLORREF crFill = m_bDrawCurrent ? kCurrentFill : RGB(0, 0, 0);
        CBrush fill(crFill);
        CBrush* pOldBrush = pDC->SelectObject(&fill);
        // Selected anew for each tab, because the current tab leaves penTop in the DC.
        pDC->SelectObject(&pen);
        pDC->Rectangle(&p->rect);
        // The brush lives for one pass of the loop and must be out of the DC before it is
        // destroyed.
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(m_bDrawCurrent ? &fontBold : &fontNormal);
        // The current tab's bold caption where it fits inside the tab's
        // frame with a pixel clear each side; on narrow tabs (768x597) it
        // touched the frame, and takes the normal face there.
        if (m_bDrawCurrent && pDC->GetTextExtent(p->caption).cx > p->rect.Width() - 4) pDC->SelectObject(&fontNormal);
        pDC->SetTextColor(RGB(255, 255, 255));
        pDC->SetBkColor(crFill);
        DrawBlockText(pDC, p->caption, p->rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (m_bDrawCurrent) {
            // Hides the frame along the top so the current tab reads as open.
            pDC->SelectObject(&penTop);
            pDC->MoveTo(p->rect.left + 1, p->rect.top);
            // LineTo omits its end point, so the frame's corner pixels stay.
            pDC->LineTo(p->rect.right - 1, p->rect.top);
        }
        m_bDrawCurrent = FALSE;
        x = p->rect.right;
        if (nSum > m_rect.right) break;
    }
    // The local fonts and pens must leave the DC before they go out of scope.
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CPicTabBlock::LButtonUp(CPoint pt)
{
    for (int i = 0; i < m_nTabCount; ++i) {
        CPicTabItem* p = m_tabs[static_cast<size_t>(i)];
        if (!p->rect.PtInRect(pt)) continue;
        p->pressed = 1;
        m_nCurTab = p->index;
        if (CPageHost* pHost = GetPageHost()) pHost->PostFrameMessage(WM_PAGE_VIEW_TAB, static_cast<WPARAM>(p->index));
    }
    CBlockDC dc;
    // Without a DC just the redraw is lost; the choice is already made and reported.
    if (!dc) return;
    dc.Get()->SetBkMode(TRANSPARENT);
    Draw(dc, TRUE);
}

int CPicTabBlock::TabAt(int x, int y) const
{
    if (!m_rect.PtInRect(CPoint(x, y)) || m_rect.Width() <= 0) return -1;
    // Divides the bar into equal shares: offset 120 of 200 with four tabs gives 480 / 200 = 2.
    // PtInRect excludes the right edge, so the result stays below m_nTabCount.
    return (x - m_rect.left) * m_nTabCount / (m_rect.right - m_rect.left);
}

void CPicTabBlock::LButtonDblClk(CPoint pt)
{
    const int nTab = TabAt(pt.x, pt.y);
    if (nTab < 0) return;
    m_nCurTab = nTab;
    if (CPageHost* pHost = GetPageHost()) pHost->PostFrameMessage(WM_PAGE_VIEW_TAB, static_cast<WPARAM>(nTab));
}

int CPicTabBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const int nTab = TabAt(x, y);
    if (nTab < 0 || nTab >= 5) return FALSE;
    // A null pLines makes this a plain test for whether a tip exists at the point.
    if (pLines) pLines->push_back(kTips[nTab]);
    return TRUE;
}

void CPicTabBlock::SelectTrendTab()
{
    // Index 2 is the 大势 tab in both the four-tab and five-tab forms.
    m_nCurTab = 2;
    if (CPageHost* pHost = GetPageHost()) pHost->SendFrameMessage(WM_PAGE_VIEW_TAB, 2);
}
