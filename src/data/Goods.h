// The stock record: one object per security of the two markets, keyed by its
// full code (market * 1000000 + code) and held in the application's stock
// table. It carries the current quote by field id, the type mask, the basic
// financial data and the per-stock caches.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Sync.h"

struct BarFileRecord;
struct BarRecord;
struct BigBillRecord;
class CHisDataSet;

// Markets
constexpr int MARKET_SH = 0;
constexpr int MARKET_SZ = 1;

// Full codes of the two market indexes.
constexpr int FULLCODE_SH_INDEX = 1;
constexpr int FULLCODE_SZ_INDEX = 1399001;

inline int MakeFullCode(int nMarket, int nCode) { return nMarket * 1000000 + nCode; }

// Quote values kept per record, indexed by field ids 0 to 65.
constexpr int GOODS_VALUE_COUNT = 66;
// Bytes of one record of the stock list file.
constexpr int GOODS_FILE_RECORD_SIZE = 653;
constexpr int GOODS_NAME_SIZE = 8;
constexpr int GOODS_BASIC_TEXT_SIZE = 100;
constexpr int GOODS_ADVICE_SIZE = 256;

// Quote field ids (signed 16-bit). 0 to 65 index CGoods::m_fValues; negative
// ids are derived values or stand for columns.
enum : short {
    FIELD_PRECLOSE = 0,
    FIELD_OPEN = 1,
    FIELD_LAST = 2,
    FIELD_HIGH = 3,
    FIELD_LOW = 4,
    FIELD_VOLUME = 5,
    FIELD_AMOUNT = 6,
    FIELD_BID1_PRICE = 7,
    FIELD_BID1_VOLUME = 8,
    FIELD_ASK1_PRICE = 9,
    FIELD_ASK1_VOLUME = 10,
    FIELD_BID2_PRICE = 11,
    FIELD_BID2_VOLUME = 12,
    FIELD_ASK2_PRICE = 13,
    FIELD_ASK2_VOLUME = 14,
    FIELD_BID3_PRICE = 15,
    FIELD_BID3_VOLUME = 16,
    FIELD_ASK3_PRICE = 17,
    FIELD_ASK3_VOLUME = 18,
    FIELD_CUR_VOLUME = 19,
    FIELD_AVG5_MINUTE_VOLUME = 20,
    FIELD_INNER_VOLUME = 21,
    FIELD_AVERAGE_PRICE = 22,
    FIELD_VOLUME_RATIO = 23,
    FIELD_CHANGE = 24,
    FIELD_CHANGE_PERCENT = 25,
    FIELD_BID_ASK_RATIO = 26,
    FIELD_BID_ASK_DIFF = 27,
    FIELD_OUTER_VOLUME = 28,
    FIELD_AMPLITUDE = 29,
    FIELD_SPEED = 30,
    FIELD_SPEED_PERCENT = 31,
    FIELD_BID4_PRICE = 32,
    FIELD_BID4_VOLUME = 33,
    FIELD_BID5_PRICE = 34,
    FIELD_BID5_VOLUME = 35,
    FIELD_ASK4_PRICE = 36,
    FIELD_ASK4_VOLUME = 37,
    FIELD_ASK5_PRICE = 38,
    FIELD_ASK5_VOLUME = 39,
    FIELD_LEVEL6_BASE = 40,  // levels 6-10: 40 + 4k bid price, +1 bid volume, +2 ask price, +3 ask volume

    FIELD_NAME = -1,
    FIELD_INDEX_2 = -2,
    FIELD_ADVANCING = -3,
    FIELD_DECLINING = -4,
    FIELD_INDEX_5 = -5,
    FIELD_BID_PRICE = -6,
    FIELD_BID_VOLUME3 = -7,
    FIELD_ASK_PRICE = -8,
    FIELD_ASK_VOLUME3 = -9,
    FIELD_CODE = -10,
    FIELD_PE_RATIO = -103,
    FIELD_TURNOVER = -104,
    FIELD_WEEK_CHANGE = -110,
    FIELD_WEEK_TURNOVER = -111,
    FIELD_MONTH_CHANGE = -112,
    FIELD_MONTH_TURNOVER = -113,

    FIELD_UNKNOWN = -100,  // GetFieldIdByCaption of an unknown caption
};

