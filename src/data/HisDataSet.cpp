#include "data/HisDataSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/File.h"

long DayNumberOfDate(int nDate)
{
    // Days from civil date (Howard Hinnant's algorithm), valid for any year.
    long y = nDate / 10000;
    const long m = nDate / 100 % 100;
    const long d = nDate % 100;
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

// 0 = Sunday ... 6 = Saturday; 1970-01-01 was a Thursday.
int WeekdayOfDayNumber(long nDay)
{
    return static_cast<int>(((nDay + 4) % 7 + 7) % 7);
}

}  // namespace

CHisDataSet::CHisDataSet() : m_dwDataID(GetDataTables().NextRequestSerial())
{
    std::memset(&m_lastBar, 0, sizeof(m_lastBar));
}

CHisDataSet::~CHisDataSet()
{
    std::free(m_pRecords);
}

void CHisDataSet::Clear()
{
    std::free(m_pRecords);
    m_pRecords = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
}

BOOL CHisDataSet::Reserve(int nCount, size_t nRecordSize)
{
    if (nCount <= m_nCapacity)
        return TRUE;
    void* p = std::realloc(m_pRecords, static_cast<size_t>(nCount) * nRecordSize);
    if (p == nullptr)
        return FALSE;
    m_pRecords = p;
    m_nCapacity = nCount;
    return TRUE;
}

void CHisDataSet::Load()
{
    if (m_pOwner == nullptr)
        return;
    Clear();
    m_bRestart = 1;
    std::memset(&m_lastBar, 0, sizeof(m_lastBar));

    CFile file;
    ULONGLONG nRecords = 0;
    if (!OpenBarFile(file, m_pOwner->GetHisDayFilePath(1), nRecords))
        return;
    // No more than the history the program keeps, and the newest bars the
    // skip leaves out: a longer file gives its newest records.
    constexpr LONGLONG nMax = BAR_FILE_MAX_RECORDS;
    const LONGLONG nSkip = m_nSkip > 0 ? m_nSkip : 0;
    LONGLONG n = static_cast<LONGLONG>(nRecords);
    const LONGLONG nFirst = n > nMax + nSkip ? n - (nMax + nSkip) : 0;
    n -= nFirst;
    if (n <= 0 || file.Seek(nFirst * BAR_FILE_RECORD_SIZE, CFile::begin) < 0)
        return;
    // The file records are read into the set's own buffer and converted in
    // place: a bar is as long as a file record, and the bar written never lies
    // after the record being read.
    if (!Reserve(static_cast<int>(n), sizeof(BarRecord)))
        return;
    // A file that shrank since its length was taken gives fewer records.
    const size_t nRead = ReadFileRecords(file, m_pRecords, static_cast<size_t>(n), sizeof(BarFileRecord));
    file.Close();
    static_assert(sizeof(BarFileRecord) == sizeof(BarRecord));
    const auto* pFile = static_cast<const char*>(m_pRecords);
    auto readRecord = [pFile](size_t i) {
        BarFileRecord rec;
        std::memcpy(&rec, pFile + i * sizeof(BarFileRecord), sizeof(rec));
        return rec;
    };
    // The skip counts the days within the dates kept, so an offset reaches
    // back from the same day for every stock whatever its file holds past it.
    // Without a skip or a bound on the count every usable record is taken:
    // no need to count them first.
    LONGLONG nKept = static_cast<LONGLONG>(nRead);
    if (nSkip > 0 || m_nLimit > 0 || nKept > nMax) {
        nKept = 0;
        for (size_t i = 0; i < nRead; ++i)
            if (IsUsableRecord(readRecord(i))) ++nKept;
    }
    LONGLONG nTake = nKept > nSkip ? nKept - nSkip : 0;
    if (m_nLimit > 0 && nTake > m_nLimit)
        nTake = m_nLimit;
    nTake = std::min(nTake, nMax);
    // The oldest of them beyond that many stay out.
    LONGLONG nLeaveOut = (nKept > nSkip ? nKept - nSkip : 0) - nTake;
    for (size_t i = 0; i < nRead && nTake > 0; ++i) {
        const BarFileRecord rec = readRecord(i);
        if (!IsUsableRecord(rec))
            continue;
        if (nLeaveOut > 0) {
            --nLeaveOut;
            continue;
        }
        AddBar(BarRecord::FromFileRecord(rec));
        --nTake;
    }
}

