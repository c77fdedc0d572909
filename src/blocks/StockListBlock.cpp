#include "blocks/StockListBlock.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "blocks/BlockHost.h"
#include "blocks/ColumnSetupDlg.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "blocks/RankTableBlock.h"
#include "blocks/TopListBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/File.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"

namespace {

// The sort field of each ranking type.
const short kSortFields[RANK_TYPE_COUNT] = {25, 29, 23, 5, 6, 26, 31, 2, -104, -103};

const char* const kMarketGroups[] = {"沪深股票", "沪深A股", "沪深B股", "沪深基金", "沪深债券", "沪深指数"};
const char* const kShanghaiGroups[] = {"沪市股票", "沪市指数", "沪A股", "沪B股", "沪债券", "沪基金", "沪权证"};
const char* const kShenzhenGroups[] = {"深市股票", "深市指数", "深A股", "深B股", "深债券", "深基金", "深权证", "中小板", "创业板"};

// The right-click menu's ranking entries (the page handles all ten types).
struct MenuEntry
{
    const char* pszText;
    UINT nID;
};
const MenuEntry kRankEntries[] = {
    {"涨幅排名", 34002}, {"振幅排名", 34003},   {"量比排名", 34004}, {"成交量排名", 34005},
    {"委比排名", 34007}, {"换手率排名", 34010}, {"市盈率排名", 34011}, {"综合排名", 34012},
    {"科目设置", CMD_COLUMN_SETUP},
};

// The stocks in the order of the codes given; any not among them follow.
void KeepCodeOrder(CStockGroup& group, const std::vector<DWORD>& order)
{
    std::unordered_map<DWORD, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    auto rankOf = [&](const CGoods* pGoods) {
        const auto it = pGoods ? rank.find(static_cast<DWORD>(pGoods->GetFullCode())) : rank.end();
        return it != rank.end() ? it->second : order.size();
    };
    std::stable_sort(group.m_arStocks.begin(), group.m_arStocks.end(),
                     [&](const CGoods* a, const CGoods* b) { return rankOf(a) < rankOf(b); });
    group.m_arCodes.clear();
    for (const CGoods* pGoods : group.m_arStocks)
        if (pGoods) group.m_arCodes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
}

// The folder of a sector file under the application folder ("Group\001行业板块").
CString SectorFileClass(const CString& strPath)
{
    const CString strApp = GetAppFolder();
    const int nSlash = strPath.ReverseFind('\\');
    CString strClass = nSlash >= 0 ? strPath.Left(nSlash) : CString();
    if (strClass.Left(strApp.GetLength()) == strApp) strClass = strClass.Mid(strApp.GetLength());
    return strClass;
}

}  // namespace

short CStockListBlock::SortFieldOf(int nSortType)
{
    return kSortFields[nSortType >= 0 && nSortType < RANK_TYPE_COUNT ? nSortType : 0];
}

void CStockListBlock::UpdateSortField()
{
    m_group.m_nSortField = SortFieldOf(m_nSortType);
}

const char* CStockListBlock::ColumnFileName(int nScreenWidth)
{
    return ListColumnFileName(nScreenWidth);
}

CString CStockListBlock::GetColumnFilePath() const
{
    return GetAppFolder() + "User\\" + ColumnFileName(GetSystemMetrics(SM_CXSCREEN));
}

void CStockListBlock::LoadColumns()
{
    ClearFields();
    if (m_nSortType < 0 || m_nSortType >= RANK_TYPE_COUNT) m_nSortType = 0;
    m_nFirstRow = 0;
    m_nSel = 0;
    m_bTwoColumns = FALSE;
    m_bAltFonts = FALSE;
    m_bFitColumns = FALSE;
    m_bHeaderSort = TRUE;
    m_group.m_nSortDir = -1;
    m_group.m_nSortField = m_nSystemGroup == 12 ? GRID_FIELD_INDICATOR : SortFieldOf(m_nSortType);
    LoadGridFieldFile(GetColumnFilePath(), m_fields);
    if (m_fields.empty()) BuildDefaultColumns(m_fields);
}

BOOL CStockListBlock::SaveColumns() const { return SaveGridFieldFile(GetColumnFilePath(), m_fields); }

void CStockListBlock::Init()
{
    if (m_strLoadPath.IsEmpty()) {
        LoadColumns();
        CQuoteListBlock::Init();
        return;
    }
    // A sector-index list only reloads its file.
    m_group.m_nTypeMask = 0;
    m_group.LoadFromPath(m_strLoadPath);
    m_group.m_nSortField = -1;
    m_group.m_nTypeMask = 0;
}

