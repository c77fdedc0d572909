// The super combination screen (超级组合选股): a list of bar-field conditions,
// at most one per field, kept in condition files of the super folder; each
// screen narrows the stock list to its hits.
#pragma once

#include <functional>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "screening/ConditionFile.h"

class CGoods;

class CXGSuperDlg : public CDialog
{
public:
    enum : int {
        IDD = 165,
        IDC_SAVE_RESULT = 4,
        IDC_START = 7,
        IDC_SAVE_FILE = 8,
        IDC_OPEN_FILE = 9,
        IDC_CLEAR = 10,
        IDC_ADD = 1006,
        IDC_STOCKS = 1014,
        IDC_CONDITIONS = 1029,
        IDC_DELETE = 1037,
        IDC_LOW = 1048,
        IDC_HIGH = 1049,
        IDC_FIELDS = 1055,
        IDC_RANGE = 1105,
        IDC_STOCK_GROUP = 1110,
        IDC_DATE = 1111,
        IDC_RANGE_LABEL = 1180,
    };

    explicit CXGSuperDlg(CWnd* pParent = nullptr);

    void ShowStockList(const CString& strRange, const std::vector<CGoods*>& stocks);
    void RefreshConditionList();
    void OnAdd();
    void OnSelectCondition();
    void OnDelete();
    void OnStart();
    void OnSaveFile();
    void OnOpenFile();

    CTime m_tDate;
    CString m_strLow;
    CString m_strHigh;
    CString m_strSelStock;
    CStockGroup m_group;
    ConditionList m_conditions;
    CString m_strResultClass;
    CString m_strResultSector;
    int m_bUnsaved = 0;
    CComboBox m_cbFields;
    CListBox m_lbStocks;
    CListBox m_lbConditions;
    CStatic m_stRange;
    CButton m_grpStocks;
    std::function<void(const CString&)> m_openStock;
    // The run's snapshot, taken on the UI thread.
    std::vector<int> m_runRange;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

UINT SuperScreenProc(void* pDialog);
