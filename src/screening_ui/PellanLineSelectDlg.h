// Pellan线精选: screening by the "HRK" line's vane and holding rules, and the
// yield back-test of the Pellan line signals with its result dialog.
#pragma once

#include <functional>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "screening/PellanBacktest.h"

class CGoods;

// The back-test's records, one row each, sorted by a clicked column.
class CPellanYieldResultDlg : public CDialog
{
public:
    enum : int { IDD = 186, IDC_LIST = 1029 };
    explicit CPellanYieldResultDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // Sorts by a column: the same column again flips the direction.
    void SortByColumn(int nColumn);
    // The cell text of a record's column.
    static CString CellText(const PellanYieldRecord& r, int nColumn);

    std::vector<PellanYieldRecord> m_records;
    CListCtrl m_list;
    int m_nSortColumn = -1;
    BOOL m_bDescending = TRUE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

private:
    void FillRows();
};

class CPellanLineSelectDlg : public CDialog
{
public:
    enum : int {
        IDD = 185,
        IDC_RANGE = 1010,
        IDC_STOCKS = 1014,
        IDC_VANE_BARS = 1017,
        IDC_HOLD_BARS = 1018,
        IDC_START = 1022,
        IDC_TEST = 1030,
        IDC_SAVE_TO_GROUP = 1034,
        IDC_BUY_VANE = 1064,
        IDC_SELL_VANE = 1065,
        IDC_HOLDING = 1066,
        IDC_FLAT = 1067,
        IDC_RESET = 1076,
        IDC_START_DATE = 1091,
        IDC_END_DATE = 1092,
        IDC_VANE_PERIOD = 1095,
        IDC_HOLD_PERIOD = 1096,
        IDC_COUNT = 1164,
        IDC_RANGE_LABEL = 1167,
    };

    explicit CPellanLineSelectDlg(CWnd* pParent = nullptr);

    void Reset();
    void FillStockList(const std::vector<CGoods*>& stocks, const CString& strRange);
    void OnStart();
    void OnTest();
    void OnSelectRange();
    void OnSaveToGroup();
    void OnOpenStock();

    CString m_strSaveClass;
    CString m_strSaveSector;
    int m_bUnsaved = 0;
    CStatic m_stRange;
    CStatic m_stCount;
    CDateTimeCtrl m_dtEnd;
    CDateTimeCtrl m_dtStart;
    CListBox m_lbStocks;
    CTime m_tStart;
    CTime m_tEnd;
    int m_nVaneBars = 1;
    int m_nHoldBars = 5;
    int m_nVanePeriod = 0;
    int m_nHoldPeriod = 0;
    int m_bFlags[4] = {};
    CString m_strSelStock;
    CStockGroup m_group;
    int m_nStartDate = 0;
    int m_nEndDate = 0;

    // The run's snapshot, taken on the UI thread.
    std::vector<int> m_runRange;
    int m_nRule = 0;
    int m_nRuleBars = 0;
    int m_nRulePeriod = 0;
    // Set by the back-test worker; shown when it ends.
    std::vector<PellanYieldRecord> m_records;
    // Runs a typed code in the main view; set by the opener.
    std::function<void(const CString&)> m_openStock;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

UINT PellanLineScreenProc(void* pDialog);
UINT PellanYieldTestProc(void* pDialog);