void CStockListBlock::ReturnFromHistory()
{
    // Stepped past the ranking types into the ranking tables: the page comes
    // back at the first type, as Init makes it.
    if (m_nSortType < 0 || m_nSortType >= RANK_TYPE_COUNT) {
        Init();
        return;
    }
    // The sector is read again (the stock table may have changed meanwhile)
    // in the order the user chose, at the page and row he left.
    const short nSortField = m_group.m_nSortField;
    const signed char nSortDir = m_group.m_nSortDir;
    const CString strIndicator = m_group.m_strIndicator;
    const std::vector<DWORD> order = m_group.m_arCodes;
    const int nFirst = m_vScroll.GetPos();
    const int nSel = m_nSel;
    // The stock the user left selected, wherever fresh figures put it (still
    // the one looked for when the list was left before its rows came).
    const CQuoteRow* pSelRow = GetRow(nSel);
    const int nSelStock = m_nFollowStock >= 0 ? m_nFollowStock : (pSelRow ? pSelRow->m_nFullCode : -1);
    auto restoreSort = [&] {
        m_group.m_nSortField = nSortField;
        m_group.m_nSortDir = nSortDir;
        m_group.m_strIndicator = strIndicator;
    };
    if (m_strLoadPath.IsEmpty()) {
        LoadColumns();
        restoreSort();  // a system sector is ordered as it loads
        CQuoteListBlock::Init();
    } else {
        Init();
    }
    restoreSort();
    // The indicator's order was computed once; the stocks keep it.
    if (nSortField == GRID_FIELD_INDICATOR) KeepCodeOrder(m_group, order);

    const int nCount = static_cast<int>(m_group.m_arStocks.size());
    m_nLastCount = static_cast<short>(nCount);
    m_vScroll.SetRange(nCount > m_nRowsPerPage ? nCount : m_nRowsPerPage, m_nRowsPerPage);
    m_vScroll.SetPos(nFirst);
    m_nFirstRow = static_cast<short>(m_vScroll.GetPos());
    m_nSel = static_cast<short>(nSel >= 0 && nSel < nCount ? nSel : m_nFirstRow);
    FollowStock(nSelStock);
}

void CStockListBlock::ShowChangedSector()
{
    if (!IsBlockShown(this)) return;
    ReturnFromHistory();
    if (!GetBlockHost()) return;
    Relayout();
    AddData();
    Redraw(TRUE);
}

void CStockListBlock::Reload(BOOL bInit)
{
    if (bInit) {
        Init();
    } else {
        // Another sector opens at its first page: the layout below takes the
        // rows it asks for from the bar, which still stood where the last
        // sector was paged to.
        m_vScroll.SetPos(0);
        m_nFirstRow = 0;
        m_nSel = 0;
    }
    Relayout();
    AddData();
    Redraw(TRUE);
}

int CStockListBlock::GetSelectedStock() const
{
    const int nStock = GetCurrentStock();
    return nStock > 0 ? nStock : -1;
}

int CStockListBlock::GetFirstStock() const
{
    if (m_nRowCount <= 0) return -1;
    for (const CQuoteRow* pRow : m_rowList)
        if (pRow) return pRow->m_nFullCode;
    return -1;
}

void CStockListBlock::ShowRankTable(BOOL bTopLists)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    CRankTableBlock* pTable = bTopLists ? new CTopListBlock : new CRankTableBlock;
    pTable->m_nGroupIndex = m_nSystemGroup;
    pTable->m_group.SetSystemGroup(m_nSystemGroup);
    // The page stays on the back history with its ranking type.
    pHost->ShowScreen(pTable, bTopLists ? SCREEN_TOP_LISTS : SCREEN_RANK_TABLE);
}

int CStockListBlock::KeyDown(UINT nChar)
{
    if (nChar != VK_HOME && nChar != VK_END) return CQuoteListBlock::KeyDown(nChar);
    m_nSortType = static_cast<short>(m_nSortType + (nChar == VK_HOME ? -1 : 1));
    if (m_nSortType > RANK_TYPE_COUNT - 1) {
        ShowRankTable(FALSE);
    } else if (m_nSortType < 0) {
        ShowRankTable(TRUE);
    } else {
        Reload(TRUE);
    }
    return TRUE;
}

