// The sea-bottom volcano screen (海底火山选股): keeps the listed stocks whose
// indicator "TOP", line "TOP", is above 99 on the bar N - 1 places before
// the newest day bar.
#pragma once

#include <functional>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CGoods;

// The rule for one stock: FALSE also when the stock has fewer than N bars.
BOOL IsVolcanoSignal(CGoods& goods, int nDay);

class CXgTopDlg : public CDialog
{
public:
    enum : int { IDD = 3009, IDC_RANGE = 1010, IDC_STOCKS = 1014, IDC_DAY = 1017, IDC_START = 1022,
                 IDC_SAVE_TO_GROUP = 1034, IDC_COUNT = 1164 };

    explicit CXgTopDlg(CWnd* pParent = nullptr);

    void ShowStockList(const CString& strRange, const std::vector<CGoods*>& stocks);
    void OnStart();

    CString m_strResultClass;
    CString m_strResultSector;
    int m_bUnsaved = 0;
    CStockGroup m_group;
    int m_nDay = 1;
    CString m_strSelStock;
    CListBox m_lbStocks;
    CStatic m_stCount;
    std::function<void(const CString&)> m_openStock;
    // The run's snapshot, taken on the UI thread.
    std::vector<int> m_runRange;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

UINT XgTopScreenProc(void* pDialog);
