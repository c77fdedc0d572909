// The charts the pages of the block library ask for: the application's
// chart factory, installed by the main view while it exists.
#pragma once

#include "blocks/ChartFactory.h"

class CAppChartFactory : public CChartFactory
{
public:
    CAppChartFactory();
    ~CAppChartFactory() override;
    CBlockBase* CreateStockChart(int nFullCode, BOOL bKLine) override;
    CBlockBase* CreateRadarMinuteChart(int nFullCode) override;
    void OnStockPageStock(int nFullCode, BOOL bIndex) override;
    CBlockBase* CreateIndexPage(int nKind, int nFullCode) override;
    CBlockBase* CreateCompositePage(int nFullCode) override;
};
