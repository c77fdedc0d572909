#include "blocks/BlockBase.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/StockGroup.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/HandlerScope.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

const char* const DEFAULT_BLOCK_HINT = "股市有风险,投资需谨慎!";
const char* const INDEX_NOT_ADDABLE_TEXT = "指数不能添加！";
const char* const NO_USER_SECTOR_TEXT =
    "您还没有自己的板块，请先在“工具 > 自选股设定”(Alt+X)的“自定义板块”中新建板块；F6显示其中名为“自选股”的板块！";

namespace {

CBlockHost* g_pBlockHost = nullptr;

}  // namespace

CBlockHost* GetBlockHost()
{
    return g_pBlockHost;
}

void SetBlockHost(CBlockHost* pHost)
{
    g_pBlockHost = pHost;
}

namespace {

// The room a bar takes in its strip, on the screen.
CRect BarRoomInStrip(CBlockHost* pHost, const CRect& rcStrip, std::initializer_list<CRect> above)
{
    CRect rc(rcStrip.left + 4, rcStrip.top, rcStrip.right - 2, rcStrip.bottom - 2);
    for (const CRect& rcAbove : above)
        if (rcAbove.left < rc.right && rcAbove.right > rc.left && rcAbove.top < rc.bottom && rcAbove.bottom > rc.top)
            rc.top = std::min<int>(rcAbove.bottom + 1, rc.bottom);
    if (CWnd* pView = pHost->GetViewWnd()) pView->ClientToScreen(&rc);
    return rc;
}

}  // namespace

void PlaceReplayBarInStrip(const CRect& rcStrip, std::initializer_list<CRect> above)
{
    CBlockHost* pHost = GetBlockHost();
    if (rcStrip.IsRectEmpty() || !pHost || !pHost->IsReplayBarVisible()) return;
    pHost->PlaceReplayBar(BarRoomInStrip(pHost, rcStrip, above));
}

void PlaceDrawToolBarInStrip(const CRect& rcStrip, std::initializer_list<CRect> above)
{
    CBlockHost* pHost = GetBlockHost();
    if (rcStrip.IsRectEmpty() || !pHost || !pHost->IsDrawToolBarVisible()) return;
    pHost->PlaceDrawToolBar(BarRoomInStrip(pHost, rcStrip, above));
}

// -- the request path

CQuoteSocket* GetBlockSocket()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetDataSocket() : nullptr;
}

CSockData* GetOrAddRequest(DWORD dwSerial, WORD wType)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return nullptr;
    CSockData* pData = pSocket->GetSockData(dwSerial);
    if (!pData) {
        pData = new CSockData;
        pData->m_header.dwSerial = dwSerial;
        pSocket->AddSockData(pData);
    }
    // A record whose withdrawal is still queued (type 0) stands again: asked
    // anew at once, it must not go out as the withdrawal and be dropped.
    pData->m_header.wType = wType;
    return pData;
}

CSockData* TakeReply(DWORD dwSerial)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    CSockData* pData = pSocket ? pSocket->GetSockData(dwSerial) : nullptr;
    if (!pData || !pData->m_bReply) return nullptr;
    pData->m_bReply = 0;
    return pData;
}

void WithdrawRequest(DWORD dwSerial)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    CSockData* pData = pSocket ? pSocket->GetSockData(dwSerial) : nullptr;
    if (!pData) return;
    pData->m_header.wType = 0;
    pData->m_header.dwBodyLen = 0;
    pSocket->SendSockData(dwSerial);
}

void DrawOffScreen(CDC* pDC, const CRect& rcArea, const std::function<void(CDC*)>& draw)
{
    if (!pDC) return;
    CDC memDC;
    CBitmap bitmap;
    // Only the area's pixels: a block at the bottom right of the screen would
    // otherwise allocate and clear a screen's worth on every drawing. An empty
    // area still runs the drawing (it lays out as it draws), on one pixel.
    if (!memDC.CreateCompatibleDC(pDC) ||
        !bitmap.CreateCompatibleBitmap(pDC, std::max(1, rcArea.Width()), std::max(1, rcArea.Height()))) {
        draw(pDC);
        return;
    }
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    memDC.SetViewportOrg(-rcArea.left, -rcArea.top);
    memDC.FillSolidRect(&rcArea, RGB(0, 0, 0));
    memDC.SetBkMode(TRANSPARENT);
    draw(&memDC);
    pDC->BitBlt(rcArea.left, rcArea.top, rcArea.Width(), rcArea.Height(), &memDC, rcArea.left, rcArea.top, SRCCOPY);
    memDC.SelectObject(pOld);
}

void MeasureOnScratchDC(const std::function<void(CDC*)>& measure)
{
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) measure(&dc);
}

// -- blocks taken off the screen

void RetireBlock(CBlockBase* pBlock)
{
    if (!pBlock) return;
    pBlock->m_bOffScreen = TRUE;
    pBlock->OnRetire();
    if (CBlockHost* pHost = GetBlockHost()) pHost->ForgetBlock(pBlock);
    RunAfterHandlers([pBlock] { delete pBlock; });
}

BOOL IsBlockShown(const CBlockBase* pBlock)
{
    // The chain is short (page, chart, pane); a cycle would be a fault of the
    // holder, so the walk is bounded all the same.
    for (int n = 0; pBlock && n < 16; pBlock = pBlock->m_pParentBlock, ++n)
        if (pBlock->m_bOffScreen) return FALSE;
    return TRUE;
}