int CStockListBlock::OnKeyCode(CString strCode)
{
    if (strCode == "08") {
        m_nTab = static_cast<short>((m_nListSource + 1) % QUOTE_CATEGORY_COUNT);
        SelectTab(m_nTab);
    } else if (strCode == "07") {
        m_nTab = static_cast<short>(m_nListSource);
        m_nTab = m_nTab == 0 ? 10 : static_cast<short>(m_nTab - 1);
        if (m_nTab < 0 || m_nTab > 10) m_nTab = 0;
        SelectTab(m_nTab);
    }
    return FALSE;
}

void CStockListBlock::SelectTab(short nTab)
{
    m_strLoadPath.Empty();
    switch (nTab) {
    case 0: OnContextCommand(CMD_MENU_MARKET); break;
    case 1: OnContextCommand(CMD_MENU_SHANGHAI); break;
    case 2: OnContextCommand(CMD_MENU_SHENZHEN); break;
    case 3:
    case 4:
    case 5:
        m_nListSource = nTab;
        m_nFirstRow = 0;
        m_nSel = 0;
        m_nSystemGroup = nTab == 3 ? 9 : (nTab == 4 ? 14 : 11);
        m_group.SetSystemGroup(m_nSystemGroup);
        Reload(TRUE);
        break;
    case 6: OnContextCommand(CMD_MENU_SECTOR_INDEX); break;
    case 7:
        BuildIndustryMenu();
        OnContextCommand(CMD_MENU_INDUSTRY);
        break;
    case 8:
        BuildRegionMenu();
        OnContextCommand(CMD_MENU_REGION);
        break;
    case 9:
        BuildConceptMenu();
        OnContextCommand(CMD_MENU_CONCEPT);
        break;
    case 10:
        m_nListSource = 10;
        m_nFirstRow = 0;
        m_nSel = 0;
        OnContextCommand(CMD_MENU_SELF);
        Redraw(TRUE);
        break;
    default: break;
    }
    m_nListSource = nTab;
}

void CStockListBlock::SortByColumnName(const CString& strCaption)
{
    for (size_t j = 0; j < m_fields.size(); ++j) {
        const CGridField* p = m_fields[j];
        if (p->m_bShown && p->GetTitle() == strCaption) {
            ApplyColumnSort(static_cast<int>(j));
            return;
        }
    }
}

void CStockListBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (!pMenu) return;
    for (const MenuEntry& e : kRankEntries) pMenu->AppendOwnerDrawItem(MF_STRING, e.nID, e.pszText);
    CString strFound = m_group.m_strName;
    if (!strFound.IsEmpty() && FindFileRecursive(GetAppFolder() + "Group", strFound) &&
        (strFound.Find(".BIL") >= 0 || strFound.Find(".BLK") >= 0)) {
        pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0U, CString());
        pMenu->AppendOwnerDrawItem(MF_STRING, CMD_ENTER_GROUP, "进入该板块...");
    }
    if (m_group.m_strClass.Find("自定义") >= 0) {
        pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0U, CString());
        pMenu->AppendOwnerDrawItem(MF_STRING, CMD_REMOVE_FROM_GROUP, "从" + m_group.m_strName + "中删除该股票");
    }
}

