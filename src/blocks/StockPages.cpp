/*
 * Opens chart pages through an installed factory and runs a page that shows one chart of one
 * stock. The page passes drawing, input, timer and data calls to that chart, and answers a few
 * keys itself by replacing the chart with the other kind. Beside the chart it can keep a request
 * of its own for the stock's basic figures: AddData sends it, Data takes the reply and RemoveData
 * withdraws it. The single-stock page adds two sectors, picked by the size of the full code.
 * Factory and page maker are shared pointers that may be null, so the code that uses them has a
 * fallback.
 */
#include "blocks/StockPages.h"

#include "blocks/BlockHost.h"
#include "blocks/ChartFactory.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "blocks/BodyReader.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

// Not owned: replacing the pointer deletes nothing, so the installed factory must outlive its use
// here.
CChartFactory* g_pChartFactory = nullptr;

}  // namespace

CChartFactory* GetChartFactory() { return g_pChartFactory; }
void SetChartFactory(CChartFactory* pFactory) { g_pChartFactory = pFactory; }

namespace {

// Takes over pPage. A null page, from a missing factory for instance, ends in FALSE and shows
// nothing.
BOOL ShowMadePage(CBlockBase* pPage, int nScreen)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pPage || !pHost) {
        // Without a host nobody else would take the page, so it is freed here; deleting null does
        // nothing.
        delete pPage;
        return FALSE;
    }
    pHost->ShowScreen(pPage, nScreen);
    return TRUE;
}

}  // namespace

BOOL ShowIndexPage(int nKind, int nFullCode)
{
    CChartFactory* pFactory = GetChartFactory();
    return ShowMadePage(pFactory ? pFactory->CreateIndexPage(nKind, nFullCode) : nullptr, SCREEN_INDEX_PAGE);
}

BOOL ShowCompositePage(int nFullCode)
{
    CChartFactory* pFactory = GetChartFactory();
    return ShowMadePage(pFactory ? pFactory->CreateCompositePage(nFullCode) : nullptr, SCREEN_STOCK_COMPOSITE);
}

// Copies only what names and orders the sector. The stock list and m_strPath of dst stay as they
// were, so dst still has to be loaded.
void CopySectorContext(CStockGroup& dst, const CStockGroup& src)
{
    dst.m_nTypeMask = src.m_nTypeMask;
    dst.m_strClass = src.m_strClass;
    dst.m_strName = src.m_strName;
    dst.m_nSortField = src.m_nSortField;
    dst.m_nSortDir = src.m_nSortDir;
}

void SetPageSector(CStockPage& page, const CBlockBase* pFrom)
{
    const int nCode = page.m_nStockId;
    // The page's stock must be set first, as its code picks the sector: 600000 fills m_groupSH,
    // 1000001 fills m_groupSZ.
    CStockGroup& group = nCode > 999999 ? page.m_groupSZ : page.m_groupSH;
    if (pFrom && pFrom->GetStockSector(nCode, group)) return;
    // A code missing from the stock table leaves the sector unchanged.
    if (const CGoods* pStock = GetDataTables().FindStock(nCode)) group.SetSystemGroup(pStock->m_cKind);
}

BOOL CStockPage::GetStockSector(int nFullCode, CStockGroup& sector) const
{
    const CStockGroup& group = nFullCode > 999999 ? m_groupSZ : m_groupSH;
    // An empty class marks a sector that was never set; the caller's sector is then left
    // untouched.
    if (group.m_strClass.IsEmpty()) return FALSE;
    sector = group;
    return TRUE;
}

void CStockPage::OnSectorChanged(const SectorChange& change)
{
    for (CStockGroup* pGroup : {&m_groupSZ, &m_groupSH})
        if (FollowSectorChange(*pGroup, change)) pGroup->LoadGroup();
}

CChartPage::~CChartPage() = default;

void CChartPage::MakeChart()
{
    CChartFactory* pFactory = GetChartFactory();
    // The new chart is created before reset destroys the old one. Without a factory, or with a
    // negative stock id, the page is left with no chart.
    m_pChart.reset(pFactory && m_nStockId >= 0 ? pFactory->CreateStockChart(m_nStockId, m_bKLine) : nullptr);
    AdoptBlocks(this, {m_pChart.get()});
}

void CChartPage::Init()
{
    if (!m_pChart) MakeChart();
    // Set even when no chart could be made, so that a chart ShowKLine makes later gets its Init.
    m_bInitDone = TRUE;
    if (m_pChart) m_pChart->Init();
}

void CChartPage::ShowKLine(BOOL bKLine)
{
    // Asking for the kind already shown does nothing, but a page without a chart tries again to
    // make one.
    if (bKLine == m_bKLine && m_pChart) return;
    // Must come before MakeChart, which destroys the old chart.
    if (m_pChart) m_pChart->RemoveData();
    m_bKLine = bKLine;
    MakeChart();
    if (!m_pChart) return;
    // Before the page's own Init the chart is left uninitialised; that Init finds it and
    // initialises it.
    if (m_bInitDone) m_pChart->Init();
    m_pChart->SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    m_pChart->AddData();
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

void CChartPage::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide) return;
    if (!m_pChart) {
        CBlockBase::Draw(pDC, bErase);
        return;
    }
    m_pChart->Draw(pDC, bErase);
}

void CChartPage::SetRect(int left, int top, int right, int bottom)
{
    // The page keeps the rectangle even without a chart, since ShowKLine hands it to the next one.
    CBlockBase::SetRect(left, top, right, bottom);
    if (m_pChart) m_pChart->SetRect(left, top, right, bottom);
}

