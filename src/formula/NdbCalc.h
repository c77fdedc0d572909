// NDB (脑电波): an accumulation of where each bar closes within its range,
// with the previous close standing in for the high or low on limit moves.
#pragma once

#include "formula/BarCalc.h"

class CNdbCalc : public CIndexBarCalc
{
public:
    void Alloc();
    void Clear();
    // Works over nRangeFirst .. nRangeEnd - 1.
    void Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd);

    std::unique_ptr<float[]> m_pNdb;
};
