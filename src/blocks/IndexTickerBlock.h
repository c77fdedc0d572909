// The permanent strip at the bottom of the main view: a row of index quote
// entries (one per configured index, section Indexs of "TVORK.ini"), and
// below it the broadcast pane, the big-order alert list and the indicator
// list panel of the other subsystems, which the application makes for it.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

class CIndexQuoteBlock;

// A pane the ticker strip hosts: it lays itself out short (0) or tall (1).
class CTickerPane : public CBlockBase
{
public:
    int m_nLayoutFlag = 0;
};

// Height of the entry row.
constexpr int TICKER_ROW_HEIGHT = 25;

class CIndexTickerBlock : public CBlockBase
{
public:
    // Reads the entries from the settings and makes them.
    CIndexTickerBlock();
    ~CIndexTickerBlock() override;

    // (Re)makes the panes and the big-order pane.
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void Data(BOOL bDraw) override;
    void OnTimer() override;
    // Yesterday's index values and big-order events go; the events are asked
    // for again.
    void OnNewTradeDay() override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    // TRUE makes the strip short.
    void SetShortStrip(BOOL bShort) { m_bTall = !bShort; }
    // Every entry starts the trading day afresh (the view's 09:10:00).
    void ClearIndexValues();

public:
    CTickerPane* m_pBroadcast = nullptr;
    CTickerPane* m_pIndexList = nullptr;
    CBlockBase* m_pBigOrderAlert = nullptr;
    int m_nIndexCount = 0;
    std::vector<CIndexQuoteBlock*> m_arIndexBlocks;
    // The market statistics of Shanghai and Shenzhen, not shown: they keep
    // the index day-bar stores' advancing and declining counts of the day
    // current on every screen (the breadth formulas read today's from there).
    std::vector<CIndexQuoteBlock*> m_arBreadthBlocks;
    BOOL m_bTall = FALSE;

private:
    void DeletePanes();
};
