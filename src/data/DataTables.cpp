#include "data/DataTables.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "data/BarFile.h"
#include "data/DataRequests.h"
#include "data/Goods.h"
#include "data/Pinyin.h"
#include "data/StockListFile.h"
#include "data/TradingCalendar.h"
#include "data/TradingTime.h"
#include "formula/FormulaList.h"
#include "platform/File.h"
#include "platform/Message.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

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

CDataTables::CDataTables() : m_pFormulas(std::make_unique<CFormulaList>())
{
    m_pFormulaWatch =
        std::make_unique<CStoreWatcher>(STORED_FORMULAS, [this](const StoreChange&) { NoteIndicatorInputsChanged(); });
    m_indexBarsSH.m_nFullCode = FULLCODE_SH_INDEX;
    m_indexBarsSZ.m_nFullCode = FULLCODE_SZ_INDEX;
    SeedIndexStocks();
}

CDataTables::~CDataTables()
{
    for (CGoods* p : m_stocks)
        delete p;
    for (CGoods* p : m_offTable)
        delete p;
}

// ---------------------------------------------------------------------------
// The stock table

size_t CDataTables::LowerBound(const std::vector<CGoods*>& table, int nFullCode)
{
    const auto it = std::lower_bound(table.begin(), table.end(), nFullCode,
                                     [](const CGoods* p, int code) { return p->GetFullCode() < code; });
    return static_cast<size_t>(it - table.begin());
}

int CDataTables::InsertSorted(std::vector<CGoods*>& table, CGoods* pGoods)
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

int CDataTables::AddStock(CGoods* pGoods)
{
    std::unique_lock lock(m_stocksLock);
    return InsertSorted(m_stocks, pGoods);
}

CGoods* CDataTables::FindStock(int nFullCode) const
{
    std::shared_lock lock(m_stocksLock);
    const size_t i = LowerBound(m_stocks, nFullCode);
    if (i < m_stocks.size() && m_stocks[i]->GetFullCode() == nFullCode)
        return m_stocks[i];
    return nullptr;
}

CGoods* FindStockByCode(signed char cMarket, int nCode)
{
    return GetDataTables().FindStock(MakeFullCode(cMarket, nCode));
}

void CDataTables::ClearStocks()
{
    std::unique_lock lock(m_stocksLock);
    m_offTable.insert(m_offTable.end(), m_stocks.begin(), m_stocks.end());
    m_stocks.clear();
}

void CDataTables::SeedIndexStocks()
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

