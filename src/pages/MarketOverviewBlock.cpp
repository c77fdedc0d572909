/*
 * Runs a dashboard of seven child blocks that share one set of rectangles: SetRect computes them,
 * and the mouse handlers and the divider lines of Draw use the same ones. Init builds the
 * children, the stock list ahead of the news because the list supplies the stock the news start
 * with. A click on a market or sector button swaps one child: the old block withdraws its
 * requests, then a new one is built, placed, asked for data and drawn, in that order. The static
 * members are shared by all instances; one of them pauses Data while the news viewer is up.
 */
#include "pages/MarketOverviewBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/MemDc.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "level2/tick/Level2Settings.h"
#include "news/NewsTabBlock.h"
#include "pages/ButtonBarBlock.h"
#include "pages/IndexTrendPage.h"
#include "pages/MiniIndexTrendBlock.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF kDivider = RGB(0xAA, 0x00, 0x01);
constexpr short kFirstMarketSector = 1;  // 沪Ａ股
constexpr short kGrowthSector = 14;      // 创业板

// Tells a click on a button from one on the bar's empty stretch. The bar's rectangle alone is not
// enough, since LButtonUp rebuilds a child on a hit.
BOOL IsOnButton(const CButtonBarBlock& bar, CPoint pt)
{
    for (const CBarButtonItem* p : bar.m_buttons)
        if (p->rect.PtInRect(pt)) return TRUE;
    return FALSE;
}

}  // namespace

BOOL CMarketOverviewBlock::s_bNewsViewer = FALSE;
BOOL CMarketOverviewBlock::s_bOverviewDrawn = FALSE;
int CMarketOverviewBlock::s_nLastFollowedRow = 0;

CMarketOverviewBlock::CMarketOverviewBlock() = default;

CMarketOverviewBlock::~CMarketOverviewBlock()
{
    // The viewer closes with the block; its flag must not outlive it.
    s_bNewsViewer = FALSE;
    DeleteChildren();
}

// Buttons 0 to 8 give sectors 1 to 9, so button 0 gives 1 and button 4 gives 5. Button 9 would
// give 10 by the same rule, hence its own case, 14.
short CMarketOverviewBlock::MarketSectorOf(int nButton)
{
    return nButton == 9 ? kGrowthSector : static_cast<short>(nButton + 1);
}

BOOL CMarketOverviewBlock::IsLayoutOn()
{
    const Level2Settings& s = GetLevel2Settings();
    return s.m_bTickList == 1 && s.m_bEnlargedView != 1;
}

void CMarketOverviewBlock::DeleteChildren()
{
    RetireChild(m_pShChart);
    RetireChild(m_pSzChart);
    RetireChild(m_pNews);
    RetireChild(m_pRank);
    RetireChild(m_pMarketBar);
    RetireChild(m_pList);
    RetireChild(m_pSectorBar);
}

// Replaces the list outright, so a caller whose old list has live requests calls RemoveData on it
// first. The new list has no rectangle and no data until the caller places it and calls AddData.
void CMarketOverviewBlock::BuildList(const CString& strSector)
{
    m_pList = std::make_unique<CStockListBlock>();
    m_pList->m_group.m_strClass = GetUserGroupClass();
    m_pList->m_group.m_strName = strSector;
    m_pList->m_group.m_nTypeMask = 0;
    m_pList->m_nSortType = 0;
    // The tab strip names the user's sector the list shows, as the quote list
    // opened on it does (the first tab, 全部股票, was lit over its rows).
    m_pList->m_nListSource = 10;
    m_pList->m_tabNames[10] = strSector;
    // Its numbers stay inside its rectangle, clear of the news at its left.
    m_pList->m_bSideBand = TRUE;
    m_pList->Init();
    AdoptBlocks(this, {m_pList.get()});
    // The sector's first stock: the list knows its rows only once laid out.
    m_nFirstStock = -1;
    // Null entries are skipped, and the break keeps the first real stock. For a sector without
    // stocks the value stays -1.
    for (const CGoods* p : m_pList->m_group.m_arStocks) {
        if (!p) continue;
        m_nFirstStock = p->GetFullCode();
        break;
    }
}

