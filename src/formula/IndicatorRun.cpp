// Running an indicator's lines over its bound bars.
#include <algorithm>
#include <new>

#include "formula/FormulaEngine.h"
#include "formula/FormulaInterpreter.h"
#include "formula/FormulaProgram.h"
#include "formula/IndicatorDef.h"

using namespace formula;

namespace {

// Indicators nested through "NAME#LINE" deeper than this are not followed.
constexpr int kMaxNesting = 64;

int ChainDepth(const FormulaEvalChain* p)
{
    int n = 0;
    for (; p; p = p->pParent)
        n++;
    return n;
}

// KDJ texts are written with SMA's weight as a third argument ",M", which the
// evaluator does not take: the whole argument M is removed (not the ",M" at
// the start of a longer name such as ",MA(" or ",M1").
void RemoveKdjWeight(CString& strExpr)
{
    if (strExpr.Find("SMA") < 0)
        return;
    std::string& s = strExpr.str();
    for (size_t i = 0; i + 1 < s.size();) {
        if (s[i] == ',' && s[i + 1] == 'M' && (i + 2 == s.size() || IsFactorEnd(s[i + 2])))
            s.erase(i, 2);
        else
            i++;
    }
}

CString WithoutLineBreaks(const CString& s)
{
    CString out(s);
    out.Remove('\r');
    out.Remove('\n');
    return out;
}

}  // namespace

int CIndicatorDef::EvalLine(CIndicatorLine* pLine, const CString& strText, float* pValues, int nValues,
                            int& nFirst, int& nLast, int& nMode, const FormulaEvalChain* pChain)
{
    const bool bSeriesAllowed = (nMode & FORMULA_SERIES_ALLOWED) != 0;
    nMode &= ~FORMULA_SERIES_RESULT;
    if (ChainDepth(pChain) > kMaxNesting)
        return FORMULA_ERR_NAME;

    int limit = 0;
    int err = CheckText(strText.GetString(), strText.GetLength(), limit);
    if (err)
        return err;
    if (nFirst > nLast)
        return FORMULA_ERR_RANGE;

    std::shared_ptr<const CFormulaProgram> pProgram;
    if (m_evalMode == FormulaEvalMode::Program) {
        // The parsed form is kept by the line while its text stays the same.
        if (pLine && pLine->m_pProgram && pLine->m_strProgramText == strText.str() &&
            pLine->m_pProgram->SeriesAllowed() == bSeriesAllowed) {
            pProgram = pLine->m_pProgram;
        } else {
            pProgram = CFormulaProgram::Compile(strText.GetString(), strText.GetLength(), bSeriesAllowed);
            if (pLine) {
                pLine->m_pProgram = pProgram;
                pLine->m_strProgramText = strText.str();
            }
        }
    }

    CFormulaEngine engine(*this, std::max({m_nBarCount, nLast + 1, 1}), pChain);
    engine.SetRange({nFirst, nLast});
    FVal out;
    err = pProgram ? pProgram->Run(engine, out)
                       : CFormulaInterpreter(engine, strText.GetString(), limit).Run(bSeriesAllowed, out);
    if (err)
        return err;
    FRange r = engine.Range();
    nFirst = r.first;
    nLast = r.last;
    if (out.series) {
        nMode |= FORMULA_SERIES_RESULT;
        int f = std::max(r.first, 0);
        int l = std::min({r.last, nValues - 1, engine.Length() - 1});
        if (pValues && f <= l)
            std::copy(out.p + f, out.p + l + 1, pValues + f);
    } else if (pValues && nValues > 0) {
        pValues[0] = out.p[0];
    }
    return FORMULA_OK;
}

int CIndicatorDef::EvalExpression(const CString& strText, float* pValues, int nValues, int& nFirst, int& nLast,
                                  int& nMode)
{
    FormulaEvalChain link{&m_strName, nullptr};
    return EvalLine(nullptr, strText, pValues, nValues, nFirst, nLast, nMode, &link);
}

BOOL CIndicatorDef::RunIndicator(int nFirst, int nLast) { return RunIndicatorIn(nFirst, nLast, nullptr); }

BOOL CIndicatorDef::RunIndicatorIn(int nFirst, int nLast, const FormulaEvalChain* pParent)
{
    if (!m_pBars || m_nBarCount < 0)
        return FALSE;
    FormulaEvalChain link{&m_strName, pParent};
    const int nScratch = std::max({m_nBarCount, nLast + 1, 1});
    std::unique_ptr<float[]> pScratch(new (std::nothrow) float[nScratch]);
    if (!pScratch)
        return FALSE;

    for (auto& pLine : m_lines) {
        CIndicatorLine& line = *pLine;
        if (m_strName == "KDJ")
            RemoveKdjWeight(line.m_strExpr);
        CString strText = WithoutLineBreaks(line.m_strExpr);
        if (!line.m_pValues)
            continue;
        std::fill_n(pScratch.get(), nScratch, 0.0f);
        int f = nFirst, l = nLast, nMode = FORMULA_SERIES_ALLOWED;
        int err = EvalLine(&line, strText, pScratch.get(), nScratch, f, l, nMode, &link);
        // Results land only inside the line's own array.
        int sf = std::max(f, 0);
        int sl = std::min(l, line.m_nValueCount - 1);
        if (err || sf > sl) {
            line.m_bValid = 0;
            continue;
        }
        if (nMode & FORMULA_SERIES_RESULT)
            std::copy(pScratch.get() + sf, pScratch.get() + sl + 1, line.m_pValues.get() + sf);
        else
            std::fill(line.m_pValues.get() + sf, line.m_pValues.get() + sl + 1, pScratch[0]);
        line.m_nLineFirst = std::min(line.m_nLineFirst, sf);
        line.m_nLineEnd = std::max(line.m_nLineEnd, sl + 1);
        line.m_bSeries = (nMode & FORMULA_SERIES_RESULT) ? 1 : 0;
        line.m_bValid = 1;
    }
    return TRUE;
}
