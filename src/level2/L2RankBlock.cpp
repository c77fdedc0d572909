/*
 * Runs a tabbed panel that shows market rankings, the order queue of one stock, and two child
 * blocks for news and statistics. AddData sends the current tab's request and keeps its serial in
 * m_dwDataID; Data takes the reply under that serial, DecodeReply stores it by message type, and
 * Redraw paints it. SelectTab withdraws the old tab's request before asking for the new one. Mouse
 * input goes to the strip, the scroll bars, the ranking rows or the child of the current tab.
 * SetRect must run before drawing or hit tests, as both use the places it works out.
 */
#include "level2/L2RankBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/L2Common.h"
#include "level2/L2RankDraw.h"
#include "level2/PKTJBlocks.h"
#include "level2/L2Records.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

std::array<CString, 2 * L2_MAX_INDUSTRIES> g_strIndustryRank;
std::array<CString, 15 * L2_MAX_INDUSTRIES> g_strIndustryStocks;

using namespace l2rank;

namespace {

// Shared by all panels: a new panel starts open or folded as this says, and a click that opens or
// folds one writes it back.
BOOL g_bRankPanelOpen = TRUE;
BOOL g_bRankPanorama = FALSE;

// The place in this table is the tab number held in m_nCurTab, so the order of the rows matters.
// Each row gives caption, tip, request type and serial. Type 0 marks a tab that sends no request
// of its own.
const RankTabInfo kTabs[L2_RANK_TABS] = {
    {"行业排名", "各行业成交额排名以及各行业成交金额前5位的个股", 30001, 5000},
    {"委托排名", "委托买入/卖出数量最多的前10只股票", 30002, 4993},
    {"撤单排名", "累计撤单最多的前10只股票", 30004, 4998},
    {"即时撤单", "当前撤单最多的前10只股票", 30005, 4996},
    {"委托队列", "当前个股最优委托前50笔明细", 30012, 4995},
    {"个股资讯", "", 0, 0},
    {"盘口统计", "", 0, 0},
    {"", "", 0, 0},
};

}  // namespace

BOOL GetRankPanelOpen()
{
    return g_bRankPanelOpen;
}

void SetRankPanelOpen(BOOL bOpen)
{
    g_bRankPanelOpen = bOpen;
}

BOOL GetRankPanorama()
{
    return g_bRankPanorama;
}

void SetRankPanorama(BOOL bPanorama)
{
    g_bRankPanorama = bPanorama;
}

const RankTabInfo& GetRankTabInfo(int nTab)
{
    return kTabs[std::clamp(nTab, 0, L2_RANK_TABS - 1)];
}

CL2RankBlock::CL2RankBlock() : m_bOpen(g_bRankPanelOpen)
{
    // A first count from the screen's width alone: 1024 gives 7, 947 gives 6, and wider screens
    // stay at 7. SetRect counts again with the panel's real room.
    m_nVisibleTabs = std::min((GetScreenWidthMetric() - 1024) / 77 + 7, 7);
}

CL2RankBlock::~CL2RankBlock() = default;

// Tab 0 has a single bar, so nTable makes no difference there. Tabs 1 to 4 have a pair each at
// index nTab - 1, and a higher tab number would land on the pair of tab 4; callers therefore check
// the tab first.
CSkinScrollBar& CL2RankBlock::Bar(int nTab, int nTable)
{
    return nTab == 0 ? m_industryBar : m_bars[std::clamp(nTab, 1, 4) - 1][nTable ? 1 : 0];
}

