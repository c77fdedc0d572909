// The vocabulary of quote field ids: captions, display kinds, default column
// widths and the scaling of received integers.
#pragma once

#include "platform/CString.h"

// Caption of a field id; empty for ids without one.
CString GetFieldCaption(short nField);
// Field id of a caption of the quote columns; FIELD_UNKNOWN (-100) otherwise.
short GetFieldIdByCaption(const char* pszCaption);
// Display kind by which the quote cell painter formats a field; -1 when none.
int GetFieldKind(short nField);
// Default column width in characters.
int GetFieldWidth(short nField);
// A received integer of a field as its value (prices arrive * 1000, ratios * 100).
float ScaleFieldValue(short nField, int nValue);
// A price held in a float (a quote field, a bar, a typed price) as the
// three-decimal figure it stands for, the wire's thousandths: what is shown
// is what every sum and product works with, so money made from it is right
// to the fen (53.76f times a million shares is 53,760,000.00, not .32 less).
double PriceFigure(float fPrice);
// A figure the user typed and a float keeps (a price, a rate, a fee, a
// ratio) as the decimal typed: 56.47f gives 56.47, 0.0125f gives 0.0125.
double TypedDecimal(float f);
// 1 when value > base, -1 when below, 0 when equal (rise and fall colouring).
signed char CompareWithBase(float fBase, float fValue);
