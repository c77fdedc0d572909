// The screen block: a rectangular pane drawn into the main view's device
// context, not a window. Every screen and pane derives from CBlockBase; the
// view calls the virtual operations below in this slot order.
//
// Request path of a block that asks the quote server for data: it keeps only
// its serial m_dwDataID (from CStockApp::NextRequestSerial). AddData finds the
// record of that serial on the view's quote socket (or makes one), writes the
// body and queues the serial; Data(bDraw) takes the record's reply when its
// reply flag is set; RemoveData sets the record's type and body length to 0
// and queues it (the withdrawal). The socket deletes every record on connect
// and disconnect, so a block never keeps a pointer to its record.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CCmdUI;
class CDC;
class CHisDataSet;
class CMenuEx;
class CQuoteSocket;
class CSockData;
class CStockGroup;

class CBlockBase
{
public:
    CBlockBase();
    virtual ~CBlockBase();
    CBlockBase(const CBlockBase&) = delete;
    CBlockBase& operator=(const CBlockBase&) = delete;

    virtual void Init();
    // Fills m_rect with the background colour when bErase (not on a printer).
    virtual void Draw(CDC* pDC, BOOL bErase);
    virtual void SetRect(int left, int top, int right, int bottom);
    // Nonzero when the key was handled.
    virtual int KeyDown(UINT nChar);
    virtual int Reserved5(int nValue);
    // A typed or sent keyboard code ("05", "CQ"); nonzero when handled.
    virtual int OnKeyCode(CString strCode);
    virtual void LButtonDown(CPoint pt);
    virtual void LButtonUp(CPoint pt);
    virtual void RButtonDown(CPoint pt);
    virtual void RButtonUp(CPoint pt);
    virtual void MouseMove(CPoint pt);
    virtual int MouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void LButtonDblClk(CPoint pt);
    // Where the block's nRow-th shown row of a list or table lies (the rows
    // of its tables one table after another), for what points at a row from
    // outside; empty past the last shown row and for a block without rows.
    virtual CRect RowRect(int nRow) const;
    // Clears m_bDataArrived.
    virtual void AddData();
    virtual void RemoveData();
    virtual void Data(BOOL bDraw);
    virtual void OnTimer();
    virtual void SetStockId(long nFullCode);
    // Nonzero when the tip window should show the lines.
    virtual int GetTipLines(int x, int y, std::vector<CString>* pLines);
    virtual CString GetHintText();
    virtual void AppendContextMenu(CMenuEx* pMenu, CPoint pt);
    virtual int OnContextCommand(UINT nID);
    virtual void Char(UINT nChar);
    virtual int OnCommand(UINT nID);
    virtual int OnUpdateCommand(CCmdUI* pCmdUI);
    // The server's trading day moved on: a permanent block drops the day's
    // rows and asks again (the view builds the screens' blocks anew).
    virtual void OnNewTradeDay();
    // Replay up to nTime (HHMMSS).
    virtual void ReplayTo(long nTime);
    virtual void BeginReplay();
    virtual void EndReplay();
    virtual void ShowControlBars();
    // The stock the user has selected on the block: every command on "the
    // current stock" (F10, the chart codes and commands, the add-to-sector hot
    // key) takes it. A page of one stock answers that stock, a block whose
    // rows or cells the user selects the selected one. CURRENT_STOCK_NONE for
    // a block of no stock, CURRENT_STOCK_UNSELECTED for a selection that
    // holds none (an empty list, a row still waiting for its page).
    virtual int GetCurrentStock() const;
    // false makes the view refuse the add-to-sector hot key: the current
    // stock is none or an index.
    virtual bool CanAddToGroup();
    // The list a stock was chosen in here, which a stock page opened from
    // here for it walks with Page Up and Page Down: its sector context into
    // the argument. FALSE when the block lists no sector of that stock.
    virtual BOOL GetStockSector(int nFullCode, CStockGroup& sector) const;
    // The block is taken off for good (RetireBlock) and freed later: what its
    // destructor tells others (saved settings, caches) is told now, since a
    // block that replaces it reads them before it is freed.
    virtual void OnRetire();