void AdoptBlocks(CBlockBase* pHolder, std::initializer_list<CBlockBase*> parts)
{
    for (CBlockBase* p : parts)
        if (p && p != pHolder) p->m_pParentBlock = pHolder;
}

// -- the view's device context

CBlockDC::CBlockDC()
{
    CBlockHost* pHost = GetBlockHost();
    m_pDC = pHost ? pHost->GetDC() : nullptr;
    if (m_pDC) m_pDC->SetBkMode(TRANSPARENT);
}

CBlockDC::~CBlockDC()
{
    Release();
}

void CBlockDC::Release()
{
    if (!m_pDC) return;
    if (CBlockHost* pHost = GetBlockHost()) pHost->ReleaseDC(m_pDC);
    m_pDC = nullptr;
}

// -- CBlockBase

CBlockBase::CBlockBase() = default;

// A pane replaced or closed while a replay runs gives its stock's data set
// back: the last holder's release ends the stock's push subscription.
CBlockBase::~CBlockBase()
{
    ReleaseReplayData();
}

void CBlockBase::ReleaseReplayData()
{
    if (!m_pReplayData) return;
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) pGoods->ReleaseDataSet(m_pReplayData);
    m_pReplayData = nullptr;
}

void CBlockBase::Init() {}

void CBlockBase::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    if (bErase && !pDC->IsPrinting()) {
        CBrush brush(g_colorTable[COLORIDX_BACKGROUND]);
        pDC->FillRect(&m_rect, &brush);
    }
}

void CBlockBase::SetRect(int left, int top, int right, int bottom)
{
    m_rect.SetRect(left, top, right, bottom);
}

void CBlockBase::OnRetire() {}
int CBlockBase::KeyDown(UINT) { return 0; }
int CBlockBase::Reserved5(int) { return 0; }
int CBlockBase::OnKeyCode(CString) { return 0; }
void CBlockBase::LButtonDown(CPoint) {}
void CBlockBase::LButtonUp(CPoint) {}
void CBlockBase::RButtonDown(CPoint) {}
void CBlockBase::RButtonUp(CPoint) {}
void CBlockBase::MouseMove(CPoint) {}
int CBlockBase::MouseWheel(UINT, short, CPoint) { return 0; }
void CBlockBase::LButtonDblClk(CPoint) {}

void CBlockBase::AddData()
{
    m_bDataArrived = FALSE;
}

void CBlockBase::RemoveData() {}
void CBlockBase::Data(BOOL) {}
void CBlockBase::OnTimer() {}

void CBlockBase::SetStockId(long nFullCode)
{
    m_nStockId = static_cast<int>(nFullCode);
}

int CBlockBase::GetTipLines(int, int, std::vector<CString>*) { return 0; }

CString CBlockBase::GetHintText()
{
    return DEFAULT_BLOCK_HINT;
}

void CBlockBase::AppendContextMenu(CMenuEx*, CPoint) {}
int CBlockBase::OnContextCommand(UINT) { return 0; }
void CBlockBase::Char(UINT) {}
int CBlockBase::OnCommand(UINT) { return 0; }
int CBlockBase::OnUpdateCommand(CCmdUI*) { return 0; }
void CBlockBase::OnFormulasChanged() {}
void CBlockBase::OnNewTradeDay() {}
void CBlockBase::ReplayTo(long) {}

void CBlockBase::BeginReplay()
{
    if (!m_bHide) {
        CBlockDC dc;
        if (dc) Draw(dc, TRUE);
    }
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
        if (m_pReplayData) pGoods->ReleaseDataSet(m_pReplayData);
        m_pReplayData = pGoods->GetDataSet(DATASET_INTRADAY, 0);
    }
    RemoveData();
    m_bReplay = TRUE;
    m_nReplayVersion = 1;
    m_nReplayIndex = 0;
    m_nReplayTime = 0;
}

void CBlockBase::EndReplay()
{
    m_bReplay = FALSE;
    ReleaseReplayData();
    AddData();
}

void CBlockBase::ShowControlBars() {}

int CBlockBase::GetCurrentStock() const
{
    return m_nStockId >= 1 ? m_nStockId : CURRENT_STOCK_NONE;
}

bool CBlockBase::CanAddToGroup()
{
    const int nStock = GetCurrentStock();
    CGoods* pStock = nStock > 0 ? GetDataTables().FindStock(nStock) : nullptr;
    return pStock && !pStock->IsIndex();
}

BOOL AddStockToSector(int nFullCode, const CString& strClass, const CString& strName, BOOL bMessage)
{
    CGoods* pStock = GetDataTables().FindStock(nFullCode);
    if (!pStock) return FALSE;
    if (!AddCodesToGroupFile(strClass, strName, {static_cast<DWORD>(nFullCode)})) {
        ReportSaveFailure("板块文件");
        return FALSE;
    }
    if (!bMessage) return TRUE;
    CString strText;
    strText.Format("添加股票[%d]%s到%s成功！", nFullCode, static_cast<LPCSTR>(pStock->GetName()),
                   static_cast<LPCSTR>(strName));
    AfxMessageBox(strText);
    return TRUE;
}

void CBlockBase::InitStockQuery(int* pRecord) const
{
    if (!pRecord) return;
    pRecord[0] = m_nStockId;
    for (int i = 1; i < 11; ++i) pRecord[i] = 0;
}
