// The four panes of the flow-statistics block: the grid of time slots by
// price bins coloured by net buying, the net volume per slot, the five-row
// table per slot and the buy and sell volume per price bin. Each reads its
// data from the owning block.
#pragma once

#include "blocks/BlockBase.h"

class CFlowStatBlock;

class CFlowGridPane : public CBlockBase
{
public:
    CFlowGridPane();
    ~CFlowGridPane() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    // High and low over all trades, widened when the range is too narrow.
    void ComputeRange();
    int PriceToBin(float fPrice) const;
    float YToPrice(int y) const;
    void DrawCells(CDC* pDC);
    void DrawCursor(CDC* pDC);
    // The colour of a cell's net volume (in units): buy colours above 0,
    // sell colours at 0 and below.
    COLORREF NetColor(int nNet) const;

public:
    CFlowStatBlock* m_pOwner = nullptr;
    int m_t1 = 100, m_t2 = 200, m_t3 = 300;
    float m_fHigh = 0, m_fLow = 0;
    COLORREF m_crBuy[4];
    COLORREF m_crSell[4];
};

class CFlowNetBarPane : public CBlockBase
{
public:
    ~CFlowNetBarPane() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void ComputeMax();
    int NetToY(int nValue) const;
    int YToValue(int y) const;
    void DrawCursor(CDC* pDC);

public:
    CFlowStatBlock* m_pOwner = nullptr;
    int m_nMax = 0;
    int m_nLower = 0;
};

class CFlowTablePane : public CBlockBase
{
public:
    ~CFlowTablePane() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // The text of row k (0-4) for a slot's totals.
    static CString CellText(int k, int nBuy, int nSell, int nBuyCount, int nSellCount, int nUnit);

public:
    CFlowStatBlock* m_pOwner = nullptr;
    int m_nRows = 5;
    int m_nRowHeight = 0;
};

class CFlowPriceBarPane : public CBlockBase
{
public:
    ~CFlowPriceBarPane() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void ComputeMax();
    int XToValue(int x) const;
    // The bar length of a volume (0 for none, at least 1 for a positive one).
    float BarLength(int nVolume) const;
    void DrawCursor(CDC* pDC);

public:
    CFlowStatBlock* m_pOwner = nullptr;
    int m_nMax = 0;
    int m_nLower = 0;
};

// A dashed line, nDash pixels drawn and nGap left out, in the current pen.
void DrawDashedLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2);