// Rebuilds only the button bar; the list block is left as it is. The lit button is found again by
// name, because a change to the sectors can shift the positions.
void CMarketOverviewBlock::OnSectorChanged(const SectorChange& change)
{
    // Both the old and the new class are compared, so a change that leads into the user's folder
    // or out of it counts as well as one within it.
    if (!m_pSectorBar || (change.strClass != GetUserGroupClass() && change.strNewClass != GetUserGroupClass())) return;
    // The sector the list shows, under the name the change gives it.
    CStockGroup shown;
    if (m_pList) {
        shown.m_strClass = m_pList->m_group.m_strClass;
        shown.m_strName = m_pList->m_group.m_strName;
        // The change is applied to a local copy of the list's class and name, which serves only to
        // find the button to light.
        FollowSectorChange(shown, change);
    }
    RetireChild(m_pSectorBar);
    m_pSectorBar = std::make_unique<CButtonBarBlock>(BAR_KIND_USER_SECTOR);
    m_pSectorBar->SetKind(BAR_KIND_USER_SECTOR);
    const std::vector<CString>& names = m_pSectorBar->m_sectorNames;
    const auto it = std::find(names.begin(), names.end(), shown.m_strName);
    // With the shown name third among the names the index is 2; a name no longer there falls back
    // to 0, the first button.
    m_pSectorBar->m_nCurSector = static_cast<short>(it != names.end() ? it - names.begin() : 0);
    // Each button carries its own lit mark, so the marks are set along with m_nCurSector;
    // otherwise the new bar would not show the button chosen above.
    for (CBarButtonItem* p : m_pSectorBar->m_buttons) p->current = p->index == m_pSectorBar->m_nCurSector;
    AdoptBlocks(this, {m_pSectorBar.get()});
    // The new bar has no rectangle yet, so it takes the one kept from the last SetRect before it
    // can be drawn.
    Place(m_pSectorBar.get(), m_rcSectorBar, FALSE);
    if (IsBlockShown(this) && IsLayoutOn()) DrawChild(m_pSectorBar.get());
}

// Only builds the block. As with BuildList, withdrawing the old block's requests beforehand, and
// placing and feeding the new one afterwards, are left to the caller.
void CMarketOverviewBlock::BuildRankTables(short nSector)
{
    m_pRank = std::make_unique<CRankTableBlock>();
    // The cache file is named by the market number, 1 for every market.
    m_pRank->m_nGroupIndex = 1;
    m_pRank->m_group.SetSystemGroup(nSector);
    m_pRank->Init();
    AdoptBlocks(this, {m_pRank.get()});
}

void CMarketOverviewBlock::Init()
{
    // Init can run again on the same block, so the children of an earlier run go first.
    DeleteChildren();
    m_pShChart = std::make_unique<CMiniIndexTrendBlock>();
    m_pShChart->m_nPageKind = 2;
    m_pShChart->SetStockId(1);
    m_pShChart->Init();
    m_pSzChart = std::make_unique<CMiniIndexTrendBlock>();
    m_pSzChart->m_nPageKind = 12;
    m_pSzChart->SetStockId(1399001);
    m_pSzChart->Init();
    // This has to come before the news block is built: BuildList sets m_nFirstStock, which the
    // news take as their stock below.
    BuildList("自选股");
    BuildRankTables(kFirstMarketSector);
    m_pNews = std::make_unique<CNewsTabBlock>();
    m_pNews->SetStockId(m_nFirstStock);
    m_pNews->Init();
    m_pMarketBar = std::make_unique<CButtonBarBlock>(BAR_KIND_MARKET);
    m_pMarketBar->SetKind(BAR_KIND_MARKET);
    m_pSectorBar = std::make_unique<CButtonBarBlock>(BAR_KIND_USER_SECTOR);
    m_pSectorBar->SetKind(BAR_KIND_USER_SECTOR);
    AdoptBlocks(this, {m_pShChart.get(), m_pSzChart.get(), m_pNews.get(), m_pMarketBar.get(), m_pSectorBar.get()});
}

// A null child is ignored. With bShow FALSE the child's m_bHide is left untouched; it does not
// hide the child.
void CMarketOverviewBlock::Place(CBlockBase* p, const CRect& rc, BOOL bShow)
{
    if (!p) return;
    if (bShow) p->m_bHide = FALSE;
    p->SetRect(rc.left, rc.top, rc.right, rc.bottom);
}

