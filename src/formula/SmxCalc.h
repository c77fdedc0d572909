// SMX (生命线): a life line extrapolated from 10-bar means of the closes.
#pragma once

#include "formula/BarCalc.h"

class CSmxCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    std::unique_ptr<float[]> m_pSmx;
};
