// What the pages of this library ask of the charts, which live in a higher
// library: the application installs a factory that makes a stock's intraday
// or K-line chart. Without one installed the pages show nothing.
#pragma once

#include "platform/WinTypes.h"

class CBlockBase;

class CChartFactory
{
public:
    virtual ~CChartFactory() = default;
    // The intraday chart (bKLine FALSE) or the K-line chart of a stock, owned
    // by the caller; NULL when none can be made.
    virtual CBlockBase* CreateStockChart(int nFullCode, BOOL bKLine) = 0;
    // The single-stock page was given a stock: the stock's F10 index is
    // fetched (emptied for an index, which has none).
    virtual void OnStockPageStock(int nFullCode, BOOL bIndex) { (void)nFullCode, (void)bIndex; }
};

// The installed factory, or NULL.
CChartFactory* GetChartFactory();
void SetChartFactory(CChartFactory* pFactory);
