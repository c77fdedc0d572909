// XDT (心电图): the close against the market index's close, times 1000; the
// newest bar follows the live index quote.
#pragma once

#include "formula/BarCalc.h"

class CXdtCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    std::unique_ptr<float[]> m_pXdt;
    // The range's last bar is the series' newest, which follows the live
    // quote; an older one (a window far back) reads its own index bar.
    BOOL m_bNewestLast = TRUE;
};