void CL2RankBlock::Init()
{
    CBlockBase::Init();
    m_industryBar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
    m_industryBar.SetRange(0, 10);
    for (int t = 0; t < 4; ++t)
        for (CSkinScrollBar& bar : m_bars[t]) {
            bar.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
            // Range and page are equal, so a queue bar starts with nothing to scroll.
            if (t == 3) bar.SetRange(kQueuePage, kQueuePage);
            else bar.SetRange(0, 10);
        }
    g_bRankPanorama = FALSE;
    m_bPanorama = FALSE;
    m_nHotSpot = -1;
    m_nCurTab = L2_TAB_QUEUE;
    m_nSelectedPos = L2_TAB_QUEUE;
    RelabelTabs();
    // Without a host there is no news block, which is why each use of m_pNewsBlock tests it first.
    if (CBlockHost* pHost = GetBlockHost()) {
        m_pNewsBlock.reset(pHost->CreatePane(PANE_STOCK_NEWS_TAB));
    }
    m_pPKTJblock = std::make_unique<CPKTJBigBlock>();
    m_pPKTJblock->SetStockId(m_nStockId);
    if (m_pNewsBlock) m_pNewsBlock->SetStockId(m_nStockId);
    if (m_pPKTJblock) m_pPKTJblock->Init();
    // Raw pointers are handed over here; the two smart pointers go on owning the blocks.
    AdoptBlocks(this, {m_pNewsBlock.get(), m_pPKTJblock.get()});
    // Faces of the states normal, pressed, normal again and hover.
    const UINT left[4] = {459, 457, 459, 458}, right[4] = {454, 456, 454, 455};
    const UINT fold[4] = {640, 637, 640, 635}, unfold[4] = {641, 638, 641, 636};
    m_btnLeft.SetImages(left);
    m_btnRight.SetImages(right);
    m_btnFold.SetImages(fold);
    m_btnUnfold.SetImages(unfold);
}

// Place i on the strip shows tab i + m_nFirstTab. With m_nFirstTab 2 and tab 4 current, place 2
// gets the current tab's picture, and places 6 and 7 go past the table and get an empty caption.
void CL2RankBlock::RelabelTabs()
{
    for (int i = 0; i < L2_RANK_TABS; ++i) {
        const int nTab = i + m_nFirstTab;
        m_tabPictures[i].m_pParentBlock = this;
        m_tabPictures[i].m_nPngId = nTab == m_nCurTab ? 367 : 369;
        m_tabPictures[i].m_strCaption = nTab < L2_RANK_TABS ? kTabs[nTab].pszCaption : "";
        m_tabPictures[i].Init();
    }
}

int CL2RankBlock::SplitX() const
{
    return m_rect.right / 2;
}

void CL2RankBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // As many tabs as the screen's width allows, but only those that fit
    // between the arrows and the fold button; the current one stays in view.
    const int nRoom = (right - 17 - (left + 36)) / 73;
    // On a screen 1024 wide, a panel from 0 to 500 has room for (500 - 17 - 36) / 73 = 6 tabs and
    // the screen allows 6. At 300 wide the room is 247 / 73 = 3. At least one tab stays, however
    // narrow the panel is.
    m_nVisibleTabs = std::clamp(std::min((GetScreenWidthMetric() - 1024) / 77 + 6, nRoom), 1, 7);
    // Scrolls no further than needed: with tab 4 current, 3 places and m_nFirstTab 0, the first
    // tab becomes 2 and tab 4 takes the last place.
    if (m_nCurTab >= m_nFirstTab + m_nVisibleTabs) m_nFirstTab = m_nCurTab - m_nVisibleTabs + 1;
    m_btnLeft.SetRect(left + 2, bottom - 19, left + 17, bottom);
    m_btnRight.SetRect(left + 19, bottom - 19, left + 34, bottom);
    m_btnFold.SetRect(right - 17, bottom - 19, right, bottom);
    m_btnUnfold.SetRect(right - 17, bottom - 19, right, bottom);
    m_rcFoldSpot.SetRect(right - 16, bottom - 20, right, bottom);
    const int H = LineHeight();
    m_nRowHeight = H - 1;
    // Two rows and the 20 pixels of the strip are taken off before counting. A panel 200 high with
    // rows of 16 holds (200 - 32 - 20) / 16 = 9 rows. A panel too low for one row gives 0, and the
    // inner max keeps a zero row height from dividing.
    m_nRowsPerPage = std::clamp((bottom - top - 2 * m_nRowHeight - 20) / std::max(m_nRowHeight, 1), 0, 10);
    m_nQueueRowHeight = (bottom - top - 44) / 9 - 1;
    for (int i = 0; i < L2_RANK_TABS; ++i) {
        const int x = left + 36 + 73 * i;
        m_rcTabs[i].SetRect(x, bottom - 20, x + 73, bottom);
        m_tabPictures[i].SetRect(x + 1, bottom - 20, x + 73, bottom);
    }
    // The order counts: PlaceBars reads the bar positions from m_layouts, and FitBarsToRows uses
    // the page size worked out above.
    LayoutTables();
    PlaceBars();
    FitBarsToRows();
    if (m_nCurTab == L2_TAB_QUEUE) {
        // Five characters wide and a line high, 18 pixels left of each half's
        // right edge.
        const int w = 5 * L2ListCellWidth();
        const int rights[2] = {SplitX(), right};
        for (int k = 0; k < 2; ++k)
            m_rcPanoramaSpots[k].SetRect(rights[k] - 18 - w, top + 1, rights[k] - 18, top + 1 + H);
    } else {
        for (CRect& rc : m_rcPanoramaSpots) rc.SetRectEmpty();
    }
    const CRect rcChild(left, top + 1, right, bottom - 21);
    if (m_pNewsBlock) m_pNewsBlock->SetRect(rcChild.left, rcChild.top, rcChild.right, rcChild.bottom);
    if (m_pPKTJblock) m_pPKTJblock->SetRect(rcChild.left, rcChild.top, rcChild.right, rcChild.bottom);
    // Folding reaches m_bHide here: the click on the fold spot changes m_bOpen and leaves m_bHide
    // as it is until the next SetRect.
    m_bHide = !m_bOpen;
}

