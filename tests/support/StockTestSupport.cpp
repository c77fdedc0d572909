/*
 * Puts stock records and a server clock into the tables GetDataTables() returns; ex-rights events
 * are only built and handed back by value.
 */
#include "StockTestSupport.h"

#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"

namespace testsupport {

CGoods* AddStock(int nFullCode, const char* pszName)
{
    auto* pGoods = new CGoods;
    // The digits above the lowest six are the market: 1600000 gives market 1 and code 600000.
    pGoods->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
    pGoods->m_nCode = nFullCode % 1000000;
    pGoods->SetName(pszName, static_cast<int>(strnlen(pszName, GOODS_NAME_SIZE)));
    pGoods->SetTypeMask();
    if (GetDataTables().AddStock(pGoods) < 0) {
        delete pGoods;
        return nullptr;
    }
    return pGoods;
}

ExRightRecord DividendEvent(int nCode, int nDate, int nDividend)
{
    ExRightRecord r;
    std::memset(&r, 0, sizeof r);
    r.m_nCode = nCode;
    r.m_nDate = nDate;
    r.m_nDividend = nDividend;
    return r;
}

CGoods* AddStockOfKind(int nFullCode, const char* pszName)
{
    CGoods* pGoods = AddStock(nFullCode, pszName);
    if (pGoods) pGoods->CalcKind();
    return pGoods;
}

ServerClockAt::ServerClockAt(int nDate, int nTime)
{
    GetDataTables().SetServerClock(nDate, nTime);
}

ServerClockAt::~ServerClockAt()
{
    // Sets zeros instead of an earlier clock, so the end of a nested object clears the outer one's
    // too.
    GetDataTables().SetServerClock(0, 0);
}

}  // namespace testsupport
