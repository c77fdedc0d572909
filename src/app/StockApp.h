// The application object: the stock table, the request serials and the two
// process-wide locks. One static instance, `theApp`.
#pragma once

#include <atomic>
#include <shared_mutex>
#include <vector>

#include "data/IndexDayData.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/Sync.h"

class CGoods;

class CStockApp
{
public:
    CStockApp();
    ~CStockApp();
    CStockApp(const CStockApp&) = delete;
    CStockApp& operator=(const CStockApp&) = delete;

    // -- the stock table, sorted by ascending full code, one record per full
    // code. Worker threads read it while the UI thread changes it: every
    // access goes through these calls, which take the table's lock.
    //
    // A record, once in the table, stays alive until the application object
    // goes: a reload refreshes the record of every full code it keeps in place
    // and moves the others off the table, so pointers held by lists, data sets
    // and workers never dangle.

    // Inserts the record at its sorted place and returns its index; -1 (the
    // caller keeps the record) when its name is empty, starts with byte 0x01,
    // or the full code is taken.
    int AddStock(CGoods* pGoods);
    // The record of a full code, or NULL.
    CGoods* FindStock(int nFullCode) const;
    // Takes every record off the table (they stay alive, off-table).
    void ClearStocks();
    // Puts the eight index records in the table.
    void SeedIndexStocks();
    // Replaces the table with the records of the stock list file; a missing
    // file leaves the table empty.
    void LoadStockList();
    // Writes the table to the stock list file, replacing it whole; FALSE when
    // it could not be written (the old file then stays as it was).
    BOOL SaveStockList() const;

    int GetStockCount() const;
    // The record at a table index, or NULL out of range.
    CGoods* GetStockAt(int nIndex) const;
    // The table as it stands now, for walking it in order without holding the
    // lock (the records stay valid, see above).
    std::vector<CGoods*> GetStocks() const;

    // -- request serials: 101, 102, ... 3001, then 100, 101 and on.
    int NextRequestSerial();

    // -- trading date
    // m_nTradeDate at local midnight, read under the data lock.
    CTime GetTradeDate();

public:
    // Guards m_nTradeDate and the cache files, data sets, ranking caches and
    // index day bars.
    CMutex m_dataLock;
    // Guards m_nStartTradeDate and m_bStartDateSet.
    CMutex m_dateLock;
    int m_nTradeDate = 0;        // YYYYMMDD
    int m_nStartTradeDate = 0;   // YYYYMMDD, the server date first taken over
    BOOL m_bStartDateSet = FALSE;
    std::atomic<int> m_nRequestSerial{100};
    // Day bars of the two market indexes (full codes 1 and 1399001).
    CIndexDayData m_indexBarsSH;
    CIndexDayData m_indexBarsSZ;
    // Lines of the character table "Hzk.dat": an initial letter followed by
    // the characters with that pinyin initial.
    std::vector<CString> m_pinyinTable;

private:
    // Index of the first record whose full code is not below nFullCode.
    static size_t LowerBound(const std::vector<CGoods*>& table, int nFullCode);
    static int InsertSorted(std::vector<CGoods*>& table, CGoods* pGoods);

    mutable std::shared_mutex m_stocksLock;
    std::vector<CGoods*> m_stocks;
    // Records that left the table; owned, deleted with the application.
    std::vector<CGoods*> m_offTable;
};

extern CStockApp theApp;

// FindStock of market * 1000000 + code.
CGoods* FindStockByCode(signed char cMarket, int nCode);

namespace app_testing {
// Destroys the application object and builds it afresh (a test's clean start).
void ResetApp();
}  // namespace app_testing
