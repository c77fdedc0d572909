// What the pages of this library ask of the charts, which live in a higher
// library: the application installs a factory that makes a stock's intraday
// or K-line chart, and the pages of the pages library that blocks here
// open. Without one installed the pages show nothing and open nothing.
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
    // The radar window's intraday chart: pane mode 7 under the header cells
    // name, last price, change and total volume; by default the stock's
    // intraday chart.
    virtual CBlockBase* CreateRadarMinuteChart(int nFullCode) { return CreateStockChart(nFullCode, FALSE); }
    // The single-stock page was given a stock: the stock's F10 index is
    // fetched (emptied for an index, which has none).
    virtual void OnStockPageStock(int nFullCode, BOOL bIndex) { (void)nFullCode, (void)bIndex; }
    // The market-index page of a kind (nFullCode -1: the index the kind
    // names) and the composite stock page, owned by the caller; NULL when
    // none can be made.
    virtual CBlockBase* CreateIndexPage(int nKind, int nFullCode) { (void)nKind, (void)nFullCode; return nullptr; }
    virtual CBlockBase* CreateCompositePage(int nFullCode) { (void)nFullCode; return nullptr; }
};

// The installed factory, or NULL.
CChartFactory* GetChartFactory();
void SetChartFactory(CChartFactory* pFactory);

// Shows the market-index page of the kind (and index, -1 for the kind's
// own) or the composite page of a stock as the view's screen; FALSE when no
// factory or no view is there.
BOOL ShowIndexPage(int nKind, int nFullCode);
BOOL ShowCompositePage(int nFullCode);
