/*
 * Gives screen blocks their shared default behaviour and the helpers through which they reach the
 * main view. The view registers itself as the host, and the request, drawing and bar-placing
 * helpers look that host up anew on each call, doing nothing or answering NULL without one.
 * Requests live as records on the host's socket, found again by serial, so blocks hold no pointers
 * to them. A block enters a locked table of live blocks when constructed and leaves it when
 * destroyed; drawing stamps its entry, which lets recorded texts be traced to a block. Removal
 * from the screen marks the block first and frees it later, and a replay borrows a data set that
 * must be given back.
 */
#include "blocks/BlockBase.h"
#include "blocks/BlockTextRecord.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <unordered_map>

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
#include "platform/Sync.h"
#include "platform/TextRecord.h"
#include "platform/Wnd.h"

const char* const DEFAULT_BLOCK_HINT = "股市有风险,投资需谨慎!";
const char* const INDEX_NOT_ADDABLE_TEXT = "指数不能添加！";
CString NoUserSectorText()
{
    return "您还没有自己的板块，请先在“工具 > 自选股设定”(Alt+X)的“" + GetUserGroupClass() +
           "”中新建板块；F6显示其中名为“自选股”的板块！";
}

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
    // For a strip of (900,0)-(1000,600) the room starts as (904,0)-(998,598). A button at
    // (950,0)-(1000,20) overlaps it and moves the top to 21. The top only moves down, since a rect
    // lying wholly above it no longer overlaps, and it stops at the bottom, so the room can become
    // empty but not inverted.
    CRect rc(rcStrip.left + 4, rcStrip.top, rcStrip.right - 2, rcStrip.bottom - 2);
    for (const CRect& rcAbove : above)
        if (rcAbove.left < rc.right && rcAbove.right > rc.left && rcAbove.top < rc.bottom && rcAbove.bottom > rc.top)
            rc.top = std::min<int>(rcAbove.bottom + 1, rc.bottom);
    // Converted last, because the rects above are compared in the view's client coordinates.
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

// Only finds or makes the record; the caller still writes the body and queues the serial. A record
// found keeps its old body length, which is 0 after a withdrawal, so the length has to be set
// again with each request. A new record belongs to the socket once added and must not be deleted
// here.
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
    // Clearing the flag makes each reply count once: a second call answers NULL until the flag is
    // set again. The record itself stays with the socket.
    pData->m_bReply = 0;
    return pData;
}

void WithdrawRequest(DWORD dwSerial)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    CSockData* pData = pSocket ? pSocket->GetSockData(dwSerial) : nullptr;
    if (!pData) return;
    // Type and length are zeroed before queuing, so that what goes out is the withdrawal and not
    // the request once more. The record stays on the socket, where GetOrAddRequest can revive it.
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
        // Without a bitmap the drawing goes straight to the target, which is neither cleared to
        // black nor set to a transparent background here.
        draw(pDC);
        return;
    }
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    // For an area whose corner is (300,200) the origin becomes (-300,-200), so a point drawn at
    // (300,200) lands on the bitmap's pixel (0,0). The copy below can therefore name the same
    // coordinates for source and target.
    memDC.SetViewportOrg(-rcArea.left, -rcArea.top);
    memDC.FillSolidRect(&rcArea, RGB(0, 0, 0));
    memDC.SetBkMode(TRANSPARENT);
    draw(&memDC);
    pDC->BitBlt(rcArea.left, rcArea.top, rcArea.Width(), rcArea.Height(), &memDC, rcArea.left, rcArea.top, SRCCOPY);
    // The bitmap is destroyed before memDC, being declared after it, so it must be out of the
    // context by then.
    memDC.SelectObject(pOld);
}

// If no context can be made the measuring does not run at all, so results the callback fills in
// need usable starting values.
void MeasureOnScratchDC(const std::function<void(CDC*)>& measure)
{
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) measure(&dc);
}

// -- blocks taken off the screen

void RetireBlock(CBlockBase* pBlock)
{
    if (!pBlock) return;
    // Marked before OnRetire, so IsBlockShown already answers FALSE for this block and the parts
    // naming it as holder while it runs.
    pBlock->m_bOffScreen = TRUE;
    pBlock->OnRetire();
    if (CBlockHost* pHost = GetBlockHost()) pHost->ForgetBlock(pBlock);
    // ForgetBlock has run by now, so the host has been told to drop its pointer before the object
    // goes. Each call queues a delete: retire a block once, and do not delete it elsewhere.
    RunAfterHandlers([pBlock] { delete pBlock; });
}