int CStockListBlock::OnContextCommand(UINT nID)
{
    m_strLoadPath.Empty();
    if (nID == CMD_COLUMN_SETUP) {
        RunColumnSetup();
        return 0;
    }
    const int d = static_cast<int>(nID) - 34000;
    if (d == 0 || d == 1) return CQuoteListBlock::KeyDown(d == 0 ? VK_PRIOR : VK_NEXT);
    if (d >= 2 && d <= 11) {
        m_nSortType = static_cast<short>(d - 2);
        Init();
        Relayout();
        AddData();
        return TRUE;
    }
    if (d == 12) {
        ShowRankTable(FALSE);
        return TRUE;
    }
    if (d == 13) {
        // The selected row's stock, as every command on the list's stock.
        const int nStock = GetCurrentStock();
        if (nStock <= 0) return TRUE;
        // The file as it stands loses the stock, whatever else was changed
        // in it meanwhile; this list, like every other, follows the file.
        if (!RemoveCodesFromGroupFile(m_group.m_strClass, m_group.m_strName, {static_cast<DWORD>(nStock)}))
            ReportSaveFailure("板块文件");
        return TRUE;
    }
    if (d == 14) {
        // The sector of the selected row, as every command on the list's stock.
        if (const int nStock = GetCurrentStock(); nStock > 0) {
            CString strCode;
            strCode.Format("SHOW%d", nStock);
            if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand(strCode);
        }
        return TRUE;
    }
    auto market = [&](const char* const* pNames, int nCount, int k, int nSource) {
        if (k < 0 || k >= nCount) return 0;
        m_nListSource = nSource;
        m_group.m_strClass = SYSTEM_GROUP_CLASS;
        m_group.m_strName = pNames[k];
        m_group.m_nTypeMask = GetCategoryMask(pNames[k]);
        UpdateSortField();
        m_group.LoadGroup();
        m_tabNames[static_cast<size_t>(nSource)] = pNames[k];
        Reload(FALSE);
        return 1;
    };
    if (d >= 400 && d < 500) return market(kShanghaiGroups, 7, d - 400, 1);
    if (d >= 500 && d < 600) return market(kShenzhenGroups, 9, d - 500, 2);
    if (d >= 600 && d < 700) return market(kMarketGroups, 6, d - 600, 0);
    if (d >= 700 && d < 800) {
        std::vector<CString> sectors;
        ListGroups(GetUserGroupClass(), sectors);
        const int k = d - 700;
        // Without sectors of his own the first entry is the user's 自选股.
        if (sectors.empty() && k == 0) sectors.emplace_back("自选股");
        if (k >= static_cast<int>(sectors.size())) return 0;
        m_nListSource = 10;
        m_group.m_strClass = GetUserGroupClass();
        m_group.m_strName = sectors[static_cast<size_t>(k)];
        m_group.m_nTypeMask = 0;
        m_group.m_strPath.Empty();
        m_group.LoadGroup();
        Reload(TRUE);
        return 1;
    }
    auto file = [&](SectorMenu& menu, int k, int nSource) {
        if (k < 0 || k >= static_cast<int>(menu.paths.size())) return 0;
        m_nListSource = nSource;
        m_group.m_nTypeMask = 0;
        const CString& strPath = menu.paths[static_cast<size_t>(k)];
        m_group.m_strPath.Empty();
        m_group.LoadFromPath(strPath);
        // The sector is its file: named by its folder as class, the sector
        // loads again from the path (back, a new ranking type, a sort).
        m_group.m_strClass = SectorFileClass(strPath);
        m_tabNames[static_cast<size_t>(nSource)] = m_group.m_strName;
        Reload(FALSE);
        return 1;
    };
    if (d >= 900 && d < 1200) {
        BuildIndustryMenu();
        return file(m_menuIndustry, d - 900, 7);
    }
    if (d >= 200 && d < 300) {
        BuildRegionMenu();
        return file(m_menuRegion, d - 200, 8);
    }
    if (d >= 100 && d < 200) {
        BuildConceptMenu();
        return file(m_menuConcept, d - 100, 9);
    }
    if (d >= 1200 && d < 1500) {
        BuildSectorIndexMenu();
        const int k = d - 1200;
        if (k >= static_cast<int>(m_menuSectorIndex.paths.size())) return 0;
        m_nListSource = 6;
        const CString strPath = m_menuSectorIndex.paths[static_cast<size_t>(k)];
        m_group.m_nTypeMask = 0;
        m_group.LoadFromPath(strPath);
        m_strLoadPath = strPath;
        m_group.m_nSortField = -1;
        m_group.m_nTypeMask = 0;
        m_tabNames[6] = m_group.m_strName;
        m_nFirstCol = 0;
        Reload(FALSE);
        return 1;
    }
    return 0;
}

BOOL CStockListBlock::RunColumnSetup()
{
    CBlockHost* pHost = GetBlockHost();
    CColumnSetupDlg dlg(pHost ? pHost->GetViewWnd() : nullptr);
    dlg.SetColumns(m_fields);
    if (dlg.DoModal() != IDOK) return FALSE;
    CopyFields(dlg.m_arrColumns);
    m_nFirstCol = 0;
    Relayout();
    AddData();
    Redraw(TRUE);
    // A file that cannot be written leaves the new columns to this page for
    // this run; the user is told they are not kept.
    SaveChosenColumns(GetColumnFilePath(), m_fields, this);
    return TRUE;
}

void CStockListBlock::FollowColumnFile(const StoreChange& change)
{
    if (change.pFrom == this || change.strKey != GetColumnFilePath()) return;
    CGridFieldArray fields;
    LoadGridFieldFile(change.strKey, fields);
    if (fields.empty()) BuildDefaultColumns(fields);
    CopyFields(fields);
    ClearGridFields(fields);
    m_nFirstCol = 0;
    Relayout();
    // A list kept for Back asks for its rows when it is shown again.
    if (!IsBlockShown(this)) return;
    AddData();
    Redraw(TRUE);
}
