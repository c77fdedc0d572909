/*
 * Calc first finds the best stock-to-index ratio near the end of the owner's range, then writes
 * start to end scaled by it, and finally smooths those same bars.
 */
#include "formula/DplxCalc.h"

#include <algorithm>

void CDplxCalc::Alloc()
{
    AllocSeries(m_pDplx);
    AllocSeries(m_pDplxEma5);
    AllocSeries(m_pDplxEma10);
}

void CDplxCalc::Clear()
{
    ClearSeries(m_pDplx);
    ClearSeries(m_pDplxEma5);
    ClearSeries(m_pDplxEma10);
}

void CDplxCalc::Calc(int nStart, int nEnd, int nRangeFirst, int nRangeEnd)
{
    if (!m_pDplx || !m_pDplxEma5 || !m_pDplxEma10 || !ClipRange(nStart, nEnd))
        return;
    CFormulaHost& host = GetFormulaHost();
    const BOOL bShanghai = UsesShanghaiIndex();
    auto indexClose = [&](int i, float& fClose) {
        FormulaBar ib;
        // A zero index close counts as missing, which keeps it out of the divisions below.
        if (!host.FindIndexBar(bShanghai, m_pBars[i].date, ib) || ib.close == 0)
            return false;
        fClose = ib.close;
        return true;
    };

    nRangeFirst = std::max(nRangeFirst, 0);
    nRangeEnd = std::min(nRangeEnd, m_nCapacity);
    float fBest = 0;
    // A range of 0 to 1000 scans bars 700 to 999.
    for (int i = std::max(nRangeFirst, nRangeEnd - 300); i < nRangeEnd; i++) {
        float ic;
        if (indexClose(i, ic))
            fBest = std::max(fBest, m_pBars[i].close / ic);
    }
    if (fBest != 0) {
        for (int i = nStart; i < nEnd; i++) {
            float ic;
            if (indexClose(i, ic))
                m_pDplx[i] = m_pBars[i].close / ic * 100 / fBest;
            else
                m_pDplx[i] = i > 0 ? m_pDplx[i - 1] : 0.0f;
        }
    }
    EMASmooth(m_pDplxEma5.get(), m_pDplx.get(), nStart, nEnd, 5);
    EMASmooth(m_pDplxEma10.get(), m_pDplx.get(), nStart, nEnd, 10);
}