// The ranking bars stand where each table's layout leaves room for them, while the queue's two
// bars stand at the right edge of each half. They end at the line above the strip, so they never
// cover the tabs.
void CL2RankBlock::PlaceBars()
{
    const int top = m_rect.top + LineHeight() * 3 / 2, bottom = m_rect.bottom - 21;
    for (int t = 0; t <= 3; ++t)
        for (int k = 0; k < (t == 0 ? 1 : 2); ++k) {
            const int x = m_layouts[t][k].nBarLeft;
            Bar(t, k).SetRect(x, top, x + 21, bottom);
        }
    Bar(L2_TAB_QUEUE, 0).SetRect(SplitX() - 21, top, SplitX(), bottom);
    Bar(L2_TAB_QUEUE, 1).SetRect(m_rect.right - 21, top, m_rect.right, bottom);
}

void CL2RankBlock::FitBarsToRows()
{
    // Each ranking's page holds the rows that fit now and ends no later than
    // the ranking's last row.
    auto fit = [&](CSkinScrollBar& bar, size_t nRows) {
        bar.SetRange(static_cast<int>(nRows), m_nRowsPerPage);
        // Setting the bar to its own position makes it fit that position to the new range, which
        // matters when a reply brings fewer rows than before.
        bar.SetPos(bar.GetPos());
    };
    fit(m_industryBar, static_cast<size_t>(std::max(m_nIndustries, 0)));
    fit(Bar(1, 0), m_orderSell.size());
    fit(Bar(1, 1), m_orderBuy.size());
    for (int t = 2; t <= 3; ++t)
        for (int k = 0; k < 2; ++k) fit(Bar(t, k), (t == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(k)].size());
}

// The same code again leaves the queues as they are. A new code empties them, so the old stock's
// orders don't show under the new one. Nothing is requested here; new data comes after AddData,
// which also passes the code to the news block when its tab is current.
void CL2RankBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    if (m_pPKTJblock) m_pPKTJblock->SetStockId(nFullCode);
    // Reads m_nStockId, so it must follow the base class call that sets it.
    m_bPrice3 = L2ThreeDecimals(GetDataTables().FindStock(m_nStockId));
    for (COrderQueue& q : m_queue) {
        q = COrderQueue();
        q.nTime = 92500;
    }
    m_grid[0].clear();
    m_grid[1].clear();
}

void CL2RankBlock::AddData()
{
    CBlockBase::AddData();
    const RankTabInfo& tab = GetRankTabInfo(m_nCurTab);
    if (tab.wType != 0) {
        // A ranking covers the market and sends two zero bytes; the queue sends the stock's code,
        // and BuildCodeRequest gives the length.
        BYTE body[4] = {0, 0, 0, 0};
        int n = 2;
        if (m_nCurTab == L2_TAB_QUEUE) n = BuildCodeRequest(body, m_nStockId);
        L2SendRequest(tab.dwSerial, tab.wType, body, n);
        m_dwDataID = tab.dwSerial;
    } else {
        // A serial under which nothing is registered: Data and RemoveData find no record.
        m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) {
        m_pNewsBlock->SetStockId(m_nStockId);
        m_pNewsBlock->AddData();
    }
    if (m_nCurTab == L2_TAB_STATS && !m_bHide && m_pPKTJblock) m_pPKTJblock->AddData();
}

