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
};

class CIndexTrendBlock : public CBlockBase
{
public:
    CIndexTrendBlock() = default;

    // The page kind; -1 is the single index of the block's stock.
    int m_nPageKind = 0;
};

// Copies a quote list's sector context (type mask, class, name, sort field
// and direction) into a page's sector.
void CopySectorContext(CStockGroup& dst, const CStockGroup& src);
