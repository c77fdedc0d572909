// Indicator values kept per stock: one line of a formula-list indicator over
// the stock's adjusted day bars, and the per-record cache of those values.
#include <cstddef>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "formula/FormulaBar.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorValue.h"

namespace {

// The evaluator reads the data set's bars as its own bar type.
static_assert(sizeof(BarRecord) == sizeof(FormulaBar));
static_assert(offsetof(BarRecord, m_fOpen) == offsetof(FormulaBar, open));
static_assert(offsetof(BarRecord, m_fClose) == offsetof(FormulaBar, close));
static_assert(offsetof(BarRecord, m_fAmount) == offsetof(FormulaBar, amount));
static_assert(offsetof(BarRecord, m_fVolume) == offsetof(FormulaBar, volume));
static_assert(offsetof(BarRecord, m_fPreClose) == offsetof(FormulaBar, preClose));
static_assert(offsetof(BarRecord, m_nExtra1) == offsetof(FormulaBar, extra1));
static_assert(offsetof(BarRecord, m_fReserved) == offsetof(FormulaBar, ddxv));

// Carries older prices onto the basis of the newest bar: wherever a bar's
// previous close differs from the close before it, a capital change lay
// between them, and every older price is scaled by their ratio.
void AdjustForCapitalChanges(BarRecord* pBars, int nCount)
{
    double dFactor = 1;
    for (int i = nCount - 1; i >= 0; --i) {
        BarRecord& bar = pBars[i];
        bar.m_fOpen = static_cast<float>(bar.m_fOpen * dFactor);
        bar.m_fHigh = static_cast<float>(bar.m_fHigh * dFactor);
        bar.m_fLow = static_cast<float>(bar.m_fLow * dFactor);
        bar.m_fClose = static_cast<float>(bar.m_fClose * dFactor);
        // The close before is read before this step scales it.
        if (i > 0 && bar.m_fPreClose != 0 && pBars[i - 1].m_fClose != 0)
            dFactor *= static_cast<double>(bar.m_fPreClose) / pBars[i - 1].m_fClose;
    }
}

}  // namespace

namespace {

// The stock's adjusted day bars up to the last whole day; FALSE without any.
BOOL LoadIndicatorBars(CGoods& goods, CHisDataSet& bars)
{
    bars.m_pOwner = &goods;
    bars.m_nKind = DATASET_DAY_BARS;
    bars.m_nKey = DATASET_PERIOD_DAY;
    bars.EndAtLastWholeDay();
    bars.Load();
    if (bars.m_nCount <= 0) return FALSE;
    AdjustForCapitalChanges(bars.GetBars(), bars.m_nCount);
    return TRUE;
}

// The definition and line of a "definition-line" text; NULL when either part
// is missing or the list has no such definition.
const CIndicatorDef* FindLineOwner(const CString& strLine, CString& strLineName)
{
    const int nDash = strLine.Find('-');
    if (nDash <= 0) return nullptr;
    strLineName = strLine.Mid(nDash + 1);
    return GetDataTables().GetFormulas().FindFormula(strLine.Left(nDash));
}

}  // namespace

double CGoods::CalcIndicatorValue(const CString& strLine, int nBack)
{
    if (nBack < 0)
        nBack = 0;
    // Screening and sort workers compute on their own threads.
    CSingleLock lock(&m_mutex, TRUE);
    CString strLineName;
    const CIndicatorDef* pDef = FindLineOwner(strLine, strLineName);
    if (pDef == nullptr)
        return 0;
    CHisDataSet bars;
    if (!LoadIndicatorBars(*this, bars))
        return 0;
    // Nothing is kept: the value may be of any bar back, and the kept values
    // are the list's figures of the last whole day.
    double dValue = 0;
    if (!CalcIndicatorLineValue(*pDef, GetFullCode(), reinterpret_cast<const FormulaBar*>(bars.GetBars()),
                                bars.m_nCount, strLineName, nBack, dValue))
        return 0;
    return dValue;
}

BOOL CGoods::GetDayIndicatorValue(const CString& strLine, double& dValue)
{
    dValue = 0;
    // Screening and sort workers read and fill the kept values too.
    CSingleLock lock(&m_mutex, TRUE);
    CDataTables& tables = GetDataTables();
    const int nDay = tables.GetLastWholeDay();
    KeepIndicatorValuesOf(nDay);
    // Read before the computation: a change while it runs leaves the value
    // kept under the older count, so the next look computes it again.
    const unsigned nInputs = tables.GetIndicatorInputs();
    const auto it = m_mapIndicatorValues.find(strLine);
    if (it != m_mapIndicatorValues.end() && it->second.nInputs == nInputs) {
        dValue = it->second.dValue;
        return it->second.bValue;
    }
    KeptIndicatorValue kept;
    kept.nInputs = nInputs;
    CString strLineName;
    CHisDataSet bars;
    const CIndicatorDef* pDef = FindLineOwner(strLine, strLineName);
    // The figure is the line's on the last whole day's bar: a stock whose
    // bars end before it (a history not fetched, a suspension) has none.
    if (pDef && LoadIndicatorBars(*this, bars) && nDay > 0 && bars.GetBars()[bars.m_nCount - 1].m_nDate == nDay)
        kept.bValue = CalcIndicatorLineValue(*pDef, GetFullCode(), reinterpret_cast<const FormulaBar*>(bars.GetBars()),
                                             bars.m_nCount, strLineName, 0, kept.dValue);
    if (!kept.bValue) kept.dValue = 0;
    m_mapIndicatorValues[strLine] = kept;
    dValue = kept.dValue;
    return kept.bValue;
}

double CGoods::GetCachedIndicatorValue(const CString& strLine)
{
    double dValue = 0;
    GetDayIndicatorValue(strLine, dValue);
    return dValue;
}

void CGoods::ForgetIndicatorValues()
{
    CSingleLock lock(&m_mutex, TRUE);
    m_mapIndicatorValues.clear();
}

void CGoods::KeepIndicatorValuesOf(int nLastWholeDay)
{
    // The close (or a new trading date) moves the last whole day: the values
    // of the day before are no longer the columns' values.
    if (m_nIndicatorDay == nLastWholeDay) return;
    m_mapIndicatorValues.clear();
    m_nIndicatorDay = nLastWholeDay;
}