// Both children are told whichever tab is current, because SelectTab can leave a child's tab
// without withdrawing that child's data.
void CL2RankBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    if (m_pNewsBlock) m_pNewsBlock->RemoveData();
    if (m_pPKTJblock) m_pPKTJblock->RemoveData();
}

// TRUE means that a payload was stored and the panel needs drawing. The type in the reply picks
// the decoder, not the current tab. The rankings are read as text split into fields, the queue
// from the bytes after the head, up to nEnd.
BOOL CL2RankBlock::DecodeReply(WORD wType, const BYTE* pBody, int nLength)
{
    int nEnd = 0;
    // A zero length changes nothing and shows nothing: the server sends it
    // with pushes that carry no news.
    if (ReadL2RankHead(pBody, nLength, nEnd) != L2Head::Payload) return FALSE;
    const std::string strText = L2PayloadText(pBody, nEnd);
    m_strReply = strText.c_str();
    switch (wType) {
    case 30001: ApplyIndustryRank(DecodeIndustryRank(SplitL2Fields(strText))); break;
    case 30002: ApplyOrderRank(DecodeOrderRank(SplitL2Fields(strText))); break;
    // The first argument is the tab number: 2 for the cancel totals and 3 for the current cancels,
    // which share one decoder.
    case 30004: ApplyCancelRank(2, DecodeCancelRank(SplitL2Fields(strText), false)); break;
    case 30005: ApplyCancelRank(3, DecodeCancelRank(SplitL2Fields(strText), true)); break;
    case 30012: ApplyOrderQueue(DecodeOrderQueue(pBody + L2_RANK_HEAD_SIZE, nEnd - L2_RANK_HEAD_SIZE)); break;
    default: return FALSE;
    }
    return TRUE;
}

void CL2RankBlock::Data(BOOL bDraw)
{
    // The rankings and the statistics go on taking the market's replies
    // during a replay, for its end; they are not drawn meanwhile.
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock) m_pPKTJblock->Data(bDraw && !m_bReplayMode);
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // A reply that changes nothing ends here, so it costs no redraw.
    if (!DecodeReply(pData->m_header.wType, pData->m_pReply, pData->m_nReplyLen)) return;
    if (bDraw && !m_bHide) Redraw();
}

void CL2RankBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

void CL2RankBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    CBlockBase::Draw(pDC, FALSE);
    // A hidden panel still shows its arrows and the fold button, so that it can be opened again.
    if (m_bHide) {
        m_btnLeft.Draw(pDC);
        m_btnRight.Draw(pDC);
        (m_bOpen ? m_btnFold : m_btnUnfold).Draw(pDC);
        return;
    }
    // While frozen, the grids stay as last built, so rows don't change under a scroll bar in use
    // even though new queues go on arriving.
    if (m_nCurTab == L2_TAB_QUEUE && !m_bFrozen) BuildQueueGrids();
    if (m_bPanorama) {
        DrawPanorama(pDC);
        return;
    }
    const CRect rcAll(0, m_rect.top, m_rect.right, m_rect.bottom);
    DrawOffScreen(pDC, rcAll, [&](CDC* pMem) {
        if (!m_bOpen) return;
        DrawFrame(pMem, bErase);
        DrawContent(pMem);
        if (m_nCurTab < L2_TAB_QUEUE) DrawHeaders(pMem);
        // The replayed snapshot has no rows to scroll, nor have the blank
        // rankings of a replay.
        if (m_nCurTab <= L2_TAB_QUEUE && !m_bReplayMode) {
            for (int k = 0; k < (m_nCurTab == 0 ? 1 : 2); ++k) {
                CSkinScrollBar& bar = Bar(m_nCurTab, k);
                if (bar.m_bVisible) bar.Draw(pMem);
            }
        }
    });
    // The children and the strip are drawn straight to pDC after the off-screen picture has been
    // copied; drawn earlier, they would be covered by it.
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->Draw(pDC, bErase);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bReplayMode) m_pPKTJblock->Draw(pDC, bErase);
    DrawStrip(pDC);
    m_btnLeft.Draw(pDC);
    m_btnRight.Draw(pDC);
    (m_bOpen ? m_btnFold : m_btnUnfold).Draw(pDC);
}