void CDataTables::LoadStockList(BOOL bKeepQuotes)
{
    // Build the new table first, without holding the lock.
    std::vector<CGoods*> fresh;
    std::vector<std::unique_ptr<CGoods>> records;
    BOOL bWhole = FALSE;
    const BOOL bRead = ReadStockListFile(STOCK_LIST_FILE, records, &bWhole);
    int nDropped = 0;
    for (std::unique_ptr<CGoods>& goods : records) {
        // A stock is of one of the two markets with a code of six digits;
        // anything else is damage and is not saved again.
        if ((goods->m_cMarket != 0 && goods->m_cMarket != 1) || goods->m_nCode <= 0 || goods->m_nCode > 999999) {
            ++nDropped;
            continue;
        }
        // Refused (and dropped): nameless records and repeats of a full
        // code; the first record of a full code wins.
        if (InsertSorted(fresh, goods.get()) >= 0)
            goods.release();
        else
            ++nDropped;
    }
    CString strNote;
    if (!bRead && PathExists(STOCK_LIST_FILE))
        strNote.Format("股票代码表%s无法读取,连接主站后将重新下载。", STOCK_LIST_FILE);
    else if ((nDropped > 0 || (bRead && !bWhole)) && fresh.empty())
        strNote.Format("股票代码表%s已损坏,没有读出可用的股票。", STOCK_LIST_FILE);
    else if (nDropped > 0)
        strNote.Format("股票代码表%s已损坏,有%d条记录不是有效的股票,已略去,保留%d只股票。", STOCK_LIST_FILE, nDropped,
                       static_cast<int>(fresh.size()));
    else if (bRead && !bWhole)
        strNote.Format("股票代码表%s已损坏,只读出%d只股票,已保留。", STOCK_LIST_FILE, static_cast<int>(fresh.size()));

    std::unique_lock lock(m_stocksLock);
    m_strStockListNote = strNote;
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
        if (bKeepQuotes) {
            // The day's figures stay; a record without a previous close (a
            // new day's reset, no reply yet) takes the list's, as the start
            // does: a chart before the open stands around it.
            const float fListPreClose = p->m_fValues[FIELD_PRECLOSE];
            std::memcpy(p->m_fValues, it->second->m_fValues, sizeof(p->m_fValues));
            if (p->m_fValues[FIELD_PRECLOSE] == 0) p->m_fValues[FIELD_PRECLOSE] = fListPreClose;
        }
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

CString CDataTables::GetStockListNote() const
{
    std::shared_lock lock(m_stocksLock);
    return m_strStockListNote;
}

BOOL CDataTables::SaveStockList() const
{
    std::string bytes;
    {
        std::shared_lock lock(m_stocksLock);
        bytes = BuildStockList(m_stocks);
    }
    return SaveFileAtomically(STOCK_LIST_FILE, bytes);
}

int CDataTables::GetStockCount() const
{
    std::shared_lock lock(m_stocksLock);
    return static_cast<int>(m_stocks.size());
}

CGoods* CDataTables::GetStockAt(int nIndex) const
{
    std::shared_lock lock(m_stocksLock);
    if (nIndex < 0 || nIndex >= static_cast<int>(m_stocks.size()))
        return nullptr;
    return m_stocks[nIndex];
}

std::vector<CGoods*> CDataTables::GetStocks() const
{
    std::shared_lock lock(m_stocksLock);
    return m_stocks;
}

// ---------------------------------------------------------------------------
// Request serials and the trading date

namespace {

int FollowingSerial(int nSerial)
{
    return static_cast<unsigned>(nSerial) >= static_cast<unsigned>(REQUEST_SERIAL_LAST) ? REQUEST_SERIAL_FIRST
                                                                                     : nSerial + 1;
}

}  // namespace

int CDataTables::NextRequestSerial()
{
    // A serial is the key of a standing request both here and at the server:
    // handing out one that a record still holds would let the new request
    // replace that one (the ticker's quotes stopped once the counter came
    // round). Such serials are passed over; the cycle itself stays.
    constexpr int kCycle = REQUEST_SERIAL_LAST - REQUEST_SERIAL_FIRST + 1;
    CDataRequestSink* pSink = GetDataRequestSink();
    // Data sets built on worker threads take serials too, so the counter is
    // advanced atomically.
    int old = m_nRequestSerial.load();
    for (;;) {
        const int nFirst = FollowingSerial(old);
        int next = nFirst;
        BOOL bFree = !pSink || !pSink->HoldsSerial(static_cast<DWORD>(next));
        for (int n = 1; !bFree && n < kCycle; ++n) {
            next = FollowingSerial(next);
            bFree = !pSink->HoldsSerial(static_cast<DWORD>(next));
        }
        // Every serial held: there is none better than the next.
        if (!bFree) next = nFirst;
        if (m_nRequestSerial.compare_exchange_weak(old, next)) return next;
    }
}

int CDataTables::GetTradeDateInt()
{
    CSingleLock lock(&m_dataLock, TRUE);
    return m_nTradeDate;
}

void CDataTables::SetServerClock(int nDate, int nTime)
{
    CSingleLock lock(&m_clockLock, TRUE);
    m_nServerDate = nDate;
    m_nServerTime = nTime;
    m_serverTold = std::chrono::steady_clock::now();
}

void CDataTables::MoveServerClock(int nTime)
{
    CSingleLock lock(&m_clockLock, TRUE);
    // A time past the day's end would close the trading date before its time.
    if (m_nServerDate <= 0 || nTime < m_nServerTime || !IsTimeOfDay(nTime)) return;
    m_nServerTime = nTime;
    m_serverTold = std::chrono::steady_clock::now();
}

int CDataTables::GetLastWholeDay()
{
    const int nTradeDate = GetTradeDateInt();
    if (nTradeDate <= 0) return 0;
    int nDate = 0;
    LONG nTime = 0;
    {
        CSingleLock lock(&m_clockLock, TRUE);
        if (m_nServerDate > 0) {
            // Seconds of the day as told, run on since: past midnight the
            // day has moved on, which closes the trading date too.
            const auto nRun = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                               m_serverTold).count();
            const long long nSeconds =
                m_nServerTime / 10000 * 3600 + m_nServerTime / 100 % 100 * 60 + m_nServerTime % 100 + nRun;
            nDate = nSeconds < 86400 ? m_nServerDate : m_nServerDate + 1;
            nTime = nSeconds < 86400 ? static_cast<LONG>(nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 +
                                                         nSeconds % 60)
                                     : 0;
        }
    }
    if (nDate == 0) {
        nDate = GetLocalDateInt();
        nTime = GetLocalTimeInt();
    }
    return IsTradeDateClosed(nTradeDate, nDate, nTime) ? nTradeDate : GetTradingDayBefore(nTradeDate);
}

