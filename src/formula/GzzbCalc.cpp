/*
 * Flags each bar that beats the market index and keeps a running count of the flags; Alloc must
 * come before Calc, which returns at once without its arrays.
 */
#include "formula/GzzbCalc.h"

#include <algorithm>

void CGzzbCalc::Alloc()
{
    AllocSeries(m_pBeat);
    AllocSeries(m_pGzzb);
}

void CGzzbCalc::Clear()
{
    ClearSeries(m_pBeat);
    ClearSeries(m_pGzzb);
}

void CGzzbCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    if (!m_pBeat || !m_pGzzb || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    CFormulaHost& host = GetFormulaHost();
    const BOOL bShanghai = UsesShanghaiIndex();
    float fPrevClose = 0, fPrevIndex = 0;
    float fSum = 0;
    for (int i = nRangeFirst; i < nRangeEnd; i++) {
        FormulaBar ib;
        float fIndex = host.FindIndexBar(bShanghai, m_pBars[i].date, ib) ? ib.close : 0.0f;
        float fClose = m_pBars[i].close;
        // The range's first bar has no predecessor, so it never counts; these tests also prevent
        // division by zero.
        bool bBeat = fPrevClose >= 0.001f && fPrevIndex >= 0.001f &&
                     fClose / fPrevClose - fIndex / fPrevIndex >= 0.001f;
        m_pBeat[i] = bBeat ? 1.0f : 0.0f;
        fPrevClose = fClose;
        fPrevIndex = fIndex;
        // The sum over the last 100 bars of the range.
        fSum += m_pBeat[i];
        // At nRangeFirst + 100 the first flag drops out, leaving exactly 100.
        if (i - 100 >= nRangeFirst)
            fSum -= m_pBeat[i - 100];
        m_pGzzb[i] = fSum;
    }
}
