/*
 * Runs two dialogs that build their controls in code and fill them when initialised. The portal
 * dialog creates a browser pane, sends it to the start page and releases it when the window is
 * destroyed, which both of its buttons bring about. The tutorial dialog lists the keys of the
 * caller's map and, on OK, copies the selected row's text into m_strChosen for the caller to read
 * afterwards.
 */
#include "news/WebDialogs.h"

#include "platform/WebBrowser.h"

// ---------------------------------------------------------------------------
// The portal dialog

CPortalDlg::CPortalDlg(CWnd* pParent) : CDialog(IDD_PORTAL, pParent) {}

CPortalDlg::~CPortalDlg()
{
    m_pView = nullptr;
}

BOOL CPortalDlg::CreateControls()
{
    SetDialogSize(309, 227);
    SetDialogStyle(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    AddButton(IDOK, "OK", 222, 213, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "Cancel", 161, 213, 50, 14);
    // The frame is never shown or used for input; OnInitDialog only measures it to size the
    // browser pane.
    if (CStatic* pFrame = AddStatic(IDC_PORTAL_FRAME, "", 0, 7, 309, 207)) {
        pFrame->ShowWindow(SW_HIDE);
        pFrame->EnableWindow(FALSE);
    }
    return TRUE;
}

BOOL CPortalDlg::OnInitDialog()
{
    // The pane spans the dialog's width, from the top down to the frame's
    // height; it is placed once.
    CRect rc;
    if (CWnd* pFrame = GetDlgItem(IDC_PORTAL_FRAME)) pFrame->GetClientRect(&rc);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Client coordinates start at 0, so the pane begins at the dialog's top edge, not at the
    // frame's own offset of 7.
    rc.left = rcClient.left;
    rc.right = rcClient.right;
    m_pBrowser.reset(CreateWebBrowser(this, CRect(0, 0, 0, 0), 0xE900));
    m_pView = m_pBrowser.get();
    // Without a browser the dialog still opens, just with no pane.
    if (!m_pView) return TRUE;
    m_pView->Navigate(m_strStartPage);
    m_pView->MoveWindow(&rc);
    return TRUE;
}

void CPortalDlg::OnOK()
{
    DestroyWindow();
}

void CPortalDlg::OnCancel()
{
    DestroyWindow();
}

void CPortalDlg::OnDestroy()
{
    // The plain pointer is cleared before its owner frees the browser, so m_pView never points at
    // a deleted pane.
    m_pView = nullptr;
    m_pBrowser.reset();
    EndDialog(1);
    CDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// The tutorial list

CTutorialDlg::CTutorialDlg(CWnd* pParent) : CDialog(IDD_TUTORIAL, pParent) {}

BOOL CTutorialDlg::CreateControls()
{
    SetCaption("网上教程");
    SetDialogSize(188, 158);
    SetDialogStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    AddButton(IDOK, "打开", 130, 13, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "退出", 130, 30, 50, 14);
    AddListCtrl(IDC_TUTORIAL_LIST, 8, 7, 114, 144, LVS_REPORT | WS_BORDER, &m_list);
    return TRUE;
}

BOOL CTutorialDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.InsertColumn(0, "标题", LVCFMT_CENTER, 200);
    if (m_pMap) {
        int nRow = 0;
        // Rows follow the map's key order; with no map the list stays empty.
        for (const auto& entry : *m_pMap) m_list.InsertItem(nRow++, entry.first);
    }
    return TRUE;
}

void CTutorialDlg::OnOK()
{
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    // Only the first selected row counts; with none selected m_strChosen is left alone and the
    // dialog still closes.
    if (pos) {
        const int nRow = m_list.GetNextSelectedItem(pos);
        if (nRow >= 0) m_strChosen = m_list.GetItemText(nRow, 0);
    }
    CDialog::OnOK();
}
