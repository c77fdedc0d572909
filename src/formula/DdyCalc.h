// DDY and DDYV: like CDdxCalc, with its own capital guard.
#pragma once

#include "formula/BarCalc.h"

class CDdyCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    static void SetCapitalGuard(float fCapital);
    static float GetCapitalGuard();

    std::unique_ptr<float[]> m_pDdy;
    std::unique_ptr<float[]> m_pDdyv;
};
