/*
 * Builds the small dialog that takes a code range and a date range as four texts. The exchange
 * moves the texts between the members and the edits, and the caller turns them into numbers with
 * ToNumber. Two flags decide which pair can be edited.
 */
#include "net/DownloadSetDlg.h"

#include <cstdlib>

CDownloadSetDlg::CDownloadSetDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strHint = CString("0表示不限制;\r\n") + "代码:上海6位,深圳4位.";
}

int CDownloadSetDlg::ToNumber(const CString& strText)
{
    // Leading digits count even when other characters follow: "600000x" gives 600000, while "abc"
    // or an empty text gives 0.
    return std::atoi(strText);
}

BOOL CDownloadSetDlg::CreateControls()
{
    SetDialogStyle(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(187, 126);
    SetCaption("下载设置");
    AddStatic(0xFFFF, "开始代码:", 10, 10, 38, 8);
    AddEdit(IDC_FROM_CODE, 50, 5, 40, 14, ES_AUTOHSCROLL, &m_editFromCode);
    AddStatic(0xFFFF, "结束代码:", 95, 10, 38, 8);
    AddEdit(IDC_TO_CODE, 135, 5, 40, 14, ES_AUTOHSCROLL, &m_editToCode);
    AddStatic(0xFFFF, "开始日期:", 10, 30, 38, 8);
    AddEdit(IDC_FROM_DATE, 50, 25, 40, 14, ES_AUTOHSCROLL, &m_editFromDate);
    AddStatic(0xFFFF, "结束日期:", 95, 30, 38, 8);
    AddEdit(IDC_TO_DATE, 135, 25, 40, 14, ES_AUTOHSCROLL, &m_editToDate);
    AddButton(IDOK, "确认(&K)", 30, 45, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消(&C)", 106, 46, 50, 14);
    // Multiline because the hint holds a line break.
    AddEdit(IDC_HINT, 10, 65, 170, 50, ES_MULTILINE | ES_READONLY);
    return TRUE;
}

BOOL CDownloadSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    // The flags are read only here, so they must be set before the dialog opens. A disabled edit
    // still takes part in the text exchange.
    m_editFromCode.EnableWindow(m_bCodes);
    m_editToCode.EnableWindow(m_bCodes);
    m_editFromDate.EnableWindow(m_bDates);
    m_editToDate.EnableWindow(m_bDates);
    return TRUE;
}

void CDownloadSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TO_DATE, m_editToDate);
    DDX_Control(pDX, IDC_FROM_DATE, m_editFromDate);
    DDX_Control(pDX, IDC_TO_CODE, m_editToCode);
    DDX_Control(pDX, IDC_FROM_CODE, m_editFromCode);
    DDX_Text(pDX, IDC_HINT, m_strHint);
    DDX_Text(pDX, IDC_FROM_CODE, m_strFromCode);
    DDX_Text(pDX, IDC_TO_CODE, m_strToCode);
    DDX_Text(pDX, IDC_FROM_DATE, m_strFromDate);
    DDX_Text(pDX, IDC_TO_DATE, m_strToDate);
}