// Walks from the block up through its holders: a pane whose own flag is clear still answers FALSE
// when its page is off screen. NULL answers TRUE, so callers check the pointer themselves.
BOOL IsBlockShown(const CBlockBase* pBlock)
{
    // The chain is short (page, chart, pane); a cycle would be a fault of the
    // holder, so the walk is bounded all the same.
    for (int n = 0; pBlock && n < 16; pBlock = pBlock->m_pParentBlock, ++n)
        if (pBlock->m_bOffScreen) return FALSE;
    return TRUE;
}

// Sets only the back pointer; ownership does not change. The holder itself is passed over, as a
// block that is its own parent would make the chain a cycle.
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

// The pointer is cleared, so the destructor does nothing after an early release and the context is
// not given back twice.
void CBlockDC::Release()
{
    if (!m_pDC) return;
    if (CBlockHost* pHost = GetBlockHost()) pHost->ReleaseDC(m_pDC);
    m_pDC = nullptr;
}

// -- CBlockBase

namespace {

// Every block alive, so the record of drawn texts can name the block a text
// was painted in: with the record's serial when it last drew under it.
struct LiveBlocks
{
    CCriticalSection lock;
    std::unordered_map<const CBlockBase*, unsigned> blocks;
};

// Made on first use, so a block constructed during static initialisation of another source file
// can already register.
LiveBlocks& GetLiveBlocks()
{
    static LiveBlocks* pLive = new LiveBlocks;  // outlives every static block
    return *pLive;
}

// typeid on the dereferenced pointer gives the derived class, so the block must be alive. The
// demangled name is a malloc buffer, copied into the CString before it is freed; if demangling
// fails the raw type name is used.
CString BlockClassName(const CBlockBase* pBlock)
{
    int nStatus = 0;
    char* pszName = abi::__cxa_demangle(typeid(*pBlock).name(), nullptr, nullptr, &nStatus);
    CString strName = nStatus == 0 && pszName ? pszName : typeid(*pBlock).name();
    std::free(pszName);
    return strName;
}

// The innermost block drawn under the record whose rectangle holds the point
// (a block of a tab not shown keeps its rectangle but is not drawn).
bool FindPaintingBlock(CDC*, QPoint pt, CString& strName, QRect& rc)
{
    LiveBlocks& live = GetLiveBlocks();
    CSingleLock lock(&live.lock, TRUE);
    const unsigned nSerial = text_record::RecordingSerial();
    const CBlockBase* pBest = nullptr;
    for (const auto& [p, nDrawn] : live.blocks) {
        const CRect& r = p->m_rect;
        if (nDrawn != nSerial || p->m_bHide || r.IsRectEmpty() || !r.PtInRect(CPoint(pt.x(), pt.y())) ||
            !IsBlockShown(p))
            continue;
        // The smallest area counts as innermost: a 200x300 pane (60,000) beats the 1000x800 page
        // (800,000) around it. The products are taken in 64 bits so that large rectangles cannot
        // overflow. Between equal areas the first one met stays, and the map promises no order.
        if (!pBest || static_cast<long long>(r.Width()) * r.Height() <
                          static_cast<long long>(pBest->m_rect.Width()) * pBest->m_rect.Height())
            pBest = p;
    }
    if (!pBest) return false;
    strName = BlockClassName(pBest);
    rc = QRect(pBest->m_rect.left, pBest->m_rect.top, pBest->m_rect.Width(), pBest->m_rect.Height());
    return true;
}

}  // namespace

namespace blocks_testing {
void NameBlocksInTextRecord(bool bOn)
{
    text_record::SetOwnerResolver(bOn ? text_record::OwnerResolver(FindPaintingBlock) : nullptr);
}

// The lock ends with the call, so the block pointers in the result are good only while those
// blocks live.
std::vector<PaintedBlock> PaintedBlocks()
{
    std::vector<PaintedBlock> out;
    LiveBlocks& live = GetLiveBlocks();
    CSingleLock lock(&live.lock, TRUE);
    const unsigned nSerial = text_record::RecordingSerial();
    for (const auto& [p, nDrawn] : live.blocks)
        if (nDrawn == nSerial && !p->m_bHide && !p->m_rect.IsRectEmpty() && IsBlockShown(p))
            out.push_back({BlockClassName(p), p->m_rect, p});
    return out;
}
}  // namespace blocks_testing

