// The tables every layer shares: the stock table, the ex-rights table, the
// formula list, the two market-index day-bar stores, the pinyin table, the
// request serials, the trading date and the data lock. One process-wide
// instance (GetDataTables); the application object forwards its members of
// the same names to it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "data/ExRight.h"
#include "data/ExRightsWatcher.h"
#include "data/IndexDayData.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/Sync.h"

class CGoods;
class CFormulaList;
class CStoreWatcher;

// The cycle of request serials (the counter starts at the first).
constexpr int REQUEST_SERIAL_FIRST = 100;
constexpr int REQUEST_SERIAL_LAST = 3001;

class CDataTables
{
public:
    CDataTables();
    ~CDataTables();
    CDataTables(const CDataTables&) = delete;
    CDataTables& operator=(const CDataTables&) = delete;

    // -- the stock table, sorted by ascending full code, one record per full
    // code. Worker threads read it while the UI thread changes it: every
    // access goes through these calls, which take the table's lock.
    //
    // A record, once in the table, stays alive until the tables go: a reload
    // refreshes the record of every full code it keeps in place and moves the
    // others off the table, so pointers held by lists, data sets and workers
    // never dangle.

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
    // file leaves the table empty. bKeepQuotes (a reload while the program
    // runs, after a sector update): a record already in the table keeps its
    // quote values, which are the day's as the server gave them (or none
    // yet, after a new trading day's reset), and takes the file's previous
    // close only where it has none; the file's other figures are those of
    // the day it was written and would stand for today's until each
    // stock's next reply.
    void LoadStockList(BOOL bKeepQuotes = FALSE);
    // What the last LoadStockList could not use, for the user; empty when the
    // list loaded whole.
    CString GetStockListNote() const;
    // Writes the table to the stock list file, replacing it whole; FALSE when
    // it could not be written (the old file then stays as it was).
    BOOL SaveStockList() const;

    // Reloads both market indexes' day bars from their day files (after
    // the files were fetched anew).
    void LoadIndexDayBars();

    int GetStockCount() const;
    // The record at a table index, or NULL out of range.
    CGoods* GetStockAt(int nIndex) const;
    // The table as it stands now, for walking it in order without holding the
    // lock (the records stay valid, see above).
    std::vector<CGoods*> GetStocks() const;

    // -- request serials: 101, 102, ... 3001, then 100, 101 and on, passing
    // over a serial that a request record of the quote socket still holds.
    int NextRequestSerial();

    // -- trading date: m_nTradeDate at local midnight, read under the data lock.
    CTime GetTradeDate();
    int GetTradeDateInt();

    // -- the server's clock: the date and time of day (YYYYMMDD, HHMMSS) it
    // last told, in a time reply or a push; it runs on with the monotonic
    // clock until the next word.
    void SetServerClock(int nDate, int nTime);
    // A push's time of day: the clock goes on from it on the date told, when
    // one was; a time before the one told is left (it tells no date), and so
    // is one that is no time of day.
    void MoveServerClock(int nTime);
    // The newest date whose day bars are whole: the trading date once it has
    // closed (by the server's clock, or the computer's before the server has
    // told its own), else the trading day before it (GetTradingDayBefore);
    // 0 while no trading date is known. The day files take no bar past it
    // and every screening ends there.
    int GetLastWholeDay();
    // The trading day before a date: the market indexes' day files know the
    // days the exchanges dealt on; where they hold none as late as the
    // calendar's rules give (old files, or none), the rules' day. A number
    // that is no calendar date gives the number before it; 0 gives 0.
    int GetTradingDayBefore(int nDate);
    // Drops every stock's indicator values (after day files came).
    void ForgetIndicatorValues();
    // What the list's indicator figures are computed from besides a stock's
    // own day file and the last whole day - the formulas and the market
    // indexes' day bars - counted on each change: a figure kept under an
    // older count is computed again (CGoods::GetDayIndicatorValue).
    unsigned GetIndicatorInputs() const { return m_nIndicatorInputs.load(); }
    void NoteIndicatorInputsChanged() { ++m_nIndicatorInputs; }

    // -- ex-rights table (read by workers): made of the server's events (the
    // download's and 导入's, "data\TVcqServer.dat") and what the user did in
    // 除权管理 ("data\TVcqUser.dat") whenever either changes; "data\TVcq.dat"
    // holds it in the layout older clients read.
    // The server's events and the user's records as stored, and the table
    // made of them. A save a kill stopped is finished first; a damaged file
    // is made again from the others (see GetExRightsNote).
    void LoadExRights();
    // What LoadExRights met that the user should know (a damaged file and
    // what the table was made of instead); empty when every file was whole.
    CString GetExRightsNote() const;
    // The three files as one save; FALSE, with every file as it was, when
    // any cannot be written. While 除权管理 is open they hold what they held
    // with the download's events, never the visit's work.
    BOOL SaveExRights();
    void GetStockExRights(CExRightArray& out, int nFullCode) const;
    // The user's change of a stock's records, from those shown to those left:
    // noted as the user's and the table made again. Records of other stocks
    // are not taken.
    void SetStockExRights(const CExRightArray& records, int nFullCode, const CExRightArray& shown);
    // The server's events replaced by these (the download's), the table made
    // again with the user's records over them.
    void RebuildExRights(const CExRightArray& events);
    // The same for an imported file's events: part of 除权管理's visit.
    void ImportExRights(const CExRightArray& events);
    // 除权管理's visit: what the user does there (a stock's records written
    // back, 导入) is in the table the screens read at once; 退出 stores it
    // (KeepExRightVisit, FALSE with the visit still open and every file as
    // it was when it cannot be written), Esc and the close box drop it whole
    // (DropExRightVisit), a download that came meanwhile kept.
    void BeginExRightVisit();
    BOOL KeepExRightVisit();
    void DropExRightVisit();
    int GetExRightCount() const;
    // Copies, ascending: the user's records (their kind in m_nReserved[0])
    // and the server's events.
    CExRightArray GetUserExRights() const;
    CExRightArray GetServerExRights() const;
    // Whoever shows the table is a CExRightsWatcher: every change above of
    // what the screens read tells each one at once, on the UI thread (a
    // change made on another thread is posted there), so no screen keeps an
    // older copy.

