// The login dialog: the user picks a quote host, enters user name and
// password, sets the proxy or chooses to work offline. OK stores the choices
// and starts the authentication socket; the dialog closes itself on its
// first timer tick while the connection goes on in the background.
#pragma once

#include "controls/PercentProgressCtrl.h"
#include "controls/PictureEx.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Picture.h"

class CConnectionOwner;

class CLoginDlg : public CDialog
{
public:
    enum : UINT {
        IDD = 131,
        IDC_LOGIN = 1000,
        IDC_USER = 1001,
        IDC_PASSWORD = 1002,
        IDC_HOST = 1003,
        IDC_SAVE_PASSWORD = 1014,
        IDC_RANDOM_HOST = 1015,
        IDC_FREE_USER = 1017,
        IDC_OFFLINE = 1173,
        IDC_LINK = 1214,
        IDC_PROXY = 1220,
        IDC_SAVE_LABEL = 1247,
        IDC_RANDOM_LABEL = 1248,
        IDC_TIP1 = 1255,
        IDC_TIP2 = 1256,
        IDC_TIP4 = 1257,
        IDC_TIP3 = 1258,
        IDC_FREE_LABEL = 1264,
        IDC_PICTURE = 1267,
        IDC_PROGRESS = 1268,
    };
    // The dialog's own timer, 20 ms.
    enum : UINT { TIMER_FOLLOW = 1 };

    explicit CLoginDlg(CConnectionOwner* pView);
    ~CLoginDlg() override;

    // The address part of a host text (only its first 63 bytes count):
    // between "(" and ")" when they are at least 8 characters apart, empty
    // when only one of them is there or they are closer, the whole text
    // without them.
    static CString AddressOfHost(const CString& strHost);
    // The name part of a host entry: the text before its "(".
    static CString NameOfHost(const CString& strHost);

    void OnProxy();
    void OnOffline();
    void OnHostDropDown();
    // The index of the last host entry that contains the server address, -1
    // when none does.
    static int FindServerHost(const std::vector<CString>& hosts, const CString& strServer);

    CString m_strUser;
    CString m_strPassword;
    CString m_strAddress;
    BOOL m_bRandomHost = FALSE;
    BOOL m_bSavePassword = FALSE;
    BOOL m_bUseProxy = FALSE;
    BOOL m_bFreeUser = FALSE;
    int m_nCaptionHeight = 30;
    // The caption strip and the close box, client coordinates, set on every
    // resize.
    CRect m_rectCaption;
    CRect m_rectClose;
    CPicture m_imgClose;

    // The animated picture beside the tip, played while the dialog is open.
    CPictureEx m_picture;
    CComboBox m_comboHost;
    CEdit m_editPassword;
    CEdit m_editUser;
    CPercentProgressCtrl* m_pProgress = nullptr;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnTimer(UINT nIDEvent) override;
    void OnDestroy() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    void FillHosts();
    void RefreshChecks();
    void OnSavePassword();
    void OnRandomHost();
    void OnFreeUser();
    void Warn(const char* pszText, CWnd* pFocus);

    CConnectionOwner* m_pView;
    CWnd m_progressWnd;
    CStatic* m_pSaveLabel = nullptr;
    CStatic* m_pRandomLabel = nullptr;
    CStatic* m_pLink = nullptr;
    CPicture m_imgLogo;
    // Dragging by the caption strip: the pointer's offset from the window's
    // top-left corner while the button is down.
    BOOL m_bDragging = FALSE;
    CPoint m_ptDragOffset;
};

// The proxy settings: address, port, user name and password.
class CProxySetDlg : public CDialog
{
public:
    enum : UINT { IDD = 171, IDC_ADDRESS = 1107, IDC_PORT = 1108, IDC_USER = 1109, IDC_PASSWORD = 1110 };

    explicit CProxySetDlg(CWnd* pParent = nullptr);

    CString m_strAddress;
    int m_nPort = 0;
    CString m_strUser;
    CString m_strPassword;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
};