CBlockBase::CBlockBase()
{
    LiveBlocks& live = GetLiveBlocks();
    CSingleLock lock(&live.lock, TRUE);
    live.blocks.emplace(this, 0u);
}

// A pane replaced or closed while a replay runs gives its stock's data set
// back: the last holder's release ends the stock's push subscription.
CBlockBase::~CBlockBase()
{
    {
        // Erased in a scope of its own, so the lock is no longer held when ReleaseReplayData calls
        // into the stock record.
        LiveBlocks& live = GetLiveBlocks();
        CSingleLock lock(&live.lock, TRUE);
        live.blocks.erase(this);
    }
    ReleaseReplayData();
}

// The owner of the data set is looked up by m_nStockId, so this has to run before the id changes
// to another stock. If the stock is no longer in the table, the pointer is just dropped.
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
    // An override that wants its texts named in the record must call this base version, as the
    // serial is stamped only here. The lock is taken only while recording.
    if (text_record::IsRecording()) {
        LiveBlocks& live = GetLiveBlocks();
        CSingleLock lock(&live.lock, TRUE);
        live.blocks[this] = text_record::RecordingSerial();
    }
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

CRect CBlockBase::RowRect(int) const
{
    return CRect();
}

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
void CBlockBase::OnNewTradeDay() {}
void CBlockBase::ReplayTo(long) {}

void CBlockBase::BeginReplay()
{
    if (!m_bHide) {
        // Draws once, erased, while m_bReplay is not yet set by this call; the context is released
        // at the end of this scope, before the data set is exchanged.
        CBlockDC dc;
        if (dc) Draw(dc, TRUE);
    }
    if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
        // A replay begun again without EndReplay gives the earlier set back first, which keeps
        // takes and releases in balance.
        if (m_pReplayData) pGoods->ReleaseDataSet(m_pReplayData);
        m_pReplayData = pGoods->GetDataSet(DATASET_INTRADAY, 0);
    }
    // Called before m_bReplay is set, so an override withdraws its request while still in the live
    // state.
    RemoveData();
    m_bReplay = TRUE;
    m_nReplayVersion = 1;
    m_nReplayIndex = 0;
    m_nReplayTime = 0;
}

void CBlockBase::EndReplay()
{
    // Cleared before AddData, so that an override asking for data again no longer sees a replay.
    // The replay counters keep their values until the next BeginReplay resets them.
    m_bReplay = FALSE;
    ReleaseReplayData();
    AddData();
}

void CBlockBase::ShowControlBars() {}

int CBlockBase::GetCurrentStock() const
{
    // The initial id -1 has the same value as CURRENT_STOCK_UNSELECTED, so it is turned into
    // CURRENT_STOCK_NONE rather than passed on.
    return m_nStockId >= 1 ? m_nStockId : CURRENT_STOCK_NONE;
}

BOOL CBlockBase::GetStockSector(int, CStockGroup&) const { return FALSE; }

bool CBlockBase::CanAddToGroup()
{
    // Asks through the virtual GetCurrentStock, so a block with selectable rows is judged by its
    // selection. Both no-stock answers, 0 and -1, refuse, as does a code missing from the table.
    const int nStock = GetCurrentStock();
    CGoods* pStock = nStock > 0 ? GetDataTables().FindStock(nStock) : nullptr;
    return pStock && !pStock->IsIndex();
}

BOOL AddStockToSector(int nFullCode, const CString& strClass, const CString& strName, BOOL bMessage)
{
    CGoods* pStock = GetDataTables().FindStock(nFullCode);
    if (!pStock) return FALSE;
    // Nothing to add: said as such, not as an add that succeeded.
    if (IsStockInGroup(strClass, strName, nFullCode)) {
        if (bMessage) {
            CString strText;
            // The casts are needed because Format takes variable arguments and %s expects a plain
            // character pointer, not a CString object.
            strText.Format("股票[%d]%s已在%s中！", nFullCode, static_cast<LPCSTR>(pStock->GetName()),
                           static_cast<LPCSTR>(strName));
            AfxMessageBox(strText);
        }
        return TRUE;
    }
    // A failed write is reported even when bMessage is FALSE; that flag silences only the
    // already-there and success messages.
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

// The caller's array must hold at least eleven ints: element 0 takes the stock id, which is -1 if
// none was set, and elements 1 to 10 are zeroed.
void CBlockBase::InitStockQuery(int* pRecord) const
{
    if (!pRecord) return;
    pRecord[0] = m_nStockId;
    for (int i = 1; i < 11; ++i) pRecord[i] = 0;
}
