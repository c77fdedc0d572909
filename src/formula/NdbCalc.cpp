/*
 * Keeps a running sum: the first bar of the clipped range seeds it afresh, later bars add to the
 * sum before them.
 */
#include "formula/NdbCalc.h"

void CNdbCalc::Alloc() { AllocSeries(m_pNdb); }

void CNdbCalc::Clear() { ClearSeries(m_pNdb); }

void CNdbCalc::Calc(int, int, int nRangeFirst, int nRangeEnd)
{
    if (!m_pNdb || !ClipRange(nRangeFirst, nRangeEnd))
        return;
    const FormulaBar* b = m_pBars;
    m_pNdb[nRangeFirst] = 2 * b[nRangeFirst].close - b[nRangeFirst].high - b[nRangeFirst].low;
    for (int i = nRangeFirst + 1; i < nRangeEnd; i++) {
        float c = b[i].close, p = b[i - 1].close;
        float v;
        // After a close of 10, closes above about 10.98 come here.
        if (c > 1.098f * p)
            v = 2 * c - b[i].high - p;  // limit up
        else if (c > 0.89f * p && c < 0.902f * p)
            v = 2 * c - b[i].low - p;  // limit down
        else
            v = 2 * c - b[i].high - b[i].low;
        m_pNdb[i] = m_pNdb[i - 1] + v;
    }
}
