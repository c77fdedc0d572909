/*
 * Builds the strip's row of index quotes from the settings, hosts three panes below it and passes
 * drawing, input, data and timer calls on to these children. The constructor makes the quote
 * blocks, while Init obtains the panes from the block host, so every later call tests a pane's
 * pointer before using it. SetRect must run before Draw or the hit tests mean anything, because
 * each child works from the rectangle it was given there. Two further quote blocks are fed with
 * data but never placed or drawn here. All children are owned by the strip and deleted with it.
 */
#include "blocks/IndexTickerBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/IndexListBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"

namespace {

// Entries without a setting; so many are allowed on any desktop.
constexpr int kDefaultTickerEntries = 300;

// Gives null when there is no block host yet, which callers must expect.
CTickerPane* MakePane(int nPane)
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? dynamic_cast<CTickerPane*>(pHost->CreatePane(nPane)) : nullptr;
}

}  // namespace

CIndexTickerBlock::CIndexTickerBlock()
{
    const CString strIni = GetAppFolder() + "TVORK.ini";
    m_nIndexCount = static_cast<int>(GetPrivateProfileInt("Indexs", "total", kDefaultTickerEntries, strIni));
    // A negative total counts as none; the row then stays empty and SetRect skips its division by
    // the entry count.
    if (m_nIndexCount < 0) m_nIndexCount = 0;
    // The row gives each entry its share of the desktop's width: past one
    // entry a pixel, more entries show nothing and only cost the start.
    const int nMaxEntries = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), kDefaultTickerEntries);
    // On a desktop 1920 pixels wide a total of 5000 becomes 1920, while one of 300 passes even on
    // a narrower desktop.
    if (m_nIndexCount > nMaxEntries) m_nIndexCount = nMaxEntries;
    for (int i = 1; i <= m_nIndexCount; ++i) {
        CString strKey;
        strKey.Format("IndexID%d", i);
        // Keys count from 1: a total of 3 reads IndexID1 to IndexID3. A missing key gives code
        // 300, so the entry is still made and keeps its place in the row.
        const int nCode = static_cast<int>(GetPrivateProfileInt("Indexs", strKey, 300, strIni));
        auto* pEntry = new CIndexQuoteBlock;
        pEntry->SetStockId(nCode);
        pEntry->Init();
        m_arIndexBlocks.push_back(pEntry);
    }
    // The layout and the code are set before Init, as for the visible entries. These blocks sit in
    // their own list, so the row's widths and drawing leave them out.
    for (const int nIndex : {1, FULLCODE_SZ_INDEX}) {
        auto* pStats = new CIndexQuoteBlock;
        pStats->m_nLayout = INDEX_LAYOUT_MARKET_STATS;
        pStats->SetStockId(nIndex);
        pStats->Init();
        pStats->m_bHide = TRUE;
        m_arBreadthBlocks.push_back(pStats);
    }
}

CIndexTickerBlock::~CIndexTickerBlock()
{
    DeletePanes();
    for (CIndexQuoteBlock* p : m_arIndexBlocks) delete p;
    for (CIndexQuoteBlock* p : m_arBreadthBlocks) delete p;
}

// Deleting null does nothing, so panes that were never made need no test. Clearing the pointers
// keeps a later call from deleting them twice.
void CIndexTickerBlock::DeletePanes()
{
    delete m_pBroadcast;
    delete m_pIndexList;
    delete m_pBigOrderAlert;
    m_pBroadcast = m_pIndexList = nullptr;
    m_pBigOrderAlert = nullptr;
}

// May run again: the broadcast and list panes are kept and only initialised anew, while the
// big-order pane is replaced each time.
void CIndexTickerBlock::Init()
{
    // The panes belong to subsystems above this one: the application makes
    // them, and a strip without them shows only its entries.
    if (!m_pBroadcast) m_pBroadcast = MakePane(PANE_BROADCAST);
    if (!m_pIndexList) m_pIndexList = MakePane(PANE_INDEX_LIST);
    // Without one of the host's: the server list with the connection state
    // and the clock.
    if (!m_pIndexList) m_pIndexList = new CIndexListBlock;
    if (m_pBroadcast) {
        m_pBroadcast->m_pParentBlock = this;
        m_pBroadcast->Init();
    }
    if (m_pIndexList) m_pIndexList->Init();
    RetireChild(m_pBigOrderAlert);
    CBlockHost* pHost = GetBlockHost();
    m_pBigOrderAlert = pHost ? pHost->CreatePane(PANE_BIG_ORDER_ALERT) : nullptr;
    if (m_pBigOrderAlert) m_pBigOrderAlert->Init();
}

