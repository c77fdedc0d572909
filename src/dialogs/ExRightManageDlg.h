// The ex-rights data management dialog "除权数据管理": the ex-rights records of
// one stock at a time (browse, add, change, delete), the import of the whole
// table from "tvcq.txt". 退出 saves the table and what the user did to it;
// Esc and the close box drop the whole visit, from the table too.
#pragma once

#include "blocks/StockItemList.h"
#include "data/ExRight.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CExRightManageDlg : public CDialog
{
public:
    enum : int {
        IDD = 190,
        IDC_STATUS = 1039,
        IDC_RECORD_LIST = 1192,
        IDC_STOCK_GRID = 1193,
        IDC_ADD = 1010,
        IDC_MODIFY = 1007,
        IDC_DELETE = 1008,
        IDC_IMPORT = 17101,
    };

    explicit CExRightManageDlg(CWnd* pParent = nullptr);

    // The visit: what the user does is in the application's table while the
    // dialog runs, and stays only when 退出 stored it.
    int DoModal() override;

    // Shows a stock's records; the shown stock's changes go back to the
    // application's table first.
    void SetStock(int nFullCode);
    void FillRecordList();

    void OnClickStockGrid();
    void OnClickRecordList(int nItem);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnImport();
    // A stock chosen in the keyboard wizard: the item's text is its full code.
    void OnKeyWizardChoice(const CString& strItemText);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The record list's text of a value in thousandths.
    static CString FormatValue(int32_t nValue);

    CItemListCtrl m_stockGrid;
    CListCtrl m_recordList;
    CString m_strStatus;
    int m_nStockCode = 0;
    CExRightArray m_records;
    // The records as the table gave them: what the user did is the
    // difference, noted as the user's at the write-back.
    CExRightArray m_shown;
    BOOL m_bModified = FALSE;
    int m_nSelected = -1;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

    // Opens the keyboard wizard primed with the typed character; TRUE and
    // the chosen item's text when the user picked one.
    virtual BOOL RunKeyWizard(UINT nChar, CString& strItemText);

private:
    // Writes the shown records back to the application's table when they
    // changed.
    void WriteBack();
    // A record not taken because its stock has one on that date already:
    // the user is told, so no figure typed goes unnoticed.
    void TellDateTaken(int nDate, BOOL bAdd);
    // 新增 is there only while a stock is shown.
    void EnableAdd();
    // Shows the stock again when another one came in its place while a
    // record dialog ran; TRUE when it did.
    BOOL ShowStockAgain(int nFullCode);
};
