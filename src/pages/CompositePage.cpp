/*
 * Runs a page made of five child blocks: a quote strip across the top, the intraday chart over the
 * news on the left, and the K-line chart over the stock list on the right. Init creates the
 * children, SetRect places them, and data calls, timers and mouse events are handed on to those
 * concerned. The focused area is kept in four flags that follow the pointer and steer the keys. A
 * change of stock by key, or of mode, rebuilds the page in a fixed order: RemoveData, Init,
 * SetRect, AddData, Draw.
 */
#include "pages/CompositePage.h"

#include "blocks/BlockHost.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "charts/history/HisPicChart.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "news/NewsTabBlock.h"
#include "pages/PageHost.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

constexpr int DEFAULT_STOCK = 600000;

}  // namespace

// Static, so shared by all pages of this class: the list's first stock when Data last refreshed
// the news.
int CStockPageBlock::s_nLastFirstStock = 128;
// While it is set, MouseMove does nothing on any page of this class, which also stops the Tab key
// from moving the focus.
BOOL CStockPageBlock::s_bPopupShown = FALSE;

// A negative stock means none chosen yet; Init replaces it with DEFAULT_STOCK.
CStockPageBlock::CStockPageBlock() { m_nStockId = -1; }

CStockPageBlock::~CStockPageBlock() = default;

// Destroys the existing children and creates new ones, so it can be called again. Callers holding
// a live page call RemoveData first, while the old children still exist, and SetRect afterwards,
// since the new ones have not been placed.
void CStockPageBlock::Init()
{
    m_pChart.reset();
    m_pList.reset();
    m_pKLine.reset();
    m_pNews.reset();
    m_pIndexQuote.reset();

    if (m_nStockId < 0) m_nStockId = DEFAULT_STOCK;
    m_pIndexQuote = std::make_unique<CIndexQuoteBlock>();
    m_pIndexQuote->m_nLayout = INDEX_LAYOUT_STOCK_HEADER;
    m_pIndexQuote->m_bHide = FALSE;
    m_pIndexQuote->Init();
    m_pIndexQuote->SetStockId(m_nStockId);

    m_pChart = std::make_unique<CMinuteChartBlock>(m_nStockId);
    m_pChart->Init();

    m_pList = std::make_unique<CStockListBlock>();
    m_pList->m_group.m_strClass = GetUserGroupClass();
    m_pList->m_group.m_strName = "自选股";
    m_pList->m_group.m_nTypeMask = 0;
    m_pList->m_nSortType = 0;
    // The tab strip lights the sector the list shows (全部股票 was lit over
    // the self-selected stocks).
    m_pList->m_nListSource = 10;
    // Its numbers stay inside its rectangle, clear of the news at its left.
    m_pList->m_bSideBand = TRUE;
    m_pList->Init();
    // The K-line chart and the news start on the first self-selected stock
    // (the list's sector is loaded now; its rows are counted only at its
    // first layout), or on the page's own stock when none is self-selected.
    // The page stays its stock's: built again (taken back from the back
    // history) it shows what it showed when opened.
    long nListStock = m_nStockId;
    for (CGoods* pGoods : m_pList->m_group.m_arStocks) {
        // Empty entries are passed over, so the first real stock counts even when it is not in the
        // first slot.
        if (!pGoods) continue;
        nListStock = pGoods->GetFullCode();
        break;
    }

    m_pKLine = std::make_unique<CHisPicChart>(nListStock);
    m_pKLine->Init();

    m_pNews = std::make_unique<CNewsTabBlock>();
    m_pNews->SetStockId(nListStock);
    m_pNews->Init();
    // Kept in the back history, the page hides them all: a rename that
    // reaches the K-line chart draws nothing over the screen in front.
    AdoptBlocks(this, {m_pIndexQuote.get(), m_pChart.get(), m_pList.get(), m_pKLine.get(), m_pNews.get()});
}

// A page that still has all its children keeps them, and just the list is told of the return. If
// one is missing, the whole set is built again.
void CStockPageBlock::ReturnFromHistory()
{
    if (!m_pList || !m_pChart || !m_pKLine || !m_pNews || !m_pIndexQuote) {
        Init();
        return;
    }
    m_pList->ReturnFromHistory();
}

// Nothing is passed on to the children here; they get their stocks when Init creates them.
void CStockPageBlock::SetStockId(long nFullCode) { CBlockBase::SetStockId(nFullCode); }

