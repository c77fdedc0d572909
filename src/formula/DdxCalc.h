// DDX and DDXV: the big-order figures carried by the bars, copied only while
// the history chart has set its stock's circulating capital.
#pragma once

#include "formula/BarCalc.h"

class CDdxCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    // The process-wide capital guard: 0 stops the copying.
    static void SetCapitalGuard(float fCapital);
    static float GetCapitalGuard();

    std::unique_ptr<float[]> m_pDdx;
    std::unique_ptr<float[]> m_pDdxv;
};
