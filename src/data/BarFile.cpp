#include "data/BarFile.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/File.h"

BarRecord BarRecord::FromFileRecord(const BarFileRecord& rec)
{
    BarRecord bar;
    std::memset(&bar, 0, sizeof(bar));
    bar.m_nDate = rec.m_nDate;
    bar.m_fOpen = rec.m_nOpen / 1000.0f;
    bar.m_fHigh = rec.m_nHigh / 1000.0f;
    bar.m_fLow = rec.m_nLow / 1000.0f;
    bar.m_fClose = rec.m_nClose / 1000.0f;
    bar.m_fAmount = static_cast<float>(rec.m_nAmount);
    bar.m_fVolume = static_cast<float>(rec.m_nVolume);
    bar.m_fPreClose = rec.m_nPreClose / 1000.0f;
    // A previous close more than ten times away from the close is a stale or
    // garbled value; the charts treat 0 as "unknown".
    if (!(bar.m_fClose / 10 <= bar.m_fPreClose && bar.m_fPreClose <= bar.m_fClose * 10))
        bar.m_fPreClose = 0;
    bar.m_nExtra1 = rec.m_nExtra1;
    bar.m_nExtra2 = rec.m_nExtra2;
    return bar;
}

namespace {

template <typename T>
std::vector<T> ParseRecords(std::string_view bytes)
{
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// Old records before the first new key, the new ones, old records after the
// last new key. One pass, one buffer.
template <typename T, typename Key>
std::vector<T> MergeByKey(const std::vector<T>& old, const T* pNew, int nNew, Key key)
{
    std::vector<T> out;
    if (pNew == nullptr || nNew <= 0)
        return old;
    out.reserve(old.size() + nNew);
    const auto first = key(pNew[0]);
    const auto last = key(pNew[nNew - 1]);
    size_t i = 0;
    while (i < old.size() && key(old[i]) < first)
        out.push_back(old[i++]);
    out.insert(out.end(), pNew, pNew + nNew);
    for (; i < old.size(); ++i) {
        if (last < key(old[i]))
            out.push_back(old[i]);
    }
    return out;
}

}  // namespace

std::vector<BarFileRecord> ParseBarFileRecords(std::string_view bytes)
{
    return ParseRecords<BarFileRecord>(bytes);
}

std::vector<BigBillRecord> ParseBigBillRecords(std::string_view bytes)
{
    return ParseRecords<BigBillRecord>(bytes);
}

size_t ReadFileRecords(CFile& file, void* pBuffer, size_t nCount, size_t nSize)
{
    // Reads in pieces: one read takes at most a UINT of bytes.
    const size_t nTotal = nCount * nSize;
    size_t nDone = 0;
    auto* p = static_cast<char*>(pBuffer);
    while (nDone < nTotal) {
        const size_t nPiece = nTotal - nDone < (1u << 30) ? nTotal - nDone : (1u << 30);
        const UINT nRead = file.Read(p + nDone, static_cast<UINT>(nPiece));
        nDone += nRead;
        if (nRead < nPiece)
            break;
    }
    return nDone / nSize;
}

BOOL IsPlausibleBar(const BarFileRecord& rec, BOOL bDayFile)
{
    static const int kDaysInMonth[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int nMonth, nDay;
    if (bDayFile) {
        const int nYear = rec.m_nDate / 10000;
        if (nYear < 1980 || nYear > 2099)
            return FALSE;
        nMonth = rec.m_nDate / 100 % 100;
        nDay = rec.m_nDate % 100;
        // Leap days outside leap years are as impossible as the 32nd.
        if (nMonth == 2 && nDay == 29 && !(nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0)))
            return FALSE;
    } else {
        if (rec.m_nDate < 0)
            return FALSE;
        nMonth = rec.m_nDate / 1000000;
        nDay = rec.m_nDate / 10000 % 100;
        if (rec.m_nDate / 100 % 100 > 23 || rec.m_nDate % 100 > 59)
            return FALSE;
    }
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > kDaysInMonth[nMonth])
        return FALSE;
    return rec.m_nOpen >= 0 && rec.m_nClose >= 0 && rec.m_nLow >= 0 && rec.m_nLow <= rec.m_nHigh;
}

BOOL OpenBarFile(CFile& file, const CString& strPath, ULONGLONG& nRecords)
{
    nRecords = 0;
    if (!file.Open(strPath, CFile::modeRead)) return FALSE;
    // A torn last record (a write cut short) costs that bar only: the whole
    // records before it are read.
    nRecords = file.GetLength() / BAR_FILE_RECORD_SIZE;
    return TRUE;
}

BOOL ReadBarFile(const CString& strPath, std::vector<BarFileRecord>& records, BOOL bDayFile, size_t nNewest)
{
    records.clear();
    CFile file;
    ULONGLONG n = 0;
    if (!OpenBarFile(file, strPath, n)) return FALSE;
    // Only what is kept is read: a long file costs no more than its newest bars.
    if (n > nNewest) {
        if (file.Seek(static_cast<LONGLONG>((n - nNewest) * BAR_FILE_RECORD_SIZE), CFile::begin) < 0) return FALSE;
        n = nNewest;
    }
    records.resize(static_cast<size_t>(n));
    records.resize(ReadFileRecords(file, records.data(), records.size(), sizeof(BarFileRecord)));
    std::erase_if(records, [bDayFile](const BarFileRecord& rec) { return !IsPlausibleBar(rec, bDayFile); });
    return TRUE;
}

long long MinuteBarDayKey(int32_t nMinuteDate, int nTradeDate)
{
    const long long md = nMinuteDate / 10000;
    const long long year = nTradeDate / 10000;
    // A bar dated after today's month and day lies in the previous year
    // (December bars read in January).
    return md > nTradeDate % 10000 ? (year - 1) * 10000 + md : year * 10000 + md;
}

std::vector<BarFileRecord> MergeBarRecords(const std::vector<BarFileRecord>& old, const BarFileRecord* pNew, int nNew,
                                           BOOL bDayFile, int nTradeDate)
{
    if (bDayFile)
        return MergeByKey(old, pNew, nNew, [](const BarFileRecord& r) { return r.m_nDate; });
    return MergeByKey(old, pNew, nNew,
                      [nTradeDate](const BarFileRecord& r) { return MinuteBarDayKey(r.m_nDate, nTradeDate); });
}

std::vector<BigBillRecord> MergeBigBillRecords(const std::vector<BigBillRecord>& old, const BigBillRecord* pNew,
                                               int nNew)
{
    return MergeByKey(old, pNew, nNew,
                      [](const BigBillRecord& r) { return std::make_pair(r.m_nDate, r.m_nTime); });
}
