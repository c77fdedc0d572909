// Sector period statistics: the setup dialog "板块阶段统计" (sector and date
// range), the worker that computes one row per stock on the progress
// dialog's thread, and the result list "板块阶段统计结果" that sorts by any
// column.
#pragma once

#include <vector>

#include "data/StockGroup.h"
#include "dialogs/RangeStat.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"

class CWorkerProgressDlg;
class CSelectGroupDlg;

class CGroupStageResultDlg : public CDialog
{
public:
    enum : int { IDD = 3004, IDC_RESULT_LIST = 1029 };

    explicit CGroupStageResultDlg(CWnd* pParent = nullptr);
    ~CGroupStageResultDlg() override;

    void OnColumnClick(int nColumn);
    // The list order of the rows of two items (their full codes).
    static int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    void FreeItems();

    CListCtrl m_list;
    CString m_strTitle;
    std::vector<GroupStageItem*> m_items;
    short m_nSortDir = 1;
    short m_nSortCol = -1;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

private:
    int FindRow(LPARAM lParam) const;
};

class CGroupStageStatDlg : public CDialog
{
public:
    enum : int {
        IDD = 180,
        IDC_SELECT_GROUP = 1126,
        IDC_GROUP_NAME = 1127,
        IDC_START_DATE = 1168,
        IDC_END_DATE = 1092,
    };

    explicit CGroupStageStatDlg(CWnd* pParent = nullptr);

    void OnSelectGroup();

    CEdit m_groupName;
    CTime m_startTime{0};
    CTime m_endTime{0};
    CStockGroup m_group;
    int m_nStartDate = 0;
    int m_nEndDate = 0;

    // Runs the progress dialog (tests replace it to drive the run).
    virtual int RunProgress(CWorkerProgressDlg& dlg);
    virtual int RunSelectGroup(CSelectGroupDlg& dlg);
    // Shows the result dialog; called on the user-interface thread.
    virtual int RunResult(CGroupStageResultDlg& dlg);

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

// The worker procedure of the progress dialog (its owner: the setup dialog).
UINT GroupStageStatWorker(void* pProgressDlg);
