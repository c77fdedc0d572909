/*
 * Collects user name, password and host, keeps them in the shared session and the ini file, then
 * starts the connection and gets out of the way. The controls are built first; OnInitDialog fills
 * them from the session and from the flags the caller set. Clicks arrive in OnCommand. A login
 * runs through OnOK, which checks, stores, asks m_pView to connect and starts a timer; OnTimer
 * then closes with IDCANCEL, while working offline closes with IDOK. The three check box flags
 * live both here and in the session and have to agree.
 */
#include "net/LoginDlg.h"

#include <utility>

#include "net/ConnectionOwner.h"
#include "net/SecretSetting.h"
#include "net/AppSession.h"
#include "net/AuthSocket.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Profile.h"
#include "platform/Shell.h"

namespace {

constexpr char kIni[] = "TVORK.ini";
// The provider's account page behind the "修改密码" link.
constexpr char kAccountPage[] = "http://www.tavrinorlesk.com/ork/login.aspx";
// The close box and the picture at the bottom left.
constexpr UINT kCloseImage = 678;
constexpr UINT kLogoImage = 686;
// The animated picture: its frames side by side.
constexpr UINT kAnimation = 683;
// Behind the labels of the two check boxes that a click on the label sets.
constexpr COLORREF kLabelColour = 0xF9F4F1;
// The caption strip's colour and its text's.
constexpr COLORREF kCaptionColour = RGB(0xE4, 0xEC, 0xF6);
constexpr COLORREF kCaptionText = RGB(0x2A, 0x40, 0x66);

}  // namespace

// A null pView is allowed: the dialog then has no owner, and each later use of m_pView tests it.
// The pointer is only borrowed, so the view has to outlive the dialog.
CLoginDlg::CLoginDlg(CConnectionOwner* pView) : CDialog(IDD, pView ? pView->GetOwnerWnd() : nullptr), m_pView(pView)
{
    // A window of its own look: no system frame; the caption strip, the
    // close box and the rounded edge are the dialog's (OnSize, OnPaint).
    SetDialogStyle(WS_POPUP);
}

// The window goes down here, while the members still exist and OnDestroy still resolves to this
// class; by the time the base destructor runs, m_picture is already gone.
CLoginDlg::~CLoginDlg()
{
    if (IsWindow()) DestroyWindow();
}

CString CLoginDlg::NameOfHost(const CString& strHost)
{
    const int n = strHost.Find('(');
    return n < 0 ? CString() : strHost.Left(n);
}

CString CLoginDlg::AddressOfHost(const CString& strHost)
{
    // The cut comes before the search, so an entry whose ")" lies beyond the 63rd byte counts as
    // having only "(" and yields an empty address.
    const CString strText = strHost.Left(63);
    const int nOpen = strText.Find('(');
    const int nClose = strText.Find(')');
    if (nOpen < 0 && nClose < 0) return strText;
    // With "(" at 2 and ")" at 10 the gap is 8 and Mid(3, 7) returns seven characters, just the
    // minimum OnOK accepts. A ")" ahead of the "(" gives a negative gap and is turned down by the
    // same test.
    if (nOpen < 0 || nClose < 0 || nClose - nOpen < 8) return CString();
    return strText.Mid(nOpen + 1, nClose - nOpen - 1);
}

int CLoginDlg::FindServerHost(const std::vector<CString>& hosts, const CString& strServer)
{
    int nFound = -1;
    // There is no break, so a later match replaces an earlier one. The test is for a substring: a
    // server text that is part of a longer address matches that entry too.
    for (int i = 0; i < static_cast<int>(hosts.size()); ++i)
        if (hosts[static_cast<size_t>(i)].Find(strServer) >= 0) nFound = i;
    return nFound;
}