    // -- the index day bars, the pinyin table, the stock list, the formulas and
    // the ex-rights, read from the application folder at start.
    void LoadTables();

    // -- workers that write the shared tables take a writer for the time of
    // each write; the shut-down waits for the writers of the moment and
    // refuses new ones before it saves the tables.
    class CTableWriter
    {
    public:
        explicit CTableWriter(CDataTables& tables);
        ~CTableWriter();
        CTableWriter(const CTableWriter&) = delete;
        CTableWriter& operator=(const CTableWriter&) = delete;
        // FALSE once the shut-down has begun: the worker must not write.
        BOOL IsGranted() const { return m_bGranted; }

    private:
        CDataTables& m_tables;
        BOOL m_bGranted;
    };
    // Refuses new writers and waits until the current ones are done.
    void StopTableWriters();

    // The formula list (loaded at start, saved at exit).
    CFormulaList& GetFormulas() { return *m_pFormulas; }

public:
    // Guards m_nTradeDate and the cache files, data sets, ranking caches and
    // index day bars.
    CMutex m_dataLock;
    // Guards m_nStartTradeDate and m_bStartDateSet.
    CMutex m_dateLock;
    int m_nTradeDate = 0;        // YYYYMMDD
    int m_nStartTradeDate = 0;   // YYYYMMDD, the server date first taken over
    BOOL m_bStartDateSet = FALSE;
    // The server's clock as last told (0: not yet), and when.
    CCriticalSection m_clockLock;
    int m_nServerDate = 0;
    int m_nServerTime = 0;
    std::chrono::steady_clock::time_point m_serverTold;
    std::atomic<int> m_nRequestSerial{REQUEST_SERIAL_FIRST};
    // The ex-rights table, ascending by (code, date), made by the calls above
    // (read it through them: they hold its lock).
    CExRightArray m_exRights;
    // Day bars of the two market indexes (full codes 1 and 1399001).
    CIndexDayData m_indexBarsSH;
    CIndexDayData m_indexBarsSZ;
    std::atomic<unsigned> m_nIndicatorInputs{0};
    // Every change of the formulas (their owners announce each one) moves
    // the count above.
    std::unique_ptr<CStoreWatcher> m_pFormulaWatch;
    // Lines of the character table "Hzk.dat": an initial letter followed by
    // the characters with that pinyin initial.
    std::vector<CString> m_pinyinTable;

private:
    // Index of the first record whose full code is not below nFullCode.
    static size_t LowerBound(const std::vector<CGoods*>& table, int nFullCode);
    static int InsertSorted(std::vector<CGoods*>& table, CGoods* pGoods);

    // The server's events and what the user did in 除权管理 (see
    // SetStockExRights), ascending, under m_exRightsLock: as stored, and as
    // an open visit has them.
    CExRightArray m_serverExRights;
    CExRightArray m_userExRights;
    BOOL m_bExRightVisit = FALSE;
    CExRightArray m_visitServer;
    CExRightArray m_visitUser;
    CString m_strExRightsNote;
    // The events and the user's records the screens read (the visit's while
    // one is open), and the table made of them again.
    CExRightArray& WorkingServerExRights() { return m_bExRightVisit ? m_visitServer : m_serverExRights; }
    CExRightArray& WorkingUserExRights() { return m_bExRightVisit ? m_visitUser : m_userExRights; }
    void MergeWorkingExRights();
    // Tells the watchers that the table changed (CExRightsWatcher); called
    // with m_exRightsLock released, since a watcher reads the table.
    void TellExRightsChanged();
    // The three files of these events and records, as one save.
    static BOOL SaveExRightFiles(const CExRightArray& server, const CExRightArray& user, const CExRightArray& table);

    mutable std::shared_mutex m_stocksLock;
    std::vector<CGoods*> m_stocks;
    CString m_strStockListNote;
    mutable std::shared_mutex m_exRightsLock;
    std::unique_ptr<CFormulaList> m_pFormulas;
    // Writers of the tables hold it shared; the shut-down takes it whole.
    std::shared_mutex m_tableWriters;
    std::atomic<bool> m_bTablesClosed{false};

    // Records that left the table; owned, deleted with the tables.
    std::vector<CGoods*> m_offTable;
};

// The process-wide tables (built on first use).
CDataTables& GetDataTables();

// FindStock of market * 1000000 + code.
CGoods* FindStockByCode(signed char cMarket, int nCode);

namespace data_testing {
// Destroys the tables and builds them afresh (a test's clean start).
void ResetTables();
}  // namespace data_testing
