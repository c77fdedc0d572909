/*
 * Stores each answer before passing it to its Do hook, so an override reads the new state.
 */
#include "platform/CmdUI.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
    DoEnable(m_bEnabled);
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    DoSetCheck(nCheck);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    m_strText = lpszText ? lpszText : "";
    DoSetText(m_strText);
}