namespace {

// The newest date before nDate among an index's bars (ascending by date,
// the running day's last), 0 when none is older.
int LastBarDayBefore(const CIndexDayData& bars, int nDate)
{
    if (!bars.m_pBars || bars.m_nBarCount <= 0) return 0;
    const BarRecord* pBegin = bars.m_pBars;
    const BarRecord* p = std::lower_bound(pBegin, pBegin + bars.m_nBarCount, nDate,
                                          [](const BarRecord& bar, int n) { return bar.m_nDate < n; });
    return p == pBegin ? 0 : (p - 1)->m_nDate;
}

}  // namespace

int CDataTables::GetTradingDayBefore(int nDate)
{
    if (nDate <= 0) return 0;
    // Only a date of the calendar has days around it; any other stays a bound.
    if (!IsCalendarDate(nDate)) return nDate - 1;
    int nFileDay;
    {
        CSingleLock lock(&m_dataLock, TRUE);
        nFileDay = std::max(LastBarDayBefore(m_indexBarsSH, nDate), LastBarDayBefore(m_indexBarsSZ, nDate));
    }
    const int nRuleDay = StepExchangeTradingDay(nDate, -1);
    // The indexes dealt on a day the rules call a holiday: it was a trading
    // day. Files that end before the rules' day may only be old ones, so
    // there the rules' day stands.
    return nFileDay > nRuleDay && IsCalendarDate(nFileDay) ? nFileDay : nRuleDay;
}

void CDataTables::ForgetIndicatorValues()
{
    // Day files came: the index bars with them, and every stock's own.
    NoteIndicatorInputsChanged();
}

