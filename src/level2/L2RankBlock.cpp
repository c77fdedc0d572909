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
#include "level2/PKTJBlocks.h"
#include "level2/L2Records.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

std::array<CString, 2 * L2_MAX_INDUSTRIES> g_strIndustryRank;
std::array<CString, 15 * L2_MAX_INDUSTRIES> g_strIndustryStocks;

namespace {

BOOL g_bRankPanelOpen = TRUE;
BOOL g_bRankPanorama = FALSE;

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

constexpr COLORREF kHighlight = RGB(30, 30, 30);
constexpr COLORREF kRankText = RGB(180, 180, 180);
constexpr COLORREF kNameText = RGB(69, 180, 216);
constexpr COLORREF kValueText = RGB(255, 255, 0);
constexpr int kQueuePage = 9;

int LineHeight()
{
    return L2ListCellHeight();
}

// The name of a stock as the rankings show it (at most 8 bytes), empty for
// a stock the table does not know.
CString StockName(const std::string& strCode)
{
    CGoods* pGoods = GetDataTables().FindStock(std::atoi(strCode.c_str()));
    return pGoods ? pGoods->GetName().Left(8) : CString();
}

CString Lots(const CString& str, int nAdd, int nDiv)
{
    CString s;
    s.Format("%.0f", std::floor((std::atof(str) + nAdd) / nDiv));
    return s;
}

void DrawCell(CDC* pDC, const CString& str, int l, int t, int r, int b, COLORREF cr, UINT nAlign)
{
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, str, CRect(l, t, r, b), nAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// A caption wider than its column (in the view's caption font, five pixels
// in) widens the column; the columns after it move right, the table's end
// stays where it is.
void FitCaptions(RankTableLayout& t)
{
    CFont* pFont = GetViewFont(VIEW_FONT_CAPTION);
    CDC dc;
    if (!pFont || !dc.CreateCompatibleDC(nullptr)) return;
    CFont* pOld = dc.SelectObject(pFont);
    const size_t n = t.rights.size();
    int x = t.nLeft;
    for (size_t c = 0; c + 1 < n; ++c) {
        const int nNeed = x + 5 + static_cast<int>(dc.GetTextExtent(t.captions[c]).cx) + 2;
        if (t.rights[c] < nNeed) {
            const int d = nNeed - t.rights[c];
            for (size_t k = c; k + 1 < n; ++k) t.rights[k] = std::min(t.rights[k] + d, t.rights[n - 1] - 1);
        }
        x = t.rights[c];
    }
    dc.SelectObject(pOld);
}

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
    m_nVisibleTabs = std::min((GetScreenWidthMetric() - 1024) / 77 + 7, 7);
}

CL2RankBlock::~CL2RankBlock() = default;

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
            if (t == 3) bar.SetRange(kQueuePage, kQueuePage);
            else bar.SetRange(0, 10);
        }
    g_bRankPanorama = FALSE;
    m_bPanorama = FALSE;
    m_nHotSpot = -1;
    m_nCurTab = L2_TAB_QUEUE;
    m_nSelectedPos = L2_TAB_QUEUE;
    RelabelTabs();
    if (CBlockHost* pHost = GetBlockHost()) {
        m_pNewsBlock.reset(pHost->CreatePane(PANE_STOCK_NEWS_TAB));
    }
    m_pPKTJblock = std::make_unique<CPKTJBigBlock>();
    m_pPKTJblock->SetStockId(m_nStockId);
    if (m_pNewsBlock) m_pNewsBlock->SetStockId(m_nStockId);
    if (m_pPKTJblock) m_pPKTJblock->Init();
    // Faces of the states normal, pressed, normal again and hover.
    const UINT left[4] = {459, 457, 459, 458}, right[4] = {454, 456, 454, 455};
    const UINT fold[4] = {640, 637, 640, 635}, unfold[4] = {641, 638, 641, 636};
    m_btnLeft.SetImages(left);
    m_btnRight.SetImages(right);
    m_btnFold.SetImages(fold);
    m_btnUnfold.SetImages(unfold);
}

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
    m_nVisibleTabs = std::clamp(std::min((GetScreenWidthMetric() - 1024) / 77 + 6, nRoom), 1, 7);
    if (m_nCurTab >= m_nFirstTab + m_nVisibleTabs) m_nFirstTab = m_nCurTab - m_nVisibleTabs + 1;
    m_btnLeft.SetRect(left + 2, bottom - 19, left + 17, bottom);
    m_btnRight.SetRect(left + 19, bottom - 19, left + 34, bottom);
    m_btnFold.SetRect(right - 17, bottom - 19, right, bottom);
    m_btnUnfold.SetRect(right - 17, bottom - 19, right, bottom);
    m_rcFoldSpot.SetRect(right - 16, bottom - 20, right, bottom);
    const int H = LineHeight();
    m_nRowHeight = H - 1;
    m_nRowsPerPage = std::clamp((bottom - top - 2 * m_nRowHeight - 20) / std::max(m_nRowHeight, 1), 0, 10);
    m_nQueueRowHeight = (bottom - top - 44) / 9 - 1;
    for (int i = 0; i < L2_RANK_TABS; ++i) {
        const int x = left + 36 + 73 * i;
        m_rcTabs[i].SetRect(x, bottom - 20, x + 73, bottom);
        m_tabPictures[i].SetRect(x + 1, bottom - 20, x + 73, bottom);
    }
    LayoutTables();
    PlaceBars();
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
    m_bHide = !m_bOpen;
}

