// Windows of the system over Qt widgets. A CWnd either makes its own widget
// (Create/CreateEx: a plain window whose painting goes through a backing
// image) or stands for a control widget that a control class made. Qt's
// input, paint, size and focus events reach the virtual handlers below with
// the system's flags and virtual-key codes; numeric messages and timers come
// through CMessageTarget. Texts are GBK.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CRgn;
class QWidget;
class CDC;
class CBackingImage;
class CWnd;

namespace platform_detail {
class WndWidget;
class WndEvents;
}

typedef QWidget* HWND;
typedef short SHORT;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
    return static_cast<WPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// Signed coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<short>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }

// Window messages the layer sends, posts or hands to PreTranslateMessage.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_HOTKEY = 0x0312;

// Mouse key flags (nFlags of the mouse handlers)
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// One wheel notch
constexpr int WHEEL_DELTA = 120;

// Key flags (nFlags of OnKeyDown/OnChar): extended key, Alt down, key was down
constexpr UINT KF_EXTENDED = 0x0100;
constexpr UINT KF_ALTDOWN = 0x2000;
constexpr UINT KF_REPEAT = 0x4000;
constexpr UINT KF_UP = 0x8000;

// Virtual-key codes
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_NUMPAD2 = 0x62;
constexpr UINT VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64;
constexpr UINT VK_NUMPAD5 = 0x65;
constexpr UINT VK_NUMPAD6 = 0x66;
constexpr UINT VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;       // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
constexpr UINT VK_OEM_2 = 0xBF;       // /?
constexpr UINT VK_OEM_3 = 0xC0;       // `~
constexpr UINT VK_OEM_4 = 0xDB;       // [{
constexpr UINT VK_OEM_5 = 0xDC;       // \|
constexpr UINT VK_OEM_6 = 0xDD;       // ]}
constexpr UINT VK_OEM_7 = 0xDE;       // '"

// The Windows virtual-key code of a Qt key (Qt::Key), 0 for none.
UINT VirtualKeyFromQtKey(int qtKey, bool keypad = false);
// The Qt key (Qt::Key) of a virtual-key code, 0 for none.
int QtKeyFromVirtualKey(UINT vk);

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Extended styles
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// OnSize types
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// SetWindowPos flags
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Control notification header (OnNotify)
struct NMHDR
{
    CWnd* hwndFrom;
    UINT_PTR idFrom;
    int code;
};
// Common notification codes
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RETURN = -4;
constexpr int NM_RCLICK = -5;
constexpr int NM_RDBLCLK = -6;
constexpr int NM_SETFOCUS = -7;
constexpr int NM_KILLFOCUS = -8;

// A message as PreTranslateMessage sees it: the window it is for, its id
// and parameters (mouse: client coordinates in lParam; keys: the
// virtual-key code or the GBK byte in wParam), the pointer in screen
// coordinates.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// Cursors: standard shapes only.
typedef int HCURSOR;
constexpr HCURSOR IDC_ARROW = 1;
constexpr HCURSOR IDC_IBEAM = 2;
constexpr HCURSOR IDC_WAIT = 3;
constexpr HCURSOR IDC_CROSS = 4;
constexpr HCURSOR IDC_UPARROW = 5;
constexpr HCURSOR IDC_SIZENWSE = 6;
constexpr HCURSOR IDC_SIZENESW = 7;
constexpr HCURSOR IDC_SIZEWE = 8;
constexpr HCURSOR IDC_SIZENS = 9;
constexpr HCURSOR IDC_SIZEALL = 10;
constexpr HCURSOR IDC_NO = 11;
constexpr HCURSOR IDC_HAND = 12;
constexpr HCURSOR IDC_APPSTARTING = 13;
// The shape itself (there is nothing to load); 0 for an unknown id.
HCURSOR LoadStandardCursor(HCURSOR id);
// Shows the shape over the window that has the mouse (the capturing one,
// the one whose mouse handler runs, or the one under the pointer) until the
// next SetCursor; 0 restores the window's own shape. Returns the previous.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The pointer in screen coordinates.
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
// Negative (high bit set) while the key or mouse button is down; bit 0 is
// the toggle state of the lock keys.
SHORT GetKeyState(int nVirtKey);
inline SHORT GetAsyncKeyState(int nVirtKey) { return GetKeyState(nVirtKey); }

