// Helpers of the screening tests: hand-made bars, a formula host with its own
// small formula list, and day-bar files in a test application folder.
#pragma once

#include <string>
#include <vector>

#include "data/BarFile.h"
#include "formula/FormulaHost.h"
#include "formula/FormulaList.h"

namespace screeningtest {

// One bar per close, opens given (or equal to the close when empty); high
// and low one above and below, volume 100 * (i + 1), previous close the
// close before; dates 20240102 on.
std::vector<BarRecord> MakeBars(const std::vector<float>& closes, const std::vector<float>& opens = {});

// Serves its own formula list: "T" with the lines P = CLOSE, U = OPEN,
// D = CLOSE - OPEN.
class ScreenHost : public CFormulaHost
{
public:
    ScreenHost();
    ~ScreenHost() override;
    const CIndicatorDef* FindFormula(const CString& strName) override { return formulas.FindFormula(strName); }
    CFormulaList formulas;
};

// Writes a stock's day-bar file (prices in yuan, turned into the file's
// thousandths) under the current application folder.
void WriteDayFile(int nFullCode, const std::vector<BarRecord>& bars);

}  // namespace screeningtest
