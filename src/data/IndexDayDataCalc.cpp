// The index store's two calculators. Kept apart from the store's loading,
// which works with the stock record: the formula library has its own
// declarations of some of the record's types.
#include <cstddef>

#include "data/BarFile.h"
#include "data/IndexDayData.h"
#include "formula/PellanLineCalc.h"
#include "formula/VolPriceFlowCalc.h"

namespace {

// The calculators read the bars as their own bar type: the layouts must agree.
static_assert(sizeof(BarRecord) == sizeof(FormulaBar));
static_assert(offsetof(BarRecord, m_fClose) == offsetof(FormulaBar, close));
static_assert(offsetof(BarRecord, m_fPreClose) == offsetof(FormulaBar, preClose));
static_assert(offsetof(BarRecord, m_nExtra1) == offsetof(FormulaBar, extra1));
static_assert(offsetof(BarRecord, m_fReserved) == offsetof(FormulaBar, ddxv));

template <typename T>
void BindCalc(T& calc, const BarRecord* pBars, int nCapacity, int nCount, int nPeriod)
{
    calc.m_pBars = reinterpret_cast<const FormulaBar*>(pBars);
    calc.m_nCapacity = pBars ? nCapacity : 0;
    calc.m_nFirst = 0;
    calc.m_nEnd = nCount;
    calc.m_nPeriod = nPeriod;
    calc.Alloc();
}

}  // namespace

void CIndexCalcDeleter::operator()(CPellanLineCalc* p) const { delete p; }

void CIndexCalcDeleter::operator()(CVolPriceFlowCalc* p) const { delete p; }

void CIndexDayData::CreateCalcs()
{
    m_trendCalc.reset(new CPellanLineCalc);
    m_flowCalc.reset(new CVolPriceFlowCalc);
}

void CIndexDayData::BindCalcs(int nPeriod)
{
    BindCalc(*m_trendCalc, m_pBars, m_nBarCapacity, m_nBarCount, nPeriod);
    BindCalc(*m_flowCalc, m_pBars, m_nBarCapacity, m_nBarCount, nPeriod);
}

void CIndexDayData::Calculate(int nFrom, int nTo)
{
    if (m_pBars == nullptr || nFrom >= nTo)
        return;
    m_trendCalc->m_nEnd = m_nBarCount;
    m_flowCalc->m_nEnd = m_nBarCount;
    m_trendCalc->Calc(nFrom, nTo);
    m_flowCalc->Calc(nFrom, nTo);
}
