// The shareholder detector "股东探测器" and the main-force detector "主力探测器":
// twin modeless dialogs over the application's database. A stock chosen in
// the combo box lists its ten largest shareholders (or its published
// trading seats); a double click on one lists every stock and date of that
// shareholder (seat); a double click on a stock shows it in the main view.
#pragma once

#include <functional>
#include <vector>

#include "dialogs/DetectorQueries.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CDatabase;

// What both detectors share: the combo box of stocks, the two report lists
// with their sort states, the saved window rectangle.
class CDetectDlgBase : public CDialog
{
public:
    // Selects the first combo entry that begins with the code ("000001"
    // for an empty one); no query runs.
    void SelectStock(const CString& strCode);
    void OnSelChangeStock();
    void OnDblClkStock();
    // Sorts one of the two lists by the column.
    void SortList(int nList, int nColumn);

    CString m_strCode;
    CDatabase* m_pDatabase = nullptr;
    CComboBox m_stockCombo;
    CListCtrl m_upperList;  // shareholders or seats
    CListCtrl m_lowerList;  // stocks
    short m_nSortDir[2] = {1, 1};
    short m_nSortCol[2] = {-1, -1};
    // Runs a keyboard code in the main view (set by the opener).
    std::function<void(const CString&)> m_runKeyCommand;

protected:
    CDetectDlgBase(UINT nIDTemplate, CWnd* pParent, const char* pszKeyPrefix, int nMinWidth, int nMinHeight,
                   const char* pszCaption, UINT nUpperId, UINT nLowerId);

    BOOL OnInitDialog() override;
    void OnDestroy() override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // Closing only hides the detector.
    void OnCancel() override;
    void OnClose() override;

    // The stock combo, the close button and the two lists.
    BOOL CreateControls() override;
    virtual void BuildColumns(int w) = 0;
    // The upper list from the chosen stock; the lower from the upper list's
    // selected row.
    void RunFirstQuery();
    void RunSecondQuery();
    // The rows of the chosen stock's code, and of the selected upper row's
    // first column text.
    virtual BOOL QueryUpper(CDatabase& db, std::vector<DetectorRow>& rows) = 0;
    virtual BOOL QueryLower(CDatabase& db, const CString& strUpperText, std::vector<DetectorRow>& rows) = 0;
    // Text columns of the upper (0) and lower (1) list: the name, and the
    // stock's name, code and date.
    BOOL IsTextColumn(int nList, int nColumn) const { return nList == 0 ? nColumn == 0 : nColumn <= 2; }

    static void FillList(CListCtrl& list, const std::vector<DetectorRow>& rows);
    UINT m_nUpperId = 0, m_nLowerId = 0;

private:
    static int CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    CString m_strKeyPrefix;
    int m_nMinWidth, m_nMinHeight;
    const char* m_pszCaption;
    int m_nSortingList = 0;
};

class CHolderDetectDlg : public CDetectDlgBase
{
public:
    enum : int { IDD = 205, IDC_STOCKS = 1199, IDC_HOLDERS = 1198, IDC_HOLDER_STOCKS = 4212 };
    explicit CHolderDetectDlg(CWnd* pParent = nullptr);

    CString m_strHolder;

protected:
    void BuildColumns(int w) override;
    BOOL QueryUpper(CDatabase& db, std::vector<DetectorRow>& rows) override;
    BOOL QueryLower(CDatabase& db, const CString& strUpperText, std::vector<DetectorRow>& rows) override;
};

class CMainForceDetectDlg : public CDetectDlgBase
{
public:
    enum : int { IDD = 207, IDC_STOCKS = 1199, IDC_SEATS = 1200, IDC_SEAT_STOCKS = 1202 };
    explicit CMainForceDetectDlg(CWnd* pParent = nullptr);

protected:
    void BuildColumns(int w) override;
    BOOL QueryUpper(CDatabase& db, std::vector<DetectorRow>& rows) override;
    BOOL QueryLower(CDatabase& db, const CString& strUpperText, std::vector<DetectorRow>& rows) override;
};
