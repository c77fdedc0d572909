// The volume-price flow: the square root of the volume times the close's
// distance from the bar's middle price, smoothed twice.
#pragma once

#include "formula/BarCalc.h"

class CVolPriceFlowCalc : public CBarCalc
{
public:
    void Alloc();
    void Clear();
    void Calc(int nStart, int nEnd);

    std::unique_ptr<float[]> m_pFlow;
    std::unique_ptr<float[]> m_pFlowEma1;
    std::unique_ptr<float[]> m_pFlowEma2;
};
