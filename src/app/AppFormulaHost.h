// The application's side of the formula code: its formula list, the two
// index day-bar stores and the stock table. Installed once at start with
// SetFormulaHost, removed again before the tables go away. Workers call it
// while holding a stock record's mutex: it takes the data lock after that
// mutex, never the other way round.
#pragma once

#include "formula/FormulaHost.h"

class CAppFormulaHost : public CFormulaHost
{
public:
    // From the application's formula list.
    const CIndicatorDef* FindFormula(const CString& strName) override;
    // From the Shanghai or Shenzhen index store, read under the data lock.
    BOOL FindIndexBar(BOOL bShanghai, int nDate, FormulaBar& bar) override;
    BOOL IndexCountsKnown(BOOL bShanghai, int nDate) override;
    BOOL IsIndexStock(int nFullCode) override;
    // Loads the stock's big-order file once, then copies its totals.
    BOOL GetBigBillTotals(int nFullCode, BigBillTotalsByDate& totals) override;
    BOOL GetLastPrice(int nFullCode, float& fPrice) override;
};