BOOL CLoginDlg::CreateControls()
{
    SetDialogSize(220, 200);
    SetCaption("用户登录");
    AddStatic(0xFFFF, "用户名称:", 10, 30, 50, 10);
    AddEdit(IDC_USER, 62, 28, 148, 13, ES_AUTOHSCROLL, &m_editUser);
    AddStatic(0xFFFF, "用户密码:", 10, 48, 50, 10);
    AddEdit(IDC_PASSWORD, 62, 46, 148, 13, ES_AUTOHSCROLL | ES_PASSWORD, &m_editPassword);
    AddStatic(0xFFFF, "登录主站:", 10, 66, 50, 10);
    AddComboBox(IDC_HOST, 62, 64, 148, 80, CBS_DROPDOWN | CBS_AUTOHSCROLL, &m_comboHost);
    AddCheckBox(IDC_SAVE_PASSWORD, "", 10, 84, 10, 10);
    // The check boxes carry no text; the words beside them are separate statics. Without SS_NOTIFY
    // a static reports no clicks, and OnCommand could not flip the flag for a click on the words.
    m_pSaveLabel = AddStatic(IDC_SAVE_LABEL, "保存密码", 22, 84, 40, 10, SS_NOTIFY);
    AddCheckBox(IDC_RANDOM_HOST, "", 72, 84, 10, 10);
    m_pRandomLabel = AddStatic(IDC_RANDOM_LABEL, "主站随机", 84, 84, 40, 10, SS_NOTIFY);
    AddCheckBox(IDC_FREE_USER, "", 134, 84, 10, 10);
    AddStatic(IDC_FREE_LABEL, "免费用户", 146, 84, 40, 10, SS_NOTIFY);
    AddButton(IDC_LOGIN, "登录", 10, 102, 60, 16, BS_DEFPUSHBUTTON);
    AddButton(IDC_PROXY, "代理设置", 80, 102, 60, 16);
    AddButton(IDC_OFFLINE, "脱机浏览", 150, 102, 60, 16);
    AddStatic(IDC_TIP1, "【温馨提示】", 10, 126, 60, 10);
    AddStatic(IDC_TIP2, "为了您的尊贵权益，", 70, 126, 80, 10);
    AddStatic(IDC_TIP3, "请点击", 10, 138, 30, 10);
    m_pLink = AddStatic(IDC_LINK, "“修改密码”", 40, 138, 50, 10, SS_NOTIFY);
    AddStatic(IDC_TIP4, "及时进行修改。", 92, 138, 70, 10);
    // The animated picture, 24 pixels square, right of the tip's lines.
    m_picture.Create(CRect(DluToPixelX(176), DluToPixelY(126), DluToPixelX(176) + 24, DluToPixelY(126) + 24), this,
                     IDC_PICTURE);
    // The download progress of the first step.
    m_pProgress = new CPercentProgressCtrl;
    m_progressWnd.Attach(m_pProgress, TRUE);
    m_progressWnd.SetDlgCtrlID(IDC_PROGRESS);
    AddWindow(&m_progressWnd, FALSE);
    // These are dialog units, like the other control positions; MapDialogRect turns them into the
    // pixels MoveWindow expects.
    CRect rc(10, 168, 210, 178);
    MapDialogRect(&rc);
    m_progressWnd.MoveWindow(&rc, FALSE);
    return TRUE;
}

void CLoginDlg::FillHosts()
{
    m_comboHost.ResetContent();
    // Every entry is added, even one without "(" whose name is empty. The list is not sorted, so a
    // list index equals the index in m_hosts, which the SetCurSel calls fed by FindServerHost
    // depend on.
    for (const CString& strHost : GetAppSession().m_hosts) m_comboHost.AddString(NameOfHost(strHost));
}

