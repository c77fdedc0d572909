// Ex-rights (除权) records: one capital event of a stock on one date, the
// ordered table that holds them, its file "data\TVcq.dat" and the text lines
// of "tvcq.txt".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/CString.h"

// 40 bytes, little-endian, the same in memory and in "data\TVcq.dat".
// Values are thousandths per share (the price in thousandths of a yuan);
// below 1 means the event has no such part.
struct ExRightRecord
{
    int32_t m_nCode;          // six-digit code without the market
    int32_t m_nDate;          // YYYYMMDD
    int32_t m_nBonusShares;   // 送股 per share
    int32_t m_nRightsShares;  // 配股 per share
    int32_t m_nRightsPrice;   // 配股价
    int32_t m_nDividend;      // 红利 per share
    int32_t m_nReserved[4];

    // Price transform p -> factor * p + offset that carries a price after the
    // event back to the basis before it (后复权). Always 1.
    int GetForwardAdjust(float* pFactor, float* pOffset) const;
    // Price transform that carries a price before the event to the basis
    // after it (前复权). Always 1.
    int GetBackwardAdjust(float* pFactor, float* pOffset) const;

    // A code of a stock (1 to 999999) and a date of the calendar: what a
    // download or 除权管理 makes. Any other record in a file is damage.
    BOOL IsOfStockAndDay() const;

    // Order by code, then date.
    static BOOL IsBefore(const ExRightRecord& a, const ExRightRecord& b);
    static BOOL IsSame(const ExRightRecord& a, const ExRightRecord& b);
    static BOOL IsAfter(const ExRightRecord& a, const ExRightRecord& b);

    // Text of a value in thousandths ("3", "1.5", "1.25", "1.234"; empty below 1).
    static CString FormatPerTen(int64_t nValue);
    // "2008/06/12(每十股红利1.5元,送3股,配2股,配股价5.5元)"
    CString GetDescription() const;
};
static_assert(sizeof(ExRightRecord) == 40, "ex-rights record is 40 bytes");

constexpr int EXRIGHT_RECORD_SIZE = 40;

// Records kept in (code, date) order without duplicates; ascending when
// m_nOrder is 1, descending when 0.
class CExRightArray
{
public:
    CExRightArray() = default;

    int GetSize() const { return static_cast<int>(m_records.size()); }
    void RemoveAll();
    // NULL outside 0 .. size - 1.
    ExRightRecord* ElementAt(int nIndex);
    const ExRightRecord* ElementAt(int nIndex) const;
    // Removes nCount records from nIndex (clipped to the array).
    void RemoveAt(int nIndex, int nCount = 1);
    // The new record's index, or -1 when an equal record is present.
    int InsertSorted(const ExRightRecord& rec);
    // Index of the record with the key's code and date, or -1.
    int Find(const ExRightRecord& key) const;

    const ExRightRecord* GetData() const { return m_records.data(); }

    int m_nOrder = 1;

private:
    // "before" in the array's own order.
    BOOL Precedes(const ExRightRecord& a, const ExRightRecord& b) const;

    std::vector<ExRightRecord> m_records;
};

// What the user did in 除权管理 is kept apart from the server's events, in
// records of the same layout whose first reserved word tells the kind; the
// table the screens read is made of both whenever either changes.
enum : int32_t {
    EXRIGHT_USER_ADDED = 1,    // the user's record where the server has none
    EXRIGHT_USER_CHANGED = 2,  // the user's values in place of a server event
    EXRIGHT_USER_DELETED = 3,  // a server event the user deleted (key only)
};

// Notes in `user` (ascending) what the user did to one stock's records, from
// those shown (`before`) to those left (`after`), over the server's events
// (`server`, ascending). A record deleted whose key is one of the server's
// events stays deleted; any other deleted is forgotten, so an event the
// server sends for that day later is taken. A record added or changed is the
// user's, whatever the server sends for its day.
void NoteUserExRights(const CExRightArray& before, const CExRightArray& after, const CExRightArray& server,
                      CExRightArray& user);