void CL2RankBlock::LayoutTables()
{
    const int L = m_rect.left, R = m_rect.right, W = m_rect.Width();
    auto table = [](int nLeft, std::initializer_list<int> rights, std::initializer_list<const char*> caps) {
        RankTableLayout t;
        t.nLeft = nLeft;
        t.rights = rights;
        t.captions = caps;
        return t;
    };
    // Tab 0: industries and the picked industry's stocks.
    int a = R / 16 + 20, b = R / 4 + 5 * W / 32 - 50, c = b + W / 5, split = c + 16;
    m_layouts[0][0] = table(L, {a, b, c, split}, {"分类排名", "行业名称", "成交金额(万)", ""});
    int d = split + W / 16 + 30, e = d + W / 8 + 49;
    m_layouts[0][1] = table(split, {d, e, R}, {"个股排名", "股票名称", "成交金额(万)"});
    // Tab 1: sell and buy order rankings.
    const int step = 19 * W / 180;
    a = R / 20 + 20;
    int s1 = a + step - 4, s2 = s1 + step - 6, s3 = s2 + step - 4, s4 = s3 + step + 16;
    split = s4 + 16;
    m_layouts[1][0] = table(L, {a, s1, s2, s3, s4, split}, {"委卖排名", "股票名称", "委托总量", "成交总量", "成交金额(万)", ""});
    a = split + W / 20 + 20;
    s1 = a + step - 5, s2 = s1 + step - 7, s3 = s2 + step - 5, s4 = s3 + step + 15;
    m_layouts[1][1] = table(split, {a, s1, s2, s3, s4, R + 1}, {"委买排名", "股票名称", "委托总量", "成交总量", "成交金额(万)", ""});
    // Tab 2: cumulative cancellations.
    m_layouts[2][0] = table(L, {R / 16 + 20, R / 4, R / 2 - 16, R / 2}, {"委卖撤单", "股票名称", "累计撤单数量", ""});
    m_layouts[2][1] = table(R / 2, {9 * R / 16 + 20, 3 * R / 4, R, R + 1}, {"委买撤单", "股票名称", "累计撤单数量", ""});
    // Tab 3: current cancellations.
    a = R / 20 + 20;
    m_layouts[3][0] = table(L, {a, a + step, a + 2 * step, a + 3 * step, a + 4 * step, R / 2},
                            {"委卖撤单", "股票名称", "撤单数量", "委托时间", "委托价格", ""});
    a = R / 2 + W / 20 + 20;
    m_layouts[3][1] = table(R / 2, {a, a + step - 1, a + 2 * step - 2, a + 3 * step - 3, a + 4 * step - 4, R + 1},
                            {"委买撤单", "股票名称", "撤单数量", "委托时间", "委托价格", ""});
    for (auto& tab : m_layouts)
        for (RankTableLayout& t : tab) FitCaptions(t);
}

void CL2RankBlock::PlaceBars()
{
    const int top = m_rect.top + LineHeight() * 3 / 2, bottom = m_rect.bottom - 21;
    const int nSplit0 = m_layouts[0][0].rights.back();
    m_industryBar.SetRect(nSplit0 - 20, top, nSplit0 + 1, bottom);
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < 2; ++k) {
            const int x = k == 0 ? m_layouts[t][0].rights.back() : m_rect.right;
            Bar(t, k).SetRect(x - 21, top, x, bottom);
        }
    Bar(L2_TAB_QUEUE, 0).SetRect(SplitX() - 21, top, SplitX(), bottom);
    Bar(L2_TAB_QUEUE, 1).SetRect(m_rect.right - 21, top, m_rect.right, bottom);
}

