// The state request of a command: before a menu opens or a toolbar is
// refreshed, the frame asks each command's handlers through a CCmdUI whether
// the command is enabled, checked or shows another text. A handler answers
// by calling Enable, SetCheck or SetText; the menu or toolbar that made the
// object applies the answers (its derived class overrides DoEnable...), and
// the base keeps them so that whoever asked can read them back.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CCmdUI
{
public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int nCheck = 1);
    void SetText(LPCTSTR lpszText);

    // Whether a handler answered at all (a command nobody answers for is
    // disabled by the frame when it has no handler either).
    BOOL IsEnableChanged() const { return m_bEnableChanged; }
    BOOL IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    const CString& GetText() const { return m_strText; }

    UINT m_nID;
    // Position of the item in the menu or toolbar that asks, -1 for none.
    int m_nIndex = -1;

protected:
    // The asking menu or toolbar applies an answer here.
    virtual void DoEnable(BOOL) {}
    virtual void DoSetCheck(int) {}
    virtual void DoSetText(const CString&) {}

private:
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    CString m_strText;
};