void CL2RankBlock::DrawFrame(CDC* pDC, BOOL bErase)
{
    // Without bErase the old background isn't filled here, so the caller decides whether the panel
    // is cleared.
    if (bErase) pDC->FillSolidRect(&m_rect, g_colorTable[COLORIDX_BACKGROUND]);
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOld = pDC->SelectObject(&pen);
    const CRect& r = m_rect;
    L2Line(pDC, r.left, r.top, r.right, r.top);
    L2Line(pDC, r.right, r.top, r.right, r.bottom);
    L2Line(pDC, r.right, r.bottom, r.left, r.bottom);
    L2Line(pDC, r.left, r.bottom, r.left, r.top);
    L2Line(pDC, r.left, r.bottom - 21, r.right, r.bottom - 21);
    pDC->SelectObject(pOld);
}

// Pictures and captions are set again at each draw from m_nFirstTab and m_nCurTab, so the strip is
// right even after a change that didn't call RelabelTabs.
void CL2RankBlock::DrawStrip(CDC* pDC)
{
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOld = pDC->SelectObject(&pen);
    for (int i = 0; i < m_nVisibleTabs; ++i) {
        const CRect& rc = m_rcTabs[i];
        pDC->FillSolidRect(&rc, g_colorTable[COLORIDX_BACKGROUND]);
        L2Line(pDC, rc.left, rc.top, rc.right, rc.top);
        L2Line(pDC, rc.right, rc.top, rc.right, rc.bottom);
        L2Line(pDC, rc.left, rc.top, rc.left, rc.bottom);
        const int nTab = i + m_nFirstTab;
        CPictureBlock& pic = m_tabPictures[i];
        pic.m_nPngId = nTab == m_nCurTab ? 367 : 369;
        pic.m_strCaption = nTab < L2_RANK_TABS ? kTabs[nTab].pszCaption : "";
        pic.Init();
        pic.Draw(pDC, FALSE);
    }
    pDC->SelectObject(pOld);
}

// Draws nothing for the tabs after the queue, whose blocks Draw paints itself. The caller's font
// is put back at the end.
void CL2RankBlock::DrawContent(CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    if (m_nCurTab < L2_TAB_QUEUE) DrawRankTab(pDC);
    else if (m_nCurTab == L2_TAB_QUEUE && m_bReplayMode) DrawQueueReplay(pDC);
    else if (m_nCurTab == L2_TAB_QUEUE) DrawQueueTab(pDC);
    if (m_nCurTab == L2_TAB_QUEUE && !m_bPanorama) DrawSpots(pDC);
    if (pOld) pDC->SelectObject(pOld);
}

// The key itself isn't looked at. The arrows scroll the strip without touching m_nSelectedPos, so
// this brings it back to the current tab's place: tab 4 with m_nFirstTab 1 is place 3.
int CL2RankBlock::KeyDown(UINT)
{
    if (m_nSelectedPos != m_nCurTab - m_nFirstTab) {
        m_nSelectedPos = m_nCurTab - m_nFirstTab;
        RelabelTabs();
        CBlockDC dc;
        if (dc) DrawStrip(dc);
    }
    return TRUE;
}

void CL2RankBlock::SelectTab(int nTab)
{
    if (nTab == m_nCurTab || nTab < 0 || nTab >= L2_RANK_TABS) return;
    // The tab left is no longer shown: the server stops pushing its ranking.
    if (GetRankTabInfo(m_nCurTab).wType != 0) WithdrawRequest(m_dwDataID);
    // The old request has to be withdrawn before this point: the test above needs the old tab
    // number, and AddData below overwrites m_dwDataID.
    m_nCurTab = nTab;
    m_nSelectedPos = nTab - m_nFirstTab;
    RelabelTabs();
    AddData();
    Redraw();
}

// Unlike SelectTab, this neither withdraws, requests nor draws. Call it before AddData, and after
// RemoveData when a request is running. The last row of the table, which has no caption, can't be
// chosen here.
void CL2RankBlock::ShowTab(int nTab)
{
    if (nTab < 0 || nTab > L2_TAB_STATS) return;
    m_nCurTab = nTab;
    // The strip scrolls to show it.
    if (m_nCurTab < m_nFirstTab) m_nFirstTab = m_nCurTab;
    if (m_nCurTab >= m_nFirstTab + m_nVisibleTabs) m_nFirstTab = m_nCurTab - m_nVisibleTabs + 1;
    m_nSelectedPos = m_nCurTab - m_nFirstTab;
    RelabelTabs();
}

