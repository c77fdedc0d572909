// Commands of the quote list: the sector association of the selected stock.
#include "blocks/QuoteListBlock.h"

#include "net/AppSession.h"
#include "blocks/BlockHost.h"
#include "blocks/StockListBlock.h"
#include "data/StockGroup.h"
#include "platform/CmdUI.h"

int CQuoteListBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI->m_nID != CMD_SECTOR_OF_STOCK) return CBlockBase::OnUpdateCommand(pCmdUI);
    // The guest has no sectors of their own to associate.
    CString strUser = GetAppSession().m_strUser;
    strUser.MakeUpper();
    pCmdUI->Enable(strUser != "GUEST");
    return 1;
}

int CQuoteListBlock::OnCommand(UINT nID)
{
    if (nID != CMD_SECTOR_OF_STOCK) return CBlockBase::OnCommand(nID);
    // The stock is the selected row of the whole list, as for Enter.
    CQuoteRow* pRow = GetRow(m_nSel);
    if (!pRow || pRow->m_nFullCode <= 0) return CBlockBase::OnCommand(nID);
    OpenSectorOfStock(pRow->m_nFullCode);
    return 1;
}

void CQuoteListBlock::OpenSectorOfStock(int nFullCode)
{
    CBlockHost* pHost = GetBlockHost();
    std::vector<SelectedGroupItem> items;
    if (!pHost || !pHost->SelectGroups(SELGROUP_MODE_ASSOCIATE, nFullCode, items) || items.size() != 1) return;
    const SelectedGroupItem& item = items.front();
    auto* pList = new CStockListBlock;
    pList->m_group.m_strClass = item.m_strClass;
    pList->m_group.m_strName = item.m_strGroup;
    pList->m_group.m_nTypeMask = item.m_strClass == SYSTEM_GROUP_CLASS ? GetCategoryMask(item.m_strGroup) : 0;
    pList->m_group.m_strPath = item.m_strPath;
    pHost->ShowScreen(pList, SCREEN_STOCK_LIST);
}
