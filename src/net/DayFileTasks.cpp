/*
 * Builds the list of all stocks plus two market indexes and turns each named security of the
 * requested markets into one download task, with the full code deciding market, file name and
 * server folder.
 */
#include "net/DayFileTasks.h"

#include <algorithm>
#include <vector>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/DownLoadDlg.h"
#include "net/HttpDownloadTask.h"
#include "platform/SystemPath.h"

int AddDayFileTasks(CDownLoadDlg& dlg, const CString& strHost, int nMarkets, BOOL bResume)
{
    CStockGroup group;
    LoadAllStocksGroup(group);
    std::vector<CGoods*> stocks = group.m_arStocks;
    // The indexes are no stocks of the sector, yet every stock is measured
    // against one of them.
    for (const int nIndex : {FULLCODE_SH_INDEX, FULLCODE_SZ_INDEX}) {
        CGoods* pIndex = GetDataTables().FindStock(nIndex);
        // The search keeps an index that the group already holds from being queued twice.
        if (pIndex && std::find(stocks.begin(), stocks.end(), pIndex) == stocks.end()) stocks.push_back(pIndex);
    }
    int nTasks = 0;
    for (CGoods* pGoods : stocks) {
        if (!pGoods || pGoods->GetName().IsEmpty()) continue;
        const int nFullCode = pGoods->GetFullCode();
        // Full codes above 1000000 are Shenzhen: 1000001 becomes /SZDay/000001.day, while 600000
        // becomes /SHDay/600000.day. Exactly 1000000 leaves no code after the modulo and is passed
        // over.
        const BOOL bShenzhen = nFullCode > 1000000;
        if (nFullCode == 1000000 || !(nMarkets & (bShenzhen ? DAY_FILES_SHENZHEN : DAY_FILES_SHANGHAI))) continue;
        CString strName;
        strName.Format("%06d.day", nFullCode % 1000000);
        const CString strLocal = pGoods->GetHisDayFilePath(1);
        const LONGLONG nSize = bResume ? GetFileSize(strLocal) : 0;
        // A size of 0 means a fetch from the start; a negative size is turned into 0 as well.
        if (dlg.AddFileTask(bShenzhen ? TASK_SZ_DAY : TASK_SH_DAY, strName,
                            strHost + (bShenzhen ? "/SZDay/" : "/SHDay/") + strName, strLocal, nSize > 0 ? nSize : 0))
            ++nTasks;
    }
    return nTasks;
}