// Lays the entries in a row from y0, one pixel above top, and the panes from there down to the
// bottom. With top 900 and bottom 1000, H is 101, y0 is 899 and the panes start at 924.
void CIndexTickerBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int L = left, R = right, B = bottom;
    // The view puts the strip's top one pixel below B - height.
    const int H = B - top + 1;
    const int y0 = B - H;
    if (m_pBroadcast) m_pBroadcast->m_nLayoutFlag = m_bTall ? 1 : 0;
    if (m_pIndexList) m_pIndexList->m_nLayoutFlag = m_bTall ? 1 : 0;
    const int N = static_cast<int>(m_arIndexBlocks.size());
    if (N > 0) {
        // Neighbours share one pixel, and the last entry takes what the division leaves over. With
        // L 0, R 1000 and three entries, w is 333 and the spans are -1 to 334, 333 to 667 and 666
        // to 1001.
        const int w = R / N;
        for (int i = 0; i < N; ++i) {
            int l = w * i, r = w * (i + 1) + 1;
            if (i == 0) l = L - 1, r = w + 1;
            if (i == N - 1 && N > 1) r = R + 1;
            m_arIndexBlocks[i]->SetRect(l, y0, r, y0 + TICKER_ROW_HEIGHT);
        }
    }
    // Without a host the widths stay 0, so the broadcast pane takes the full width and the other
    // two get none.
    int w1 = 0, w2 = 0, w3 = 0;
    if (CBlockHost* pHost = GetBlockHost()) {
        MeasureOnScratchDC([&](CDC* pDC) {
            CFont* pOld = pDC->SelectObject(pHost->GetFont(VIEW_FONT_THIN));
            // The big-order strip: a time, a four-character name and the
            // longest of its event texts, with the gaps and the icon's box
            // between them (4 + 6 + 2 + 23).
            w1 = pDC->GetTextExtent("00:00:00卖方委托量大浦发银行").cx + 35;
            w2 = pDC->GetTextExtent("00:00:00").cx;
            w3 = pDC->GetTextExtent("上海联通辅助上海上海").cx + 20;
            if (pOld) pDC->SelectObject(pOld);
        });
    }
    const int yPanes = y0 + TICKER_ROW_HEIGHT;
    // The two right-hand panes are sized by their text and the broadcast pane gets the rest. With
    // R 1000 and widths 300, 64 and 160, x1 is 524: big orders run from 524 to 824 and the list
    // from there to 1000.
    const int x1 = R - w1 - w3 - w2 / 4;
    if (m_pBroadcast) m_pBroadcast->SetRect(L, yPanes, x1, B);
    if (m_pBigOrderAlert) m_pBigOrderAlert->SetRect(x1, yPanes, x1 + w1, B);
    if (m_pIndexList) m_pIndexList->SetRect(x1 + w1, yPanes, R, B);
}

// Paints from back to front: background, entries, panes, then the row's frame, which would be
// covered if it came earlier.
void CIndexTickerBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(CRect(L, T - 1, R, B), RGB(0x1E, 0x1E, 0x1E));
    for (size_t i = 0; i < m_arIndexBlocks.size(); ++i) {
        // Set before each entry draws, so the global holds the position of the entry being
        // painted.
        g_nTickerState = static_cast<int>(i);
        m_arIndexBlocks[i]->Draw(pDC, bErase);
    }
    if (m_pIndexList) m_pIndexList->Draw(pDC, bErase);
    if (m_pBroadcast) m_pBroadcast->Draw(pDC, bErase);
    if (m_pBigOrderAlert) m_pBigOrderAlert->Draw(pDC, bErase);
    CBrush frame(RGB(0xAC, 0x00, 0x01));
    // T - 1 to T + 24 is the entry row's height of 25 written out, so these offsets must change
    // together with TICKER_ROW_HEIGHT. The grey lines below then cover the red frame's left and
    // bottom edges.
    const CRect rcRow(L, T - 1, R, T + 24);
    pDC->FrameRect(&rcRow, &frame);
    CPen pen(PS_SOLID, 1, RGB(0x49, 0x49, 0x49));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(L, T + 23);
    pDC->LineTo(R, T + 23);
    pDC->MoveTo(L, T - 1);
    pDC->LineTo(L, T + 23);
    pDC->MoveTo(R, T - 1);
    pDC->LineTo(R, T + 23);
    // The pen must leave the device context before its destructor runs, since GDI does not delete
    // a selected pen.
    pDC->SelectObject(pOld);
}