BOOL CLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetAppSession().m_bFirstJobDone = FALSE;
    GetAppSession().m_bExRightsLoaded = FALSE;
    // The look: white behind the texts, the two clickable labels on a pale
    // blue, the link red with the hand pointer, the three picture buttons,
    // the close box and the picture at the bottom left.
    SetEraseColor(0xFFFFFF);
    m_imgClose.LoadResource(kCloseImage);
    m_imgLogo.LoadResource(kLogoImage);
    if (m_pSaveLabel) m_pSaveLabel->SetBkColor(kLabelColour);
    if (m_pRandomLabel) m_pRandomLabel->SetBkColor(kLabelColour);
    if (m_pLink) {
        m_pLink->SetTextColor(0x0000FF);
        m_pLink->SetWindowCursor(IDC_HAND);
    }
    const std::pair<UINT, const char*> pictures[] = {
        {IDC_LOGIN, "mylogin"}, {IDC_PROXY, "myproxy"}, {IDC_OFFLINE, "myoffline"}};
    for (const auto& [nID, pszName] : pictures)
        if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(nID))) pButton->SetPictureResource(pszName);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Called by hand so that the rounded region, the caption strip and the close box match the
    // finished client size before the first paint or click needs them.
    OnSize(0, rcClient.Width(), rcClient.Height());
    CenterWindow();

    FillHosts();
    int nSelect = FindServerHost(GetAppSession().m_hosts, GetAppSession().m_strServer);
    const int nHosts = static_cast<int>(GetAppSession().m_hosts.size());
    // A random pick overrides the remembered server. The count is tested first because the
    // remainder below divides by it.
    if (m_bRandomHost && nHosts > 0) {
        SYSTEMTIME st;
        GetLocalTime(&st);
        // The value runs from 0 to 59999. At 12 seconds and 345 milliseconds with 7 hosts, 12345 %
        // 7 selects entry 4.
        nSelect = (st.wSecond * 1000 + st.wMilliseconds) % nHosts;
    }
    // With no match the box is left without a selection.
    if (nHosts > 0 && nSelect >= 0) m_comboHost.SetCurSel(nSelect);

    if (m_pProgress) m_pProgress->SetBkColour(0xFFFFFF);
    m_editUser.SetWindowText(m_strUser);
    if (m_bSavePassword) m_editPassword.SetWindowText(m_strPassword);
    RefreshChecks();

    GetAppSession().m_bIsFirstRun = static_cast<int>(GetPrivateProfileInt("System", "IsFirstRun", 1, kIni));
    CWnd* pViewWnd = m_pView ? m_pView->GetOwnerWnd() : nullptr;
    // A missing ini entry reads as 1 and so counts as a first run. The message is posted, not
    // sent, so this dialog finishes its set-up before the view acts on it.
    if (GetAppSession().m_bIsFirstRun == 1 && pViewWnd && pViewWnd->IsWindow()) pViewWnd->PostMessage(WM_VIEW_FIRST_RUN);

    if (m_picture.LoadResource(kAnimation)) m_picture.Draw();

    SetWindowText(CString("TavrinOrlesk-") + GetAppSession().m_strVersion);
    return TRUE;
}

// The member flags decide and the boxes only show them. OnCommand calls this after each flip
// because a click on a label leaves the box itself unchanged.
void CLoginDlg::RefreshChecks()
{
    CheckDlgButton(IDC_SAVE_PASSWORD, m_bSavePassword ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RANDOM_HOST, m_bRandomHost ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FREE_USER, m_bFreeUser ? BST_CHECKED : BST_UNCHECKED);
}

void CLoginDlg::Warn(const char* pszText, CWnd* pFocus)
{
    // The focus moves only after the message box has closed, since closing it gives the activation
    // back to the dialog.
    MessageBox(pszText, "警告", MB_OK | MB_ICONEXCLAMATION);
    if (pFocus) pFocus->SetFocus();
}

void CLoginDlg::OnOK()
{
    m_strUser = m_editUser.GetWindowText();
    m_strPassword = m_editPassword.GetWindowText();
    CString strHost = m_comboHost.GetWindowText();
    // The list shows names only, so the text in the box is traced back to its full entry to regain
    // the address. The first match wins here, unlike in FindServerHost, and a text found in no
    // entry is used as typed.
    for (const CString& strEntry : GetAppSession().m_hosts) {
        if (strEntry.Find(strHost) >= 0) {
            strHost = strEntry;
            break;
        }
    }
    if (m_strUser.IsEmpty()) return Warn("请输入用户名称", &m_editUser);
    if (m_strPassword.IsEmpty()) return Warn("请输入用户密码", &m_editPassword);
    if (strHost.IsEmpty()) return Warn("请选择主机", &m_comboHost);
    const CString strAddress = AddressOfHost(strHost);
    // A typed host without parentheses comes back whole from AddressOfHost, so this is where a
    // short one is stopped. Up to this point neither the session nor the ini file has been
    // touched.
    if (strAddress.GetLength() < 7) return Warn("请重新选择主机", &m_comboHost);

    m_strAddress = strAddress;
    GetAppSession().m_strUser = m_strUser;
    GetAppSession().m_strPassword = m_strPassword;
    GetAppSession().m_strServer = m_strAddress;

    WritePrivateProfileString("System", "UserName", m_strUser, kIni);
    // The password is kept only when asked, and never in clear.
    if (m_bSavePassword) WriteSecretSetting("System", "Password", m_strPassword, kIni);
    WritePrivateProfileString("System", "Address", m_strAddress, kIni);
    CString strValue;
    strValue.Format("%d", m_bSavePassword ? 1 : 0);
    WritePrivateProfileString("System", "Lock", strValue, kIni);
    strValue.Format("%d", m_bFreeUser ? 1 : 0);
    WritePrivateProfileString("System", "Free", strValue, kIni);
    GetAppSession().m_bLock = m_bSavePassword;
    GetAppSession().m_bFree = m_bFreeUser;
    // The random host choice holds for one opening of the dialog.
    GetAppSession().m_bLockServer = FALSE;
    WritePrivateProfileString("System", "LockServer", "0", kIni);

    // The counters start from zero before the connection begins, or the progress bar would show
    // the figures of an earlier login.
    GetAppSession().m_nJobTotal = 0;
    GetAppSession().m_nJobDone = 0;
    // OnTimer tests this flag, so setting it lets the first tick, about 20 ms later, close the
    // dialog without waiting for the server to answer.
    GetAppSession().m_bOnline = TRUE;
    if (m_pView) {
        // Connecting comes after the settings are stored, as the address is taken from the session
        // and not from the dialog.
        m_pView->ConnectAuthServer(GetAppSession().m_strServer, GetAuthServerPort());
    }
    SetTimer(TIMER_FOLLOW, 20);
}

