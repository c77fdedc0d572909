/*
 * Holds the single active fault, which decides whether a title comes back whole or cut
 * mid-character.
 */
#include "platform/PlantedFault.h"

namespace planted_fault {

Fault g_planted = Fault::None;

CString TitleAsDrawn(const CString& strTitle)
{
    if (!Planted(Fault::TitleCutInCharacter)) return strTitle;
    int nLeads = 0;
    for (int i = 0; i < strTitle.GetLength(); ++i) {
        if (!IsGbkLeadByte(static_cast<unsigned char>(strTitle[i]))) continue;
        if (++nLeads == 2) return strTitle.Left(i + 1);
        // Skips the trail byte, which could itself pass for a lead byte.
        ++i;
    }
    return strTitle;
}

}  // namespace planted_fault