// Splits the area below a strip of two caption lines, about 37% to the left and 63% to the upper
// part. With a character height of 15, a page of 1010 by 832 at 0,0 has T2 = 32, w = 375 and h =
// 502: the chart is 0,32 to 374,533, the news starts at y 534, the K-line chart at x 375, and the
// list at 375,534.
void CStockPageBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    CBlockHost* pHost = GetBlockHost();
    m_nCaptionUnit = static_cast<short>((pHost ? pHost->GetCharSize(FALSE).cy : 15) + 1);
    const int T2 = top + 2 * m_nCaptionUnit;
    m_rcStrip = CRect(left, top, right, T2);
    const int W = right - left, H = bottom - T2;
    const int w = static_cast<int>(W * 0.372), h = static_cast<int>(H * 0.628);
    // The 1 taken off here and added again for the neighbours leaves one free pixel column and
    // row, where Draw puts its dividing lines.
    m_rcChart = CRect(left, T2, left + w - 1, T2 + h - 1);
    m_rcNews = CRect(m_rcChart.left, m_rcChart.bottom + 1, m_rcChart.right, bottom);
    m_rcKLine = CRect(m_rcChart.right + 1, T2, right, m_rcChart.bottom);
    m_rcList = CRect(m_rcKLine.left, m_rcKLine.bottom + 1, right, bottom);
    auto place = [](CBlockBase* p, const CRect& rc) {
        // A missing child is skipped, so the page can be given its rectangle before Init has run.
        if (!p) return;
        p->m_bHide = FALSE;
        p->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    };
    place(m_pIndexQuote.get(), m_rcStrip);
    place(m_pChart.get(), m_rcChart);
    place(m_pNews.get(), m_rcNews);
    place(m_pKLine.get(), m_rcKLine);
    place(m_pList.get(), m_rcList);
}

void CStockPageBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    for (CBlockBase* p : {static_cast<CBlockBase*>(m_pChart.get()), static_cast<CBlockBase*>(m_pList.get()),
                          static_cast<CBlockBase*>(m_pKLine.get()), static_cast<CBlockBase*>(m_pNews.get()),
                          static_cast<CBlockBase*>(m_pIndexQuote.get())})
        if (p) p->Draw(pDC, FALSE);
    // The lines come after the children so that no child paints over them; the upper one lies on
    // the last pixel row of the strip.
    CPen pen(PS_SOLID, 1, RGB(170, 0, 0));
    CPen* pOld = pDC->SelectObject(&pen);
    const int y = m_rect.top + 2 * m_nCaptionUnit - 1;
    pDC->MoveTo(m_rect.left, y);
    pDC->LineTo(m_rect.right, y);
    pDC->MoveTo(m_rect.left, m_rcChart.bottom);
    pDC->LineTo(m_rect.right, m_rcChart.bottom);
    pDC->MoveTo(m_rcChart.right, m_rect.top + 2 * m_nCaptionUnit);
    pDC->LineTo(m_rcChart.right, m_rect.bottom);
    // The pen must leave the DC before the local object is destroyed.
    pDC->SelectObject(pOld);
}

// SetFocusArea sets at most one flag, so the order of the tests matters only if the flags are
// changed elsewhere.
CStockPageBlock::EFocus CStockPageBlock::GetFocus() const
{
    if (m_bChartFocus) return FOCUS_CHART;
    if (m_bKLineFocus) return FOCUS_KLINE;
    if (m_bListFocus) return FOCUS_LIST;
    if (m_bNewsFocus) return FOCUS_NEWS;
    return FOCUS_NONE;
}

// FOCUS_NONE gives the chart's rectangle, like FOCUS_CHART.
const CRect& CStockPageBlock::FocusRect(EFocus f) const
{
    switch (f) {
    case FOCUS_KLINE: return m_rcKLine;
    case FOCUS_LIST: return m_rcList;
    case FOCUS_NEWS: return m_rcNews;
    default: return m_rcChart;
    }
}

void CStockPageBlock::SetFocusArea(EFocus f)
{
    m_bChartFocus = f == FOCUS_CHART;
    m_bKLineFocus = f == FOCUS_KLINE;
    m_bListFocus = f == FOCUS_LIST;
    m_bNewsFocus = f == FOCUS_NEWS;
}

// Draws all four frames each time: the focused one in the frame colour and the rest in colour 0,
// which wipes the frame left by the previous focus.
void CStockPageBlock::DrawFocusFrames(CDC* pDC)
{
    if (!pDC) return;
    const EFocus focus = GetFocus();
    for (EFocus f : {FOCUS_CHART, FOCUS_LIST, FOCUS_KLINE, FOCUS_NEWS}) {
        CBrush brush(g_colorTable[f == focus ? COLORIDX_FRAME : 0]);
        const CRect& rc = FocusRect(f);
        pDC->FrameRect(&rc, &brush);
    }
}