void CHisDataSet::EndAtLastWholeDay()
{
    const int nLast = GetDataTables().GetLastWholeDay();
    if (nLast <= 0)
        return;
    m_nFromDate = 0;
    m_nToDate = nLast;
}

BOOL CHisDataSet::IsInDateRange(int nDate) const
{
    return m_nFromDate == -1 || m_nToDate == -1 || (nDate >= m_nFromDate && nDate <= m_nToDate);
}

BOOL CHisDataSet::IsUsableRecord(const BarFileRecord& rec) const
{
    return rec.m_nDate > 19800101 && rec.m_nDate < 20300101 && rec.m_nVolume > 0 && rec.m_nOpen > 0 &&
           rec.m_nHigh > 0 && rec.m_nLow > 0 && rec.m_nClose > 0 && IsInDateRange(rec.m_nDate);
}

void CHisDataSet::AddBar(const BarRecord& bar)
{
    if (!IsInDateRange(bar.m_nDate))
        return;
    if (m_nCount >= m_nCapacity && !Reserve(m_nCapacity + DATASET_BAR_GROWTH, sizeof(BarRecord)))
        return;
    BarRecord* bars = GetBars();
    if (m_nCount == 0) {
        bars[m_nCount++] = bar;
        m_lastBar = bar;
        return;
    }
    BarRecord& last = bars[m_nCount - 1];
    if (bar.m_nDate == m_lastBar.m_nDate) {
        // The same raw bar again (a live update of the newest bar): replace
        // its share of the held bar.
        last.m_fClose = bar.m_fClose;
        last.m_fAmount += bar.m_fAmount - m_lastBar.m_fAmount;
        last.m_fVolume += bar.m_fVolume - m_lastBar.m_fVolume;
        if (bar.m_fHigh > last.m_fHigh)
            last.m_fHigh = bar.m_fHigh;
    } else if (!IsSamePeriod(last.m_nDate, bar.m_nDate)) {
        bars[m_nCount++] = bar;
        m_lastBar = bar;
        return;
    } else {
        // A capital change on a later day of the period (its previous close
        // is not the close before it) goes into the period's previous close:
        // what adjusts by previous closes applies it at this bar, the first
        // on or after the event, as the K-line chart does.
        if (bar.m_fPreClose != 0 && m_lastBar.m_fClose != 0 && last.m_fPreClose != 0)
            last.m_fPreClose = last.m_fPreClose * bar.m_fPreClose / m_lastBar.m_fClose;
        last.m_nDate = bar.m_nDate;
        last.m_fClose = bar.m_fClose;
        last.m_fAmount += bar.m_fAmount;
        last.m_fVolume += bar.m_fVolume;
        if (bar.m_fHigh > last.m_fHigh)
            last.m_fHigh = bar.m_fHigh;
    }
    if (bar.m_fLow < last.m_fLow)
        last.m_fLow = bar.m_fLow;
    m_lastBar = bar;
}

BOOL CHisDataSet::IsSamePeriod(int nEarlier, int nLater) const
{
    switch (m_nKey) {
    case DATASET_PERIOD_WEEK: {
        const long a = DayNumberOfDate(nEarlier);
        const long b = DayNumberOfDate(nLater);
        return WeekdayOfDayNumber(a) < WeekdayOfDayNumber(b) && b - a < 7;
    }
    case DATASET_PERIOD_MONTH:
        return nEarlier / 100 % 100 == nLater / 100 % 100;
    case DATASET_PERIOD_YEAR:
        return nEarlier / 10000 == nLater / 10000;
    default:
        return FALSE;
    }
}
