/*
 * Evaluates a private copy of the indicator over the given bars, then reads one bar of one line,
 * leaving the caller's definition untouched.
 */
#include "formula/IndicatorValue.h"

#include "formula/IndicatorDef.h"

BOOL CalcIndicatorLineValue(const CIndicatorDef& source, int nFullCode, const FormulaBar* pBars, int nBarCount,
                            const CString& strLine, int nBack, double& dValue)
{
    dValue = 0;
    if (nBack < 0)
        nBack = 0;
    if (!pBars || nBarCount <= 0 || nBack >= nBarCount)
        return FALSE;
    CIndicatorDef def;
    def.CopyFrom(source);
    def.m_nFullCode = nFullCode;
    def.m_pBars = pBars;
    def.m_nBarCount = nBarCount;
    def.m_nFirst = 0;
    def.m_nEnd = nBarCount;
    // Needed before the run, which skips lines that have no value array.
    def.SetBarCount(nBarCount);
    if (!def.RunIndicator(0, nBarCount - 1))
        return FALSE;
    const CIndicatorLine* pLine = def.FindLine(strLine);
    // With 100 bars, nBack 0 gives index 99 and nBack 99 index 0.
    const int i = nBarCount - nBack - 1;
    if (!pLine || !pLine->m_bValid || !pLine->m_pValues || i < pLine->m_nLineFirst || i >= pLine->m_nLineEnd)
        return FALSE;
    dValue = pLine->m_pValues[i];
    return TRUE;
}
