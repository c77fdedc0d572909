// One value of one indicator line for one stock: what the stock record's
// per-stock indicator value and the indicator columns of the lists need.
#pragma once

#include "formula/FormulaBar.h"
#include "platform/CString.h"

class CIndicatorDef;

// Copies `source`, binds the stock's full code and its bars (first 0, end =
// count, no calculator series), runs the copy and reads line `strLine` at the
// bar `nBack` places before the newest (a negative nBack counts as 0).
// FALSE (value 0) when there are no bars, nBack reaches past the first bar, or
// the line is missing or has no valid value at that bar.
BOOL CalcIndicatorLineValue(const CIndicatorDef& source, int nFullCode, const FormulaBar* pBars, int nBarCount,
                            const CString& strLine, int nBack, double& dValue);