// The first area that holds the point takes the click: panorama spots, arrows, fold spot, the
// current child, scroll bars, and last the ranking rows. The queue tab has no rows to select.
void CL2RankBlock::LButtonDown(CPoint pt)
{
    if (m_bPanorama) return;
    if (PanoramaSpotAt(pt) >= 0) {
        EnterPanorama();
        return;
    }
    for (CImageButton* pArrow : {&m_btnLeft, &m_btnRight})
        if (pArrow->m_rect.PtInRect(pt)) {
            pArrow->m_nState = 1;
            Redraw();
            return;
        }
    if (m_rcFoldSpot.PtInRect(pt)) {
        m_bOpen = !m_bOpen;
        g_bRankPanelOpen = m_bOpen;
        if (!m_bHide) Redraw();
        return;
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) {
        m_pNewsBlock->LButtonDown(pt);
        return;
    }
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bHide) {
        if (!m_bReplayMode) m_pPKTJblock->LButtonDown(pt);
        return;
    }
    if (m_nCurTab > L2_TAB_QUEUE) return;
    for (int k = 0; k < 2; ++k) {
        CSkinScrollBar& bar = Bar(m_nCurTab, k);
        if (bar.m_bVisible && bar.GetRect().PtInRect(pt)) {
            if (bar.LButtonDown(pt)) Redraw();
            if (m_nCurTab == L2_TAB_QUEUE) m_bFrozen = TRUE;
            return;
        }
    }
    if (!m_bOpen) {
        m_bOpen = TRUE;
        g_bRankPanelOpen = TRUE;
    }
    if (m_nCurTab == L2_TAB_QUEUE) return;
    const int r = RowAt(pt.y);
    if (r < 0) return;
    m_bPressed = TRUE;
    const int split = m_layouts[m_nCurTab][0].rights.back();
    // The two tables part 15 pixels left of the first table's last column edge. With that edge at
    // 400, x 384 belongs to table 0 and x 385 to table 1.
    const int k = pt.x < split - 15 ? 0 : 1;
    if (m_nCurTab == 0 && k == 1) return;
    m_nSelRow[k] = r;
    // The bar's position is kept beside the row, since the same row on the page stands for another
    // entry after scrolling.
    m_nSelPos[k] = Bar(m_nCurTab, k).GetPos();
    // The two tables of a ranking share one selection, so choosing in one clears the other. On tab
    // 0 the industry stays chosen, because the stocks beside it depend on it.
    if (m_nCurTab != 0) m_nSelRow[1 - k] = -1;
    Redraw();
}

