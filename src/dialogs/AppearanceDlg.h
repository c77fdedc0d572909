// The appearance dialog "外观设置": choose a colour scheme, create one under a
// new name, and change the colours of its slots with sixteen colour buttons
// or the system colour dialog. A changed scheme is saved when the user
// leaves it and on OK.
#pragma once

#include "controls/ColorTable.h"
#include "dialogs/OwnerDrawButton.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CAppearanceDlg : public CDialog
{
public:
    enum : int {
        IDD = 181,
        IDC_SCHEMES = 1171,
        IDC_SLOTS = 1172,
        IDC_OTHER_COLOR = 1173,
        IDC_COLOR_FIRST = 1190,
        IDC_COLOR_LAST = 1205,
    };
    // Slots the dialog names (0 to 38).
    static constexpr int NAMED_SLOTS = 39;

    explicit CAppearanceDlg(CWnd* pParent = nullptr);

    // The name of slot 0 .. 38.
    static CString SlotName(int nSlot);

    void OnSchemeChange();
    void OnSchemeEditLeft();
    void OnSlotChange();
    void OnColorButton(int nButton);
    void OnOtherColor();
    // Writes the working table to the scheme's file when it changed; says
    // so when that fails.
    BOOL SaveScheme();

    COLORREF m_table[COLOR_TABLE_SIZE] = {};
    CString m_strScheme;
    BOOL m_bChanged = FALSE;
    int m_nHighlight = -1;
    COwnerDrawButton m_buttons[16];
    CComboBox m_schemes;
    CListBox m_slots;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // The system colour dialog; FALSE when the user cancels.
    virtual BOOL ChooseColor(COLORREF& cr);

private:
    void Highlight(int nButton);
    // The first entry that begins with the text (ASCII case ignored), -1.
    int FindScheme(const CString& strText) const;
    // A typed name that is not yet an entry becomes a new scheme.
    void TakeTypedName();
};
