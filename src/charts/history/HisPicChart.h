// The compact K-line chart of the pages: the price pane alone, no period
// strip, no drawing tools, settings read but never written.
#pragma once

#include "charts/history/HisPic.h"

class CHisPicChart : public CHisPic
{
public:
    CHisPicChart();
    explicit CHisPicChart(int nFullCode);
    ~CHisPicChart() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LoadSettings(BOOL bDefault) override;
    // The small chart reads the panes of its own count and never the kind;
    // what the user changes on it is its own.
    void ReadKindAndCount() override {}
    BOOL StoresStack() const override { return FALSE; }
    void LayoutSubCharts() override;
};
