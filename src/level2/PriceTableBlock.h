// How a stock's day of volume spreads over the prices it traded at (分价表):
// the paged table of price levels (CPriceTableBlock) and the single-stock
// page's histogram panel (CPriceBarBlock) with a bar per level split into
// its buy part, and a details box for the level under the mouse. Both keep a
// standing request (11025, replies and pushes 11026) and share the ".pv"
// cache file of the trading day.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "level2/L2Records.h"

class CPriceTableBlock : public CBlockBase
{
public:
    CPriceTableBlock();
    ~CPriceTableBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    CRect RowRect(int nRow) const override;

    // Merges the cache file of the trading day into the levels.
    BOOL ReadCache();
    BOOL WriteCache();
    // Merges one 11026 body; the indexes of updated levels on the page go to
    // pUpdated; TRUE when a level was inserted before the page's end.
    BOOL MergeReply(const BYTE* pBody, int nLength, BOOL bSkipNegative, std::vector<int>* pUpdated, BOOL& bDecoded);
    void ClearLevels();
    void DrawRow(CDC* pDC, int nIndex);
    // The place of the page's nSlot-th level; empty off the page.
    CRect SlotRect(int nSlot) const;
    int GetLevelCount() const { return static_cast<int>(m_arrLevels.size()); }

public:
    float m_fPreClose = 1.0f;
    BOOL m_bThreeDecimals = FALSE;
    BOOL m_bRawVolume = FALSE;
    std::vector<PriceVolLevel> m_arrLevels;
    int m_nFirst = 0;
    int m_nEnd = 0;
    int m_nPageSize = 0;
    int m_nColumns = 4;
    int m_nRowsPerColumn = 1;
    int m_nHeaderHeight = 16;
    int m_nRowHeight = 8;
    DWORD m_dwDataID;
    // Set until the pointer picks a level: the details box shows the level
    // of the last price.
    BOOL m_bPickLastPrice = FALSE;

protected:
    void Redraw();
    // The stock's display options: three-decimal prices, and volumes as
    // received (an index or a bond counts hands) or in shares.
    void TakeStockKind();
    // A level's volume in hands.
    float InHands(float fVolume) const;
};

class CPriceBarBlock : public CPriceTableBlock
{
public:
    explicit CPriceBarBlock(long nFullCode);
    ~CPriceBarBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;

    void DrawContent(CDC* pDC, BOOL bErase);
    void DrawTitle(CDC* pDC);
    void DrawList(CDC* pDC);
    void DrawListRow(CDC* pDC, int nIndex, int nPos);
    // The nPlace-th row of the list as shown (0 the top one).
    CRect ListRowRect(int nPlace) const;
    CRect RowRect(int nRow) const override;
    void DrawDetails(CDC* pDC);
    // A level's price as the list writes it.
    CString ListPriceText(float fPrice) const;
    // The bar's buy part of a level and its share of the day's volume (%).
    // Where the share figure goes on its bar: centred, unless that puts
    // it across the split of the two colours (a digit half of each reads
    // wrong); then in the part that holds it, or on a box of the larger
    // part's colour.
    static CRect ShareTextBox(CDC* pDC, const CString& strShare, const CRect& rcBar, const CRect& rcBuy);
    static CRect ComputeBar(const CRect& rcBar, const PriceVolLevel& level, float fTotal, float& fShare);
    float TotalVolume() const;

public:
    CRect m_rcList;
    CRect m_rcScroll;
    CRect m_rcDetails;
    float m_fPickPrice = 0;
    float m_fPickVolume = 0;
    float m_fPickBuyVolume = 0;
    CSkinScrollBar m_scrollBar;
    int m_nListRows = 0;
    BOOL m_bDragging = FALSE;
    // The widths of the list's price and volume columns, set before the rows
    // are drawn: at least a stock's, wider when the day's figures need it.
    int m_nPriceColumn = 0;
    int m_nVolumeColumn = 0;
    // The bar of each drawn level, by level index; empty rectangles elsewhere.
    std::vector<CRect> m_rcHits;
};

// The last price the ten-level quote panel drew and the stock it drew it
// for, for the histogram's details box.
float GetL2LastPrice();
void SetL2LastPrice(float fPrice, int nFullCode);
// A stock's last price: as its ten-level panel last drew it, else its record's.
float GetL2LastPriceOf(int nFullCode);