void CL2RankBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    if (m_pPKTJblock) m_pPKTJblock->SetStockId(nFullCode);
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

void CL2RankBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    if (m_pNewsBlock) m_pNewsBlock->RemoveData();
    if (m_pPKTJblock) m_pPKTJblock->RemoveData();
}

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
    case 30004: ApplyCancelRank(2, DecodeCancelRank(SplitL2Fields(strText), false)); break;
    case 30005: ApplyCancelRank(3, DecodeCancelRank(SplitL2Fields(strText), true)); break;
    case 30012: ApplyOrderQueue(DecodeOrderQueue(pBody + L2_RANK_HEAD_SIZE, nEnd - L2_RANK_HEAD_SIZE)); break;
    default: return FALSE;
    }
    return TRUE;
}

void CL2RankBlock::Data(BOOL bDraw)
{
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock) m_pPKTJblock->Data(bDraw);
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    if (!DecodeReply(pData->m_header.wType, pData->m_pReply, pData->m_nReplyLen)) return;
    if (bDraw && !m_bHide) Redraw();
}

void CL2RankBlock::ApplyIndustryRank(const IndustryRankReply& r)
{
    m_bArrived[0] = TRUE;
    m_nIndustries = r.nCount;
    for (size_t i = 0; i < r.industries.size(); ++i) {
        const IndustryEntry& e = r.industries[i];
        g_strIndustryRank[2 * i] = IndustryNameOf(e.strCode);
        g_strIndustryRank[2 * i + 1] = e.strTurnover.c_str();
        if (!e.bStocks) continue;
        for (size_t j = 0; j < L2_INDUSTRY_STOCKS; ++j) {
            const IndustryStock& s = e.stocks[j];
            const size_t at = 15 * i + 3 * j;
            g_strIndustryStocks[at] = StockName(s.strCode);
            g_strIndustryStocks[at + 1] = s.strTurnover.c_str();
            CString strKey = CString("0") + s.strCode.c_str();
            if (GetDataTables().FindStock(std::atoi(s.strCode.c_str()))) strKey.Format("%d", std::atoi(s.strCode.c_str()));
            g_strIndustryStocks[at + 2] = strKey;
        }
    }
    m_industryBar.m_bVisible = TRUE;
    m_industryBar.SetRange(m_nIndustries, m_nRowsPerPage);
    m_industryBar.SetPos(m_industryBar.GetPos());
}

void CL2RankBlock::ApplyOrderRank(const OrderRankReply& r)
{
    m_bArrived[1] = TRUE;
    auto fill = [&](const std::vector<OrderRankRow>& rows, std::vector<OrderRow>& list, CSkinScrollBar& bar) {
        list.clear();
        for (const OrderRankRow& row : rows)
            list.push_back({StockName(row.strCode), row.strOrder.c_str(), row.strTraded.c_str(), row.strTurnover.c_str(),
                            CString("0") + row.strCode.c_str()});
        const int n = static_cast<int>(list.size());
        bar.m_bVisible = n >= m_nRowsPerPage;
        bar.SetRange(n, m_nRowsPerPage);
        bar.SetPos(bar.GetPos());
    };
    if (r.bBuy) fill(r.buy, m_orderBuy, Bar(1, 1));
    if (r.bSell) fill(r.sell, m_orderSell, Bar(1, 0));
}

void CL2RankBlock::ApplyCancelRank(int nTab, const CancelRankReply& r)
{
    m_bArrived[nTab] = TRUE;
    auto& grids = nTab == 2 ? m_cancelTotal : m_cancelNow;
    if (r.nCount >= 0) m_nCancelCount[nTab - 2] = std::clamp(r.nCount, 0, L2_CANCEL_ROWS);
    for (int k = 0; k < 2; ++k) {
        if (!r.bFilled[k]) continue;
        grids[static_cast<size_t>(k)].clear();
        for (const CancelRow& row : r.grid[k])
            grids[static_cast<size_t>(k)].push_back({StockName(row.strCode), row.strTime.c_str(), row.strVolume.c_str(),
                                                    row.strPrice.c_str(), CString("0") + row.strCode.c_str()});
        CSkinScrollBar& bar = Bar(nTab, k);
        bar.m_bVisible = TRUE;
        bar.SetRange(static_cast<int>(r.grid[k].size()), m_nRowsPerPage);
        bar.SetPos(bar.GetPos());
    }
}