int CChartPage::KeyDown(UINT nChar)
{
    if (m_pChart && m_pChart->KeyDown(nChar)) return TRUE;
    if (nChar == VK_RETURN || nChar == VK_F5) {
        ShowKLine(!m_bKLine);
        return TRUE;
    }
    return FALSE;
}

int CChartPage::OnKeyCode(CString strCode)
{
    if (m_pChart && m_pChart->OnKeyCode(strCode)) return TRUE;
    if (strCode == "05") {
        ShowKLine(!m_bKLine);
        return TRUE;
    }
    return FALSE;
}

void CChartPage::LButtonDown(CPoint pt) { if (m_pChart) m_pChart->LButtonDown(pt); }
void CChartPage::LButtonUp(CPoint pt) { if (m_pChart) m_pChart->LButtonUp(pt); }
void CChartPage::RButtonDown(CPoint pt) { if (m_pChart) m_pChart->RButtonDown(pt); }
void CChartPage::RButtonUp(CPoint pt) { if (m_pChart) m_pChart->RButtonUp(pt); }
void CChartPage::MouseMove(CPoint pt) { if (m_pChart) m_pChart->MouseMove(pt); }
int CChartPage::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    return m_pChart ? m_pChart->MouseWheel(nFlags, zDelta, pt) : FALSE;
}
void CChartPage::LButtonDblClk(CPoint pt)
{
    // A double click switches between the intraday and the K-line chart.
    if (m_pChart) m_pChart->LButtonDblClk(pt);
    ShowKLine(!m_bKLine);
}
void CChartPage::AddData()
{
    if (m_pChart) m_pChart->AddData();
    // Type 0 means the page has no request of its own.
    if (!m_wBasicsType || m_nStockId < 0) return;
    CSockData* pData = GetOrAddRequest(m_dwBasicsID, m_wBasicsType);
    if (!pData) return;
    DWORD dwCode = static_cast<DWORD>(m_nStockId);
    // The body is just the stock's full code, four bytes.
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwCode, 4));
    pData->m_header.dwBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwBasicsID);
}

void CChartPage::RemoveData()
{
    if (m_pChart) m_pChart->RemoveData();
    if (m_wBasicsType) WithdrawRequest(m_dwBasicsID);
}

void CChartPage::Data(BOOL bDraw)
{
    if (m_pChart) m_pChart->Data(bDraw);
    if (!m_wBasicsType) return;
    CSockData* pData = TakeReply(m_dwBasicsID);
    if (!pData) return;
    StockBasicsReply reply;
    // A reply for another stock (the page moved on) changes nothing.
    if (DecodeStockBasicsReply(pData->m_pReply, GetReplyLength(pData), reply) && reply.nFullCode == m_nStockId)
        StoreStockBasics(reply);
}

void CChartPage::OnTimer() { if (m_pChart) m_pChart->OnTimer(); }

void CChartPage::SetStockId(long nFullCode)
{
    CBlockBase::SetStockId(nFullCode);
    if (m_pChart) m_pChart->SetStockId(nFullCode);
}

int CChartPage::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    return m_pChart ? m_pChart->GetTipLines(x, y, pLines) : 0;
}
CString CChartPage::GetHintText() { return m_pChart ? m_pChart->GetHintText() : CBlockBase::GetHintText(); }
void CChartPage::AppendContextMenu(CMenuEx* pMenu, CPoint pt) { if (m_pChart) m_pChart->AppendContextMenu(pMenu, pt); }
int CChartPage::OnContextCommand(UINT nID) { return m_pChart ? m_pChart->OnContextCommand(nID) : FALSE; }
void CChartPage::Char(UINT nChar) { if (m_pChart) m_pChart->Char(nChar); }
int CChartPage::OnCommand(UINT nID) { return m_pChart ? m_pChart->OnCommand(nID) : FALSE; }
int CChartPage::OnUpdateCommand(CCmdUI* pCmdUI) { return m_pChart ? m_pChart->OnUpdateCommand(pCmdUI) : FALSE; }
void CChartPage::ReplayTo(long nTime) { if (m_pChart) m_pChart->ReplayTo(nTime); }
void CChartPage::BeginReplay() { if (m_pChart) m_pChart->BeginReplay(); }
void CChartPage::EndReplay() { if (m_pChart) m_pChart->EndReplay(); }
void CChartPage::ShowControlBars() { if (m_pChart) m_pChart->ShowControlBars(); }

namespace {

CStockPage* (*g_pStockPageMaker)() = nullptr;

}  // namespace

// Without an installed maker the caller gets the chart-only page.
CStockPage* NewStockPage() { return g_pStockPageMaker ? g_pStockPageMaker() : new CStockPage; }
void SetStockPageMaker(CStockPage* (*pMaker)()) { g_pStockPageMaker = pMaker; }

CStockPage::CStockPage()
{
    m_wBasicsType = 11261;
    // Taken once per page, so sending, withdrawing and taking the reply all name the same request.
    m_dwBasicsID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
}

void CStockPage::SetStockId(long nFullCode)
{
    // Runs first, so page and chart already hold the new code when the factory is told. A stock
    // not in the table is reported as no index.
    CChartPage::SetStockId(nFullCode);
    CGoods* pStock = GetDataTables().FindStock(static_cast<int>(nFullCode));
    if (CChartFactory* pFactory = GetChartFactory())
        pFactory->OnStockPageStock(static_cast<int>(nFullCode), pStock && pStock->IsIndex());
}