// The table (ascending, reserved words 0): the server's events with the
// user's records over them, a deleted one leaving its key out. Each of the
// user's added or changed records is marked anew as what it is over these
// events.
void MergeExRights(const CExRightArray& server, CExRightArray& user, CExRightArray& table);
// Whether the table is the merge of the server's events and the user's
// records (keys and figures).
BOOL IsExRightMerge(const CExRightArray& server, CExRightArray& user, const CExRightArray& table);
// Makes the merge hold what the table and the files it is made of held, so
// a start that finds them at odds loses neither: a record of the table on a
// day neither file has that the server sent alike (`sent`, the events of
// "tvcq.txt") is taken back as the server's, any other the merge lacks or
// holds with other figures is noted as the user's.
void ReconcileExRights(CExRightArray& server, CExRightArray& user, const CExRightArray& table,
                       const CExRightArray& sent);

// Empties the array and inserts every record of the bytes (a file's). FALSE
// for bytes no save writes, a sign of damage whatever their length: a
// partial record, a record not IsOfStockAndDay, records out of (code, date)
// order or twice. The array is then empty.
BOOL ReadExRightRecords(std::string_view bytes, CExRightArray& records);
// The same for the user's records, each of which also has a known kind.
BOOL ReadExRightUserRecords(std::string_view bytes, CExRightArray& user);
// The longest ex-rights file read: tens of times the market's events.
constexpr unsigned long long EXRIGHT_FILE_MAX_BYTES = 64ULL << 20;
// ReadExRightRecords of a file; FALSE as well when it cannot be read, is no
// plain file or is longer than EXRIGHT_FILE_MAX_BYTES.
BOOL LoadExRightFile(const CString& strPath, CExRightArray& records);
// The same for the user's records.
BOOL LoadExRightUserFile(const CString& strPath, CExRightArray& user);
// Writes the array's records in its order, replacing the file whole.
BOOL SaveExRightFile(const CString& strPath, const CExRightArray& records);

// The table the screens read, in the layout every client reads; the
// server's events it is made of; the user's records (see above).
constexpr char EXRIGHT_TABLE_FILE[] = "data\\TVcq.dat";
constexpr char EXRIGHT_SERVER_FILE[] = "data\\TVcqServer.dat";
constexpr char EXRIGHT_USER_FILE[] = "data\\TVcqUser.dat";
// The three files' new bytes while a save replaces them (see
// SaveFilesAtomically): a start finishes a save a kill stopped.
constexpr char EXRIGHT_SAVE_JOURNAL[] = "data\\TVcqSave.jnl";

// The cumulative text file of the downloaded events, in the application
// folder; its first line is a heading.
constexpr char EXRIGHT_TEXT_FILE[] = "tvcq.txt";
// The heading a new file opens with. Without a comma it reads as no record
// where every line is read (除权管理's import).
constexpr char EXRIGHT_TEXT_HEADING[] = "代码 除权日期 配股 配股价 红利 送股";

// One line of "tvcq.txt": code, date (YYYY-MM-DD), rights shares per ten,
// rights price, dividend per share, bonus shares per share. FALSE for a line
// that is skipped (shorter than 8 bytes, no second field, empty date).
BOOL ParseExRightLine(const CString& strLine, ExRightRecord& rec);
// Whether a line of the file begins as an event does (with a code): the
// first line is a heading only where it does not.
BOOL IsExRightEventLine(std::string_view line);
// Inserts every record of a "tvcq.txt" file into the array (the array is not
// emptied first); with bSkipFirstLine a heading line is not read. A line
// that names no stock or no day of the calendar (a heading, a line cut
// short) is no event and is passed over; the last line counts with or
// without its line end, in every reader. The number of records inserted, or
// -1 when the file cannot be read (or is longer than EXRIGHT_FILE_MAX_BYTES).
int ImportExRightText(const CString& strPath, CExRightArray& records, BOOL bSkipFirstLine);
// The same for the bytes of such a file (of at most EXRIGHT_FILE_MAX_BYTES).
int ReadExRightTextBytes(std::string_view bytes, CExRightArray& records, BOOL bSkipFirstLine);
// The same for the program's own text file (EXRIGHT_TEXT_FILE), to which
// each download adds its lines (replacing the file whole, so a power cut
// leaves it as it was or with all of them): its heading is read past.
int ReadExRightTextFile(CExRightArray& records);
