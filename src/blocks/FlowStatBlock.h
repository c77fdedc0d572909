// How one stock's day of trading splits into active buying and selling over
// time and price: all the day's trades (request 30009, standing), grouped
// into time slots of 1, 5 or 30 minutes and price bins, drawn in four panes
// (grid, price bars, net volume, table) with a time axis, the stock's name
// and a legend. The pointer shows time and value tips; the keyboard scrolls
// the slots, changes the slot length and moves a crosshair.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

class CFlowGridPane;
class CFlowNetBarPane;
class CFlowPriceBarPane;
class CFlowTablePane;

constexpr WORD MSG_DAY_TRADES = 30009;
constexpr WORD MSG_DAY_TRADES_REPLY = 30010;
constexpr int FLOW_RECORD_SIZE = 24;
constexpr int FLOW_SLOT_WIDTH = 50;
constexpr int FLOW_BIN_HEIGHT = 15;

struct FlowTick
{
    int nTime = 0;     // HHMMSS
    float fPrice = 0;
    float fVolume = 0;
    int nSide = 0;     // 2 buy, 1 sell
};

struct FlowSlot
{
    explicit FlowSlot(int nBins = 0)
        : fPrice(nBins, 0.0f), nBuyVolume(nBins, 0), nSellVolume(nBins, 0), nBuyCount(nBins, 0), nSellCount(nBins, 0)
    {
    }
    int nStartTime = 0;
    std::vector<float> fPrice;  // last price seen in the bin; 0 none
    std::vector<int> nBuyVolume;
    std::vector<int> nSellVolume;
    std::vector<int> nBuyCount;
    std::vector<int> nSellCount;
};

class CFlowStatBlock : public CBlockBase
{
public:
    CFlowStatBlock();
    ~CFlowStatBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void MouseMove(CPoint pt) override;
    // A new standing request (a new serial each time).
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;

    // Takes one 30010 reply body of nLength bytes; TRUE when it recomputed
    // the statistics (the caller then draws).
    BOOL DecodeReply(const BYTE* pBody, int nLength);
    // Recomputes range, slots, totals and maxima from the trades.
    void Recompute();
    void Reset();
    void BuildSlots();
    void SumSlots();
    void SumBins();
    void ClampWindow();
    BOOL IsNewSlot(const FlowSlot& slot, int nTime) const;
    int XToSlot(int x) const;
    int SlotToX(int i) const;
    // A slot's buy volume less its sell volume, held within ±INT_MAX (the
    // volumes come from the peer).
    int SlotNet(size_t i) const;
    // The volume unit: 1000 for indexes and bonds, else 100.
    int Unit() const { return m_bThousandUnit ? 1000 : 100; }
    void Redraw();
    void DrawTimeAxis(CDC* pDC, BOOL bErase);
    void DrawCursor(CDC* pDC);
    void DrawNameAndLegend(CDC* pDC);
    // The day's first-reply flag: the next reply replaces the trades.
    BOOL IsWaitingFirstReply() const { return m_bNewRequest; }

public:
    std::vector<FlowTick> m_ticks;
    std::vector<FlowSlot> m_slots;
    // Per slot, summed over the bins: buy and sell volume, buy and sell count.
    std::vector<int> m_slotBuy, m_slotSell, m_slotBuyCount, m_slotSellCount;
    // Per bin, summed over the slots.
    std::vector<int> m_binBuy, m_binSell;
    CFlowGridPane* m_pGridPane;
    CFlowPriceBarPane* m_pPriceBarPane;
    CFlowNetBarPane* m_pNetBarPane;
    CFlowTablePane* m_pTablePane;
    int m_nTotal = 0;
    short m_nFirstSlot = 0;
    short m_nEndSlot = 0;
    short m_nSlotCapacity = 0;
    short m_nCursor = -1;
    short m_nCursorY = 0;
    // 32 bits: a busy stock trades more than 32767 times a day.
    int m_nReceived = 0;
    int m_nSlotWidth = FLOW_SLOT_WIDTH;
    int m_nBinHeight = FLOW_BIN_HEIGHT;
    int m_nBins = 0;
    int m_nSlotCount = 0;
    BOOL m_bThousandUnit = FALSE;
    BOOL m_bCursorMode = FALSE;
    CRect m_rcTime, m_rcGrid, m_rcPriceBar, m_rcNetBar, m_rcTable;
    int m_nSlotMinutes = 1;
    DWORD m_dwDataID = 0;

private:
    // Moves the pointer to the cursor's slot and takes its y as the cursor y.
    void PointAtCursor();
    void ShowTips(CPoint pt);
};
