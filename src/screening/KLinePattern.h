// Candlestick patterns of the K-line pattern screen: eighteen named rules
// over the last one, two or three bars, and the two price adjustments the
// screen offers across ex-rights days.
#pragma once

#include "data/BarFile.h"
#include "platform/CString.h"

// The pattern names in the order the screen lists them.
extern const char* const kKLinePatternNames[18];

// TRUE when the last bars form the named pattern; FALSE for no bars, too few
// bars for the pattern, or a name that is not a pattern.
BOOL RecognizeKLinePattern(const BarRecord* pBars, short nCount, const CString& strPattern);

// "上修正": later bars are raised across each ex-rights gap, the first keeps
// its prices. (The backward adjustment "下修正" is AdjustBarsBackward.)
void AdjustBarsForward(BarRecord* pBars, int nCount);
