// The formula engine: its values' arrays, the working range, and the names
// a text reads (numbers, data columns, parameters, lines of this and other
// indicators). The operations are in FormulaEngineOps.cpp, the window
// functions in FormulaEngineWindows.cpp.
#include "formula/FormulaEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/FormulaEngineArrays.h"
#include "formula/FormulaHost.h"
#include "formula/FormulaKernels.h"
#include "formula/IndicatorDef.h"

namespace formula {

using namespace engine_detail;

// ---- engine

CFormulaEngine::CFormulaEngine(CIndicatorDef& def, int nLength, const FormulaEvalChain* pChain)
    : m_def(def), m_nLength(std::max(nLength, 1)), m_pChain(pChain)
{
}

CFormulaEngine::~CFormulaEngine() = default;

int CFormulaEngine::Single(float f, FVal& v)
{
    v.Release();
    v.series = false;
    v.s = f;
    return FORMULA_OK;
}

// The line's own array when this operation gives the text's result and the
// run handed one in (once); else NULL.
float* CFormulaEngine::TakeOutput(int l)
{
    const bool bArmed = m_bOutputArmed;
    m_bOutputArmed = false;
    return bArmed && m_pOutput && l < m_nOutputCount ? m_pOutput : nullptr;
}

float* CFormulaEngine::NewResult(FVal& v, int f, int l)
{
    if (float* d = TakeOutput(l)) {
        v.Release();
        v.p = d;
        v.lo = f;
        v.hi = l;
        v.series = true;
        return d;
    }
    return NewSeries(v, f, l);
}

// Writable for a result: straight into the line's array when a holds nothing
// outside f..l (its old array stays alive in `hold` while it is read).
float* CFormulaEngine::ResultTarget(FVal& a, int f, int l, const float*& src, FVal& hold)
{
    float* d = TakeOutput(l);
    const bool bFits = a.series ? (a.lo >= f && a.hi <= l) : f == 0;
    if (!d || !bFits)
        return Writable(a, f, l, src);
    src = a.series ? Cover(a, f, l) : nullptr;
    if (a.series && !src)
        return nullptr;
    hold = std::move(a);
    a.s = hold.s;
    a.series = true;
    a.p = d;
    a.lo = f;
    a.hi = l;
    return d;
}

void CFormulaEngine::MakeOwned(FVal& v)
{
    if (!v.series || v.own)
        return;
    int cap = 0;
    float* buf = TakePoolArray<float>(m_nLength, cap);
    if (!buf) {
        v.Release();
        v.series = false;
        v.s = 0;
        return;
    }
    if (v.lo <= v.hi)
        std::copy(v.p + v.lo, v.p + v.hi + 1, buf + v.lo);
    v.own = buf;
    v.cap = cap;
    v.p = buf;
}

// ---- range helpers

int CFormulaEngine::ClipTo(int nFirst, int nLast)
{
    m_nFirst = std::max({m_nFirst, nFirst, 0});
    m_nLast = std::min({m_nLast, nLast, m_nLength - 1});
    return m_nFirst > m_nLast ? FORMULA_ERR_RANGE : FORMULA_OK;
}

int CFormulaEngine::ClipToBars(int nLastUsable)
{
    return ClipTo(m_def.m_nFirst, nLastUsable);
}


// ---- names

int CFormulaEngine::Number(std::string_view run, FVal& out)
{
    float f = 0;
    int err = ParseNumber(run, f);
    if (err)
        return err;
    return Single(f, out);
}

// A column of the bound data over bars f..l, read out of the bars once per
// engine and kept for every later mention.
const float* CFormulaEngine::Column(Builtin id, int f, int l)
{
    ColumnCache* pCol = nullptr;
    for (int k = 0; k < m_nColumns; k++)
        if (m_columns[k].id == id)
            pCol = &m_columns[k];
    if (pCol && f >= pCol->lo && l <= pCol->hi)
        return pCol->p.p;
    if (!pCol) {
        if (m_nColumns == kMaxColumns)
            m_columns[--m_nColumns].p.Release();
        pCol = &m_columns[m_nColumns];
        pCol->p.Release();
        pCol->p.own = TakePoolArray<float>(m_nLength, pCol->p.cap);
        if (!pCol->p.own)
            return nullptr;
        pCol->p.p = pCol->p.own;
        pCol->id = id;
        pCol->lo = f;
        pCol->hi = l;
        m_nColumns++;
    } else {
        pCol->lo = std::min(pCol->lo, f);
        pCol->hi = std::max(pCol->hi, l);
        f = pCol->lo;
        l = pCol->hi;
    }
    float* v = pCol->p.own;
    const FormulaBar* pBars = m_def.m_pBars;
    switch (id) {
    case Builtin::High: for (int i = f; i <= l; i++) v[i] = pBars[i].high; break;
    case Builtin::Open: for (int i = f; i <= l; i++) v[i] = pBars[i].open; break;
    case Builtin::Low: for (int i = f; i <= l; i++) v[i] = pBars[i].low; break;
    case Builtin::Close:
    case Builtin::Twr: for (int i = f; i <= l; i++) v[i] = pBars[i].close; break;
    case Builtin::Vol: for (int i = f; i <= l; i++) v[i] = pBars[i].volume; break;
    case Builtin::Amount: for (int i = f; i <= l; i++) v[i] = pBars[i].amount; break;
    case Builtin::BigBarBuy:
    case Builtin::BigBarSell: {
        BigBillTotalsByDate totals;
        GetFormulaHost().GetBigBillTotals(m_def.m_nFullCode, totals);
        bool bBuy = id == Builtin::BigBarBuy;
        for (int i = f; i <= l; i++) {
            auto it = totals.find(pBars[i].date);
            v[i] = it == totals.end() ? 0.0f : static_cast<float>(bBuy ? it->second.first : it->second.second);
        }
        break;
    }
    case Builtin::IsIndex: {
        float x = GetFormulaHost().IsIndexStock(m_def.m_nFullCode) ? 1.0f : 0.0f;
        std::fill(v + f, v + l + 1, x);
        break;
    }
    default: {
        // The market index's bar of each bar's date.
        CFormulaHost& host = GetFormulaHost();
        BOOL bShanghai = m_def.m_nFullCode < kFirstShenzhenCode;
        for (int i = f; i <= l; i++) {
            v[i] = 0;
            FormulaBar ib;
            if (!host.FindIndexBar(bShanghai, pBars[i].date, ib))
                continue;
            switch (id) {
            case Builtin::IndexC: v[i] = ib.close; break;
            case Builtin::IndexH: v[i] = ib.high; break;
            case Builtin::IndexL: v[i] = ib.low; break;
            case Builtin::IndexO: v[i] = ib.open; break;
            case Builtin::IndexV: v[i] = ib.volume; break;
            case Builtin::IndexA: v[i] = ib.amount; break;
            case Builtin::IndexAdv: v[i] = static_cast<float>(ib.extra1 % 1024); break;
            case Builtin::IndexDec: v[i] = static_cast<float>((ib.extra1 / 1024) % 1024); break;
            default: break;
            }
        }
        break;
    }
    }
    return v;
}

int CFormulaEngine::DataName(Builtin id, bool bSeriesAllowed, FVal& out)
{
    if (!bSeriesAllowed)
        return FORMULA_ERR_SERIES;
    const FormulaBar* pBars = m_def.m_pBars;
    int nLastUsable = std::min(m_def.m_nEnd, m_def.m_nBarCount) - 1;
    if (!pBars)
        return FORMULA_ERR_RANGE;
    int err = ClipToBars(nLastUsable);
    if (err)
        return err;
    const int f = m_nFirst;
    const int l = m_nLast;

    // Calculator series are read in place; an absent one reads as 0.
    const float* pSeries = nullptr;
    bool bCalculator = true;
    switch (id) {
    case Builtin::Sar: pSeries = m_def.m_pSar; break;
    case Builtin::Dplx: pSeries = m_def.m_pDplx; break;
    case Builtin::Gzzb: pSeries = m_def.m_pGzzb; break;
    case Builtin::Ndb: pSeries = m_def.m_pNdb; break;
    case Builtin::Ddx: pSeries = m_def.m_pDdx; break;
    case Builtin::Ddxv: pSeries = m_def.m_pDdxv; break;
    case Builtin::Ddy: pSeries = m_def.m_pDdy; break;
    case Builtin::Ddyv: pSeries = m_def.m_pDdyv; break;
    case Builtin::Xdt: pSeries = m_def.m_pXdt; break;
    case Builtin::Smx: pSeries = m_def.m_pSmx; break;
    default: bCalculator = false; break;
    }
    out.Release();
    out.series = true;
    out.lo = f;
    out.hi = l;
    if (bCalculator && !pSeries) {
        float* v = NewSeries(out, f, l);
        if (!v)
            return FORMULA_ERR_OPERAND;
        std::fill(v + f, v + l + 1, 0.0f);
    } else {
        out.p = bCalculator ? pSeries : Column(id, f, l);
        if (!out.p)
            return FORMULA_ERR_OPERAND;
    }
    if ((id == Builtin::IndexAdv || id == Builtin::IndexDec) &&
        !GetFormulaHost().IndexCountsKnown(m_def.m_nFullCode < kFirstShenzhenCode, pBars[l].date)) {
        // The market's counts of the last bar are not in yet (today's come
        // with the statistics): the series ends before it, not at a 0.
        m_nLast = l - 1;
        out.hi = l - 1;
        if (m_nFirst > m_nLast)
            return FORMULA_ERR_RANGE;
    }
    if (id == Builtin::Sar) {
        // The SAR has no value on the first bars of the range.
        m_nFirst = std::min(m_nFirst + 4, nLastUsable);
        if (m_nFirst > m_nLast)
            return FORMULA_ERR_RANGE;
    }
    return FORMULA_OK;
}

int CFormulaEngine::LineValue(const CIndicatorLine& line, bool bSeriesAllowed, FVal& out)
{
    if (!line.m_bValid || !line.m_pValues)
        return FORMULA_ERR_NAME;
    if (line.m_bSeries && !bSeriesAllowed)
        return FORMULA_ERR_SERIES;
    int err = ClipTo(line.m_nLineFirst, std::min(line.m_nLineEnd, line.m_nValueCount) - 1);
    if (err)
        return err;
    if (!line.m_bSeries)
        return Single(line.m_pValues[m_nFirst], out);
    // Read in place: the line's array is not written while this run reads it.
    out.Release();
    out.series = true;
    out.p = line.m_pValues.get();
    out.lo = m_nFirst;
    out.hi = m_nLast;
    return FORMULA_OK;
}

int CFormulaEngine::OtherLine(std::string_view name, std::string_view lineName, bool bSeriesAllowed, FVal& out)
{
    CString strName(name);
    // An indicator already under evaluation would be evaluated again without
    // end: such a reference cannot be resolved.
    for (const FormulaEvalChain* p = m_pChain; p; p = p->pParent)
        if (p->pName && *p->pName == strName)
            return FORMULA_ERR_NAME;
    const CIndicatorDef* pSource = GetFormulaHost().FindFormula(strName);
    if (!pSource)
        return FORMULA_ERR_NAME;
    CIndicatorDef copy;
    copy.CopyFrom(*pSource);
    copy.m_evalMode = m_def.m_evalMode;
    copy.m_pBars = m_def.m_pBars;
    copy.m_pSar = m_def.m_pSar;
    copy.m_nFullCode = m_def.m_nFullCode;
    copy.m_nBarCount = m_def.m_nBarCount;
    copy.m_nFirst = m_def.m_nFirst;
    copy.m_nEnd = m_def.m_nEnd;
    copy.SetBarCount(m_def.m_nEnd);
    copy.RunIndicatorIn(0, m_def.m_nEnd - 1, m_pChain);
    const CIndicatorLine* pLine = copy.FindLine(CString(lineName));
    if (!pLine)
        return FORMULA_ERR_NAME;
    int err = LineValue(*pLine, bSeriesAllowed, out);
    // The copy's lines go with it.
    if (!err)
        MakeOwned(out);
    return err;
}

int CFormulaEngine::NamedValue(std::string_view name, bool bSeriesAllowed, FVal& out)
{
    CString strName(name);
    if (const CIndicatorParam* pParam = m_def.FindParam(strName))
        return Single(static_cast<float>(std::max<short>(pParam->GetValue(m_def.m_nPeriod), 0)), out);
    if (const CIndicatorLine* pLine = m_def.FindLine(strName))
        return LineValue(*pLine, bSeriesAllowed, out);
    size_t nHash = name.find('#');
    if (nHash != std::string_view::npos && nHash > 0)
        return OtherLine(name.substr(0, nHash), name.substr(nHash + 1), bSeriesAllowed, out);
    return FORMULA_ERR_NAME;
}
}  // namespace formula