CTime CDataTables::GetTradeDate()
{
    const int nDate = GetTradeDateInt();
    return CTime(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Start-up loading and the table writers

void CDataTables::LoadIndexDayBars()
{
    m_indexBarsSH.Load(TRUE, 1);
    m_indexBarsSZ.Load(TRUE, 1);
}

void CDataTables::LoadTables()
{
    m_indexBarsSH.m_nFullCode = FULLCODE_SH_INDEX;
    m_indexBarsSZ.m_nFullCode = FULLCODE_SZ_INDEX;
    LoadIndexDayBars();
    LoadPinyinTable("Hzk.dat", m_pinyinTable);
    LoadStockList();
    m_pFormulas->LoadFormulas();
    LoadExRights();
}

void CDataTables::StopTableWriters()
{
    m_bTablesClosed = TRUE;
    // Every writer that got in before has finished once this lock is had.
    std::unique_lock lock(m_tableWriters);
}

CDataTables::CTableWriter::CTableWriter(CDataTables& tables) : m_tables(tables), m_bGranted(FALSE)
{
    m_tables.m_tableWriters.lock_shared();
    if (m_tables.m_bTablesClosed) {
        m_tables.m_tableWriters.unlock_shared();
        return;
    }
    m_bGranted = TRUE;
}

CDataTables::CTableWriter::~CTableWriter()
{
    if (m_bGranted) m_tables.m_tableWriters.unlock_shared();
}

// ---------------------------------------------------------------------------
// Ex-rights table

namespace {

// How a start found one of the ex-rights files.
enum class StoredFile { Absent, Whole, Damaged, Unreadable };

// Reads one of the files, or takes its bytes from the journal of a save that
// could not land (pSaved).
StoredFile ReadStoredFile(const char* pszPath, const std::string_view* pSaved, CExRightArray& records, BOOL bUser,
                          std::string& bytes)
{
    records.RemoveAll();
    if (pSaved) bytes.assign(pSaved->data(), pSaved->size());
    else if (!ReadPlainFile(pszPath, bytes, EXRIGHT_FILE_MAX_BYTES))
        return FileExists(pszPath) ? StoredFile::Unreadable : StoredFile::Absent;
    const BOOL bWhole = bUser ? ReadExRightUserRecords(bytes, records) : ReadExRightRecords(bytes, records);
    return bWhole ? StoredFile::Whole : StoredFile::Damaged;
}

// A file there that no start can read (no plain file, over the length
// read, not readable by this process).
bool IsUnreadableStoredFile(const char* pszPath)
{
    if (!FileExists(pszPath)) return false;
    const LONGLONG nSize = GetFileSize(pszPath);
    if (nSize < 0 || static_cast<ULONGLONG>(nSize) > EXRIGHT_FILE_MAX_BYTES) return true;
    std::string bytes;
    return !ReadPlainFile(pszPath, bytes, EXRIGHT_FILE_MAX_BYTES);
}

// The name (in "data\") an unreadable file is kept under before a save
// writes in its place: the first free of "<name>Kept.dat" .. "<name>Kept9.dat";
// empty when none is free.
CString UnreadableKeepName(const char* pszPath)
{
    CString strName(pszPath + 5);  // past "data\"
    const int nDot = strName.Find('.');
    const CString strBase = (nDot >= 0 ? strName.Left(nDot) : strName) + "Kept";
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const CString strKept = DamagedCopyName(strBase, ".dat", n);
        if (!FileExists("data\\" + strKept)) return strKept;
    }
    return CString();
}

// The files' names joined as a list: "a、b与c".
CString JoinNames(const std::vector<CString>& names)
{
    CString text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? "与" : "、";
        text += names[i];
    }
    return text;
}

// What a start did with the journal of the last save, for the note.
CString JournalNote(const SaveJournalFinish& journal)
{
    CString strLine;
    if (journal.nState == SaveJournalState::Unfinished) {
        strLine.Format("除权文件%s无法写入,上次保存尚未完成:除权数据按上次保存的内容显示,保存记录%s保留至其中的文件全部写入。",
                       journal.strFailed.GetString(), EXRIGHT_SAVE_JOURNAL);
    } else if (journal.nState == SaveJournalState::SetAside) {
        if (journal.strAside.IsEmpty())
            strLine.Format("除权文件的保存记录%s不是可用的文件,未使用,也无法另存。", EXRIGHT_SAVE_JOURNAL);
        else
            strLine.Format("除权文件的保存记录%s不是可用的文件,未使用,已另存为data\\%s。", EXRIGHT_SAVE_JOURNAL,
                           journal.strAside.GetString());
    }
    return strLine;
}

}  // namespace