void CLoginDlg::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != TIMER_FOLLOW) return CDialog::OnTimer(nIDEvent);
    if (m_pProgress) {
        m_pProgress->SetShowPercent(FALSE);
        m_pProgress->SetRange(0, GetAppSession().m_nJobTotal);
        m_pProgress->SetPos(GetAppSession().m_nJobDone);
    }
    // Any one of the three ends the wait. For the counters, 18 of 20 jobs is not yet above 0.9 *
    // 20 = 18, but 19 is; with both at zero the comparison is false, so an empty count does not
    // end it.
    if (GetAppSession().m_bFirstJobDone || GetAppSession().m_nJobDone > 0.9 * GetAppSession().m_nJobTotal || GetAppSession().m_bOnline) {
        // The timer stops before the view is called, so a further tick cannot run this branch
        // again if the view's work pumps messages.
        KillTimer(TIMER_FOLLOW);
        if (m_pView) m_pView->OnLoginFollowed();
        EndDialog(IDCANCEL);
        return;
    }
    if (m_pProgress) m_pProgress->update();
}

void CLoginDlg::OnDestroy()
{
    // Covers a dialog closed before its first tick. The timer and the animation both end while the
    // window still exists, ahead of the base class.
    KillTimer(TIMER_FOLLOW);
    m_picture.Stop();
    CDialog::OnDestroy();
}

// Leaves without reading the edit fields or storing anything typed, and drops a connection already
// under way.
void CLoginDlg::OnOffline()
{
    if (m_pView) m_pView->Disconnect();
    EndDialog(IDOK);
}

void CLoginDlg::OnHostDropDown()
{
    // A host the user typed or chose stays in the box: the list opens on its
    // entry, or on none for a host of the user's own.
    const CString strShown = m_comboHost.GetWindowText();
    FillHosts();
    if (!strShown.IsEmpty()) {
        const int nShown = m_comboHost.FindStringExact(-1, strShown);
        // An index of -1 removes the selection and empties the edit field, so a host that is not
        // in the list has to be written back afterwards.
        m_comboHost.SetCurSel(nShown);
        if (nShown < 0) m_comboHost.SetWindowText(strShown);
        return;
    }
    const int nFound = FindServerHost(GetAppSession().m_hosts, GetAppSession().m_strServer);
    // With an empty box the session's server is selected, or the first entry when the list does
    // not hold it.
    m_comboHost.SetCurSel(nFound < 0 ? 0 : nFound);
}

void CLoginDlg::OnSavePassword()
{
    // The session's flag is flipped and the member copies it, so the caller must start both alike.
    // With the session at FALSE and the member at TRUE, the first click would leave the box
    // ticked. The free user flag works the same way.
    GetAppSession().m_bLock = !GetAppSession().m_bLock;
    m_bSavePassword = GetAppSession().m_bLock;
}

void CLoginDlg::OnRandomHost()
{
    GetAppSession().m_bLockServer = !GetAppSession().m_bLockServer;
    m_bRandomHost = GetAppSession().m_bLockServer;
}

void CLoginDlg::OnFreeUser()
{
    GetAppSession().m_bFree = !GetAppSession().m_bFree;
    m_bFreeUser = GetAppSession().m_bFree;
}

