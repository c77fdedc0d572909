/*
 * Clips bar ranges to the allocated series and smooths one series into another in a single forward
 * pass.
 */
#include "formula/BarCalc.h"

#include <algorithm>

CBarCalc::~CBarCalc() = default;

bool CBarCalc::ClipRange(int& nStart, int& nEnd) const
{
    if (!m_pBars)
        return false;
    nStart = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nCapacity);
    return nStart < nEnd;
}

void EMASmooth(float* pOut, const float* pIn, int nStart, int nEnd, int N)
{
    if (!pOut || !pIn || nStart < 0 || nEnd <= nStart)
        return;
    int i = nStart;
    if (nEnd - nStart >= 2) {
        pOut[i] = pIn[i];
        i++;
    }
    for (; i < nEnd; i++) {
        // Bar 0 has no earlier output, so its input stands in: with N = 5, (4x + 2x) / 6 = x.
        float prev = i > 0 ? pOut[i - 1] : pIn[0];
        pOut[i] = ((N - 1) * prev + 2 * pIn[i]) / (N + 1);
    }
}
