// "查询范围设置": the period and the stock (or all stocks) of the profit view.
#pragma once

#include "platform/DateTime.h"
#include "platform/Dialog.h"

class CPortfolioDlg;

class CQueryRangeDlg : public CDialog
{
public:
    enum : int { IDD = 379, IDC_STOCK = 17157, IDC_START = 17184, IDC_END = 17186 };

    explicit CQueryRangeDlg(CWnd* pParent = nullptr);

    CPortfolioDlg* m_pOwner = nullptr;
    CTime m_timeStart;
    CTime m_timeEnd;
    CString m_strStock;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
