// What the formula code needs of the application: the formula list (for
// "NAME#LINE"), the market-index day bars, and a few facts of stock records.
// The application installs its own host at start; without one every service
// answers "absent", which the formulas read as 0 or as an unknown name.
#pragma once

#include <map>
#include <utility>

#include "formula/FormulaBar.h"
#include "platform/CString.h"

class CIndicatorDef;

// Big-order totals of one stock by date: buy total, sell total.
using BigBillTotalsByDate = std::map<int, std::pair<double, double>>;

class CFormulaHost
{
public:
    virtual ~CFormulaHost();

    // The formula list's definition of that exact name, or NULL. Callers copy
    // it and never change it.
    virtual const CIndicatorDef* FindFormula(const CString& strName);
    // The bar of the Shanghai composite (bShanghai) or the Shenzhen component
    // index for a date; FALSE when the store holds no bar of that date.
    virtual BOOL FindIndexBar(BOOL bShanghai, int nDate, FormulaBar& bar);
    // FALSE while the index's bar of that date holds no advancing and
    // declining counts yet (today's, until the market's statistics came).
    virtual BOOL IndexCountsKnown(BOOL bShanghai, int nDate);
    // TRUE when the stock record of that full code exists and is an index.
    virtual BOOL IsIndexStock(int nFullCode);
    // The stock's big-order totals (loaded once by the record); FALSE when no
    // stock record has that full code.
    virtual BOOL GetBigBillTotals(int nFullCode, BigBillTotalsByDate& totals);
    // The last price of a stock record (quote field 2); FALSE when no record.
    virtual BOOL GetLastPrice(int nFullCode, float& fPrice);
};

// The installed host (never NULL: a host that knows nothing when none is set).
CFormulaHost& GetFormulaHost();
// Installs the application's host; NULL restores the empty one. Set once at
// start, before any worker evaluates formulas.
void SetFormulaHost(CFormulaHost* pHost);

// Full codes below this one are Shanghai stocks, whose market index is the
// Shanghai composite; the others use the Shenzhen component index.
constexpr int kFirstShenzhenCode = 1000001;
// Full codes of the two market indices' stock records.
constexpr int kShanghaiIndexCode = 1;
constexpr int kShenzhenIndexCode = 1399001;
