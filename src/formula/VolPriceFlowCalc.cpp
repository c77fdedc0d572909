/*
 * Computes a raw flow per bar, then runs two 18-bar EMA passes, the second reading the first's
 * output, so their order matters.
 */
#include "formula/VolPriceFlowCalc.h"

#include <cmath>

void CVolPriceFlowCalc::Alloc()
{
    AllocSeries(m_pFlow);
    AllocSeries(m_pFlowEma1);
    AllocSeries(m_pFlowEma2);
}

void CVolPriceFlowCalc::Clear()
{
    ClearSeries(m_pFlow);
    ClearSeries(m_pFlowEma1);
    ClearSeries(m_pFlowEma2);
}

void CVolPriceFlowCalc::Calc(int nStart, int nEnd)
{
    if (!m_pFlow || !m_pFlowEma1 || !m_pFlowEma2 || !ClipRange(nStart, nEnd))
        return;
    for (int i = nStart; i < nEnd; i++) {
        const FormulaBar& b = m_pBars[i];
        float m = (b.open + b.close) / 2;
        // With a middle price of 0 the division is skipped and the stored flow stays as it was.
        if (m != 0)
            m_pFlow[i] = std::sqrt(std::fabs(b.volume)) * (b.close - m) / m;
    }
    EMASmooth(m_pFlowEma1.get(), m_pFlow.get(), nStart, nEnd, 18);
    EMASmooth(m_pFlowEma2.get(), m_pFlowEma1.get(), nStart, nEnd, 18);
}