void CStockPageBlock::AddData()
{
    if (m_pChart) m_pChart->AddData();
    if (m_pNews) m_pNews->AddData();
    if (m_pList) m_pList->AddData();
    if (m_pKLine) m_pKLine->AddData();
    if (m_pIndexQuote) m_pIndexQuote->AddData();
}

// Has to reach the same five children as AddData, and to run before Init destroys them.
void CStockPageBlock::RemoveData()
{
    if (m_pChart) m_pChart->RemoveData();
    if (m_pNews) m_pNews->RemoveData();
    if (m_pList) m_pList->RemoveData();
    if (m_pKLine) m_pKLine->RemoveData();
    if (m_pIndexQuote) m_pIndexQuote->RemoveData();
}

void CStockPageBlock::Data(BOOL bDraw)
{
    // Without drawing, the page does nothing at all here, not even for its children.
    if (!bDraw) return;
    if (m_pIndexQuote) m_pIndexQuote->Data(bDraw);
    if (m_pChart) m_pChart->Data(bDraw);
    if (m_pList) m_pList->Data(bDraw);
    if (m_pKLine) m_pKLine->Data(bDraw);
    if (!m_pNews || !m_pList) return;
    const int nFirst = m_pList->GetFirstStock();
    // The news part below runs only when the list's first stock has changed since the last time,
    // so repeated data calls do not reload it.
    if (nFirst == s_nLastFirstStock) return;
    m_pNews->SetStockId(DEFAULT_STOCK);
    s_nLastFirstStock = nFirst;
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcNews);
    m_pNews->Data(bDraw);
}

// The intraday chart and the quote strip get no timer call from the page.
void CStockPageBlock::OnTimer()
{
    if (m_pKLine) m_pKLine->OnTimer();
    if (m_pNews) m_pNews->OnTimer();
    // The list repaints its indicator columns when their inputs change.
    if (m_pList) m_pList->OnTimer();
}

void CStockPageBlock::LButtonDown(CPoint pt)
{
    if (m_pList && m_rcList.PtInRect(pt)) m_pList->LButtonDown(pt);
    if (m_pKLine && m_rcKLine.PtInRect(pt)) m_pKLine->LButtonDown(pt);
    if (m_pNews && m_rcNews.PtInRect(pt)) m_pNews->LButtonDown(pt);
}

void CStockPageBlock::LButtonUp(CPoint pt)
{
    if (m_pList && m_rcList.PtInRect(pt)) {
        m_pList->LButtonUp(pt);
        const int nSel = m_pList->GetSelectedStock();
        // A negative selection means no row is chosen, and the news stays as it is.
        if (m_pNews && nSel >= 0) {
            m_pNews->m_bStockTab = 1;
            m_pNews->m_bMarketTab = 0;
            // Read before SetStockId replaces it; the comparison below needs the former stock.
            const int nOld = m_pNews->m_nStockId;
            m_pNews->SetStockId(nSel);
            // The same row clicked again does not reload the news.
            if (nSel != nOld) {
                // The news takes its data without drawing, and is then painted once, directly.
                m_pNews->Data(FALSE);
                CBlockDC dc;
                if (dc) m_pNews->Draw(dc, TRUE);
            }
        }
    } else if (m_pKLine && m_rcKLine.PtInRect(pt)) {
        m_pKLine->LButtonUp(pt);
    }
}

void CStockPageBlock::MouseMove(CPoint pt)
{
    if (s_bPopupShown) return;
    if (m_pList && m_rcList.PtInRect(pt)) m_pList->MouseMove(pt);
    if (m_pKLine && m_rcKLine.PtInRect(pt)) m_pKLine->MouseMove(pt);
    if (m_pChart && m_rcChart.PtInRect(pt)) m_pChart->MouseMove(pt);
    EFocus f = FOCUS_NONE;
    if (m_rcChart.PtInRect(pt)) f = FOCUS_CHART;
    else if (m_rcList.PtInRect(pt)) f = FOCUS_LIST;
    else if (m_rcKLine.PtInRect(pt)) f = FOCUS_KLINE;
    else if (m_rcNews.PtInRect(pt)) f = FOCUS_NEWS;
    // Over the strip or a dividing line no area is hit, and the last focus stays.
    if (f == FOCUS_NONE) return;
    SetFocusArea(f);
    CBlockDC dc;
    if (dc) DrawFocusFrames(dc);
}

