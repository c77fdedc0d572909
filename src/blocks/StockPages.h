// The two pages a quote list and the main view open, as far as they need
// them: the single-stock chart page and the market-index page. The charts
// themselves live with the intraday subsystem; these carry the stock, the
// chart choices and the sector context that the openers hand over.
#pragma once

#include "blocks/BlockBase.h"
#include "data/StockGroup.h"

class CPicBlock : public CBlockBase
{
public:
    CPicBlock() = default;

    // 0 the intraday chart, 1 the K-line chart.
    short m_nChartMode = 0;
    // 1 for the pages of 五彩K线 and Tavrin三绝.
    int m_bSpecial = 0;
    short m_nViewTab = 0;
    // The Level-2 pane shown (0-4).
    short m_nL2Pane = 0;
    // The sector walked while a Shenzhen stock (full code above 999999) is
    // shown, and the one for Shanghai stocks.
    CStockGroup m_group1;
    CStockGroup m_group2;
    // The main chart and its place, and the side panel; none on this page
    // yet.
    CBlockBase* m_pMainChart = nullptr;
    CRect m_rcChart;
    CBlockBase* m_pSidePanel = nullptr;
};

class CIndexTrendBlock : public CBlockBase
{
public:
    CIndexTrendBlock() = default;

    // What the page shows: -1 the intraday chart of the page's index, -2 its
    // K-line chart, 0-22 the index views, or a list type of the keyboard codes.
    int m_nView = 0;
};

// Copies a quote list's sector context (type mask, class, name, sort field
// and direction) into a page's sector.
void CopySectorContext(CStockGroup& dst, const CStockGroup& src);
