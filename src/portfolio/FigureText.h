// A booked figure as the dialogs show it and read it back: every decimal the
// figure holds (a price of 9.005 is never shown as 9.01), so that a field
// left as it was reads back as the very figure booked; and a tax rate moved
// between the per cent the user types and the fraction kept, digit for digit.
#pragma once

#include "platform/CString.h"

// The shortest decimal that reads back as the same value, at least
// nMinDecimals after the point ("9.00", "9.005", "0.456").
CString FigureText(float f, int nMinDecimals);
CString FigureText(double d, int nMinDecimals);
// A fraction in per cent: 0.000125 gives "0.0125".
CString PercentText(float fFraction);
// The fraction of a per cent typed: "0.0125" gives the float nearest
// 0.000125, the figure PercentText showed. FALSE when the text is no number.
bool ParsePercent(const CString& strPercent, float& fFraction);
// The per cent of a fraction, as the decimal PercentText shows.
float PercentOf(float fFraction);
// A per cent as the fraction's text: 0.0125 gives "0.000125"; at least
// nMinDecimals after the point.
CString FractionText(float fPercent, int nMinDecimals);
