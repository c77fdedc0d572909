/*
 * Fills the range from index bars looked up by date, except that a newest last bar takes the live
 * quote; the first two arguments are ignored.
 */
#include "formula/XdtCalc.h"

void CXdtCalc::Alloc() { AllocSeries(m_pXdt); }

void CXdtCalc::Clear() { ClearSeries(m_pXdt); }

void CXdtCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    if (!m_pXdt || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    CFormulaHost& host = GetFormulaHost();
    const BOOL bShanghai = UsesShanghaiIndex();
    const int nLast = nRangeEnd - 1;
    // Bars read from their index bars: all but a newest last one.
    const int nOwnEnd = m_bNewestLast ? nLast : nRangeEnd;
    auto repeat = [&](int i) {
        // The range's first bar has no predecessor to copy here, so its element stays untouched.
        if (i > nRangeFirst)
            m_pXdt[i] = m_pXdt[i - 1];
    };
    for (int i = nRangeFirst; i < nOwnEnd; i++) {
        FormulaBar ib;
        if (host.FindIndexBar(bShanghai, m_pBars[i].date, ib) && ib.close > 0)
            m_pXdt[i] = m_pBars[i].close / ib.close * 1000;
        else
            repeat(i);
    }
    if (!m_bNewestLast)
        return;
    float fIndex = 0;
    // Without a usable quote the newest bar repeats the value just computed before it.
    if (host.GetLastPrice(bShanghai ? kShanghaiIndexCode : kShenzhenIndexCode, fIndex) && fIndex != 0)
        m_pXdt[nLast] = m_pBars[nLast].close / fIndex * 1000;
    else
        repeat(nLast);
}
