// The quick technical-indicator screening (快速技术指标选股): fourteen rows of
// ready-made conditions, the stock range in a list, and the screening run on
// the progress dialog's worker, which leaves the hits as the new range and
// writes them into the result sector.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"
#include "screening/ConditionFile.h"

class CGoods;

class CQuickSelectDlg : public CDialog
{
public:
    enum : int {
        IDD = 129,
        IDC_STOCKS = 1014,
        IDC_START = 1022,
        IDC_LOAD = 1050,
        IDC_SAVE = 1051,
        IDC_RESET = 1076,
        IDC_SELECT_RANGE = 1105,
        IDC_SAVE_TO_GROUP = 1106,
        IDC_COUNT = 1164,
    };
    static constexpr int kRowCount = 14;

    explicit CQuickSelectDlg(CWnd* pParent = nullptr);
    ~CQuickSelectDlg() override;

    // "全部Ａ股" as the range, default rows; conditions, result sector and
    // the unsaved flag stay.
    void Reset();
    // The conditions of the checked rows; FALSE (and a message) at a checked
    // row without days.
    BOOL BuildConditions();
    // The rows of the conditions in the list; returns the rows it set.
    std::vector<int> FillRows();
    void FillStockList(const std::vector<CGoods*>& stocks);

    void OnStart();
    void OnSelectRange();
    void OnSaveToGroup();
    void OnOpenStock();
    void OnSave();
    void OnLoad();
    // A check box of a row was clicked: the row keeps at most that one.
    void OnCheck(UINT nID);
    // One row's values to or from its controls.
    void ExchangeRow(CDataExchange* pDX, int nRow);

    // The row's control ids (for tests): days edit, period combo, check boxes.
    static UINT DaysEditId(int nRow);
    static UINT PeriodComboId(int nRow);
    static UINT CheckId(int nRow, int nBox);

    // Runs a typed code ("%07ld") in the main view; set by the opener.
    std::function<void(const CString&)> m_openStock;

    CStatic m_stCount;
    CListBox m_lbStocks;
    CString m_strSelStock;
    int m_nDays[kRowCount] = {};
    int m_nPeriod[kRowCount] = {};
    int m_bCheck[kRowCount][4] = {};
    CStockGroup m_group;
    ConditionList m_conditions;
    CString m_strResultClass;
    CString m_strResultSector;
    int m_bUnsaved = 0;

    // The run's snapshot of the range, taken on the UI thread before it starts.
    std::vector<int> m_runRange;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

// The worker of the quick screening: the progress dialog in, 0 out.
UINT QuickScreenProc(void* pDialog);
