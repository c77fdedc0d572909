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

double CGoods::CalcIndicatorValue(const CString& strLine, int nBack)
{
    if (nBack < 0)
        nBack = 0;
    // Screening and sort workers compute on their own threads.
    CSingleLock lock(&m_mutex, TRUE);
    KeepIndicatorValuesOf(GetDataTables().GetLastWholeDay());

    // "definition-line"
    const int nDash = strLine.Find('-');
    if (nDash <= 0)
        return 0;
    const CIndicatorDef* pDef = GetDataTables().GetFormulas().FindFormula(strLine.Left(nDash));
    if (pDef == nullptr)
        return 0;

    CHisDataSet bars;
    bars.m_pOwner = this;
    bars.m_nKind = DATASET_DAY_BARS;
    bars.m_nKey = DATASET_PERIOD_DAY;
    bars.EndAtLastWholeDay();
    bars.Load();
    const int nCount = bars.m_nCount;
    if (nCount <= 0)
        return 0;
    AdjustForCapitalChanges(bars.GetBars(), nCount);

    double dValue = 0;
    if (!CalcIndicatorLineValue(*pDef, GetFullCode(), reinterpret_cast<const FormulaBar*>(bars.GetBars()), nCount,
                                strLine.Mid(nDash + 1), nBack, dValue))
        return 0;
    m_mapIndicatorValues[strLine] = dValue;
    return dValue;
}

double CGoods::GetCachedIndicatorValue(const CString& strLine)
{
    // Screening workers fill the map under the record's mutex; read under it too.
    CSingleLock lock(&m_mutex, TRUE);
    KeepIndicatorValuesOf(GetDataTables().GetLastWholeDay());
    const auto it = m_mapIndicatorValues.find(strLine);
    if (it != m_mapIndicatorValues.end())
        return it->second;
    return CalcIndicatorValue(strLine, 0);
}

BOOL CGoods::HasIndicatorValue(const CString& strLine)
{
    CSingleLock lock(&m_mutex, TRUE);
    KeepIndicatorValuesOf(GetDataTables().GetLastWholeDay());
    return m_mapIndicatorValues.count(strLine) != 0;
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
