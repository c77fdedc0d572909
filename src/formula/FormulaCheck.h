// Checks of what the formula editor keeps: a line's text is compiled by the
// evaluator's own parser, so a text that is kept can be read when it is run
// (what depends on the bars, such as a division by zero or a window longer
// than the bars, shows only then); and the texts of the indicator record fit
// their fields.
#pragma once

#include "platform/CString.h"

class CIndicatorDef;

// The most bytes each text of the indicator record holds (its field less
// the closing NUL).
constexpr int kIndicatorNameBytes = 31;
constexpr int kIndicatorDescBytes = 127;
constexpr int kIndicatorExprBytes = 511;

// The text's first bytes up to nMaxBytes, never splitting a double-byte
// character.
CString CutToBytes(const CString& strText, int nMaxBytes);

// What is wrong with a line's text: the evaluator's error code, the byte
// offset of the place in the text as written (line breaks included) and the
// length of what is at fault there (0 for a place between characters); for
// an unknown name, the name.
struct FormulaTextFault
{
    int nCode = 0;
    int nOffset = 0;
    int nLength = 0;
    CString strName;
};

// Checks the text of the line named strLineName of the indicator def (its
// parameters and lines as they stand, the indicator's name as it will be
// stored): 0 when it compiles and every name it reads is a parameter of
// def, a line of def (or this line), or "INDICATOR#LINE" of another
// indicator of the formula list; else the error code, with the fault.
int CheckIndicatorLine(const CIndicatorDef& def, const CString& strIndicator, const CString& strLineName,
                       const CString& strExpr, FormulaTextFault& fault);

// The fault told to the user: the place as the character number in the text
// (line breaks not counted), what stands there, and what is wrong.
CString DescribeFormulaFault(const CString& strExpr, const FormulaTextFault& fault);

// The evaluator's code that a line meets on any bars in every chart period,
// so that it is never drawn: a division, MOD or SQRT of a single value too
// small (17), a window length not whole or below its least value (15), a
// single value where a series is needed (16, 12). Single values come only
// from numbers, parameters and single-valued lines, never from the bars, so
// the line is run over bars of the check's own after the lines of def above
// row nRow (the number of lines for a line being added), with the
// parameters' values of each period. 0 when it draws in some period or
// fails only on some bars (too few of them, a reference that failed).
int CheckLineDraws(const CIndicatorDef& def, const CString& strIndicator, int nRow, const CString& strLineName,
                   const CString& strExpr);

// What is told of a line that is never drawn (a code of CheckLineDraws).
CString DescribeNeverDrawn(int nCode);

// The line's text with every read of another indicator's line
// "strOld#LINE" reading "strNew#LINE" instead, all else as written (a
// rename carried into the indicators that read the renamed one); FALSE when
// the text reads none of its lines (strOut is then the text as it was).
// strOwner names the indicator the line belongs to.
BOOL RenameIndicatorReads(const CString& strOwner, const CString& strExpr, const CString& strOld,
                          const CString& strNew, CString& strOut);
