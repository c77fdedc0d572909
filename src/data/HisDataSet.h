// Data sets: one series of one stock in memory. A history set (kind 4) reads
// the daily bar file and can fold days into weeks, months or years; workers
// build one on their stack. Shared sets are cached in the stock record
// (CGoods::GetDataSet / CGoods::ReleaseDataSet).
#pragma once

#include <cstdint>

#include "data/BarFile.h"
#include "platform/WinTypes.h"

class CGoods;
struct ReviewRecord;

// Kinds of data set.
constexpr int DATASET_DAY_BARS = 4;
constexpr int DATASET_INTRADAY = 5;

// Keys (periods) of a history set.
constexpr int DATASET_PERIOD_DAY = 0;
constexpr int DATASET_PERIOD_WEEK = 1;
constexpr int DATASET_PERIOD_MONTH = 2;
constexpr int DATASET_PERIOD_YEAR = 4;

// Bars are added in steps of this many.
constexpr int DATASET_BAR_GROWTH = 50;

class CHisDataSet
{
public:
    CHisDataSet();
    virtual ~CHisDataSet();
    CHisDataSet(const CHisDataSet&) = delete;
    CHisDataSet& operator=(const CHisDataSet&) = delete;

    // Frees the records; count and capacity 0.
    virtual void Clear();
    // Kind 4: reads the day bars of m_pOwner with the filters below.
    virtual void Load();
    virtual void Save() {}
    virtual void Subscribe() {}
    virtual void Unsubscribe() {}
    // A pushed record; history sets take none.
    virtual void OnData(const ReviewRecord* pRecord) {}

    // Adds one bar with the date range and the folding of m_nKey.
    void AddBar(const BarRecord& bar);
    // Keeps the dates up to the last whole day (CDataTables::GetLastWholeDay),
    // as every screening and indicator column reads the day files.
    void EndAtLastWholeDay();
    // Same week, month or year by m_nKey (YYYYMMDD dates).
    BOOL IsSamePeriod(int nEarlier, int nLater) const;

    // The records as bars (kind 4).
    BarRecord* GetBars() const { return static_cast<BarRecord*>(m_pRecords); }

    CGoods* m_pOwner = nullptr;
    int m_nKind = -1;
    int m_nKey = -1;
    int m_bRestart = 0;
    // BarRecords (kind 4) or ReviewRecords (kind 5), owned.
    void* m_pRecords = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
    // Dates kept (YYYYMMDD); both must be set for the range to apply.
    int m_nFromDate = -1;
    int m_nToDate = -1;
    // Newest days within the dates left out.
    short m_nSkip = 0;
    // Most bars read (<= 0: all).
    short m_nLimit = -1;
    int m_nRefCount = 0;
    int m_nTradeDateLoaded = 0;
    int m_nTimeLoaded = 0;
    // Serial of the set's standing request, and whether it was sent.
    DWORD m_dwDataID;
    BOOL m_bSubscribed = FALSE;
    BarRecord m_lastBar;

protected:
    BOOL IsInDateRange(int nDate) const;
    // A file record that is a bar, within the dates.
    BOOL IsUsableRecord(const BarFileRecord& rec) const;
    // Makes room for nCount records of nRecordSize bytes, keeping the held
    // ones; FALSE when the memory cannot be had.
    BOOL Reserve(int nCount, size_t nRecordSize);
};

// Days since 1970-01-01 of a YYYYMMDD date (proleptic Gregorian).
long DayNumberOfDate(int nDate);
