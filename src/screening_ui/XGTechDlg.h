// The technical-indicator screening sheet (技术指标选股): conditions built on
// six indicator pages, kept as named condition files, screened over a chosen
// range into a chosen result sector.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/DateTime.h"
#include "platform/PropertySheet.h"
#include "screening/ConditionFile.h"

class CXGTechDlg;

// The conditions list beside the pages.
class CXGCondListBox : public CListBox
{
public:
    CXGTechDlg* m_pSheet = nullptr;
};

class CXGTechCondPage : public CPropertyPage
{
public:
    enum : int { IDD = 188, IDC_HISTORY = 1113, IDC_RANGE = 1176, IDC_RESULT = 1177, IDC_RANGE_LABEL = 1178,
                 IDC_RESULT_LABEL = 1179, IDC_BASE_DATE = 1111 };
    CXGTechCondPage() : CPropertyPage(IDD, "[-条件-]") {}

    // Lists the saved condition files.
    void FillHistory();

    CXGTechDlg* m_pOwner = nullptr;
    CListBox m_lbHistory;
    CDateTimeCtrl m_dtBase;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

class CXGTechKDJPage : public CPropertyPage
{
public:
    enum : int { IDD = 172, IDC_K_LOW = 1124, IDC_K_HIGH = 1125, IDC_D_LOW = 1126, IDC_D_HIGH = 1127,
                 IDC_J_LOW = 1128, IDC_J_HIGH = 1053, IDC_DAYS = 1001, IDC_GOLDEN = 1056, IDC_DEAD = 1057,
                 IDC_ADD = 1123 };
    CXGTechKDJPage() : CPropertyPage(IDD, "KDJ") {}
    // The conditions of the page's values, in the order they are added.
    ConditionList MakeConditions();

    CXGTechDlg* m_pOwner = nullptr;
    CString m_strLow[3], m_strHigh[3];
    int m_nDays = 1;
    int m_bGolden = 0, m_bDead = 0;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

class CXGTechMACDPage : public CPropertyPage
{
public:
    enum : int { IDD = 177, IDC_LOW = 1017, IDC_HIGH = 1018, IDC_DAYS = 1054, IDC_GOLDEN = 1121, IDC_DEAD = 1122,
                 IDC_TO_RED = 1126, IDC_TO_GREEN = 1127, IDC_ADD = 1123 };
    CXGTechMACDPage() : CPropertyPage(IDD, "MACD") {}
    ConditionList MakeConditions();

    CXGTechDlg* m_pOwner = nullptr;
    CString m_strLow, m_strHigh;
    int m_nDays = 1;
    int m_bGolden = 0, m_bDead = 0, m_bToRed = 0, m_bToGreen = 0;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

// SAR (mode 0), TWR (1), Pellan线 (2) and 均线 (3) share one template.
class CXGTechSARPage : public CPropertyPage
{
public:
    enum : int { IDD = 179, IDC_FIRST_A = 1121, IDC_FIRST_B = 1122, IDC_SECOND_A = 1126, IDC_SECOND_B = 1127,
                 IDC_DAYS = 1054, IDC_ADD = 1123 };
    explicit CXGTechSARPage(int nMode);
    ConditionList MakeConditions();

    CXGTechDlg* m_pOwner = nullptr;
    int m_nMode = 0;
    int m_nDays = 1;
    int m_bFirst[2] = {0, 0};
    int m_bSecond[2] = {0, 0};

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

class CXGTechDlg : public CPropertySheet
{
public:
    enum : int { IDC_CONDITIONS = 106 };

    explicit CXGTechDlg(CWnd* pParent = nullptr);
    ~CXGTechDlg() override;

    // Builds the seven pages and runs the sheet; returns its result.
    static int OpenModal(CWnd* pParent, const std::function<void(CXGTechDlg&)>& onShown = nullptr);

    void RefreshConditionList();
    // Appends a page's conditions; TRUE when one was added.
    BOOL AddConditions(ConditionList conditions);
    void DeleteCondition(int nIndex);
    void OnStart();
    void OnSave();
    void OnClear();
    void OnSelectRange();
    void OnSelectResult();
    // Loads a saved condition list by its name.
    void LoadHistory(const CString& strName);
    // The first page's state: "全部Ａ股" as the range, no result sector.
    void ResetRange();

    CStockGroup m_range;
    CString m_strResultClass;
    CString m_strResultSector;
    std::vector<DWORD> m_hits;
    ConditionList m_conditions;
    CXGCondListBox m_lbConditions;
    int m_nBaseDate = 0;
    // Filled at the end of a run on the worker, read on the UI thread after it.
    BOOL m_bRunComplete = FALSE;
    BOOL m_bResultWritten = FALSE;

    CXGTechCondPage m_condPage;
    CXGTechKDJPage m_kdjPage;
    CXGTechMACDPage m_macdPage;
    CXGTechSARPage m_sarPage{0}, m_twrPage{1}, m_pellanPage{2}, m_maPage{3};

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnOK() override;
    void OnApplyNow() override;
    void OnHelp() override;

private:
    friend UINT XGTechScreenProc(void* pDialog);
    std::vector<int> m_runRange;
};

UINT XGTechScreenProc(void* pDialog);