void CL2RankBlock::ApplyOrderQueue(const OrderQueueReply& r)
{
    if (r.bBuy) m_queue[1] = r.buy;
    if (r.bSell) m_queue[0] = r.sell;
    if (!m_bFrozen) BuildQueueGrids();
}

void CL2RankBlock::BuildQueueGrids()
{
    for (int k = 0; k < 2; ++k) {
        const COrderQueue& q = m_queue[k];
        if (q.nTime <= 0) continue;
        CSkinScrollBar& bar = Bar(L2_TAB_QUEUE, k);
        // Keep the level at the top of the view where it was.
        const int a = bar.GetPos() + 1;
        int nTopLevel = 1;
        for (int lv = 5; lv >= 2; --lv)
            if (!m_grid[k].empty() && a >= m_nLevelStart[k][lv - 1]) {
                nTopLevel = lv;
                break;
            }
        CGoods* pGoods = GetDataTables().FindStock(q.nFullCode);
        const int nDecimals = !pGoods ? 0 : pGoods->IsShanghaiB() ? 3 : 2;
        m_grid[k] = BuildOrderQueueGrid(q, k == 0, nDecimals, m_nLevelStart[k]);
        const int nRows = static_cast<int>(m_grid[k].size()) - 1;
        bar.m_bVisible = TRUE;
        if (nRows < kQueuePage) {
            bar.SetRange(kQueuePage, kQueuePage);
            bar.SetPos(0);
        } else {
            bar.SetRange(nRows, kQueuePage);
            bar.SetPos(std::min(m_nLevelStart[k][nTopLevel - 1], nRows) - 1);
        }
    }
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
    if (m_bHide) {
        m_btnLeft.Draw(pDC);
        m_btnRight.Draw(pDC);
        (m_bOpen ? m_btnFold : m_btnUnfold).Draw(pDC);
        return;
    }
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
        // The replayed snapshot has no rows to scroll.
        if (m_nCurTab < L2_TAB_QUEUE || (m_nCurTab == L2_TAB_QUEUE && !m_bReplayMode)) {
            for (int k = 0; k < (m_nCurTab == 0 ? 1 : 2); ++k) {
                CSkinScrollBar& bar = Bar(m_nCurTab, k);
                if (bar.m_bVisible) bar.Draw(pMem);
            }
        }
    });
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->Draw(pDC, bErase);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock) m_pPKTJblock->Draw(pDC, bErase);
    DrawStrip(pDC);
    m_btnLeft.Draw(pDC);
    m_btnRight.Draw(pDC);
    (m_bOpen ? m_btnFold : m_btnUnfold).Draw(pDC);
}

void CL2RankBlock::DrawPanorama(CDC* pDC)
{
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideChartBars();
        pHost->HideTip(1);
        pHost->HideTip(2);
    }
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) {
        pMem->FillSolidRect(&m_rect, RGB(0, 0, 0));
        DrawContent(pMem);
    });
}

void CL2RankBlock::DrawSpots(CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    for (int k = 0; k < 2; ++k) {
        if (m_rcPanoramaSpots[k].IsRectEmpty()) continue;
        DrawCell(pDC, "全景", m_rcPanoramaSpots[k].left, m_rcPanoramaSpots[k].top, m_rcPanoramaSpots[k].right,
                 m_rcPanoramaSpots[k].bottom, k == m_nHotSpot ? kValueText : kRankText, DT_CENTER);
    }
}

int CL2RankBlock::PanoramaSpotAt(CPoint pt) const
{
    if (m_nCurTab != L2_TAB_QUEUE || m_bPanorama || m_bHide) return -1;
    for (int k = 0; k < 2; ++k)
        if (m_rcPanoramaSpots[k].PtInRect(pt)) return k;
    return -1;
}

void CL2RankBlock::EnterPanorama()
{
    m_bPanorama = TRUE;
    g_bRankPanorama = TRUE;
    m_nHotSpot = -1;
    CRect rc(0, 0, 0, 0);
    CBlockHost* pHost = GetBlockHost();
    if (CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr) pView->GetClientRect(&rc);
    if (rc.IsRectEmpty()) rc = m_rect;
    SetRect(rc.left, rc.top, rc.right, rc.bottom);
    Redraw();
}