class CWnd : public CMessageTarget
{
public:
    CWnd();
    ~CWnd() override;

    // The window that stands for the widget, or its nearest ancestor's;
    // NULL when none of them has one.
    static CWnd* FromHandle(HWND hWnd);
    // The window that stands for exactly this widget, or NULL.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // A plain window drawing through a backing image. WS_CHILD (with a
    // parent) makes a child; otherwise a top-level window, owned by the
    // parent when there is one (WS_POPUP without WS_CAPTION/WS_BORDER has no
    // frame). WS_VISIBLE shows it. Calls OnCreate; FALSE when that returns -1
    // or the window exists already.
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID = 0);
    // Calls OnDestroy and removes the widget (and with it its children);
    // later deleted by Qt when it is in the middle of one of its own events.
    // PostNcDestroy runs last. FALSE when there is no window.
    BOOL DestroyWindow();

    // Makes this window stand for a widget someone else made (an embedded
    // Qt widget); it is not deleted with this object after Detach.
    BOOL Attach(HWND hWnd, BOOL bOwn = FALSE);
    HWND Detach();

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsWindow() const { return m_hWnd != nullptr; }
    operator HWND() const { return m_hWnd; }

    // Control ids and children
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    int SetDlgCtrlID(int nID);
    // The descendant with the id (direct children first), NULL when none.
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetParent() const;
    // The top-level window this one lies in (itself when top-level).
    CWnd* GetTopLevelParent() const;
    BOOL IsChild(const CWnd* pWnd) const;

    // Text (GBK): a control's text, a top-level window's title.
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked radio button's id in the range, 0 when none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;

    // Visibility, state, placement
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // Makes the window system's window of a top-level window that has not
    // shown yet, so that it can be placed frame and all before it shows and
    // is laid out once, at its place.
    void CreateNativeWindow();
    // Moves and sizes in the parent's client coordinates (screen for a
    // top-level window; the frame included).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // pWndInsertAfter: &wndTop, &wndTopMost, &wndNoTopMost or &wndBottom
    // (or NULL with SWP_NOZORDER).
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    void GetClientRect(LPRECT lpRect) const;
    // In screen coordinates, the frame included.
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Centres the window on the other (the parent or the owner when NULL,
    // the screen when there is none).
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL BringWindowToTop();
    BOOL SetForegroundWindow();

    // Repainting: the area is painted again by OnPaint on the next paint;
    // UpdateWindow paints now what is pending.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    // During OnPaint: the area this paint draws (what it leaves outside
    // stays as it was on the screen); FALSE outside a paint.
    BOOL GetPaintingRect(LPRECT lpRect) const;
    // Turns the repainting of a window on or off (a list filled row by row).
    void SetRedraw(BOOL bRedraw = TRUE);
    // The window shows (and takes the mouse) only inside the region, in
    // client coordinates; NULL removes the region. Nonzero on success.
    int SetWindowRgn(const CRgn* pRgn, BOOL bRedraw);
    // The mouse pointer's shape over this window (0: the parent's).
    void SetWindowCursor(HCURSOR hCursor);

    // A device context on the window's backing image, usable at any time;
    // ReleaseDC repaints what it drew. NULL for a window without one.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    // The pixels behind the window (NULL for a control).
    // The window's backing image, sized to the window (made and sized when
    // first asked for: a window that is created and resized but never drawn
    // allocates no pixels).
    CBackingImage* GetBackingImage() const { return const_cast<CWnd*>(this)->EnsureBacking(); }
    // The window has pixels of its own yet (asks without making them).
    BOOL HasBackingPixels() const;

    // Focus and mouse capture
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetActiveWindow();

    // Style bits given at creation (and changed by ModifyStyle).
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // The font of a control or window: family (GBK) and height in pixels.
    void SetFontFace(LPCTSTR lpszFace, int nHeight, BOOL bBold = FALSE);

    // Runs a command as a click of a control with that id would.
    void SendCommand(UINT nID, UINT nCode = 0);
    // Sends a notification to the parent window (controls use it).
    void NotifyParent(UINT nCode);
    LRESULT NotifyParent(NMHDR* pHdr);

    // Called with every key and mouse message for this window or one of its
    // children before it is handled, from the window it is for up through
    // its parents; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

protected:
    // Creation and destruction
    virtual int OnCreate();
    virtual void OnDestroy();
    virtual void PostNcDestroy();
    // A top-level window's close box; the default destroys the window.
    virtual void OnClose();

    // Painting: pDC draws on the backing image, clipped to what needs
    // painting.
    virtual void OnPaint(CDC* pDC);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnMove(int x, int y);

    // Mouse: client coordinates, MK_* flags. OnMouseWheel gets the pointer
    // in screen coordinates, as the system does.
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnMouseLeave();
    virtual void OnCaptureChanged(CWnd* pWnd);

    // Keys: virtual-key codes; OnChar gets the text typed as GBK bytes, one
    // call a byte.
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);

    // Commands (buttons, menus, accelerators) and notifications from
    // children; TRUE when handled.
    virtual BOOL OnCommand(UINT nID, UINT nCode);
    virtual BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult);
    // A notification this control sends its parent, offered to the control
    // first; TRUE when handled here (the parent then does not see it).
    virtual BOOL ReflectNotify(NMHDR* pHdr, LRESULT* pResult);
    virtual void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);

    // Posted and sent messages: WM_COMMAND, WM_HOTKEY, WM_CLOSE, WM_SIZE,
    // the mouse and key messages go to the handlers above. An override
    // calls this for the messages it does not handle.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs a message through the handlers above (no PreTranslateMessage).
    LRESULT DispatchToHandlers(UINT message, WPARAM wParam, LPARAM lParam);

    // For control classes: stand for a widget just made and take the style
    // and id; the widget becomes a child of the parent's.
    BOOL AttachControl(QWidget* pWidget, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

public:
    // The widget, NULL when the window does not exist.
    HWND m_hWnd = nullptr;

private:
    friend class platform_detail::WndWidget;
    friend class platform_detail::WndEvents;

    void Bind(QWidget* pWidget, BOOL bOwn);
    void Unbind();
    CBackingImage* EnsureBacking();
    // The backing image object alone, not sized yet.
    CBackingImage* EnsureBackingObject();
    void PaintFromBacking(const RECT& rcUpdate);

    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    BOOL m_bOwnWidget = FALSE;
    CBackingImage* m_pBacking = nullptr;
    RECT m_rcDirty = {0, 0, 0, 0};  // to be painted again by OnPaint
    BOOL m_bEraseDirty = FALSE;
    COLORREF m_crErase = 0xFFFFFFFF;  // background for erasing; none by default
    SIZE m_sizeLast = {-1, -1};       // the size OnSize last reported
    BOOL m_bInPaint = FALSE;
    RECT m_rcPainting = {0, 0, 0, 0};  // the dirty area OnPaint draws now
    BOOL m_bRedraw = TRUE;
    BOOL m_bPaintsNothing = FALSE;
    void* m_pConnection = nullptr;  // the widget's destroyed-signal link

protected:
    // The colour the area to be painted is filled with before OnPaint
    // (CLR_INVALID: left as it was).
    void SetEraseColor(COLORREF color) { m_crErase = color; }
    // For a window that draws nothing of its own (its children cover it,
    // OnPaint is not overridden): what they leave is filled with the erase
    // colour (black without one) straight away, so the window gets no image
    // of its size unless something draws into it through GetDC.
    void SetPaintsNothing() { m_bPaintsNothing = TRUE; }
};

// Deletes the widgets of the windows destroyed since the event loop last ran
// (a destroyed window's widget waits for the loop to be deleted). Called once
// the loop has ended, so that they go before the application object: the
// browser engine ends with it and takes its profile with it, and a page
// still alive then outlives its profile.
void DeleteDestroyedWindows();
// Every window of the program painted again (a new colour scheme).
void RepaintAllWindows();
