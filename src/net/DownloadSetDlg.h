// "下载设置": the range of codes and dates a download step of the start menu
// fetches. The caller presets the texts and which ranges apply, and reads
// the four texts after OK (what does not convert counts as 0, no bound).
#pragma once

#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDownloadSetDlg : public CDialog
{
public:
    enum : UINT {
        IDD = 140,
        IDC_FROM_CODE = 1019,
        IDC_TO_CODE = 1020,
        IDC_FROM_DATE = 1021,
        IDC_TO_DATE = 1022,
        IDC_HINT = 1024,
    };

    explicit CDownloadSetDlg(CWnd* pParent = nullptr);

    // The decimal value of an entered text, 0 when it is not a number.
    static int ToNumber(const CString& strText);

    CEdit m_editToDate;
    CEdit m_editFromDate;
    CEdit m_editToCode;
    CEdit m_editFromCode;
    CString m_strHint;
    CString m_strFromCode;
    CString m_strToCode;
    CString m_strFromDate;
    CString m_strToDate;
    BOOL m_bCodes = TRUE;
    BOOL m_bDates = TRUE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
