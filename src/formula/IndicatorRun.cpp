// Running an indicator's lines over its bound bars.
#include <algorithm>
#include <new>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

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

CString WithoutLineBreaks(const CString& s)
{
    CString out(s);
    out.Remove('\r');
    out.Remove('\n');
    return out;
}

bool HasLineBreaks(const CString& s) { return s.str().find_first_of("\r\n") != std::string::npos; }

// Parsed forms by text, shared by every copy of every indicator on every
// thread: a copy made per stock finds its lines already parsed.
constexpr size_t kMaxPrograms = 4096;
std::shared_mutex g_programsLock;
std::unordered_map<std::string, std::shared_ptr<const CFormulaProgram>> g_programs;

std::shared_ptr<const CFormulaProgram> FindProgram(const CString& strText, bool bSeriesAllowed)
{
    std::string key = strText.str();
    key += bSeriesAllowed ? '\1' : '\0';
    // Each thread keeps what it used, so that screening threads do not meet
    // on the shared table's lock for every line of every stock.
    thread_local std::unordered_map<std::string, std::shared_ptr<const CFormulaProgram>> t_programs;
    auto itLocal = t_programs.find(key);
    if (itLocal != t_programs.end())
        return itLocal->second;
    if (t_programs.size() >= kMaxPrograms)
        t_programs.clear();
    {
        std::shared_lock lock(g_programsLock);
        auto it = g_programs.find(key);
        if (it != g_programs.end())
            return t_programs.emplace(std::move(key), it->second).first->second;
    }
    auto pProgram = CFormulaProgram::Compile(strText.GetString(), strText.GetLength(), bSeriesAllowed);
    std::unique_lock lock(g_programsLock);
    if (g_programs.size() >= kMaxPrograms)
        g_programs.clear();
    g_programs.emplace(key, pProgram);
    t_programs.emplace(std::move(key), pProgram);
    return pProgram;
}

}  // namespace

int CIndicatorDef::EvalLineValue(CFormulaEngine& engine, CIndicatorLine* pLine, const CString& strText, int& nFirst,
                                 int& nLast, bool bSeriesAllowed, FVal& out, const FormulaEvalChain* pChain)
{
    if (ChainDepth(pChain) > kMaxNesting)
        return FORMULA_ERR_NAME;

    int limit = 0;
    int err = CheckText(strText.GetString(), strText.GetLength(), limit);
    if (err)
        return err;
    if (nFirst > nLast)
        return FORMULA_ERR_RANGE;

    std::shared_ptr<const CFormulaProgram> pProgram;
    float* pOutput = nullptr;
    int nOutput = 0;
    engine.SetOutput(nullptr, 0);
    if (m_evalMode == FormulaEvalMode::Program) {
        // The parsed form is kept by the line while its text stays the same.
        if (pLine && pLine->m_pProgram && pLine->m_strProgramText == strText.str() &&
            pLine->m_pProgram->SeriesAllowed() == bSeriesAllowed) {
            pProgram = pLine->m_pProgram;
        } else {
            pProgram = FindProgram(strText, bSeriesAllowed);
            if (pLine) {
                pLine->m_pProgram = pProgram;
                pLine->m_strProgramText = strText.str();
            }
        }
        // The result goes straight into the line, unless the text reads the
        // line itself.
        if (pLine && pLine->m_pValues && !pProgram->Mentions(pLine->m_strName.str())) {
            pOutput = pLine->m_pValues.get();
            nOutput = pLine->m_nValueCount;
        }
    }

    engine.SetRange({nFirst, nLast});
    engine.SetOutput(pOutput, nOutput);
    err = pProgram ? pProgram->Run(engine, out)
                   : CFormulaInterpreter(engine, strText.GetString(), limit).Run(bSeriesAllowed, out);
    engine.SetOutput(nullptr, 0);
    if (err)
        return err;
    FRange r = engine.Range();
    nFirst = r.first;
    nLast = r.last;
    return FORMULA_OK;
}

int CIndicatorDef::EvalLine(CIndicatorLine* pLine, const CString& strText, float* pValues, int nValues, int& nFirst,
                            int& nLast, int& nMode, const FormulaEvalChain* pChain)
{
    const bool bSeriesAllowed = (nMode & FORMULA_SERIES_ALLOWED) != 0;
    nMode &= ~FORMULA_SERIES_RESULT;
    CFormulaEngine engine(*this, std::max({m_nBarCount, nLast + 1, 1}), pChain);
    FVal out;
    int err = EvalLineValue(engine, pLine, strText, nFirst, nLast, bSeriesAllowed, out, pChain);
    if (err)
        return err;
    if (out.series) {
        nMode |= FORMULA_SERIES_RESULT;
        int f = std::max(nFirst, 0);
        int l = std::min({nLast, nValues - 1, engine.Length() - 1});
        const float* p = f <= l ? engine.ReadSeries(out, f, l) : nullptr;
        if (pValues && p)
            std::copy(p + f, p + l + 1, pValues + f);
    } else if (pValues && nValues > 0) {
        pValues[0] = out.s;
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
    // One engine for all lines: data columns are read out of the bars once,
    // and a window call repeated in several lines is computed once.
    CFormulaEngine engine(*this, std::max({m_nBarCount, nLast + 1, 1}), &link);
    const bool bKdj = m_strName == "KDJ";

    for (auto& pLine : m_lines) {
        CIndicatorLine& line = *pLine;
        if (bKdj)
            RemoveKdjWeight(line.m_strExpr.str());
        if (!line.m_pValues)
            continue;
        CString strBare;
        const bool bBreaks = HasLineBreaks(line.m_strExpr);
        if (bBreaks)
            strBare = WithoutLineBreaks(line.m_strExpr);
        const CString& strText = bBreaks ? strBare : line.m_strExpr;
        int f = nFirst, l = nLast;
        FVal out;
        int err = EvalLineValue(engine, &line, strText, f, l, true, out, &link);
        // Results land only inside the line's own array.
        int sf = std::max(f, 0);
        int sl = std::min({l, line.m_nValueCount - 1, engine.Length() - 1});
        const float* p = nullptr;
        if (!err && sf <= sl && out.series && !(p = engine.ReadSeries(out, sf, sl)))
            err = FORMULA_ERR_OPERAND;
        if (err || sf > sl) {
            line.m_bValid = 0;
            continue;
        }
        // (A result written straight into the line is there already.)
        if (!out.series)
            std::fill(line.m_pValues.get() + sf, line.m_pValues.get() + sl + 1, out.s);
        else if (p != line.m_pValues.get())
            std::copy(p + sf, p + sl + 1, line.m_pValues.get() + sf);
        line.m_nLineFirst = std::min(line.m_nLineFirst, sf);
        line.m_nLineEnd = std::max(line.m_nLineEnd, sl + 1);
        line.m_bSeries = out.series ? 1 : 0;
        line.m_bValid = 1;
    }
    return TRUE;
}