    // For blocks that keep a per-stock record of eleven 32-bit values: the
    // stock first, the rest zero.
    void InitStockQuery(int* pRecord) const;
    // Gives the replay data set back to the stock record (NULL after).
    void ReleaseReplayData();

public:
    BOOL m_bDataArrived = FALSE;
    BOOL m_bAutoPage = FALSE;
    CRect m_rect;
    int m_nStockId = -1;
    BOOL m_bHide = FALSE;
    BOOL m_bAltFonts = FALSE;
    BOOL m_bReplay = FALSE;
    int m_nReplayVersion = 0;
    int m_nReplayIndex = 0;
    CHisDataSet* m_pReplayData = nullptr;
    int m_nPageKind = 0;
    BOOL m_bNewRequest = FALSE;
    int m_nReplayTime = 0;
    // The containing page or creator; the base only clears it.
    CBlockBase* m_pParentBlock = nullptr;
    // A chart page and its main chart share it: the page shows the chart
    // alone.
    BOOL m_bMaximized = FALSE;
    // The block's screen is not the one shown: the view keeps it in its back
    // history, or it was taken off for good (RetireBlock) and waits to be
    // freed. Such a block, and every block it holds, draws nothing.
    BOOL m_bOffScreen = FALSE;
};

// Takes a block off the screen for good and frees it once the GUI thread has
// left every handler under way: a block whose own handler (a key, a click, a
// reply, a menu command) switched the screen or its chart away from it
// returns into a live object, which draws nothing from then on. Every block
// replaced or closed while the program runs goes this way.
void RetireBlock(CBlockBase* pBlock);
// The same for a held child; the holder is cleared first.
template <class T>
void RetireChild(T*& pChild)
{
    T* p = pChild;
    pChild = nullptr;
    RetireBlock(p);
}
template <class T>
void RetireChild(std::unique_ptr<T>& pChild)
{
    RetireBlock(pChild.release());
}

// The block is on the screen shown: neither it nor a block holding it
// (m_pParentBlock) is off screen. Drawing outside a paint asks this first.
BOOL IsBlockShown(const CBlockBase* pBlock);
// The parts a block draws as its own name it as their holder, so they are
// off the screen whenever it is (a NULL part is passed over).
void AdoptBlocks(CBlockBase* pHolder, std::initializer_list<CBlockBase*> parts);

// Block kinds the view and the keyboard wizard read.
enum : int {
    PAGE_KIND_TEXT_INPUT = 9,
    PAGE_KIND_QUOTE_LIST = 100,
    PAGE_KIND_F10 = 101,
};

// What GetCurrentStock answers for a block without a stock to act on.
enum : int {
    // No stock is shown: a command takes its own default stock.
    CURRENT_STOCK_NONE = 0,
    // The user's selection holds no stock: a command does nothing.
    CURRENT_STOCK_UNSELECTED = -1,
};

// Adds the stock to the user's sector file of the class and name and, with
// bMessage, tells the user "添加股票[..]..到..成功！"; FALSE when the stock is not
// in the table or the file could not be written (the user is told).
BOOL AddStockToSector(int nFullCode, const CString& strClass, const CString& strName, BOOL bMessage);

// The hint of a block that has none of its own.
extern const char* const DEFAULT_BLOCK_HINT;
// The answer of the add-to-sector hot key for a block that refuses.
extern const char* const INDEX_NOT_ADDABLE_TEXT;
// What 加入自选股 and the add-to-sector hot key say while the user has made
// no sector of his own; it names the user's class as it is called now.
CString NoUserSectorText();

// -- the request path, for the blocks' AddData, Data and RemoveData
// The view's quote socket, NULL without a view.
CQuoteSocket* GetBlockSocket();
// The record of the serial, of the message type; a new one is added when
// there is none. NULL without a socket.
CSockData* GetOrAddRequest(DWORD dwSerial, WORD wType);
// The record of the serial when it holds an unread reply (its flag is then
// cleared); NULL otherwise.
CSockData* TakeReply(DWORD dwSerial);
// Withdraws the standing request of the serial (type 0, body length 0).
void WithdrawRequest(DWORD dwSerial);

// Draws through an off-screen bitmap of the area's size, whose origin is moved
// to the area's corner so the drawing keeps the target's coordinates: the area
// is filled black, drawn, and copied to the target in one piece; straight into
// the target when no bitmap can be made.
void DrawOffScreen(CDC* pDC, const CRect& rcArea, const std::function<void(CDC*)>& draw);

// Runs the measuring on a device context that draws nowhere, with the default
// attributes a window's context starts with (text is measured alike on both):
// a layout that measures text allocates no window pixels, so the view's image
// is made with its first paint, at its final size.
void MeasureOnScratchDC(const std::function<void(CDC*)>& measure);

// A device context of the view with a transparent background, released when
// the object goes; empty (NULL) without a view.
class CBlockDC
{
public:
    CBlockDC();
    ~CBlockDC();
    CBlockDC(const CBlockDC&) = delete;
    CBlockDC& operator=(const CBlockDC&) = delete;
    CDC* Get() const { return m_pDC; }
    operator CDC*() const { return m_pDC; }
    explicit operator bool() const { return m_pDC != nullptr; }
    // Gives the context back early.
    void Release();

private:
    CDC* m_pDC = nullptr;
};