// The broadcast and list panes get every press and must judge the position themselves; the
// big-order pane hears only presses inside its rectangle.
void CIndexTickerBlock::LButtonDown(CPoint pt)
{
    if (m_pBroadcast) m_pBroadcast->LButtonDown(pt);
    if (m_pIndexList) m_pIndexList->LButtonDown(pt);
    if (m_pBigOrderAlert && m_pBigOrderAlert->m_rect.PtInRect(pt)) m_pBigOrderAlert->LButtonDown(pt);
}

// Releases go to all three panes wherever they happen, so a pane also learns of one outside its
// rectangle.
void CIndexTickerBlock::LButtonUp(CPoint pt)
{
    if (m_pBroadcast) m_pBroadcast->LButtonUp(pt);
    if (m_pIndexList) m_pIndexList->LButtonUp(pt);
    if (m_pBigOrderAlert) m_pBigOrderAlert->LButtonUp(pt);
}

void CIndexTickerBlock::LButtonDblClk(CPoint pt)
{
    if (m_pBroadcast) m_pBroadcast->LButtonDblClk(pt);
    if (m_pIndexList) m_pIndexList->LButtonDblClk(pt);
    if (m_pBigOrderAlert) m_pBigOrderAlert->LButtonDblClk(pt);
    CBlockBase::LButtonDblClk(pt);
}

void CIndexTickerBlock::MouseMove(CPoint pt)
{
    if (m_pBroadcast) m_pBroadcast->MouseMove(pt);
    if (m_pIndexList) m_pIndexList->MouseMove(pt);
}

// The list pane gets the wheel wherever the pointer is, the broadcast pane only when the pointer
// is over it.
int CIndexTickerBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pBroadcast && m_pBroadcast->m_rect.PtInRect(pt)) m_pBroadcast->MouseWheel(nFlags, zDelta, pt);
    if (m_pIndexList) m_pIndexList->MouseWheel(nFlags, zDelta, pt);
    return 0;
}

void CIndexTickerBlock::AddData()
{
    for (CIndexQuoteBlock* p : m_arIndexBlocks) p->AddData();
    for (CIndexQuoteBlock* p : m_arBreadthBlocks) p->AddData();
    if (m_pBroadcast) m_pBroadcast->AddData();
    if (m_pIndexList) m_pIndexList->AddData();
    if (m_pBigOrderAlert) m_pBigOrderAlert->AddData();
}

// The argument is ignored: visible children are always told to draw, the hidden statistics blocks
// never.
void CIndexTickerBlock::Data(BOOL)
{
    for (CIndexQuoteBlock* p : m_arIndexBlocks) p->Data(TRUE);
    for (CIndexQuoteBlock* p : m_arBreadthBlocks) p->Data(FALSE);
    if (m_pBroadcast) m_pBroadcast->Data(TRUE);
    if (m_pIndexList) m_pIndexList->Data(TRUE);
    if (m_pBigOrderAlert) m_pBigOrderAlert->Data(TRUE);
}

// Old events are removed before new ones are requested; the other way round, the removal could
// take fresh data with it.
void CIndexTickerBlock::OnNewTradeDay()
{
    ClearIndexValues();
    if (m_pBigOrderAlert) {
        m_pBigOrderAlert->RemoveData();
        m_pBigOrderAlert->AddData();
    }
}

void CIndexTickerBlock::OnTimer()
{
    if (m_pBroadcast) m_pBroadcast->OnTimer();
    if (m_pIndexList) m_pIndexList->OnTimer();
    if (m_pBigOrderAlert) m_pBigOrderAlert->OnTimer();
}

// Returns 1 as soon as the point lies in one of these two panes, even if that pane added no lines.
// Other points go to the base class.
int CIndexTickerBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    if (m_pBroadcast && m_pBroadcast->m_rect.PtInRect(pt)) {
        m_pBroadcast->GetTipLines(x, y, pLines);
        return 1;
    }
    if (m_pIndexList && m_pIndexList->m_rect.PtInRect(pt)) {
        m_pIndexList->GetTipLines(x, y, pLines);
        return 1;
    }
    return CBlockBase::GetTipLines(x, y, pLines);
}

void CIndexTickerBlock::AppendContextMenu(CMenuEx*, CPoint) {}

int CIndexTickerBlock::OnContextCommand(UINT)
{
    return 0;
}

// Touches only the visible entries; the hidden statistics blocks keep their values.
void CIndexTickerBlock::ClearIndexValues()
{
    for (CIndexQuoteBlock* p : m_arIndexBlocks) p->ClearQuoteValues();
}
