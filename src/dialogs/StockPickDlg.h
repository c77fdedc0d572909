// The stock picker "选择股票": a modeless browser with a tree of categories
// (Shanghai and Shenzhen stocks, exchange indexes, and the industry, region
// and concept sectors read from the sector folders) and the names of the
// chosen category's stocks.
#pragma once

#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CStockPickDlg : public CDialog
{
public:
    enum : int { IDD = 326, IDC_TREE = 1260, IDC_STOCKS = 1259 };
    enum : int { SCAN_PLAIN = 0, SCAN_INDUSTRY = 1 };

    explicit CStockPickDlg(CWnd* pParent = nullptr);

    // Scans a folder and its sub-folders (depth first) for sector files:
    // the names into m_folderNames, the paths into m_sectorPaths.
    void ScanSectorFolder(const CString& strFolder, int nMode);
    // What choosing a node of that text shows.
    void OnChooseNode(const CString& strText);
    void ShowSystemGroup(const CString& strName);

    CStockGroup m_group;
    int m_nCategory = 0;
    int m_nSelItem = 0;
    std::vector<CString> m_folderNames;
    std::vector<CString> m_sectorNames;
    std::vector<CString> m_sectorPaths;
    CTreeCtrl m_tree;
    CListCtrl m_list;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillSectorNode(HTREEITEM hNode, const CString& strFolder, int nMode);
    void ListGroupStocks();
};
