// The two small web dialogs: the portal dialog, one browser pane on an
// outside search portal's start page (modeless, kept by the frame), and the
// online tutorial list, from which the user picks one tutorial by name.
#pragma once

#include <map>
#include <memory>

#include "platform/Controls.h"
#include "platform/Dialog.h"

class CWebBrowser;

constexpr UINT IDD_PORTAL = 316;
constexpr UINT IDC_PORTAL_FRAME = 1226;
constexpr UINT IDD_TUTORIAL = 195;
constexpr UINT IDC_TUTORIAL_LIST = 1196;
// The search portal's start page.
constexpr char PORTAL_START_PAGE[] = "http://www.tavrinsou.com/";

class CPortalDlg : public CDialog
{
public:
    explicit CPortalDlg(CWnd* pParent = nullptr);
    ~CPortalDlg() override;

    // The browser pane, NULL until the dialog is initialised (or when it
    // could not be made).
    CWebBrowser* m_pView = nullptr;
    // The start page; the program's default is the portal's.
    CString m_strStartPage = PORTAL_START_PAGE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    std::unique_ptr<CWebBrowser> m_pBrowser;
};

class CTutorialDlg : public CDialog
{
public:
    explicit CTutorialDlg(CWnd* pParent = nullptr);

    // The tutorials by name; the caller keeps the map, set before the run.
    void SetTutorialMap(const std::map<CString, CString>* pMap) { m_pMap = pMap; }

    CListCtrl m_list;
    const std::map<CString, CString>* m_pMap = nullptr;
    // The name of the row selected at 打开, empty when none was.
    CString m_strChosen;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
