// Dialogs over QDialog. A dialog's layout is built in code in CreateControls
// (the controls keep the system's ids, so code and tests reach them with
// GetDlgItem); DoDataExchange moves member values to and from the controls.
// DoModal runs the dialog and returns IDOK, IDCANCEL or the EndDialog code.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Wnd.h"

class CDataExchange;
class CDialog;
class CTime;
class CStatic;
class CButton;
class CEdit;
class CComboBox;
class CListBox;
class CListCtrl;
class CProgressCtrl;
class CDateTimeCtrl;
class CTreeCtrl;

// Dialog styles (SetDialogStyle)
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

// Called once for every dialog that is shown (modal or not), from the event
// loop after OnInitDialog, while the dialog runs: tests drive modal dialogs
// from it. Returns the previous hook; an empty one removes it.
using DialogShownHook = std::function<void(CDialog* pDlg)>;
DialogShownHook SetDialogShownHook(DialogShownHook hook);

// TRUE while a modal dialog or message box runs that the window is not part
// of: like an owner the dialog disabled, the window takes no input and keeps
// its size until the dialog ends.
BOOL IsBlockedByModal(const CWnd* pWnd);

class CDialog : public CWnd
{
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the dialog, calls OnInitDialog and runs it until EndDialog;
    // the window is gone when it returns. -1 when it cannot be made.
    virtual int DoModal();
    // Set before DoModal by a dialog that opens on a typed key: the keys
    // that still reach the other windows of the program while it opens
    // (typed before the window system gave it the focus) are handed to it
    // in their order instead of being dropped; their mouse input is.
    BOOL m_bTakeTypedKeys = FALSE;
    // Ends the dialog with the code DoModal returns (a modeless one is only
    // hidden).
    void EndDialog(int nResult);
    // Modeless: builds the dialog and calls OnInitDialog; ShowWindow shows
    // it (or WS_VISIBLE in the dialog style). FALSE when it exists already.
    BOOL Create(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    BOOL IsModal() const { return m_bModal; }
    UINT GetTemplateID() const { return m_nIDTemplate; }
    // The code of the last EndDialog (0 before).
    int GetResult() const { return m_nResult; }

    // Moves values between the members and the controls (TRUE: controls to
    // members, with validation). FALSE when a value did not validate; the
    // control that failed has the focus and the user has been told.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Dialog units to pixels (the system's 9-point font: 4 horizontal units
    // are 6 pixels, 8 vertical units 12 pixels).
    void MapDialogRect(LPRECT lpRect) const;
    static int DluToPixelX(int x) { return x * 6 / 4; }
    static int DluToPixelY(int y) { return y * 12 / 8; }

    // Focus on a control, as the Tab key would; the default button.
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    // The button Enter presses: the one SetDefID named, else the push button
    // the layout declared BS_DEFPUSHBUTTON, else IDOK.
    void SetDefID(UINT nID);
    UINT GetDefID() const;

    // Layout, for CreateControls: the client size, the caption and the
    // style (DS_*, WS_CAPTION, WS_SYSMENU, WS_VISIBLE, WS_MAXIMIZE with
    // WS_THICKFRAME ...), in dialog units.
    void SetDialogSize(int cxDlu, int cyDlu);
    void SetDialogStyle(DWORD dwStyle) { m_dwDlgStyle = dwStyle; }
    DWORD GetDialogStyle() const { return m_dwDlgStyle; }
    void SetCaption(LPCTSTR lpszCaption);

    // Controls placed at dialog-unit positions. A control object passed in
    // (a member of the dialog) is made on the spot; without one the dialog
    // makes and owns it. The style adds to the control's usual one
    // (WS_CHILD | WS_VISIBLE | WS_TABSTOP where it takes the focus). NULL
    // when the control cannot be made.
    CStatic* AddStatic(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                       CStatic* pCtrl = nullptr);
    // BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON
    // (WS_GROUP starts a new group of radios), BS_GROUPBOX ...
    CButton* AddButton(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                       CButton* pCtrl = nullptr);
    CButton* AddCheckBox(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                         CButton* pCtrl = nullptr);
    CButton* AddRadio(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                      CButton* pCtrl = nullptr);
    CButton* AddGroupBox(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, CButton* pCtrl = nullptr);
    CEdit* AddEdit(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0, CEdit* pCtrl = nullptr);
    // cy is the height of the closed box.
    CComboBox* AddComboBox(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0, CComboBox* pCtrl = nullptr);
    CListBox* AddListBox(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0, CListBox* pCtrl = nullptr);
    CListCtrl* AddListCtrl(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0, CListCtrl* pCtrl = nullptr);
    CProgressCtrl* AddProgress(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                               CProgressCtrl* pCtrl = nullptr);
    CDateTimeCtrl* AddDateTime(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0,
                               CDateTimeCtrl* pCtrl = nullptr);
    CTreeCtrl* AddTreeCtrl(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle = 0, CTreeCtrl* pCtrl = nullptr);
    // Any other window made by the caller (a custom control): placed as a
    // child, owned by the dialog when bOwn.
    CWnd* AddWindow(CWnd* pWnd, BOOL bOwn);

protected:
    // Builds the controls (the template). Runs once the dialog window exists,
    // before OnInitDialog. FALSE stops the dialog.
    virtual BOOL CreateControls();
    // Default: UpdateData(FALSE); TRUE lets the first control take the focus.
    virtual BOOL OnInitDialog();
    // Default: UpdateData(TRUE) and, when it validates, EndDialog(IDOK).
    virtual void OnOK();
    // Default: EndDialog(IDCANCEL). Esc and the close box come here.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    // IDOK and IDCANCEL clicks go to OnOK and OnCancel.
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnClose() override;

    CWnd* m_pParentWnd;
    UINT m_nIDTemplate;

private:
    BOOL BuildWindow(CWnd* pParentWnd);
    // The member control, or a new one the dialog owns.
    template <class T>
    T* Place(T* pCtrl);
    // A control whose creation failed: dropped when the dialog made it.
    void Discard(CWnd* pCtrl);
    CRect DlgRect(int x, int y, int cx, int cy) const;

    BOOL m_bModal = FALSE;
    BOOL m_bEnded = FALSE;
    int m_nResult = 0;
    UINT m_nDefID = 0;  // 0: none set, the layout's default button holds
    DWORD m_dwDlgStyle;
    SIZE m_sizeDlu = {0, 0};
    CString m_strCaption;
    BOOL m_bCaptionSet = FALSE;
    std::vector<std::unique_ptr<CWnd>> m_ownedControls;
};

// Data exchange: one DDX_ call per control, in DoDataExchange.
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control being exchanged (the one Fail puts the focus on).
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    // Stops the exchange: UpdateData returns FALSE.
    void Fail();
    BOOL Failed() const { return m_bFailed; }
    // The control of the last DDX_ call.
    CWnd* GetLastCtrl() const { return m_pLastCtrl; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    CWnd* m_pLastCtrl = nullptr;
    BOOL m_bFailed = FALSE;
};

// The whole text as an integer in [lo, hi], blanks around it allowed: FALSE
// for a text that is none or lies outside (never a wrapped value).
BOOL ParseIntegerText(const CString& text, long long lo, long long hi, long long& value);
// The whole text as a finite number, blanks around it allowed.
BOOL ParseNumberText(const CString& text, double& value);
// Whether a value that keeps nDigits significant digits (a float's 6) keeps
// the figure typed to every digit typed: "0.1" yes, "99999999999" no.
BOOL FigureKeptBy(const CString& text, double dKept, int nDigits);

// Text of an edit, static, button or combo box. Numbers: a text that is not
// a number, or one the member cannot keep to every digit typed, tells the
// user and fails.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// Check box state (0, 1, 2).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Index of the checked radio in the group that starts at nIDC, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo box / list box selection by index or by text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Date picker.
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// Binds a member control object to the control with the id when the
// dialog made it under another object (a no-op when it is that object).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Validation after the DDX_Text of the same control.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