BOOL CLoginDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    // The login button has its own number instead of IDOK, so its click is routed to OnOK here.
    case IDC_LOGIN:
        OnOK();
        return TRUE;
    case IDC_PROXY:
        OnProxy();
        return TRUE;
    case IDC_OFFLINE:
        OnOffline();
        return TRUE;
    case IDC_HOST:
        // The combo box sends other notifications under the same number; they are taken as handled
        // without any action.
        if (nCode == CBN_DROPDOWN) OnHostDropDown();
        return TRUE;
    case IDC_SAVE_PASSWORD:
    case IDC_SAVE_LABEL:
        OnSavePassword();
        RefreshChecks();
        return TRUE;
    case IDC_RANDOM_HOST:
    case IDC_RANDOM_LABEL:
        OnRandomHost();
        RefreshChecks();
        return TRUE;
    case IDC_FREE_USER:
    case IDC_FREE_LABEL:
        OnFreeUser();
        RefreshChecks();
        return TRUE;
    case IDC_LINK:
        ShellExecute(this, "open", kAccountPage, nullptr, nullptr, SW_SHOWNORMAL);
        return TRUE;
    default:
        return CDialog::OnCommand(nID, nCode);
    }
}

void CLoginDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A minimised window reports a zero size, which would give an empty region and useless
    // rectangles.
    if (cx <= 0 || cy <= 0) return;
    CRgn region;
    // The right and lower edges of a region are exclusive; the added 1 keeps the last pixel column
    // and row visible.
    region.CreateRoundRectRgn(0, 0, cx + 1, cy + 1, 15, 15);
    SetWindowRgn(&region, TRUE);
    m_rectCaption.SetRect(0, 0, cx, m_nCaptionHeight);
    // For a width of 330 this is x 305 to 330 and y 10 to 20, which lies inside the caption strip.
    // OnLButtonDown depends on that overlap when it orders its tests.
    m_rectClose.SetRect(cx - 25, 10, cx, 20);
}

void CLoginDlg::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    // The caption strip with the window's title; the edge of the window.
    pDC->FillSolidRect(&m_rectCaption, kCaptionColour);
    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH, "宋体");
    CFont* pOldFont = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kCaptionText);
    // The title ends where the close box begins, so a long one is clipped instead of running under
    // the picture.
    CRect rcTitle(m_rectCaption.left + 12, m_rectCaption.top, m_rectClose.left, m_rectCaption.bottom);
    pDC->DrawText(GetWindowText(), &rcTitle, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font is a local object, and GDI cannot delete a font that is still selected, so the old
    // one goes back before the function ends.
    if (pOldFont) pDC->SelectObject(pOldFont);
    if (m_imgLogo.IsValid()) {
        const CRect rcLogo(0, rc.bottom - m_imgLogo.GetHeight(), m_imgLogo.GetWidth() + 2, rc.bottom);
        m_imgLogo.Draw(pDC, rcLogo);
    }
    if (m_imgClose.IsValid()) m_imgClose.Draw(pDC, m_rectClose.left, m_rectClose.top);
}

void CLoginDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Tested before the caption, which contains this rectangle; the other way round a click on the
    // close box would start a drag.
    if (m_rectClose.PtInRect(point)) {
        PostMessage(WM_CLOSE);
        return;
    }
    if (m_rectCaption.PtInRect(point)) {
        // The window follows the pointer while the button is down.
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        // With the pointer at screen (500, 300) and the window at (400, 280) the offset is (100,
        // 20). When the pointer reaches (510, 305), OnMouseMove places the window at (410, 285).
        m_ptDragOffset = CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
        m_bDragging = TRUE;
        // With the capture, moves and the release still arrive when a quick pointer leaves the
        // window; otherwise the drag could stay switched on.
        SetCapture();
        return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CLoginDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        CPoint ptScreen = point;
        // Screen coordinates are needed because client coordinates shift with the window that is
        // being moved.
        ClientToScreen(&ptScreen);
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        MoveWindow(ptScreen.x - m_ptDragOffset.x, ptScreen.y - m_ptDragOffset.y, rcWindow.Width(), rcWindow.Height(),
                   FALSE);
        return;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CLoginDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
        return;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter in the user field goes on to the password with its text selected, and on the proxy or
    // offline button it does that button's job. Returning TRUE swallows the key, so the base class
    // does not also treat it as the default button. Elsewhere, the password field included, the
    // base class decides.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* pFocus = GetFocus();
        if (pFocus == &m_editUser) {
            m_editPassword.SetFocus();
            m_editPassword.SetSel(0, -1);
            return TRUE;
        }
        if (pFocus && pFocus->GetDlgCtrlID() == IDC_PROXY) {
            OnProxy();
            return TRUE;
        }
        if (pFocus && pFocus->GetDlgCtrlID() == IDC_OFFLINE) {
            OnOffline();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CLoginDlg::OnProxy()
{
    CProxySetDlg dlg(this);
    dlg.m_strAddress = GetAppSession().m_strProxyAddr;
    // The session holds the port as a short, so 40000 is kept there as -25536; the cast to WORD
    // brings 40000 back.
    dlg.m_nPort = static_cast<WORD>(GetAppSession().m_nProxyPort);
    dlg.m_strUser = GetAppSession().m_strProxyUser;
    dlg.m_strPassword = GetAppSession().m_strProxyPassword;
    if (dlg.DoModal() != IDOK || dlg.m_strAddress.IsEmpty() || dlg.m_nPort == 0) {
        // Cancelling, an empty address and port 0 all mean no proxy. The address and login stored
        // earlier stay in the session, so the next opening shows them again.
        GetAppSession().m_bUseProxy = FALSE;
    } else {
        GetAppSession().m_bUseProxy = TRUE;
        GetAppSession().m_strProxyAddr = dlg.m_strAddress;
        GetAppSession().m_nProxyPort = static_cast<short>(dlg.m_nPort);
        GetAppSession().m_strProxyUser = dlg.m_strUser;
        GetAppSession().m_strProxyPassword = dlg.m_strPassword;
        WritePrivateProfileString("Proxy", "Address", dlg.m_strAddress, kIni);
        CString strPort;
        strPort.Format("%d", dlg.m_nPort);
        WritePrivateProfileString("Proxy", "Port", strPort, kIni);
        WritePrivateProfileString("Proxy", "UserName", dlg.m_strUser, kIni);
        if (m_bSavePassword) WriteSecretSetting("Proxy", "Password", dlg.m_strPassword, kIni);
    }
    m_bUseProxy = GetAppSession().m_bUseProxy;
    CString strUse;
    strUse.Format("%d", GetAppSession().m_bUseProxy ? 1 : 0);
    // Written on both paths, so switching the proxy off is remembered too.
    WritePrivateProfileString("Proxy", "Use", strUse, kIni);
}

// ---------------------------------------------------------------------------

CProxySetDlg::CProxySetDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CProxySetDlg::CreateControls()
{
    SetDialogSize(190, 100);
    SetCaption("设置代理服务器参数");
    AddStatic(0xFFFF, "代理服务器地址：", 8, 10, 70, 10);
    AddEdit(IDC_ADDRESS, 80, 8, 100, 13, ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "代理服务器端口：", 8, 28, 70, 10);
    AddEdit(IDC_PORT, 80, 26, 100, 13, ES_AUTOHSCROLL | ES_NUMBER);
    AddStatic(0xFFFF, "用户名称：", 8, 46, 70, 10);
    AddEdit(IDC_USER, 80, 44, 100, 13, ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "用户密码：", 8, 64, 70, 10);
    AddEdit(IDC_PASSWORD, 80, 62, 100, 13, ES_AUTOHSCROLL | ES_PASSWORD);
    AddButton(IDOK, "使用代理", 40, 82, 50, 14, BS_DEFPUSHBUTTON);
    // IDCANCEL is more than a way out here: OnProxy takes it as switching the proxy off, even if
    // one was in use before.
    AddButton(IDCANCEL, "取消代理", 100, 82, 50, 14);
    return TRUE;
}

void CProxySetDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_PORT, m_nPort);
    // A DDV check has to follow the DDX call of its own field directly, since it reports on the
    // control exchanged last. The limit also keeps the port within the WORD range OnProxy works
    // with.
    DDV_MinMaxInt(pDX, m_nPort, 0, 65535);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

BOOL CProxySetDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* pFocus = GetFocus();
        const UINT nId = pFocus ? static_cast<UINT>(pFocus->GetDlgCtrlID()) : 0;
        // Depends on the four field numbers being consecutive, 1107 to 1110. Enter in the user
        // field (1109) goes to 1110; in the password field it falls through to the base class, as
        // it does with no focus, where nId is 0.
        if (nId >= IDC_ADDRESS && nId < IDC_PASSWORD) {
            // The next field with its text selected: digits typed replace it.
            if (CWnd* pNext = GetDlgItem(nId + 1)) GotoDlgCtrl(pNext);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