// For a rectangle of 0, 0, 1000, 900 and a character height of 16, T is 300 and X is 372. The
// charts take rows 0-300 and 301-601 and the news 602-900, all 372 wide. From x 373 on, the
// ranking tables take 0-579, the market bar 579-602, the list 603-878 and the sector bar 878-900.
// The pixels left free at 300, 601, 602 and x 372 are where Draw puts the dividers.
void CMarketOverviewBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    const int ch = pHost ? pHost->GetCharSize(FALSE).cy : 16;
    const int T = bottom / 3;
    const int X = left + static_cast<int>((right - left) * 0.372);
    m_rcShChart = CRect(left, top, X, top + T);
    m_rcSzChart = CRect(left, m_rcShChart.bottom + 1, X, m_rcShChart.bottom + 1 + T);
    m_rcNews = CRect(left, m_rcSzChart.bottom + 1, X, bottom);
    // The height of the market bar is taken off here, so that the bar's lower edge falls level
    // with the top of the news at the left.
    m_rcRank = CRect(X + 1, top, right, top + 2 * T + 1 - ch - 6);
    m_rcMarketBar = CRect(X + 1, m_rcRank.bottom, right, m_rcRank.bottom + ch + 7);
    m_rcList = CRect(X + 1, m_rcMarketBar.bottom + 1, right, bottom - ch - 6);
    m_rcSectorBar = CRect(X + 1, m_rcList.bottom, right, m_rcList.bottom + ch + 6);
    Place(m_pShChart.get(), m_rcShChart, TRUE);
    Place(m_pSzChart.get(), m_rcSzChart, TRUE);
    Place(m_pNews.get(), m_rcNews, TRUE);
    Place(m_pRank.get(), m_rcRank, TRUE);
    Place(m_pMarketBar.get(), m_rcMarketBar, FALSE);
    Place(m_pList.get(), m_rcList, TRUE);
    Place(m_pSectorBar.get(), m_rcSectorBar, FALSE);
}

void CMarketOverviewBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    CMemoryDC mem(pDC);
    CDC* dc = mem.Get();
    dc->FillSolidRect(CRect(0, m_rect.top, m_rect.right, m_rect.bottom), RGB(0, 0, 0));
    // Set ahead of the m_bHide test, so a draw of a hidden overview counts too.
    s_bOverviewDrawn = TRUE;
    if (m_bHide) return;
    CBlockBase::Draw(dc, bErase);
    if (!IsLayoutOn()) return;
    for (CBlockBase* p : {static_cast<CBlockBase*>(m_pShChart.get()), static_cast<CBlockBase*>(m_pSzChart.get()),
                          static_cast<CBlockBase*>(m_pList.get()), static_cast<CBlockBase*>(m_pRank.get()),
                          static_cast<CBlockBase*>(m_pNews.get()), static_cast<CBlockBase*>(m_pMarketBar.get()),
                          static_cast<CBlockBase*>(m_pSectorBar.get())})
        if (p) p->Draw(dc, FALSE);
    // The dividers come after the children, so no child paints over them.
    CPen pen(PS_SOLID, 1, kDivider);
    CPen* pOld = dc->SelectObject(&pen);
    auto line = [dc](int x1, int y1, int x2, int y2) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    };
    line(m_rcShChart.left, m_rcShChart.bottom, m_rcShChart.right, m_rcShChart.bottom);
    line(m_rcSzChart.left, m_rcSzChart.bottom, m_rcSzChart.right, m_rcSzChart.bottom);
    line(m_rcRank.left - 1, m_rcMarketBar.bottom, m_rect.right, m_rcMarketBar.bottom);
    line(m_rcRank.left - 1, m_rcRank.top, m_rcRank.left - 1, m_rcMarketBar.bottom);
    line(m_rcNews.right, m_rcNews.top, m_rcNews.right, m_rcNews.bottom);
    // The old pen goes back before the local pen is destroyed, since GDI should not delete a pen
    // that is still selected into a device context.
    dc->SelectObject(pOld);
}

int CMarketOverviewBlock::KeyDown(UINT nChar) { return m_pRank ? m_pRank->KeyDown(nChar) : 0; }

// The two button bars are left out here and in RemoveData; only the five blocks that show market
// data or news take part.
void CMarketOverviewBlock::AddData()
{
    for (CBlockBase* p : {static_cast<CBlockBase*>(m_pShChart.get()), static_cast<CBlockBase*>(m_pSzChart.get()),
                          static_cast<CBlockBase*>(m_pList.get()), static_cast<CBlockBase*>(m_pRank.get()),
                          static_cast<CBlockBase*>(m_pNews.get())})
        if (p) p->AddData();
}

