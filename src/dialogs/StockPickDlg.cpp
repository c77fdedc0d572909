/*
 * Builds a tree of stock categories and sector files, and lists the names of the stocks in
 * whichever group is chosen. OnInitDialog adds the fixed nodes and has FillSectorNode scan three
 * sector folders, which fills m_sectorNames and m_sectorPaths in step. A tree selection then goes
 * through OnNotify to OnChooseNode, which works from the node's text, loads m_group and has
 * ListGroupStocks rebuild the list from it.
 */
#include "dialogs/StockPickDlg.h"

#include "data/Goods.h"
#include "platform/ControlsBasic.h"
#include "platform/SystemPath.h"

CStockPickDlg::CStockPickDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CStockPickDlg::CreateControls()
{
    SetCaption("选择股票");
    SetDialogStyle(WS_CAPTION | WS_SYSMENU);
    SetDialogSize(338, 218);
    AddStatic(static_cast<UINT>(-1), "股票类型", 7, 5, 60, 10);
    AddTreeCtrl(IDC_TREE, 7, 17, 120, 175, WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, &m_tree);
    AddStatic(static_cast<UINT>(-1), "股票", 135, 5, 60, 10);
    AddListCtrl(IDC_STOCKS, 135, 17, 196, 175, LVS_REPORT | LVS_SINGLESEL, &m_list);
    AddButton(IDOK, "OK", 220, 198, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "Cancel", 281, 198, 50, 14);
    return TRUE;
}

// Only appends, so the caller decides when the vectors are emptied. Each accepted file adds one
// name and one path together, and FillSectorNode relies on that pairing.
void CStockPickDlg::ScanSectorFolder(const CString& strFolder, int nMode)
{
    // Sub-folders and files in the order of the listing, depth first.
    for (const CString& strFile : ListFolder(strFolder, "*", LIST_ALL)) {
        if (FolderExists(strFolder + "\\" + strFile)) {
            // Skipping names that begin with a dot keeps "." and "..", should the listing hold
            // them, from recursing without end.
            if (!strFile.IsEmpty() && strFile[0] != '.') ScanSectorFolder(strFolder + "\\" + strFile, nMode);
            continue;
        }
        const int n = strFile.GetLength();
        CString strName;
        if (nMode == SCAN_INDUSTRY) {
            if (strFile.Left(4) != "000_" || strFile == "000_行业板块.BIL") continue;
            // Drops the 4 leading and 10 trailing units of the file name: a length of 20 keeps 6
            // units from position 4. At 14 or less nothing is left and the file is passed over.
            strName = n > 14 ? strFile.Mid(4, n - 14) : CString();
            if (strName.IsEmpty()) continue;
        } else {
            // Here 3 leading and 10 trailing units go, so a length of 17 keeps 4.
            strName = n > 13 ? strFile.Mid(3, n - 13) : CString();
        }
        m_folderNames.push_back(strName);
        m_sectorPaths.push_back(strFolder + "\\" + strFile);
    }
}

void CStockPickDlg::FillSectorNode(HTREEITEM hNode, const CString& strFolder, int nMode)
{
    // Only the names are emptied per folder; m_sectorPaths keeps growing over the three calls.
    // Copying this scan's names to m_sectorNames below brings both back to equal length, so one
    // index serves for both.
    m_folderNames.clear();
    ScanSectorFolder(strFolder, nMode);
    for (const CString& strName : m_folderNames) {
        m_tree.InsertItem(strName, hNode);
        m_sectorNames.push_back(strName);
    }
}

BOOL CStockPickDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_folderNames.clear();
    m_sectorNames.clear();
    m_sectorPaths.clear();
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 180);
    const HTREEITEM hRoot = m_tree.InsertItem("选择股票");
    const HTREEITEM hKinds = m_tree.InsertItem("分类股", hRoot);
    m_tree.InsertItem("沪市股票", hKinds);
    m_tree.InsertItem("深市股票", hKinds);
    m_tree.InsertItem("交易所指数", hKinds);
    const HTREEITEM hSectors = m_tree.InsertItem("板块股", hRoot);
    const HTREEITEM hIndustry = m_tree.InsertItem("行业板块", hSectors);
    const HTREEITEM hRegion = m_tree.InsertItem("地区版块", hSectors);
    const HTREEITEM hConcept = m_tree.InsertItem("概念板块", hSectors);
    // Joined without a separator, so GetAppFolder has to end in a backslash.
    const CString strGroup = GetAppFolder() + "Group\\";
    FillSectorNode(hIndustry, strGroup + "001行业板块", SCAN_INDUSTRY);
    FillSectorNode(hRegion, strGroup + "002地域板块", SCAN_PLAIN);
    FillSectorNode(hConcept, strGroup + "003概念板块", SCAN_PLAIN);
    return TRUE;
}

void CStockPickDlg::ListGroupStocks()
{
    m_list.DeleteAllItems();
    // Null entries are passed over, so a list row can be lower than the stock's index in
    // m_arStocks.
    for (CGoods* pStock : m_group.m_arStocks)
        if (pStock) m_list.InsertItem(m_list.GetItemCount(), pStock->GetName());
}

void CStockPickDlg::ShowSystemGroup(const CString& strName)
{
    // Class, name and type mask describe the group to load, so they are set before LoadGroup.
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_strName = strName;
    m_group.m_nTypeMask = GetCategoryMask(strName);
    m_group.LoadGroup();
    ListGroupStocks();
}

// Nodes are told apart by text alone. A text that matches nothing, such as a parent node's, leaves
// the list and m_nCategory as they were; a sector changes the list but not m_nCategory.
void CStockPickDlg::OnChooseNode(const CString& strText)
{
    if (strText == "沪市股票" || strText == "深市股票") {
        m_nCategory = strText == "沪市股票" ? 1 : 2;
        ShowSystemGroup(strText);
        return;
    }
    if (strText == "交易所指数") {
        m_nCategory = 3;
        m_group.SetSystemGroup(11);
        m_group.LoadGroup();
        ListGroupStocks();
        return;
    }
    // The loop runs on after a match: when sectors share a name each is loaded in turn, and the
    // last one stays listed.
    for (size_t i = 0; i < m_sectorNames.size() && i < m_sectorPaths.size(); ++i) {
        if (m_sectorNames[i] != strText) continue;
        m_group.LoadFromPath(m_sectorPaths[i]);
        ListGroupStocks();
    }
}

BOOL CStockPickDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (pHdr && nID == IDC_TREE && pHdr->code == TVN_SELCHANGED) {
        const HTREEITEM hItem = m_tree.GetSelectedItem();
        if (hItem) OnChooseNode(m_tree.GetItemText(hItem));
        return TRUE;
    }
    if (pHdr && nID == IDC_STOCKS && pHdr->code == NM_CLICK) {
        // Only the row number is kept, and it is not reset when another category refills the list.
        m_nSelItem = reinterpret_cast<NMLISTVIEW*>(pHdr)->iItem;
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

void CStockPickDlg::OnOK()
{
    // Hiding instead of ending the dialog keeps the window, its tree and the loaded group for the
    // next time it is shown.
    ShowWindow(SW_HIDE);
}

void CStockPickDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}
