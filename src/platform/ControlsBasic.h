// Simple dialog controls over Qt widgets: static texts, buttons, edits,
// progress bars and date pickers. Each keeps its control id; what it
// notifies (a click, a change) reaches the parent's OnCommand/OnNotify with
// the system's codes. Texts are GBK.
#pragma once

#include "platform/Wnd.h"

class CTime;

// Static styles
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
// A picture of the program's resources: the text names it, "#128".
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD SS_TYPEMASK = 0x001F;
// Static notification: a click on a static with SS_NOTIFY
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

class CStatic : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    // Text colour for the static (the system draws some in red or blue).
    void SetTextColor(COLORREF color);
    // Background colour behind the text (0xFFFFFFFF: the parent's).
    void SetBkColor(COLORREF color);
};

// Button styles
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_FLAT = 0x8000;
// Check states
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
// Button notification
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;

class CButton : public CWnd
{
public:
    // The type in the style picks the widget: push button, check box, radio
    // button (auto radios with WS_GROUP start a new exclusive group, the
    // following ones join it), group box.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    // Makes it the default push button (or not).
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    // A push button drawn as the picture resource of that name (":/img/" +
    // name + ".svg") stretched over it, its caption over the picture.
    void SetPictureResource(LPCTSTR lpszName);
    // Presses the button as a click of the user would: the check changes
    // for auto check boxes and radios, then the parent gets BN_CLICKED.
    // Nothing happens when the button is disabled.
    void Click();
};

// Edit styles
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
// Edit notifications
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

class CEdit : public CWnd
{
public:
    // ES_MULTILINE makes a multi-line edit; ES_PASSWORD shows '*' for each
    // character; ES_NUMBER takes digits only.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The most GBK bytes the user can type (0: the default, 30000 bytes
    // for a single-line edit). Text set by the program is not cut.
    void SetLimitText(UINT nMax);
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    UINT GetLimitText() const;

    // Selection in GBK byte offsets; nEnd -1 selects to the end, nStart -1
    // removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    // Replaces the selection (or inserts at the caret).
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // 0 shows the text in clear.
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
};

// Progress bar styles
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

class CProgressCtrl : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The range starts as 0..100 with step 10.
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Positions outside the range are clamped. Returns the old position.
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    // Advances by the step; past the upper end it starts again from the
    // lower end. Returns the old position.
    int StepIt();
};

// Date picker styles
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
// Date picker notification
constexpr int DTN_DATETIMECHANGE = -759;
// GetTime results
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

class CDateTimeCtrl : public CWnd
{
public:
    // A date (or, with DTS_TIMEFORMAT, a time) picker showing today.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The date at the time of day shown (00:00:00 for a date picker).
    DWORD GetTime(CTime& timeDest) const;
    // FALSE for a time outside what the picker shows (before 1970).
    BOOL SetTime(const CTime& timeNew);
    BOOL SetTime(const CTime* pTimeNew);
    // "yyyy-MM-dd" style format of the shown text (Qt's format letters).
    BOOL SetFormat(LPCTSTR pstrFormat);
    BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
    // Digits typed into the field become its date once it is whole: on
    // Enter, Tab, leaving the field, or here. TRUE when the field holds a
    // whole date of its range (a change told as any change); FALSE when what
    // is typed is none: the user is told, and the field keeps the text and
    // the focus with the section at fault highlighted.
    BOOL TakeTypedDate();
    // Whether the field shows digits typed that are not yet its date.
    BOOL HasTypedDate() const;
};
