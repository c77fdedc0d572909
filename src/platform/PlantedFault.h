// Drawing faults planted one at a time on purpose, to prove that the check
// of drawn texts sees what a user would see wrong: a test plants one, walks
// the screen that shows it and expects the check to fail. The program never
// plants any; each drawing site asks for its own fault with one comparison.
#pragma once

#include "platform/CString.h"

namespace planted_fault {

enum class Fault
{
    None,
    LabelIntoCandle,      // the K-line's high label 6 px into its bar
    ColumnTooNarrow,      // a quote list's figure column 8 px narrower than its figure
    FigurePastCell,       // a quote board's inner figure 3 px past its cell
    ChipsRowBelowPanel,   // the 筹码 panel's last row below the panel
    TitleCutInCharacter,  // a news title cut after the first byte of a double-byte character
};

extern Fault g_planted;

inline void Plant(Fault fault) { g_planted = fault; }
inline bool Planted(Fault fault) { return g_planted == fault; }

// A news title as drawn: with TitleCutInCharacter planted, cut after the
// first byte of its second double-byte character.
CString TitleAsDrawn(const CString& strTitle);

}  // namespace planted_fault
