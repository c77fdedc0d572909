// GZZB: how many of the last 100 bars beat the market index by at least 0.1 %.
#pragma once

#include "formula/BarCalc.h"

class CGzzbCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    std::unique_ptr<float[]> m_pBeat;
    std::unique_ptr<float[]> m_pGzzb;
};