void CDataTables::LoadExRights()
{
    const char* const kPaths[] = {EXRIGHT_SERVER_FILE, EXRIGHT_USER_FILE, EXRIGHT_TABLE_FILE};
    // A save a kill stopped once its journal was written is finished, so
    // the three files are of one save. A journal is read only when it is a
    // few times those files at most.
    ULONGLONG nStored = 0;
    for (const char* pszPath : kPaths)
        nStored += static_cast<ULONGLONG>(std::clamp<LONGLONG>(GetFileSize(pszPath), 0, EXRIGHT_FILE_MAX_BYTES));
    SaveJournalFinish journal;
    FinishFilesSave(EXRIGHT_SAVE_JOURNAL, {kPaths[0], kPaths[1], kPaths[2]}, SaneJournalLength(nStored), &journal);
    // A save that could not land was the user's last: the table is read
    // from its journal, which stays until its files have landed.
    std::vector<FileToSave> saved;
    if (journal.nState == SaveJournalState::Unfinished) ParseSaveJournal(journal.journal, saved);
    const auto Saved = [&saved](const char* pszPath) -> const std::string_view* {
        for (const FileToSave& f : saved)
            if (f.strPath == pszPath) return &f.bytes;
        return nullptr;
    };
    CExRightArray server;
    CExRightArray user;
    CExRightArray stored;
    std::string bytes[3];
    const StoredFile states[3] = {ReadStoredFile(kPaths[0], Saved(kPaths[0]), server, FALSE, bytes[0]),
                                  ReadStoredFile(kPaths[1], Saved(kPaths[1]), user, TRUE, bytes[1]),
                                  ReadStoredFile(kPaths[2], Saved(kPaths[2]), stored, FALSE, bytes[2])};
    const StoredFile sState = states[0];
    const StoredFile uState = states[1];
    const StoredFile tState = states[2];
    const bool bUserLost = uState == StoredFile::Damaged || uState == StoredFile::Unreadable;
    // What the table was made of, for the note: a file of the events, and
    // the user's records when theirs was whole.
    const auto From = [uState](const char* pszEvents) {
        return uState == StoredFile::Whole ? CString(pszEvents) + "与" + EXRIGHT_USER_FILE : CString(pszEvents);
    };
    CString strFrom;
    if (sState == StoredFile::Whole) {
        // The table is the merge of the other two: the user's records come
        // back as the difference between them.
        if (bUserLost && tState == StoredFile::Whole) {
            NoteUserExRights(server, stored, server, user);
            strFrom.Format("%s与%s", EXRIGHT_SERVER_FILE, EXRIGHT_TABLE_FILE);
        } else {
            strFrom = From(EXRIGHT_SERVER_FILE);
        }
    } else if (tState == StoredFile::Whole) {
        // A folder of an earlier version (or an older client's) kept the
        // table alone, and a damaged server's file leaves the same: the
        // user's records laid over the server's events, so those the user
        // added are taken off, the rest stand as the server's until the next
        // download brings them.
        server = stored;
        for (int i = 0; i < user.GetSize(); ++i)
            if (user.ElementAt(i)->m_nReserved[0] == EXRIGHT_USER_ADDED) server.RemoveAt(server.Find(*user.ElementAt(i)));
        strFrom = From(EXRIGHT_TABLE_FILE);
    } else {
        // Without a stored table (an older client's download kept it in
        // memory) the events are those of the text file, as the download
        // reads them, or every ex-rights event would be gone until the next
        // download.
        ReadExRightTextFile(server);
        strFrom = From(EXRIGHT_TEXT_FILE);
    }
    // The stored table is always the merge of the other two: files whole
    // each but at odds (one cut at a record's end, say) are damage the
    // length does not show. What either holds is kept.
    std::vector<CString> atOdds;
    if (tState == StoredFile::Whole && !IsExRightMerge(server, user, stored)) {
        CExRightArray sent;
        ReadExRightTextFile(sent);
        ReconcileExRights(server, user, stored, sent);
        for (int i = 0; i < 3; ++i)
            if (states[i] == StoredFile::Whole) atOdds.push_back(kPaths[i]);
        strFrom = JoinNames(atOdds);
    }
    CExRightArray table;
    MergeExRights(server, user, table);

    // A damaged file is told once: its bytes are kept beside it and the
    // files are written again of what the table was made of, so no later
    // save goes from what the damage left and the next start finds them
    // whole. A file that cannot be read is left as it is.
    CString strNote;
    bool bRepair = false;
    std::vector<CString> keptAtOdds;
    for (int i = 0; i < 3; ++i) {
        CString strLine;
        const bool bAtOdds = std::find(atOdds.begin(), atOdds.end(), CString(kPaths[i])) != atOdds.end();
        if (states[i] == StoredFile::Unreadable) {
            // Left as it is; a save that writes in its place moves it aside
            // first (SaveExRightFiles), under the name told here.
            const CString strKept = UnreadableKeepName(kPaths[i]);
            if (strKept.IsEmpty())
                strLine.Format("除权文件%s无法读取,保留不变。", kPaths[i]);
            else
                strLine.Format("除权文件%s无法读取,保留不变;保存除权数据前将其另存为data\\%s。", kPaths[i],
                               strKept.GetString());
        } else if (states[i] == StoredFile::Damaged || bAtOdds) {
            CString strName(kPaths[i] + 5);  // past "data\"
            const int nDot = strName.Find('.');
            const CString strKept = KeepDamagedCopy("data\\", strName.Left(nDot) + "Bad", ".dat", bytes[i]);
            if (bAtOdds) {
                if (!strKept.IsEmpty()) keptAtOdds.push_back("data\\" + strKept);
            } else if (strKept.IsEmpty()) {
                strLine.Format("除权文件%s已损坏,原文件无法另存。", kPaths[i]);
            } else {
                strLine.Format("除权文件%s已损坏,原文件已另存为data\\%s。", kPaths[i], strKept.GetString());
                bRepair = true;
            }
        }
        if (!strLine.IsEmpty()) strNote += strLine + "\n";
    }
    if (!atOdds.empty()) {
        CString strLine;
        if (keptAtOdds.size() == atOdds.size()) {
            strLine.Format("除权文件%s互不一致,原文件已另存为%s。", JoinNames(atOdds).GetString(),
                           JoinNames(keptAtOdds).GetString());
            bRepair = true;
        } else {
            strLine.Format("除权文件%s互不一致,原文件无法另存。", JoinNames(atOdds).GetString());
        }
        strNote += strLine + "\n";
    }
    if (!strNote.IsEmpty()) {
        // The user's records lost with their file are told apart again only
        // from a whole table and a whole server's file; a table alone keeps
        // their figures as the server's, until the next download.
        const bool bUserGone = bUserLost && !(sState == StoredFile::Whole && tState == StoredFile::Whole);
        CString strLine;
        strLine.Format("除权数据已由%s重建,共%d条除权记录%s", strFrom.GetString(), table.GetSize(),
                       bUserGone ? ",自行新增、修改和删除的除权记录已无法复原。" : "。");
        strNote += strLine;
    }
    const CString strJournal = JournalNote(journal);
    if (!strJournal.IsEmpty()) strNote = strNote.IsEmpty() ? strJournal : strJournal + "\n" + strNote;
    std::unique_lock lock(m_exRightsLock);
    m_serverExRights = std::move(server);
    m_userExRights = std::move(user);
    m_exRights = std::move(table);
    m_bExRightVisit = FALSE;
    m_visitServer.RemoveAll();
    m_visitUser.RemoveAll();
    m_strExRightsNote = strNote;
    if (bRepair) SaveExRightFiles(m_serverExRights, m_userExRights, m_exRights);
}

