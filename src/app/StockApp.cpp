#include "app/StockApp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "data/Goods.h"
#include "data/StockListFile.h"
#include "formula/FormulaList.h"
#include "platform/File.h"

CStockApp theApp;

namespace {

struct IndexStock
{
    signed char cMarket;
    int nCode;
    const char* pszName;  // the first 8 bytes are the record's name
};

// Present before anything is loaded, so that the index day-bar stores find
// their records during start-up.
const IndexStock kIndexStocks[] = {
    {0, 1, "上证指数"},
    {0, 2, "上证Ａ股"},
    {0, 3, "上证Ｂ股"},
    {0, 10, "上证１８０"},
    {1, 399001, "深证成指"},
    {1, 399002, "深证Ａ股"},
    {1, 399003, "深证Ｂ股"},
    {1, 399106, "深证综指"},
};

}  // namespace

CStockApp::CStockApp() : m_pFormulas(std::make_unique<CFormulaList>())
{
    m_strPassword = DEFAULT_INIT_PASSWORD;
    m_nProxyPort = 1080;
    m_indexBarsSH.m_nFullCode = FULLCODE_SH_INDEX;
    m_indexBarsSZ.m_nFullCode = FULLCODE_SZ_INDEX;
    SeedIndexStocks();
    // The connection reaches the session values through this registration.
    SetAppSession(this);
}

CStockApp::~CStockApp()
{
    if (&GetAppSession() == this)
        SetAppSession(nullptr);
    for (CGoods* p : m_stocks)
        delete p;
    for (CGoods* p : m_offTable)
        delete p;
}

// ---------------------------------------------------------------------------
// The stock table

size_t CStockApp::LowerBound(const std::vector<CGoods*>& table, int nFullCode)
{
    const auto it = std::lower_bound(table.begin(), table.end(), nFullCode,
                                     [](const CGoods* p, int code) { return p->GetFullCode() < code; });
    return static_cast<size_t>(it - table.begin());
}

int CStockApp::InsertSorted(std::vector<CGoods*>& table, CGoods* pGoods)
{
    if (!pGoods)
        return -1;
    const CString name = pGoods->GetName();
    if (name.IsEmpty() || static_cast<unsigned char>(name[0]) == 0x01)
        return -1;
    const int nFullCode = pGoods->GetFullCode();
    const size_t i = LowerBound(table, nFullCode);
    if (i < table.size() && table[i]->GetFullCode() == nFullCode)
        return -1;
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(i), pGoods);
    return static_cast<int>(i);
}

int CStockApp::AddStock(CGoods* pGoods)
{
    std::unique_lock lock(m_stocksLock);
    return InsertSorted(m_stocks, pGoods);
}

CGoods* CStockApp::FindStock(int nFullCode) const
{
    std::shared_lock lock(m_stocksLock);
    const size_t i = LowerBound(m_stocks, nFullCode);
    if (i < m_stocks.size() && m_stocks[i]->GetFullCode() == nFullCode)
        return m_stocks[i];
    return nullptr;
}

CGoods* FindStockByCode(signed char cMarket, int nCode)
{
    return theApp.FindStock(MakeFullCode(cMarket, nCode));
}

void CStockApp::ClearStocks()
{
    std::unique_lock lock(m_stocksLock);
    m_offTable.insert(m_offTable.end(), m_stocks.begin(), m_stocks.end());
    m_stocks.clear();
}

void CStockApp::SeedIndexStocks()
{
    for (const IndexStock& row : kIndexStocks) {
        auto goods = std::make_unique<CGoods>();
        goods->m_cMarket = row.cMarket;
        goods->m_nCode = row.nCode;
        std::memcpy(goods->m_szName, row.pszName, GOODS_NAME_SIZE);
        goods->InitRecord();
        goods->SetTypeMask();
        if (AddStock(goods.get()) >= 0)
            goods.release();
    }
}

void CStockApp::LoadStockList()
{
    // Build the new table first, without holding the lock.
    std::vector<CGoods*> fresh;
    std::string bytes;
    if (ReadWholeFile(STOCK_LIST_FILE, bytes)) {
        for (std::unique_ptr<CGoods>& goods : ParseStockList(bytes)) {
            if ((goods->m_cMarket != 0 && goods->m_cMarket != 1) || goods->m_nCode <= 0)
                continue;
            // Refused (and dropped): nameless records and repeats of a full
            // code; the first record of a full code wins.
            if (InsertSorted(fresh, goods.get()) >= 0)
                goods.release();
        }
    }

    std::unique_lock lock(m_stocksLock);
    // Every record handed out so far, by full code; a table record wins over
    // an off-table one of the same full code.
    std::unordered_map<int, CGoods*> known;
    for (CGoods* p : m_offTable)
        known[p->GetFullCode()] = p;
    for (CGoods* p : m_stocks)
        known[p->GetFullCode()] = p;

    std::unordered_set<CGoods*> kept;
    for (CGoods*& p : fresh) {
        const auto it = known.find(p->GetFullCode());
        if (it == known.end())
            continue;
        it->second->CopyFileFields(*p);
        delete p;
        p = it->second;
        kept.insert(p);
    }

    // The rest leave the table but stay alive for whoever still holds them.
    std::vector<CGoods*> offTable;
    for (const std::vector<CGoods*>* from : {&m_offTable, &m_stocks})
        for (CGoods* p : *from)
            if (!kept.count(p))
                offTable.push_back(p);

    m_stocks = std::move(fresh);
    m_offTable = std::move(offTable);
}

BOOL CStockApp::SaveStockList() const
{
    std::string bytes;
    {
        std::shared_lock lock(m_stocksLock);
        bytes = BuildStockList(m_stocks);
    }
    return SaveFileAtomically(STOCK_LIST_FILE, bytes);
}

int CStockApp::GetStockCount() const
{
    std::shared_lock lock(m_stocksLock);
    return static_cast<int>(m_stocks.size());
}

CGoods* CStockApp::GetStockAt(int nIndex) const
{
    std::shared_lock lock(m_stocksLock);
    if (nIndex < 0 || nIndex >= static_cast<int>(m_stocks.size()))
        return nullptr;
    return m_stocks[nIndex];
}

std::vector<CGoods*> CStockApp::GetStocks() const
{
    std::shared_lock lock(m_stocksLock);
    return m_stocks;
}

// ---------------------------------------------------------------------------
// Request serials and the trading date

int CStockApp::NextRequestSerial()
{
    // Data sets built on worker threads take serials too, so the counter is
    // advanced atomically.
    int old = m_nRequestSerial.load();
    int next;
    do {
        next = static_cast<unsigned>(old) > 3000u ? 100 : old + 1;
    } while (!m_nRequestSerial.compare_exchange_weak(old, next));
    return next;
}

CTime CStockApp::GetTradeDate()
{
    int nDate;
    {
        CSingleLock lock(&m_dataLock, TRUE);
        nDate = m_nTradeDate;
    }
    return CTime(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0);
}

namespace app_testing {

void ResetApp()
{
    theApp.~CStockApp();
    new (&theApp) CStockApp();
}

}  // namespace app_testing