void CL2RankBlock::LeavePanorama()
{
    m_bPanorama = FALSE;
    g_bRankPanorama = FALSE;
    m_bHide = FALSE;
}

void CL2RankBlock::DrawFrame(CDC* pDC, BOOL bErase)
{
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

int CL2RankBlock::RowAt(int y) const
{
    const int y0 = m_rect.top + 2 * LineHeight();
    if (y < y0 || m_nRowHeight <= 0) return -1;
    const int r = (y - y0) / m_nRowHeight;
    return r < m_nRowsPerPage ? r : -1;
}

void CL2RankBlock::DrawRankTab(CDC* pDC)
{
    const int t = m_nCurTab;
    const int y0 = m_rect.top + 2 * LineHeight();
    auto rowTop = [&](int r) { return y0 + r * m_nRowHeight; };
    const UINT kLeft = DT_LEFT, kCentre = DT_CENTER;
    for (int k = 0; k < (t == 0 ? 2 : 2); ++k) {
        const RankTableLayout& lay = m_layouts[t][k];
        const auto& rt = lay.rights;
        auto col = [&](int c) { return c == 0 ? lay.nLeft : rt[static_cast<size_t>(c - 1)]; };
        // Highlight of the selected row.
        if (m_bArrived[t] && m_nSelRow[k] >= 0 && m_nSelRow[k] < m_nRowsPerPage && !(t == 0 && k == 1)) {
            const int nFirst = Bar(t, k).GetPos();
            const int r = m_bPressed ? m_nSelRow[k] : m_nSelRow[k] + m_nSelPos[k] - nFirst;
            if (r >= 0 && r < m_nRowsPerPage) {
                CRect rc(lay.nLeft, rowTop(r), rt.back() - 21, rowTop(r) + m_nRowHeight);
                pDC->FillSolidRect(&rc, kHighlight);
            }
        }
        CString s;
        if (t == 0 && k == 0 && !g_strIndustryRank[0].IsEmpty()) {
            const int nFirst = std::clamp(m_industryBar.GetPos(), 0, 15);
            for (int r = 0; r < m_nRowsPerPage && nFirst + r < L2_MAX_INDUSTRIES; ++r) {
                const int i = nFirst + r;
                s.Format("%d", i + 1);
                DrawCell(pDC, s, col(0), rowTop(r), col(1), rowTop(r + 1), kRankText, kCentre);
                DrawCell(pDC, g_strIndustryRank[static_cast<size_t>(2 * i)], col(1), rowTop(r), col(2), rowTop(r + 1), kNameText, kLeft);
                s.Format("%.0f", std::atof(g_strIndustryRank[static_cast<size_t>(2 * i + 1)]) / 10000);
                DrawCell(pDC, s, col(2), rowTop(r), col(3), rowTop(r + 1), kValueText, kLeft);
            }
        } else if (t == 0 && k == 1 && !g_strIndustryRank[0].IsEmpty()) {
            const int nIndustry = std::clamp(m_nSelRow[0] + m_nSelPos[0], 0, L2_MAX_INDUSTRIES - 1);
            const int nRows = std::min(5, (m_rect.bottom - 20 - y0) / std::max(m_nRowHeight, 1));
            for (int w = 0; w < nRows; ++w) {
                const size_t at = static_cast<size_t>(15 * nIndustry + 3 * w);
                s.Format("%d", w + 1);
                DrawCell(pDC, s, col(0), rowTop(w), col(1), rowTop(w + 1), kRankText, kCentre);
                DrawCell(pDC, g_strIndustryStocks[at], col(1) + 1, rowTop(w), col(2), rowTop(w + 1), kNameText, kCentre);
                s.Format("%.0f", std::atof(g_strIndustryStocks[at + 1]) / 10000);
                DrawCell(pDC, s, col(2), rowTop(w), col(3), rowTop(w + 1), kValueText, kCentre);
            }
        } else if (t == 1) {
            const std::vector<OrderRow>& list = k == 0 ? m_orderSell : m_orderBuy;
            const int n = static_cast<int>(list.size());
            const int nFirst = n > 8 ? std::clamp(Bar(1, k).GetPos(), 0, std::max(n - m_nRowsPerPage, 0)) : 0;
            const int nEnd = n > 8 ? std::min(nFirst + m_nRowsPerPage, n) : n;
            for (int i = nFirst; i < nEnd; ++i) {
                const int r = i - nFirst;
                const OrderRow& row = list[static_cast<size_t>(i)];
                s.Format("%d", i + 1);
                DrawCell(pDC, s, col(0), rowTop(r), col(1), rowTop(r + 1), kRankText, kCentre);
                DrawCell(pDC, row.strName, col(1), rowTop(r), col(2), rowTop(r + 1), kNameText, kLeft);
                DrawCell(pDC, Lots(row.strOrder, 50, 100), col(2), rowTop(r), col(3), rowTop(r + 1), kValueText, kLeft);
                DrawCell(pDC, Lots(row.strTraded, 50, 100), col(3), rowTop(r), col(4), rowTop(r + 1), kValueText, kLeft);
                DrawCell(pDC, Lots(row.strTurnover, 5000, 10000), col(4), rowTop(r), col(5), rowTop(r + 1), kValueText, kLeft);
            }
        } else if (t == 2 || t == 3) {
            const auto& grid = (t == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(k)];
            if (grid.empty() || grid[0].strName.IsEmpty()) continue;
            const int nFirst = Bar(t, k).GetPos();
            for (int r = 0; r < m_nRowsPerPage && nFirst + r < static_cast<int>(grid.size()); ++r) {
                const CancelGridRow& row = grid[static_cast<size_t>(nFirst + r)];
                s.Format("%d", nFirst + r + 1);
                DrawCell(pDC, s, col(0), rowTop(r), col(1), rowTop(r + 1), kRankText, kCentre);
                DrawCell(pDC, row.strName, col(1), rowTop(r), col(2), rowTop(r + 1), kNameText, kLeft);
                if (t == 2) {
                    DrawCell(pDC, row.strVolume, col(2), rowTop(r), col(3) - LineHeight(), rowTop(r + 1), kValueText, kLeft);
                } else {
                    DrawCell(pDC, Lots(row.strVolume, 0, 100), col(2), rowTop(r), col(3), rowTop(r + 1), kValueText, kLeft);
                    DrawCell(pDC, row.strTime, col(3), rowTop(r), col(4), rowTop(r + 1), kValueText, kLeft);
                    DrawCell(pDC, row.strPrice, col(4), rowTop(r), col(5), rowTop(r + 1), kValueText, kLeft);
                }
            }
        }
    }
}

void CL2RankBlock::DrawHeaders(CDC* pDC)
{
    const int H = LineHeight();
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_SMALL_FRAME]);
    CPen* pOld = pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (CFont* pFont = GetViewFont(VIEW_FONT_CAPTION)) pDC->SelectObject(pFont);
    for (const RankTableLayout& lay : m_layouts[m_nCurTab]) {
        int x = lay.nLeft;
        for (size_t c = 0; c < lay.rights.size(); ++c) {
            CRect rc(x, m_rect.top, lay.rights[c], m_rect.top + H * 3 / 2);
            pDC->FillSolidRect(&rc, RGB(0, 0, 0));
            L2Line(pDC, rc.left, rc.top, rc.right, rc.top);
            L2Line(pDC, rc.right, rc.top, rc.right, rc.bottom);
            L2Line(pDC, rc.right, rc.bottom, rc.left, rc.bottom);
            L2Line(pDC, rc.left, rc.bottom, rc.left, rc.top);
            CRect rcText = rc;
            rcText.left += 5;
            DrawCell(pDC, lay.captions[c], rcText.left, rcText.top, rcText.right, rcText.bottom, RGB(255, 255, 255), DT_LEFT);
            x = lay.rights[c];
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOld);
}