// Type mask bits; a security may carry several.
enum : int {
    TYPE_SH_INDEX = 0x1,
    TYPE_SH_A = 0x2,
    TYPE_SH_B = 0x4,
    TYPE_SH_FUND = 0x8,
    TYPE_SH_BOND = 0x10,
    TYPE_SH_CONVERTIBLE = 0x20,
    TYPE_SH_REPO = 0x40,
    TYPE_SH_ST = 0x80,
    TYPE_SH_PT = 0x100,
    TYPE_SH_NEW = 0x200,
    TYPE_SH_WARRANT = 0x400,
    TYPE_SZ_INDEX = 0x1000,
    TYPE_SZ_A = 0x2000,
    TYPE_SZ_B = 0x4000,
    TYPE_SZ_FUND = 0x8000,
    TYPE_SZ_BOND = 0x10000,
    TYPE_SZ_CONVERTIBLE = 0x20000,
    TYPE_SZ_ST = 0x40000,
    TYPE_SZ_PT = 0x80000,
    TYPE_SZ_NEW = 0x100000,
    TYPE_SZ_WARRANT = 0x200000,
    TYPE_SZ_SME = 0x1000000,
    TYPE_SZ_CHINEXT = 0x2000000,
};

// The categories of the system sector class "系统板块类": name and type mask.
// A stock belongs to a category when its type mask shares a bit with the mask.
struct GoodsCategory
{
    const char* pszName;
    int nMask;
};
constexpr int GOODS_CATEGORY_COUNT = 25;
extern const GoodsCategory g_goodsCategories[GOODS_CATEGORY_COUNT];

// Big-order totals of one date (read from the stock's ".bb" file).
struct BigBillTotals
{
    double dBuy = 0;
    double dSell = 0;
};

class CGoods
{
public:
    CGoods();
    virtual ~CGoods();
    CGoods(const CGoods&) = delete;
    CGoods& operator=(const CGoods&) = delete;
    // Records live side by side in blocks of huge pages (the stock list's
    // thousands of them are made at start, each touched as it is read).
    static void* operator new(std::size_t nSize);
    static void operator delete(void* p, std::size_t nSize);

    // -- identity
    int GetFullCode() const { return MakeFullCode(m_cMarket, m_nCode); }
    // The 8 name bytes up to the first NUL.
    CString GetName() const;
    // "%06ld" of the code
    CString GetCodeText() const;
    // "SH%06ld" or "SZ%06ld"
    CString GetMarketCodeText() const;
    // Takes the name bytes (at most 8, the rest NUL); when they differ from
    // the held ones, recomputes pinyin initials and type mask.
    void SetName(const char* pName, int nLength = GOODS_NAME_SIZE);
    // Completes a new record after market and code are set.
    void InitRecord();
    void SetTypeMask();
    // Recomputes the sort group m_cKind from market and code.
    void CalcKind();
    // Old-style code text of an index record, empty for others.
    CString GetLegacyIndexCode() const;

    // -- classification (by the record's own "%d%06ld" text)
    BOOL IsIndex();
    BOOL IsShanghaiB() const;
    BOOL IsFund() const;
    BOOL IsWarrant() const;
    BOOL IsSectorIndex();
    // An index and the bond-like kinds 5 and 6 count their quote volume
    // (field 5 and the minute volumes) in hands and their amount (field 6)
    // in 100,000 yuan; every other security counts shares and tens of yuan.
    BOOL IsIndexLike() const;
    // Shares in one unit of the quote volume: 100 or 1.
    double SharesPerVolumeUnit() const;
    // Yuan in one unit of the quote amount: 100,000 or 10.
    double YuanPerAmountUnit() const;

    // -- stock list file record (GOODS_FILE_RECORD_SIZE bytes)
    // Fills the record from the bytes; FALSE (record unchanged) when fewer
    // than a whole record are given or its market and code make no full code
    // that an int holds.
    BOOL ReadFileRecord(const void* pData, size_t nLength);
    // Appends one record to the buffer.
    void WriteFileRecord(std::string& out) const;
    // Takes over everything the stock list file carries from another record
    // (identity, name, quote values, basic data, pinyin, type mask, kind);
    // caches stay. Used to refresh a record in place on reload.
    void CopyFileFields(const CGoods& other);

    // -- quote values
    float GetFieldValue(short nField) const;
    // Three-way comparison by a field; direction 1 ascending, -1 descending.
    signed char Compare(const CGoods& other, short nField, signed char nDirection) const;
    void CalcDerivedValues();
    float GetBarAveragePrice(const BarRecord& bar) const;
    void ResetDailyValues();

    // -- indicator values (need the formula evaluator)
    // The line's value nBack bars before the newest day bar up to the last
    // whole day (the screenings'); keeps nothing.
    double CalcIndicatorValue(const CString& strLine, int nBack);
    // The list column's figure: the line's value on the bar of the last whole
    // day, FALSE (0) when the stock has no bar of that day or the line no
    // value there. Kept until the day, the day file or any other input moves
    // (CDataTables::GetIndicatorInputs: the formulas, the index bars).
    BOOL GetDayIndicatorValue(const CString& strLine, double& dValue);
    // The same figure, 0 when there is none.
    double GetCachedIndicatorValue(const CString& strLine);
    // Drops the values kept (the day file changed).
    void ForgetIndicatorValues();
    // Drops the values kept unless they were computed up to this last whole
    // day; called under m_mutex.
    void KeepIndicatorValuesOf(int nLastWholeDay);

