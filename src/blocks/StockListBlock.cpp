#include "blocks/StockListBlock.h"

#include "blocks/ColumnSetupDlg.h"
#include "platform/MessageBox.h"

namespace {

const char* const kMarketGroups[] = {"沪深股票", "沪深A股", "沪深B股", "沪深基金", "沪深债券", "沪深指数"};
const char* const kShanghaiGroups[] = {"沪市股票", "沪市指数", "沪A股", "沪B股", "沪债券", "沪基金", "沪权证"};
const char* const kShenzhenGroups[] = {"深市股票", "深市指数", "深A股", "深B股", "深债券", "深基金", "深权证", "中小板", "创业板"};

}  // namespace

void CStockListBlock::Init()
{
    m_bFitColumns = FALSE;
    m_bHeaderSort = TRUE;
    if (m_fields.empty()) BuildDefaultColumns(m_fields);
    CQuoteListBlock::Init();
}

void CStockListBlock::Refresh()
{
    m_nFirstRow = 0;
    m_nSel = 0;
    m_vScroll.SetPos(0);
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    Redraw(TRUE);
}

void CStockListBlock::ShowNamedGroup(const CString& strClass, const CString& strName, int nTypeMask, int nCategory)
{
    m_nCategory = nCategory;
    m_group.m_strClass = strClass;
    m_group.m_strName = strName;
    m_group.m_nTypeMask = nTypeMask;
    m_group.m_strPath.Empty();
    m_group.LoadGroup();
    m_nFirstRow = 0;
    Init();
    Refresh();
}

BOOL CStockListBlock::ShowGroupFile(SectorMenu& menu, int nIndex, int nCategory)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(menu.paths.size())) return FALSE;
    m_nCategory = nCategory;
    m_group.m_nTypeMask = 0;
    m_group.LoadFromPath(menu.paths[static_cast<size_t>(nIndex)]);
    m_group.m_nTypeMask = 0;
    Refresh();
    return TRUE;
}

int CStockListBlock::OnContextCommand(UINT nID)
{
    if (nID == CMD_COLUMN_SETUP) {
        RunColumnSetup();
        return 0;
    }
    const int d = static_cast<int>(nID) - 34000;
    auto market = [&](const char* const* pNames, int nCount, int k, int nCategory) {
        if (k < 0 || k >= nCount) return 0;
        ShowNamedGroup(SYSTEM_GROUP_CLASS, pNames[k], GetCategoryMask(pNames[k]), nCategory);
        return 1;
    };
    if (d >= 400 && d < 500) return market(kShanghaiGroups, 7, d - 400, 1);
    if (d >= 500 && d < 600) return market(kShenzhenGroups, 9, d - 500, 2);
    if (d >= 600 && d < 700) return market(kMarketGroups, 6, d - 600, 0);
    if (d >= 700 && d < 800) {
        std::vector<CString> sectors;
        ListGroups(SELF_GROUP_CLASS, sectors);
        const int k = d - 700;
        if (k >= static_cast<int>(sectors.size())) return 0;
        m_nSystemGroup = 12;
        ShowNamedGroup(SELF_GROUP_CLASS, sectors[static_cast<size_t>(k)], 0, 10);
        return 1;
    }
    if (d >= 900 && d < 1200) {
        BuildIndustryMenu();
        return ShowGroupFile(m_menuIndustry, d - 900, 7);
    }
    if (d >= 200 && d < 300) {
        BuildRegionMenu();
        return ShowGroupFile(m_menuRegion, d - 200, 8);
    }
    if (d >= 100 && d < 200) {
        BuildConceptMenu();
        return ShowGroupFile(m_menuConcept, d - 100, 9);
    }
    if (d >= 1200 && d < 1500) {
        BuildSectorIndexMenu();
        m_group.m_nSortField = -1;
        return ShowGroupFile(m_menuSectorIndex, d - 1200, 6);
    }
    return 0;
}

BOOL CStockListBlock::RunColumnSetup()
{
    CColumnSetupDlg dlg(nullptr);
    dlg.SetColumns(m_fields);
    if (dlg.DoModal() != IDOK) return FALSE;
    CopyFields(dlg.m_arrColumns);
    m_nFirstCol = 0;
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    // The new columns' edges are the scroll positions of the column bar.
    Init();
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    Redraw(TRUE);
    return TRUE;
}
