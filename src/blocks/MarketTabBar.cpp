/*
 * Paints a strip of market tabs and turns clicks into a tab index. Draw works out the tab width
 * from the host's character cell and stores it; HitTest divides by that stored width, so until
 * Draw has run it is 0 and clicks hit nothing. A click sets the current tab, which Draw then picks
 * out by colour, and for the first four it also posts a command to the frame.
 */
#include "blocks/MarketTabBar.h"

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

const char* const kCaptions[MARKET_TAB_COUNT] = {"上证A", "上证B", "深圳A", "深圳B", "中小板", "板块", "自选股"};
// 上证A股, 上证B股, 深圳A股, 深圳B股 of the main menu.
const UINT kCommands[4] = {33007, 33009, 33008, 33019};

CSize CharCell()
{
    // Without a host a cell of 8 by 16 stands in, so tab sizes never depend on a null pointer.
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

}  // namespace

CMarketTabBar::~CMarketTabBar() = default;

const char* CMarketTabBar::GetCaption(int i)
{
    return i >= 0 && i < MARKET_TAB_COUNT ? kCaptions[i] : "";
}

UINT CMarketTabBar::GetCommand(int i)
{
    return i >= 0 && i < 4 ? kCommands[i] : 0;
}

void CMarketTabBar::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_nTabHeight = CharCell().cy - 1;
}

short CMarketTabBar::HitTest(int x, int y) const
{
    if (y < m_rect.top || y > m_rect.bottom || m_fTabWidth <= 0) return -1;
    // The cast drops the fraction: with a left edge of 0 and tabs 48 wide, x = 100 gives 2.08 and
    // so tab 2.
    return static_cast<short>(static_cast<int>((x - m_rect.left) / m_fTabWidth));
}

void CMarketTabBar::LButtonUp(CPoint pt)
{
    CBlockBase::LButtonUp(pt);
    const int i = HitTest(pt.x, pt.y);
    if (i < 0 || i >= 8) return;
    m_nCurTab = i;
    if (i < 4)
        if (CBlockHost* pHost = GetBlockHost()) pHost->PostFrameCommand(kCommands[i]);
}

void CMarketTabBar::LButtonDblClk(CPoint pt)
{
    const int i = HitTest(pt.x, pt.y);
    if (i >= 0 && i < 8) m_nCurTab = i;
}

void CMarketTabBar::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    if (pDC->IsPrinting()) {
        const POINT border[5] = {{0, 0}, {m_rect.right - 2, 0}, {m_rect.right - 2, m_rect.bottom}, {0, m_rect.bottom}, {0, 0}};
        pDC->Polyline(border, 5);
    }
    CBlockBase::Draw(pDC, bErase);
    const int x0 = m_rect.left + 1, y = m_rect.top + 1;
    m_fTabWidth = static_cast<float>(6.0 * CharCell().cx);
    const float w = m_fTabWidth;
    const UINT nOldAlign = pDC->SetTextAlign(TA_CENTER);
    COLORREF crLast = g_colorTable[45];
    for (int i = 0; i < MARKET_TAB_COUNT; ++i) {
        crLast = g_colorTable[i == m_nCurTab ? COLORIDX_DATE_TIME : 45];
        pDC->SetTextColor(crLast);
        // TA_CENTER makes x the middle of the text, hence the half tab: at a width of 48, tab 1 is
        // centred on x0 + 72.
        pDC->TextOut(static_cast<int>(x0 + (i + 0.5f) * w), y, kCaptions[i]);
    }
    pDC->SetTextAlign(nOldAlign);
    CPen pen(PS_SOLID, 1, crLast);
    CPen* pOld = pDC->SelectObject(&pen);
    for (int i = 0; i < MARKET_TAB_COUNT; ++i) {
        // The bottom edge is drawn in by 3 pixels on each side. The fifth point repeats the first
        // because Polyline does not close a figure itself.
        const POINT pts[5] = {{static_cast<int>(x0 + i * w - 1), y - 2},
                              {static_cast<int>(x0 + (i + 1) * w), y - 2},
                              {static_cast<int>(x0 + (i + 1) * w - 3), m_rect.bottom - 1},
                              {static_cast<int>(x0 + i * w + 3), m_rect.bottom - 1},
                              {static_cast<int>(x0 + i * w - 1), y - 2}};
        pDC->Polyline(pts, 5);
    }
    pDC->SelectObject(pOld);
}
