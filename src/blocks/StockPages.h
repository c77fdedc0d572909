// The two pages a quote list opens, as far as the list needs them: the
// single-stock chart page and the market-index page. The charts themselves
// live with the intraday subsystem; these carry the stock and the sector
// context the list hands over.
#pragma once

#include "blocks/BlockBase.h"
#include "data/StockGroup.h"

class CPicBlock : public CBlockBase
{
public:
    CPicBlock() = default;

    // The sector walked while a Shenzhen stock (full code above 999999) is
    // shown, and the one for Shanghai stocks.
    CStockGroup m_groupSZ;
    CStockGroup m_groupSH;
    // 0 the intraday chart, 1 the K-line chart, other values the
    // flow-statistics block.
    short m_nChartMode = 0;
};

class CIndexTrendBlock : public CBlockBase
{
public:
    CIndexTrendBlock() = default;

    // The page kind; -1 is the single index of the block's stock.
    int m_nPageKind = 0;
    // The index shown: 1 the Shanghai composite, 11 the Shenzhen component
    // index, 20 the CY index; 0 the default.
    int m_nIndexChoice = 0;
};

// The individual-stock composite page (screen 5): the stock is m_nStockId.
class CStockPageBlock : public CBlockBase
{
public:
    CStockPageBlock() = default;
};

// Copies a quote list's sector context (type mask, class, name, sort field
// and direction) into a page's sector.
void CopySectorContext(CStockGroup& dst, const CStockGroup& src);
