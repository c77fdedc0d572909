#include "app/AppFormulaHost.h"

#include <cstring>
#include <type_traits>

#include "app/StockApp.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/IndexDayData.h"
#include "formula/FormulaList.h"

// An index bar is handed over as the formula code's bar of the same layout.
static_assert(sizeof(BarRecord) == sizeof(FormulaBar));
static_assert(std::is_trivially_copyable_v<BarRecord> && std::is_trivially_copyable_v<FormulaBar>);

const CIndicatorDef* CAppFormulaHost::FindFormula(const CString& strName)
{
    return theApp.GetFormulas().FindFormula(strName);
}

BOOL CAppFormulaHost::FindIndexBar(BOOL bShanghai, int nDate, FormulaBar& bar)
{
    const CIndexDayData& store = bShanghai ? theApp.m_indexBarsSH : theApp.m_indexBarsSZ;
    // The UI thread swaps the store's bars under this lock.
    CSingleLock lock(&theApp.m_dataLock, TRUE);
    const BarRecord* pBar = store.FindBar(nDate);
    if (pBar == nullptr)
        return FALSE;
    std::memcpy(static_cast<void*>(&bar), pBar, sizeof(bar));
    return TRUE;
}

BOOL CAppFormulaHost::IndexCountsKnown(BOOL bShanghai, int nDate)
{
    const CIndexDayData& store = bShanghai ? theApp.m_indexBarsSH : theApp.m_indexBarsSZ;
    CSingleLock lock(&theApp.m_dataLock, TRUE);
    // Today's bar is made from the index's quote; its counts come with the
    // market's statistics.
    return nDate != theApp.m_nTradeDate || store.GetPackedCounts() != 0;
}

BOOL CAppFormulaHost::IsIndexStock(int nFullCode)
{
    CGoods* pGoods = theApp.FindStock(nFullCode);
    return pGoods != nullptr && pGoods->IsIndex();
}

BOOL CAppFormulaHost::GetBigBillTotals(int nFullCode, BigBillTotalsByDate& totals)
{
    totals.clear();
    CGoods* pGoods = theApp.FindStock(nFullCode);
    if (pGoods == nullptr)
        return FALSE;
    for (const auto& [nDate, day] : pGoods->CopyBigBillTotals())
        totals.emplace_hint(totals.end(), nDate, std::make_pair(day.dBuy, day.dSell));
    return TRUE;
}

BOOL CAppFormulaHost::GetLastPrice(int nFullCode, float& fPrice)
{
    fPrice = 0;
    const CGoods* pGoods = theApp.FindStock(nFullCode);
    if (pGoods == nullptr)
        return FALSE;
    fPrice = pGoods->GetFieldValue(FIELD_LAST);
    return TRUE;
}