void CL2RankBlock::DrawQueueTab(CDC* pDC)
{
    CPen pen(PS_DOT, 1, RGB(57, 50, 50));
    CPen* pOld = pDC->SelectObject(&pen);
    const int split = SplitX();
    for (int k = 0; k < 2; ++k) {
        const std::vector<QueueGridRow>& grid = m_grid[k];
        const int x0 = k == 0 ? m_rect.left : split;
        // Cells end left of the side's scroll bar, so the last volume and the
        // order count are not drawn under it.
        const int x1 = (k == 0 ? split : m_rect.right) - 23;
        const char* pszSide = k == 0 ? "卖" : "买";
        pDC->SetTextColor(k == 0 ? RGB(0, 255, 0) : RGB(255, 0, 0));
        int y = m_rect.top + 24;
        int h = 20;
        const int nFirst = Bar(L2_TAB_QUEUE, k).GetPos() + 1;
        for (int i = 0; i < kQueuePage; ++i) {
            const int g = nFirst + i;
            if (g >= static_cast<int>(grid.size())) break;
            // A short panel shows the rows that fit above the tab strip.
            if (i > 0 && y + h > m_rect.bottom - 21) break;
            const QueueGridRow& row = grid[static_cast<size_t>(g)];
            // The first row stands 10 pixels in, the others 2, so no text
            // touches the frame; every row's cells end left of the bar.
            const int left = x0 + (i == 0 ? 10 : 2);
            if (row[0].find(pszSide) != std::string::npos) {
                const int pitch = (x1 - left) / 4;
                // The time stands 50 pixels left of its cell, or less where
                // it would run into the level's label.
                const int nLabelEnd = left + pDC->GetTextExtent(row[0].c_str()).cx + 6;
                const int nTimeWidth = pDC->GetTextExtent(row[1].c_str()).cx;
                const int nShift = std::clamp(left + 2 * pitch - nTimeWidth - nLabelEnd, 0, 50);
                for (int c = 0; c < 4; ++c) {
                    int l = left + pitch * c, r = left + pitch * (c + 1);
                    if (c == 1) l -= nShift, r -= nShift;
                    DrawCell(pDC, row[static_cast<size_t>(c)].c_str(), l, y, r, y + h, pDC->GetTextColor(),
                             c == 0 ? DT_LEFT : DT_RIGHT);
                }
                L2Line(pDC, x0, y + h - 1, x1, y + h - 1);
                y += h;
                h = QueueRowHeight(pDC) + 2;
            } else {
                const int pitch = (x1 - left) / 6;
                for (int c = 0; c < 6; ++c)
                    DrawCell(pDC, row[static_cast<size_t>(c)].c_str(), left + pitch * c, y, left + pitch * (c + 1), y + h,
                             pDC->GetTextColor(), DT_RIGHT);
                L2Line(pDC, left, y + h, x1, y + h);
                y += h;
                h = QueueRowHeight(pDC);
            }
        }
    }
    pDC->SelectObject(pOld);
}