void CStockPageBlock::LButtonDblClk(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    // Opens a stock page in the given chart mode, 0 from the intraday chart and 1 from the K-line
    // chart. The stock and sector are set before the page is shown.
    auto openPage = [&](short nMode, int nCode) {
        if (!pHost) return;
        CStockPage* pPage = NewStockPage();
        pPage->m_nChartMode = nMode;
        pPage->SetStockId(nCode);
        SetPageSector(*pPage, this);
        pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
    };
    if (m_rcChart.PtInRect(pt) && m_nStockId > 0) {
        if (m_pChart) openPage(0, m_pChart->m_nStockId);
    } else if (m_rcKLine.PtInRect(pt) && m_nStockId > 0) {
        // Uses the K-line chart's own stock, which can differ from the page's because Init may
        // start it on the first self-selected one.
        if (m_pKLine) openPage(1, m_pKLine->m_nStockId);
    } else if (m_rcList.PtInRect(pt)) {
        if (m_pList) m_pList->LButtonDblClk(pt);
    } else if (m_rcNews.PtInRect(pt) && m_pNews) {
        // Mouse moves stop while the viewer is up (other pages clear it).
        if (CPageHost* pPages = GetPageHost(); pPages && pPages->ShowNewsViewer(m_pNews.get())) s_bPopupShown = TRUE;
    }
}

// The order matters: RemoveData needs the old children, Init replaces them, SetRect places the new
// ones, and AddData must reach those.
void CStockPageBlock::Rebuild()
{
    RemoveData();
    Init();
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

int CStockPageBlock::KeyDown(UINT nChar)
{
    if (nChar == VK_RETURN) LButtonDblClk(CPoint(0, 0));
    const BOOL bCtrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (nChar == VK_PRIOR && !IsModeSuspended() && !bCtrl && m_nStockId == 1) return FALSE;
    // The focused K-line chart gets the key first; what it does not handle goes on to the page's
    // own keys.
    if (!IsModeSuspended() && m_bKLineFocus && m_pKLine && m_pKLine->KeyDown(nChar)) return TRUE;
    if ((nChar == VK_UP || nChar == VK_DOWN) && m_bListFocus && m_pList) {
        // Done before the list moves its selection, while the children still stand for the old
        // stock.
        RemoveData();
        m_pList->KeyDown(nChar);
        // Must be read before Init, which destroys this list. With nothing selected it is
        // negative, and Init falls back to DEFAULT_STOCK.
        m_nStockId = m_pList->GetSelectedStock();
        Init();
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        AddData();
        CBlockDC dc;
        if (dc) Draw(dc, TRUE);
        return TRUE;
    }
    // Tab goes round from chart to K-line, list, news and back to the chart. With no area focused
    // it is not handled.
    if (nChar == VK_TAB) {
        EFocus next = FOCUS_NONE;
        switch (GetFocus()) {
        case FOCUS_CHART: next = FOCUS_KLINE; break;
        case FOCUS_KLINE: next = FOCUS_LIST; break;
        case FOCUS_LIST: next = FOCUS_NEWS; break;
        case FOCUS_NEWS: next = FOCUS_CHART; break;
        default: return FALSE;
        }
        const CPoint c = FocusRect(next).CenterPoint();
        // The pointer has to move along, or the next mouse move would return the focus to where it
        // was. MouseMove is then called directly, so the focus changes at once.
        if (CBlockHost* pHost = GetBlockHost()) pHost->SetCursorPos(c);
        MouseMove(c);
        return TRUE;
    }
    if (nChar == VK_HOME || nChar == VK_END) {
        // The mode runs from 0 to 22 and wraps: Home at 0 gives -1 and then 22, End at 22 gives 23
        // and then 0.
        int n = m_nModeCode + (nChar == VK_HOME ? -1 : 1);
        if (n < 0) n = 22;
        if (n > 22) n = 0;
        if (n == m_nModeCode) return FALSE;
        m_nModeCode = n;
        Rebuild();
        return TRUE;
    }
    return CBlockBase::KeyDown(nChar);
}

// Answers from the list; without one the result is FALSE and nothing here touches sector.
BOOL CStockPageBlock::GetStockSector(int nFullCode, CStockGroup& sector) const
{
    return m_pList && m_pList->GetStockSector(nFullCode, sector);
}

int CStockPageBlock::OnContextCommand(UINT nID)
{
    // These two commands act like typed key codes and are tested first, so they work even while
    // the mode is suspended; the rest go to the K-line chart.
    if (nID == 34000) return OnKeyCode("05");
    if (nID == 34001) return OnKeyCode("07");
    if (IsModeSuspended() || !m_pKLine) return FALSE;
    return m_pKLine->OnContextCommand(nID);
}