void CMarketOverviewBlock::RemoveData()
{
    for (CBlockBase* p : {static_cast<CBlockBase*>(m_pShChart.get()), static_cast<CBlockBase*>(m_pSzChart.get()),
                          static_cast<CBlockBase*>(m_pList.get()), static_cast<CBlockBase*>(m_pRank.get()),
                          static_cast<CBlockBase*>(m_pNews.get())})
        if (p) p->RemoveData();
    s_bOverviewDrawn = FALSE;
}

void CMarketOverviewBlock::OnTimer()
{
    if (!IsLayoutOn()) return;
    if (m_pNews) m_pNews->OnTimer();
    // The sector's list repaints its indicator columns when their inputs
    // change.
    if (m_pList) m_pList->OnTimer();
}

// Data that arrive while the viewer is up, while the layout is off or without a draw request are
// dropped here and reach no child. The news are not in the loop: they are refreshed only when the
// list's first row changes.
void CMarketOverviewBlock::Data(BOOL bDraw)
{
    if (s_bNewsViewer || !IsLayoutOn() || !bDraw) return;
    for (CBlockBase* p : {static_cast<CBlockBase*>(m_pSzChart.get()), static_cast<CBlockBase*>(m_pShChart.get()),
                          static_cast<CBlockBase*>(m_pList.get()), static_cast<CBlockBase*>(m_pRank.get())})
        if (p) p->Data(TRUE);
    // The per-stock news follow the list's first row, once per change.
    const int nFirst = m_pList ? m_pList->GetFirstStock() : -1;
    // The news stay put unless they are showing per-stock news and the first row differs from the
    // one last followed. Without a list the row counts as -1.
    if (!m_pNews || !m_pNews->m_bStockNews || nFirst == s_nLastFollowedRow) return;
    s_nLastFollowedRow = nFirst;
    m_pNews->SetStockId(nFirst);
    m_pNews->Data(TRUE);
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcNews);
}

// The ranking tables, the sector bar and the charts get no button press; they act on the release
// or the double click.
void CMarketOverviewBlock::LButtonDown(CPoint pt)
{
    if (m_pMarketBar && m_rcMarketBar.PtInRect(pt)) m_pMarketBar->LButtonDown(pt);
    if (m_pList && m_rcList.PtInRect(pt)) m_pList->LButtonDown(pt);
    if (m_pNews && m_rcNews.PtInRect(pt)) m_pNews->LButtonDown(pt);
}

void CMarketOverviewBlock::MouseMove(CPoint pt)
{
    if (m_pMarketBar && m_rcMarketBar.PtInRect(pt)) m_pMarketBar->MouseMove(pt);
    if (m_pList && m_rcList.PtInRect(pt)) m_pList->MouseMove(pt);
    if (m_pNews && m_rcNews.PtInRect(pt)) m_pNews->MouseMove(pt);
    if (m_pShChart && m_rcShChart.PtInRect(pt)) m_pShChart->MouseMove(pt);
    if (m_pSzChart && m_rcSzChart.PtInRect(pt)) m_pSzChart->MouseMove(pt);
}

int CMarketOverviewBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pList && m_rcList.PtInRect(pt)) return m_pList->MouseWheel(nFlags, zDelta, pt);
    return 0;
}

// Paints one child straight to the window between full draws, after that child alone has changed.
// Without a device context nothing is painted.
void CMarketOverviewBlock::DrawChild(CBlockBase* p)
{
    CBlockDC dc;
    if (dc && p) p->Draw(dc, TRUE);
}

