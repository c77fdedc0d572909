// DPLX: the stock's close against its market index's close, scaled so that
// the best ratio of the last 300 bars is 100, with two smoothings.
#pragma once

#include "formula/BarCalc.h"

class CDplxCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    std::unique_ptr<float[]> m_pDplx;
    std::unique_ptr<float[]> m_pDplxEma5;
    std::unique_ptr<float[]> m_pDplxEma10;
};
