// The tower line (宝塔线): a red or black box per bar between the tower value
// and the upper or lower value, following the closes.
#pragma once

#include "formula/BarCalc.h"

class CTwrCalc : public CBarCalc
{
public:
    enum : BYTE { TWR_BLACK = 0, TWR_RED = 1 };

    void Alloc();
    void Clear();
    void Calc(int nStart, int nEnd);

    std::unique_ptr<BYTE[]> m_pColour;
    std::unique_ptr<float[]> m_pUpper;
    std::unique_ptr<float[]> m_pLower;
    std::unique_ptr<float[]> m_pTower;
};
