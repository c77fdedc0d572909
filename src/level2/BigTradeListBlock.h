// The single-stock page's side panel of the stock's big trades of the day
// (request 30015, replies and pushes 30016): time, price, volume with its
// side, newest at the bottom, with a vertical scroll bar. No cache file.
#pragma once

#include <list>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "level2/L2Records.h"

class CBigTradeListBlock : public CBlockBase
{
public:
    CBigTradeListBlock();
    explicit CBigTradeListBlock(long nFullCode);
    ~CBigTradeListBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    CRect RowRect(int nRow) const override;
    void BeginReplay() override;
    void ReplayTo(long nTime) override;

    // Takes one 30016 body into the list.
    void DecodeReply(const BYTE* pBody, int nLength);
    void TakeSnapshot();
    void DrawTradeRow(CDC* pDC, int nIndex, int nPos);
    void DrawTradeList(CDC* pDC, BOOL bErase);

public:
    BOOL m_bFirstReply = TRUE;
    BOOL m_bDragging = FALSE;
    CSkinScrollBar m_scrollBar;
    std::list<BigOrderRecord> m_listTrades;
    std::vector<BigOrderRecord> m_arrShown;
    int m_nReceived = 0;
    int m_nRowHeight = 0;
    short m_nPageRows = 0;
    DWORD m_dwDataID;
    CRect m_rcScroll;
    float m_fPreClose = 1.0f;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bIndex = FALSE;
    int m_nShown = 0;
    // Where the rows' figures stand, fitted to the rows shown at each draw.
    struct Columns
    {
        int nTimeForm = 2;  // 2 with seconds, 1 hours and minutes, 0 left out
        BOOL bPrice = TRUE;
        int nPriceRight = 0, nPriceWidth = 0;
        int nVolumeRight = 0, nVolumeWidth = 0;
    };
    Columns m_columns;

    // During a replay: the moment it shows (HHMMSS, 0 before its first
    // record); the list shows the trades done by then.
    long m_nReplayMoment = 0;

private:
    BOOL IsShown(const BigOrderRecord& r) const;
    // Where the shown trade nIndex is drawn when the list starts at nPos.
    CRect TradeRowRect(int nIndex, int nPos) const;
    void FitColumns(CDC* pDC, int nPos);
    void Redraw();
    void UpdateScroll();
};