int CL2RankBlock::QueueRowHeight(CDC* pDC) const
{
    // Never lower than the text in the font selected, so rows never print
    // over each other in a short panel.
    return std::max<int>(m_nQueueRowHeight, pDC->GetTextExtent("8").cy);
}

void CL2RankBlock::DrawQueueReplay(CDC* pDC)
{
    CPen pen(PS_SOLID, 1, RGB(50, 50, 50));
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int split = SplitX();
    for (int k = 0; k < 2; ++k) {
        const QueueSnapshotSide& side = m_replaySnapshot.sides[static_cast<size_t>(k)];
        const int x0 = k == 0 ? m_rect.left : split;
        const int x1 = k == 0 ? split : m_rect.right;
        const COLORREF cr = k == 0 ? RGB(0, 255, 0) : RGB(255, 0, 0);
        const std::array<std::string, 4> level = SnapshotLevelTexts(side, k == 0, m_bPrice3 != FALSE);
        int y = m_rect.top + 24;
        int h = 20;
        const int quarter = (x1 - x0) / 4;
        for (int c = 0; c < 4; ++c)
            DrawCell(pDC, level[static_cast<size_t>(c)].c_str(), x0 + quarter * c, y, x0 + quarter * (c + 1), y + h, cr,
                     (c < 2 ? DT_LEFT : DT_RIGHT));
        L2Line(pDC, x0, y + h, x1, y + h);
        const std::array<std::string, 56> volumes = SnapshotVolumeTexts(side);
        const int seventh = (x1 - x0) / 7;
        h = QueueRowHeight(pDC);
        for (int row = 0; row < 8; ++row) {
            y += h;
            if (y + h > m_rect.bottom - 21) break;
            for (int c = 0; c < 7; ++c)
                DrawCell(pDC, volumes[static_cast<size_t>(7 * row + c)].c_str(), x0 + seventh * c, y,
                         x0 + seventh * (c + 1), y + h, cr, DT_RIGHT);
            L2Line(pDC, x0, y + h, x1, y + h);
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CL2RankBlock::BeginReplay()
{
    m_bReplayMode = TRUE;
    m_replaySnapshot = OrderQueueSnapshot();
    CBlockBase::BeginReplay();
}

void CL2RankBlock::EndReplay()
{
    m_bReplayMode = FALSE;
    CBlockBase::EndReplay();
}

void CL2RankBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    const ReviewRecord* pRecs = pSet ? pSet->GetRecords() : nullptr;
    if (!pRecs) return;
    for (int k = 0; k < pSet->m_nCount; ++k) {
        if (pRecs[k].m_nTime != nTime) continue;
        const BYTE* p = reinterpret_cast<const BYTE*>(&pRecs[k]);
        ReadQueueSnapshot(p + REVIEW_QUEUE_SNAPSHOT, REVIEW_RECORD_SIZE - REVIEW_QUEUE_SNAPSHOT, m_replaySnapshot);
        Redraw();
        return;
    }
}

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
    m_nCurTab = nTab;
    m_nSelectedPos = nTab - m_nFirstTab;
    RelabelTabs();
    AddData();
    Redraw();
}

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
        m_pPKTJblock->LButtonDown(pt);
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
    const int k = pt.x < split - 15 ? 0 : 1;
    if (m_nCurTab == 0 && k == 1) return;
    m_nSelRow[k] = r;
    m_nSelPos[k] = Bar(m_nCurTab, k).GetPos();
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
                SelectTab(i + m_nFirstTab);
                return;
            }
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->LButtonUp(pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock && !m_bHide) {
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
    if (nSpot != m_nHotSpot) {
        m_nHotSpot = nSpot;
        Redraw();
    }
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->MouseMove(pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock) m_pPKTJblock->MouseMove(pt);
    if (m_nCurTab <= L2_TAB_QUEUE)
        for (int k = 0; k < 2; ++k)
            if (Bar(m_nCurTab, k).MouseMove(pt) != 0) Redraw();
    // While the button is held on the industries, the stocks follow the row under the mouse.
    if (m_nCurTab == 0 && m_bPressed) {
        const int r = RowAt(pt.y);
        if (r >= 0 && r != m_nSelRow[0] && pt.x < m_layouts[0][0].rights.back() - 15) {
            m_nSelRow[0] = r;
            Redraw();
        }
    }
}