CString CDataTables::GetExRightsNote() const
{
    std::shared_lock lock(m_exRightsLock);
    return m_strExRightsNote;
}

BOOL CDataTables::SaveExRightFiles(const CExRightArray& server, const CExRightArray& user, const CExRightArray& table)
{
    const auto Bytes = [](const CExRightArray& records) {
        return std::string_view(reinterpret_cast<const char*>(records.GetData()),
                                static_cast<size_t>(records.GetSize()) * sizeof(ExRightRecord));
    };
    // One save of the three: a start reads the server's events and the
    // user's records, older clients the table; none may be of another save.
    // A file no start could read was told as left unchanged: it is moved
    // aside before anything is written in its place, or nothing is saved.
    for (const char* pszPath : {EXRIGHT_SERVER_FILE, EXRIGHT_USER_FILE, EXRIGHT_TABLE_FILE}) {
        if (!IsUnreadableStoredFile(pszPath)) continue;
        const CString strKept = UnreadableKeepName(pszPath);
        if (strKept.IsEmpty() || !MoveFileReplace(pszPath, "data\\" + strKept)) return FALSE;
    }
    std::vector<FileToSave> files = {{EXRIGHT_SERVER_FILE, Bytes(server)}};
    if (user.GetSize() > 0 || FileExists(EXRIGHT_USER_FILE)) files.push_back({EXRIGHT_USER_FILE, Bytes(user)});
    files.push_back({EXRIGHT_TABLE_FILE, Bytes(table)});
    return SaveFilesAtomically(files, EXRIGHT_SAVE_JOURNAL);
}

BOOL CDataTables::SaveExRights()
{
    std::shared_lock lock(m_exRightsLock);
    if (!m_bExRightVisit) return SaveExRightFiles(m_serverExRights, m_userExRights, m_exRights);
    // The visit's work is not stored until 退出: the table of what is.
    CExRightArray user = m_userExRights;
    CExRightArray table;
    MergeExRights(m_serverExRights, user, table);
    return SaveExRightFiles(m_serverExRights, user, table);
}

void CDataTables::MergeWorkingExRights()
{
    MergeExRights(WorkingServerExRights(), WorkingUserExRights(), m_exRights);
}

void CDataTables::GetStockExRights(CExRightArray& out, int nFullCode) const
{
    out.RemoveAll();
    const int nCode = nFullCode % 1000000;
    std::shared_lock lock(m_exRightsLock);
    for (int i = 0; i < m_exRights.GetSize(); ++i) {
        const ExRightRecord* p = m_exRights.ElementAt(i);
        if (p->m_nCode == nCode) out.InsertSorted(*p);
    }
}