    // -- data tree paths and bar files (implemented with the data tree)
    CString GetHisDayFilePath(int n) const;
    CString GetHisMinFilePath(int n) const;
    CString GetBigBillFilePath() const;
    CString GetReviewFilePath() const;
    CString GetMinuteFilePath() const;
    CString GetBsFilePath() const;
    CString GetBs2FilePath() const;
    CString GetTranExpFilePath() const;
    CString GetBgFilePath() const;
    CString GetPvFilePath() const;
    CString GetInfoTextPath() const;
    CString GetInfoPdfPath() const;
    CString GetToolFilePath(int n) const;
    void MergeBarFile(const CString& strPath, const BarFileRecord* pRecords, short nCount, int bDayFile, int n);
    // A new record the caller deletes, or NULL.
    BarFileRecord* ReadLastDayBar() const;
    void MergeBigBillFile(const BigBillRecord* pRecords, int nCount);
    // Reads the big-order file into m_mapBigBill unless it was read already
    // (bReset reads it again). Safe from any thread.
    void LoadBigBillFile(BOOL bReset);
    // The big-order totals by date, read first when they were not yet.
    std::map<int, BigBillTotals> CopyBigBillTotals();

    // -- data-set cache (implemented with the data sets)
    // A set taken without bSubscribe asks the server for nothing: a push the
    // server sends unasked is kept without opening a request to withdraw at
    // once (a holder that subscribes later makes it standing).
    CHisDataSet* GetDataSet(int nKind, int nKey, BOOL bSubscribe = TRUE);
    void ReleaseDataSet(CHisDataSet* pSet);

public:
    signed char m_cMarket = 0;
    int m_nCode = 0;
    char m_szName[GOODS_NAME_SIZE] = {};
    signed char m_cKind = 0;
    float m_fValues[GOODS_VALUE_COUNT] = {};
    CString m_strPinyin;
    int m_nTypeMask = 0;
    float m_fTotalShares = 0;   // 10,000 shares (F10 shows it / 100, in millions)
    float m_fFloatShares = 0;   // circulating, 10,000 shares
    float m_fEps = 0;           // earnings per share, yuan
    float m_fNavPerShare = 0;   // net assets per share, yuan
    int m_nReportDate = 0;      // YYYYMMDD
    CString m_strBasicText;     // at most 100 bytes in files and messages
    CString m_strAdvice;        // at most 256 bytes
    // The single-stock page's figures reply alone brings these (not in the
    // stock files).
    float m_fPeRatio = 0;       // price-earnings ratio
    float m_fPbRatio = 0;       // price-to-book ratio
    float m_fThirdRatio = 0;    // kept as received; no screen shows it
    int m_nQuoteTime = 0;       // HHMMSS of the last quote
    // "definition-line" -> its figure on m_nIndicatorDay, and the inputs it
    // was computed from
    struct KeptIndicatorValue
    {
        double dValue = 0;
        BOOL bValue = FALSE;
        unsigned nInputs = 0;
    };
    std::map<CString, KeptIndicatorValue> m_mapIndicatorValues;
    int m_nIndicatorDay = 0;
    // date -> big-order totals; both guarded by m_bigBillLock
    std::map<int, BigBillTotals> m_mapBigBill;
    int m_bBigBillLoaded = 0;
    // Taken by nothing that takes another lock while holding it, so it can be
    // taken under the data lock (a new trading day) as well as under m_mutex
    // (indicator workers), which take those two in the opposite order.
    CCriticalSection m_bigBillLock;
    // Data sets held for this stock, owned.
    std::vector<CHisDataSet*> m_dataSets;
    // Guards CalcIndicatorValue and the values kept.
    CMutex m_mutex;
    int m_bSectorIndex = 0;
    char m_szFullName[32] = {};
    int m_nSectorCounts[4] = {};    // values of ids -3, -5, -4, -2
    float m_fSectorValues[6] = {};  // values of ids -103, -104, -110, -111, -112, -113
};

// -- free classification functions
// Type-mask bits of a 7-character text of market digit and six-digit code.
int ClassifyCode(const char* pszText);
// The same for a full code (market x 1000000 + code).
int ClassifyFullCode(int nFullCode);
// Codes 991000 to 993999 are the sector indexes.
BOOL IsSectorIndexCode(int nCode);
BOOL IsShanghaiBCode(int nFullCode);
BOOL IsFundCode(int nFullCode);
// Full code of "SH600000" / "SZ000001".
int ParseMarketCode(const char* pszText);
