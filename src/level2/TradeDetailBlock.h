// The paged list of one stock's trades of the day ("成交明细"): time, price,
// change, best bid and ask at the trade, volume with its direction. It keeps
// one standing request (11013) under its serial; the answer and the pushes
// (11014) fill rows by trade index, and a per-stock ".bg" cache file of the
// trading day is shown while the first answer is awaited.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "level2/L2Records.h"

class CTradeDetailBlock : public CBlockBase
{
public:
    CTradeDetailBlock();
    ~CTradeDetailBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    // Writes the cache file when rows wait for it and the interval passed.
    void OnTimer() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    CRect RowRect(int nRow) const override;

    // Takes one 11014 body; nDraw: 0 nothing to draw, 1 the rows received,
    // 2 the whole pane.
    int DecodeReply(const BYTE* pBody, int nLength);
    BOOL GrowRecords();
    void ClampFirst();
    void UpdateWanted();
    // Asks for more of the newest trades when the page needs them.
    void AskForThePage();
    void ResetRows();
    void DrawRow(CDC* pDC, int nIndex);
    // The place of the page's nSlot-th trade; empty off the page.
    CRect SlotRect(int nSlot) const;
    // Shows the cache file of the trading day when nothing was received.
    BOOL ReadCache();
    // Writes the held rows now when they changed since the last write.
    BOOL FlushCache();
    // The list let go of its first nDrop trades: the rows held and the page
    // move down with them; TRUE when the page's trades had left the list.
    BOOL DropFirstTrades(int nDrop);
    // How many trades a full list moved on by since the rows held were
    // numbered, found from rows of an answer starting at nStart; -1 when
    // they match no rows held.
    int FindListMove(int nStart, const std::vector<TradeDetailRecord>& rows) const;
    const TradeDetailRecord* GetRecord(int nIndex) const;
    // What the page says of the trades a full list let go (empty while the
    // list is not full): nForm 0 the whole sentence with the time the list
    // starts at, 1 a shorter one, 2 without the time; forms that need the
    // first row's time are empty until it is held.
    CString LeftOutNote(int nForm) const;
    // Draws the longest form the rectangle holds, right-aligned.
    void DrawLeftOutNote(CDC* pDC, const CRect& rcNote) const;

public:
    float m_fPreClose = 1.0f;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bRawVolume = FALSE;
    std::unique_ptr<TradeDetailRecord[]> m_pRecords;
    // Counts in 32 bits: the wire's counts are 16-bit, memory need not be.
    int m_nCapacity = 0;
    int m_nCount = -1;
    int m_nCachedFrom = 0;
    int m_nCachedTo = 0;
    int m_nFirst = 0;
    int m_nEnd = 0;
    int m_nPageSize = 0;
    int m_nColumns = 2;
    int m_nRowsPerColumn = 1;
    int m_nHeaderHeight = 16;
    int m_nRowHeight = 8;
    short m_nWanted = 0;
    DWORD m_dwDataID;
    BOOL m_bFromCache = FALSE;
    // The cache file is written at most once in this many milliseconds; rows
    // received in between are written by the next reply after it, by
    // RemoveData, a change of stock or the destructor.
    DWORD m_dwCacheInterval = 1000;
    DWORD m_dwCacheWritten = 0;
    BOOL m_bCacheDirty = FALSE;
    int m_nCacheWrites = 0;

private:
    void Redraw();
    int m_nLastDrawFrom = 0;
    int m_nLastDrawTo = 0;
    // One past the last row of the answer being received (-1 none): its
    // next message goes on from there.
    int m_nAnswerTo = -1;
};

namespace level2_testing {
// Makes the next row allocations fail (TRUE) or succeed again.
void FailTradeRowsAlloc(BOOL bFail);
}  // namespace level2_testing