void CMarketOverviewBlock::LButtonUp(CPoint pt)
{
    if (m_pList && m_rcList.PtInRect(pt)) {
        m_pList->LButtonUp(pt);
        // A click on the list's rows turns the news to the selected stock.
        const int nSel = m_pList->GetSelectedStock();
        if (m_pNews && m_pList->HitTestRow(pt.x, pt.y) >= 0) {
            m_pNews->m_bStockNews = 1;
            m_pNews->m_bMarket = 0;
            const int nOld = m_pNews->m_nStockId;
            m_pNews->SetStockId(nSel);
            // A click on the stock already shown does not load or draw the news again.
            if (nSel != nOld) {
                m_pNews->Data(FALSE);
                DrawChild(m_pNews.get());
            }
        }
    }
    if (m_pRank && m_rcRank.PtInRect(pt)) m_pRank->LButtonUp(pt);
    if (m_pNews && m_rcNews.PtInRect(pt)) m_pNews->LButtonUp(pt);
    if (m_pMarketBar && m_rcMarketBar.PtInRect(pt)) {
        m_pMarketBar->LButtonUp(pt);
        if (IsOnButton(*m_pMarketBar, pt)) {
            // Withdrawn while the old block still exists, because BuildRankTables replaces it.
            if (m_pRank) m_pRank->RemoveData();
            BuildRankTables(MarketSectorOf(m_pMarketBar->m_nCurMarket));
            // Laid out first: the request asks for the rows the tables show.
            Place(m_pRank.get(), m_rcRank, TRUE);
            m_pRank->AddData();
            DrawChild(m_pRank.get());
        }
    }
    if (m_pSectorBar && m_rcSectorBar.PtInRect(pt)) {
        m_pSectorBar->LButtonUp(pt);
        const int b = m_pSectorBar->m_nCurSector;
        // The sector index is checked against the names before it is used; a value outside them
        // leaves the list as it is.
        if (IsOnButton(*m_pSectorBar, pt) && b >= 0 && b < static_cast<int>(m_pSectorBar->m_sectorNames.size())) {
            if (m_pList) m_pList->RemoveData();
            // The name is passed by reference out of the sector bar. That holds because BuildList
            // replaces the list and not the bar.
            BuildList(m_pSectorBar->m_sectorNames[static_cast<size_t>(b)]);
            Place(m_pList.get(), m_rcList, TRUE);
            m_pList->AddData();
            DrawChild(m_pList.get());
        }
    }
    if (m_pShChart && m_rcShChart.PtInRect(pt)) m_pShChart->LButtonUp(pt);
    if (m_pSzChart && m_rcSzChart.PtInRect(pt)) m_pSzChart->LButtonUp(pt);
}

// The kind and the index are set before the page goes to the host, and nothing here deletes the
// page afterwards. With no host, no page is created.
void CMarketOverviewBlock::OpenIndexPage(int nKind, long nIndex)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    auto* pPage = new CIndexTrendBlock();
    pPage->m_nPageKind = nKind;
    pPage->SetStockId(nIndex);
    pHost->ShowScreen(pPage, SCREEN_INDEX_PAGE);
}

void CMarketOverviewBlock::OpenNewsViewer()
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost || !m_pNews) return;
    // 2 asks for the market news and 1 for the news of a stock, after the tab the news block has
    // open.
    const int nKind = m_pNews->m_bMarket ? 2 : 1;
    // The flag holds the overview's refresh only while the viewer is up.
    s_bNewsViewer = pHost->OpenNewsViewer(nKind, m_pNews.get(), [] { s_bNewsViewer = FALSE; });
}

void CMarketOverviewBlock::LButtonDblClk(CPoint pt)
{
    if (m_pRank && m_rcRank.PtInRect(pt)) m_pRank->LButtonDblClk(pt);
    CBlockHost* pHost = GetBlockHost();
    const int ch = pHost ? pHost->GetCharSize(FALSE).cy : 16;
    // The row area leaves out 16 pixels at the right and a text line plus 2 at the bottom. A list
    // of 373, 603, 1000, 878 with a character height of 16 takes double clicks up to x 984 and y
    // 860.
    const CRect rcListRows(m_rcList.left, m_rcList.top, m_rcList.right - 16, m_rcList.bottom - ch - 2);
    if (m_pList && rcListRows.PtInRect(pt)) m_pList->LButtonDblClk(pt);
    if (m_pShChart && m_rcShChart.PtInRect(pt)) {
        // The kind and index match those Init gave this chart. The return keeps the rest of the
        // handler from running once the host has been told to change screens.
        OpenIndexPage(2, 1);
        return;
    }
    if (m_pSzChart && m_rcSzChart.PtInRect(pt)) {
        OpenIndexPage(12, 1399001);
        return;
    }
    if (m_pNews) m_pNews->LButtonDblClk(pt);
    if (m_rcNews.PtInRect(pt)) OpenNewsViewer();
    if (m_pSectorBar && m_rcSectorBar.PtInRect(pt)) m_pSectorBar->LButtonDblClk(pt);
}
