// The keyboard wizard (键盘精灵): a small popup at the bottom right of its
// parent that lists what up to six typed letters and digits stand for and
// hands the chosen entry back (m_pSelEntry after IDOK).
#pragma once

#include <memory>
#include <vector>

#include "controls/Picture.h"
#include "dialogs/KeyWizardMatch.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CKeyWizardDlg : public CDialog
{
public:
    enum : int { IDD = 144, IDC_MATCH_LIST = 1049, IDC_TYPED = 1048 };

    explicit CKeyWizardDlg(CWnd* pParent = nullptr);
    ~CKeyWizardDlg() override;

    // Sets the wizard up to open on a key the user typed: it is the first
    // character, and the keys typed after it while the wizard opens reach the
    // wizard rather than the window they were typed into.
    void StartWithTypedKey(int nChar);
    // Types one character (at most six are kept) and rebuilds the list.
    void AppendInputChar(int nChar);
    // Rebuilds the entries and the list from the typed text.
    void BuildMatchList();
    // Escape, Enter, letters and digits, Backspace; everything else is
    // swallowed.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CListBox m_list;
    CEdit m_edit;
    int m_nInitChar = 0;
    int m_bStockOnly = 0;
    // Stocks of these types only (CGoods::m_nTypeMask); 0: every stock.
    int m_nTypeMask = 0;
    int m_nBottomGap = 0;
    // Set by the main view: the sort-order codes are offered over a quote list.
    BOOL m_bQuoteListShown = FALSE;
    std::vector<std::unique_ptr<KeyWizardEntry>> m_entries;
    KeyWizardEntry* m_pSelEntry = nullptr;
    std::vector<CString> m_userGroupNames;
    CRect m_rcClose;
    CDrawnPicture m_closeImage;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    CString TypedText() const;
    void SetTypedText(const CString& strText);
    // The typed text when no window exists (the wizard driven unseen).
    CString m_strTyped;
};