void CDataTables::SetStockExRights(const CExRightArray& records, int nFullCode, const CExRightArray& shown)
{
    const int nCode = nFullCode % 1000000;
    CExRightArray before;
    CExRightArray after;
    for (int i = 0; i < shown.GetSize(); ++i)
        if (shown.ElementAt(i)->m_nCode == nCode) before.InsertSorted(*shown.ElementAt(i));
    for (int i = 0; i < records.GetSize(); ++i)
        if (records.ElementAt(i)->m_nCode == nCode) after.InsertSorted(*records.ElementAt(i));
    {
        std::unique_lock lock(m_exRightsLock);
        // Only what the user did is noted: what the server's events took while
        // the stock was shown (a download, an import) stays.
        NoteUserExRights(before, after, WorkingServerExRights(), WorkingUserExRights());
        MergeWorkingExRights();
    }
    TellExRightsChanged();
}

namespace {

CExRightArray Ascending(const CExRightArray& events)
{
    CExRightArray out;
    for (int i = 0; i < events.GetSize(); ++i) out.InsertSorted(*events.ElementAt(i));
    return out;
}

}  // namespace

void CDataTables::RebuildExRights(const CExRightArray& events)
{
    CExRightArray server = Ascending(events);
    {
        std::unique_lock lock(m_exRightsLock);
        // A download is no part of a visit: Esc keeps it, and it takes the
        // place of the visit's import too.
        if (m_bExRightVisit) m_visitServer = server;
        m_serverExRights = std::move(server);
        MergeWorkingExRights();
    }
    TellExRightsChanged();
}

void CDataTables::ImportExRights(const CExRightArray& events)
{
    CExRightArray server = Ascending(events);
    {
        std::unique_lock lock(m_exRightsLock);
        WorkingServerExRights() = std::move(server);
        MergeWorkingExRights();
    }
    TellExRightsChanged();
}

void CDataTables::BeginExRightVisit()
{
    std::unique_lock lock(m_exRightsLock);
    m_visitServer = m_serverExRights;
    m_visitUser = m_userExRights;
    m_bExRightVisit = TRUE;
}

BOOL CDataTables::KeepExRightVisit()
{
    {
        // Readers go on while the files are written; only this thread
        // changes the table.
        std::shared_lock lock(m_exRightsLock);
        if (!SaveExRightFiles(WorkingServerExRights(), WorkingUserExRights(), m_exRights)) return FALSE;
    }
    std::unique_lock lock(m_exRightsLock);
    if (m_bExRightVisit) {
        m_serverExRights = std::move(m_visitServer);
        m_userExRights = std::move(m_visitUser);
        m_visitServer.RemoveAll();
        m_visitUser.RemoveAll();
        m_bExRightVisit = FALSE;
    }
    return TRUE;
}

void CDataTables::DropExRightVisit()
{
    {
        std::unique_lock lock(m_exRightsLock);
        if (!m_bExRightVisit) return;
        m_bExRightVisit = FALSE;
        m_visitServer.RemoveAll();
        m_visitUser.RemoveAll();
        MergeWorkingExRights();
    }
    TellExRightsChanged();
}

void CDataTables::TellExRightsChanged()
{
    // Posted from another thread, the call finds the tables of its time.
    RunOnUiThread([] { AnnounceStoreChange(STORED_EX_RIGHTS); });
}

CExRightArray CDataTables::GetUserExRights() const
{
    std::shared_lock lock(m_exRightsLock);
    return m_bExRightVisit ? m_visitUser : m_userExRights;
}

CExRightArray CDataTables::GetServerExRights() const
{
    std::shared_lock lock(m_exRightsLock);
    return m_bExRightVisit ? m_visitServer : m_serverExRights;
}

int CDataTables::GetExRightCount() const
{
    std::shared_lock lock(m_exRightsLock);
    return m_exRights.GetSize();
}

// ---------------------------------------------------------------------------
// The one instance

namespace {
// Raw storage, so that tests can rebuild the tables in place and so that the
// tables exist before any other static object asks for them.
alignas(CDataTables) unsigned char g_tablesStorage[sizeof(CDataTables)];
CDataTables* g_pTables = nullptr;
}  // namespace

CDataTables& GetDataTables()
{
    // Built on the first call, which the application object makes while it
    // is constructed; never destroyed, so records outlive every static user.
    static CDataTables* const s_pFirst = g_pTables = new (g_tablesStorage) CDataTables();
    (void)s_pFirst;
    return *g_pTables;
}

namespace data_testing {

void ResetTables()
{
    CDataTables& tables = GetDataTables();
    tables.~CDataTables();
    g_pTables = new (g_tablesStorage) CDataTables();
}

}  // namespace data_testing