int CL2RankBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_nCurTab == L2_TAB_NEWS && m_pNewsBlock) m_pNewsBlock->MouseWheel(nFlags, zDelta, pt);
    if (m_nCurTab == L2_TAB_STATS && m_pPKTJblock) m_pPKTJblock->MouseWheel(nFlags, zDelta, pt);
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}

CString CL2RankBlock::RowKey(int nTable, int nRow) const
{
    const int t = m_nCurTab;
    if (t == 0) {
        if (nTable != 1 || nRow < 0 || nRow >= 5) return CString();
        const int nIndustry = std::clamp(m_nSelRow[0] + m_nSelPos[0], 0, L2_MAX_INDUSTRIES - 1);
        return g_strIndustryStocks[static_cast<size_t>(15 * nIndustry + 3 * nRow + 2)];
    }
    const int i = nRow + const_cast<CL2RankBlock*>(this)->Bar(t, nTable).GetPos();
    if (t == 1) {
        const std::vector<OrderRow>& list = nTable == 0 ? m_orderSell : m_orderBuy;
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].strKey : CString();
    }
    if (t == 2 || t == 3) {
        const auto& grid = (t == 2 ? m_cancelTotal : m_cancelNow)[static_cast<size_t>(nTable)];
        return i >= 0 && i < static_cast<int>(grid.size()) ? grid[static_cast<size_t>(i)].strKey : CString();
    }
    return CString();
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
                LButtonDown(pt);
                LButtonUp(pt);
                return;
            }
    if (m_nCurTab >= L2_TAB_QUEUE) return;
    const int r = RowAt(pt.y);
    if (r < 0) return;
    const int split = m_layouts[m_nCurTab][0].rights.back();
    const int k = pt.x < split - 15 ? 0 : 1;
    if (m_nCurTab == 0 && k == 0) return;
    const CString strKey = RowKey(k, r);
    if (strKey.IsEmpty()) return;
    if (m_nCurTab != 0) {
        m_nSelRow[k] = r;
        m_nSelPos[k] = Bar(m_nCurTab, k).GetPos();
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand(strKey);
}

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