void CL2RankBlock::LButtonUp(CPoint pt)
{
    m_bPressed = FALSE;
    if (m_nCurTab <= L2_TAB_QUEUE)
        for (int k = 0; k < 2; ++k) {
            CSkinScrollBar& bar = Bar(m_nCurTab, k);
            if (bar.m_bVisible && bar.GetRect().PtInRect(pt)) {
                if (bar.LButtonUp(pt)) Redraw();
                m_bFrozen = FALSE;
                return;
            }
        }
    if (m_btnRight.m_rect.PtInRect(pt)) {
        m_btnRight.m_nState = 3;
        // Stops once the last tab is in view: with 6 places and 8 tabs, m_nFirstTab goes no higher
        // than 2.
        if (m_nVisibleTabs < L2_RANK_TABS - m_nFirstTab) ++m_nFirstTab;
        RelabelTabs();
        Redraw();
        return;
    }
    if (m_btnLeft.m_rect.PtInRect(pt)) {
        m_btnLeft.m_nState = 3;
        if (m_nFirstTab >= 1) --m_nFirstTab;
        RelabelTabs();
        Redraw();
        return;
    }
    if (pt.y >= m_rect.bottom - LineHeight()) {
        for (int i = 0; i < m_nVisibleTabs; ++i)
            if (m_rcTabs[i].PtInRect(pt)) {
                m_nClickedPos = i;
                // The place is turned back into a tab number by adding the strip's scroll, the
                // reverse of what RelabelTabs does.
                SelectTab(i + m_nFirstTab);
                return;
            }
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->LButtonUp(pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bHide && !m_bReplayMode) {
        m_pPKTJblock->LButtonUp(pt);
        m_pPKTJblock->SetStockId(m_nStockId);
        m_pPKTJblock->SetRect(m_rect.left, m_rect.top + 1, m_rect.right, m_rect.bottom - 21);
        AddData();
        Redraw();
    }
}

void CL2RankBlock::MouseMove(CPoint pt)
{
    // An arrow under the pointer shows its hover face, one it left the normal one.
    BOOL bArrowChanged = FALSE;
    for (CImageButton* pArrow : {&m_btnLeft, &m_btnRight}) {
        const BOOL bOver = pArrow->m_rect.PtInRect(pt);
        // A pressed arrow keeps its pressed face while the pointer stays on it. Once the pointer
        // leaves, the press is forgotten, and coming back gives the hover face.
        const int nState = !bOver ? 0 : pArrow->m_nState == 1 ? 1 : 3;
        if (pArrow->m_nState != nState) {
            pArrow->m_nState = nState;
            bArrowChanged = TRUE;
        }
    }
    if (bArrowChanged) Redraw();
    const int nSpot = PanoramaSpotAt(pt);
    if (nSpot >= 0)
        if (CBlockHost* pHost = GetBlockHost()) pHost->SetMouseCursor(L2_PANORAMA_CURSOR);
    // Compared with the last spot so that the panel is redrawn when the pointer enters or leaves
    // one, not at each move.
    if (nSpot != m_nHotSpot) {
        m_nHotSpot = nSpot;
        Redraw();
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->MouseMove(pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bReplayMode) m_pPKTJblock->MouseMove(pt);
    if (m_nCurTab <= L2_TAB_QUEUE)
        for (int k = 0; k < 2; ++k)
            if (Bar(m_nCurTab, k).MouseMove(pt) != 0) Redraw();
    // While the button is held on the industries, the stocks follow the row under the mouse.
    if (m_nCurTab == 0 && m_bPressed) {
        const int r = RowAt(pt.y);
        // The same dividing line as in LButtonDown keeps the drag within the industries, and an
        // unchanged row costs no redraw.
        if (r >= 0 && r != m_nSelRow[0] && pt.x < m_layouts[0][0].rights.back() - 15) {
            m_nSelRow[0] = r;
            Redraw();
        }
    }
}

int CL2RankBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->MouseWheel(nFlags, zDelta, pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bReplayMode) m_pPKTJblock->MouseWheel(nFlags, zDelta, pt);
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}

void CL2RankBlock::LButtonDblClk(CPoint pt)
{
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) {
        // The market news viewer over the tab's lists.
        if (CBlockHost* pHost = GetBlockHost()) pHost->OpenNewsViewer(2, m_pNewsBlock.get(), {});
        return;
    }
    if (m_nCurTab <= L2_TAB_QUEUE)
        for (int k = 0; k < 2; ++k)
            if (Bar(m_nCurTab, k).m_bVisible && Bar(m_nCurTab, k).GetRect().PtInRect(pt)) {
                // Windows sends a double click in place of the second press, so it is passed on as
                // a press and release; otherwise every second fast click on a bar would be lost.
                LButtonDown(pt);
                LButtonUp(pt);
                return;
            }
    if (m_nCurTab >= L2_TAB_QUEUE) return;
    const int r = RowAt(pt.y);
    if (r < 0) return;
    const int split = m_layouts[m_nCurTab][0].rights.back();
    const int k = pt.x < split - 15 ? 0 : 1;
    // On tab 0 the left table lists industries, which open nothing; just the stocks on the right
    // do.
    if (m_nCurTab == 0 && k == 0) return;
    const CString strKey = RowKey(k, r);
    // A row without an entry gives an empty key, and the selection then stays as it was.
    if (strKey.IsEmpty()) return;
    if (m_nCurTab != 0) {
        m_nSelRow[k] = r;
        m_nSelPos[k] = Bar(m_nCurTab, k).GetPos();
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand(strKey);
}

// The result is the number of lines, given even when pLines is null, so a caller can ask first
// whether there is a tip. Tabs after the queue have none.
int CL2RankBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    for (int i = 0; i < m_nVisibleTabs; ++i) {
        const int nTab = i + m_nFirstTab;
        if (m_rcTabs[i].PtInRect(CPoint(x, y)) && nTab <= L2_TAB_QUEUE) {
            if (pLines) pLines->push_back(kTabs[nTab].pszTip);
            return 1;
        }
    }
    return 0;
}
