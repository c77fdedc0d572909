// "盘后数据下载": the user picks a server and what to fetch after the close;
// OK turns every ticked item into file tasks of the download dialog.
#pragma once

#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDownLoadDlg;

class CAfterHoursDownloadDlg : public CDialog
{
public:
    enum : UINT {
        IDD = 175,
        IDC_SH_DAY = 1130,
        IDC_SZ_DAY = 1132,
        IDC_SH_INFO = 1133,
        IDC_SZ_INFO = 1136,
        IDC_NEWS = 1139,
        IDC_HOST = 1216,
        IDC_SECTORS = 1241,
    };

    // pDownload: the view's download dialog that receives the tasks (NULL:
    // the main view cannot be reached and OK adds nothing).
    explicit CAfterHoursDownloadDlg(CDownLoadDlg* pDownload, CWnd* pParent = nullptr);

    // The address between the first "(" and the next ")" of a host entry.
    static CString HostOfEntry(const CString& strEntry);
    // The local file of the sector version list (kept apart from the update
    // list "INDEX.ini").
    static CString SectorListPath();

    CComboBox m_cbHost;
    BOOL m_bNews = FALSE;
    BOOL m_bShDay = FALSE;
    BOOL m_bShInfo = FALSE;
    BOOL m_bSzDay = FALSE;
    BOOL m_bSzInfo = FALSE;
    BOOL m_bSectors = FALSE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void AddArchive(int nKind, const CString& strUrl, const CString& strFolder);

    CDownLoadDlg* m_pDownload;
    CString m_strHostEntry;
};
