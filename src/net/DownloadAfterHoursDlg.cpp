/*
 * Lets the user tick what to fetch after the close and turns the ticks into file tasks on the
 * download dialog handed to the constructor. CreateControls builds the window in code,
 * OnInitDialog fills in the session's servers, and DoDataExchange links the tick boxes to the BOOL
 * members that OnOK reads. Day files go through AddDayFileTasks and the information and news
 * archives through AddArchive, both with the chosen host. The sector list uses the session's
 * current server instead, whichever entry is selected.
 */
#include "net/DownloadAfterHoursDlg.h"

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/DayFileTasks.h"
#include "net/DownLoadDlg.h"
#include "net/HttpDownloadTask.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

// The pointer is kept but not owned, so the download dialog must still exist when OnOK runs.
CAfterHoursDownloadDlg::CAfterHoursDownloadDlg(CDownLoadDlg* pDownload, CWnd* pParent)
    : CDialog(IDD, pParent), m_pDownload(pDownload)
{
}

// For "Name(host)" nOpen is 4 and nClose is 9, so Mid(5, 4) gives "host". An entry without "("
// gives an empty string; one without a closing ")" gives all that follows the "(".
CString CAfterHoursDownloadDlg::HostOfEntry(const CString& strEntry)
{
    const int nOpen = strEntry.Find('(');
    if (nOpen < 0) return CString();
    const int nClose = strEntry.Find(')', nOpen + 1);
    return nClose < 0 ? strEntry.Mid(nOpen + 1) : strEntry.Mid(nOpen + 1, nClose - nOpen - 1);
}

CString CAfterHoursDownloadDlg::SectorListPath()
{
    return GetAppFolder() + "BKINDEX.ini";
}

BOOL CAfterHoursDownloadDlg::CreateControls()
{
    SetDialogStyle(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // Each kind of download sits in a box of its own, above the buttons.
    SetDialogSize(211, 136);
    SetCaption("盘后数据下载");
    AddGroupBox(0xFFFF, "", 7, 6, 196, 23);
    AddGroupBox(0xFFFF, "", 7, 30, 196, 27);
    AddGroupBox(0xFFFF, "", 7, 60, 196, 24);
    AddGroupBox(0xFFFF, "", 7, 87, 196, 24);
    AddStatic(0xFFFF, "选择主站：", 12, 13, 48, 8);
    AddComboBox(IDC_HOST, 62, 12, 127, 96, CBS_DROPDOWNLIST, &m_cbHost);
    AddCheckBox(IDC_SH_DAY, "上海日线", 11, 39, 60, 10);
    AddCheckBox(IDC_SZ_DAY, "深圳日线", 131, 39, 60, 10);
    AddCheckBox(IDC_SH_INFO, "上海个股资料", 11, 68, 66, 10);
    AddCheckBox(IDC_NEWS, "财经资讯", 80, 68, 50, 10);
    AddCheckBox(IDC_SZ_INFO, "深圳个股资料", 131, 68, 68, 10);
    AddCheckBox(IDC_SECTORS, "板块下载", 11, 95, 60, 10);
    AddButton(IDOK, "确认", 22, 116, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 132, 116, 50, 14);
    return TRUE;
}

BOOL CAfterHoursDownloadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int nSelect = -1;
    for (size_t i = 0; i < GetAppSession().m_hosts.size(); ++i) {
        m_cbHost.AddString(GetAppSession().m_hosts[i]);
        // An entry matches when it contains the server text anywhere, and the last match wins. The
        // index in m_hosts serves as the combo row because the box has no CBS_SORT style and keeps
        // the order of adding.
        if (!GetAppSession().m_strServer.IsEmpty() && GetAppSession().m_hosts[i].Find(GetAppSession().m_strServer) >= 0)
            nSelect = static_cast<int>(i);
    }
    if (m_cbHost.GetCount() > 0) m_cbHost.SetCurSel(nSelect >= 0 ? nSelect : 0);
    return TRUE;
}

// The ids must be those CreateControls gave the controls, or a tick would not reach its member.
void CAfterHoursDownloadDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOST, m_cbHost);
    DDX_Check(pDX, IDC_NEWS, m_bNews);
    DDX_Check(pDX, IDC_SH_DAY, m_bShDay);
    DDX_Check(pDX, IDC_SH_INFO, m_bShInfo);
    DDX_Check(pDX, IDC_SZ_DAY, m_bSzDay);
    DDX_Check(pDX, IDC_SZ_INFO, m_bSzInfo);
    DDX_Check(pDX, IDC_SECTORS, m_bSectors);
}

// The parts are joined without separators, so strUrl must end in "/" and strFolder in a backslash.
// m_pDownload is used unchecked here; OnOK tests it first.
void CAfterHoursDownloadDlg::AddArchive(int nKind, const CString& strUrl, const CString& strFolder)
{
    const CTime date = GetDataTables().GetTradeDate();
    CString strName;
    // Year 2001, month 3, day 5 gives 20010000 + 300 + 5, hence "20010305.zip", the name used both
    // on the server and on disk.
    strName.Format("%ld.zip", static_cast<long>(date.GetYear() * 10000 + date.GetMonth() * 100 + date.GetDay()));
    m_pDownload->AddFileTask(nKind, strName, strUrl + strName, GetAppFolder() + strFolder + strName, 0);
}

void CAfterHoursDownloadDlg::OnOK()
{
    CString strEntry;
    // The selection is read before CDialog::OnOK ends the dialog, while the combo box still has
    // its window.
    const int nSel = m_cbHost.IsWindow() ? m_cbHost.GetCurSel() : -1;
    if (nSel >= 0) m_cbHost.GetLBText(nSel, strEntry);
    CDialog::OnOK();
    if (GetResult() != IDOK) return;
    const CString strHost = HostOfEntry(strEntry);
    if (!m_pDownload) return;
    if (m_bShDay || m_bSzDay) {
        // 19990101 applies when the ini file has no DownLoadDate key.
        GetAppSession().m_nDownLoadDate =
            static_cast<int>(GetPrivateProfileInt("System", "DownLoadDate", 19990101, "TVORK.ini"));
        AddDayFileTasks(*m_pDownload, strHost, (m_bShDay ? DAY_FILES_SHANGHAI : 0) | (m_bSzDay ? DAY_FILES_SHENZHEN : 0),
                        FALSE);
        // Both markets whole are the day's download, as the view's offer
        // makes it: recorded only once the files are installed, so a
        // cancelled one leaves the screens to offer it again, and as the last
        // whole day asked for, so one made in the session is offered after
        // the close.
        if (m_bShDay && m_bSzDay) m_pDownload->RecordDayFilesOnInstall(GetDataTables().GetLastWholeDay());
    }
    if (m_bShInfo) AddArchive(TASK_SH_INFO, strHost + "/SHBase/", "Data\\shanghai\\info\\");
    if (m_bSzInfo) AddArchive(TASK_SZ_INFO, strHost + "/SZBase/", "Data\\shenzhen\\info\\");
    if (m_bNews) AddArchive(TASK_NEWS, strHost + "/News/", "data\\news\\");
    // The sector version list comes from the current server, into a file
    // of its own beside the update list.
    if (m_bSectors)
        m_pDownload->AddFileTask(TASK_SECTOR_LIST, "INDEX", GetAppSession().m_strServer + "/version/BK/INDEX.update",
                                 SectorListPath(), 0);
}
