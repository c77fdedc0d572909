// The intraday data set (kind 5): the day's intraday records that the quote
// server pushes for one stock (message 11123), kept in the stock's review
// file and served to the intraday replay.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/HisDataSet.h"

constexpr int REVIEW_RECORD_SIZE = 4084;
// A set and its review file hold at most this many records.
constexpr int REVIEW_RECORD_MAX = 256;
// What the intraday replay reads of a record besides its quote values: the
// trade block (a reserved word, the group count, then groups of 56 bytes) and,
// after its room of 60 groups, the best order-queue level of each side.
constexpr int REVIEW_TRADE_BLOCK = 292;
constexpr int REVIEW_TRADE_GROUP_SIZE = 56;
constexpr int REVIEW_QUEUE_SNAPSHOT = 3660;
constexpr int REVIEW_TRADE_GROUPS_MAX = (REVIEW_QUEUE_SNAPSHOT - REVIEW_TRADE_BLOCK - 8) / REVIEW_TRADE_GROUP_SIZE;
// Request and push of the intraday subscription.
constexpr int INTRADAY_REQUEST_TYPE = 11122;
constexpr int INTRADAY_PUSH_TYPE = 11123;

// One pushed record, stored as the server sends it; its layout beyond the key
// belongs to the intraday replay.
struct ReviewRecord
{
    int32_t m_nValue0;
    // HHMMSS the record's figures were taken at; its minute is the key.
    int32_t m_nTime;
    uint8_t m_body[REVIEW_RECORD_SIZE - 8];
};
static_assert(sizeof(ReviewRecord) == REVIEW_RECORD_SIZE, "review record is 4084 bytes");

// The minute (HHMM) a record's time falls in: the set keeps one record a
// minute, the last one pushed, so the day fits its 256 records.
inline int ReviewMinute(int nTime) { return nTime / 100; }

// Of n items in any order, the index of the newest whose time (timeOf) is at
// or before nTime; -1 when there is none.
template <class T, class TimeOf>
int NewestAtOrBefore(const T* pItems, int n, long nTime, TimeOf timeOf)
{
    int nFound = -1;
    for (int i = 0; pItems && i < n; ++i) {
        const long t = timeOf(pItems[i]);
        if (t <= nTime && (nFound < 0 || t >= timeOf(pItems[nFound]))) nFound = i;
    }
    return nFound;
}

// Of records in any order, the newest taken at or before nTime (HHMMSS): its
// index, -1 when there is none.
inline int NewestRecordAt(std::span<const ReviewRecord> records, long nTime)
{
    return NewestAtOrBefore(records.data(), static_cast<int>(records.size()), nTime,
                            [](const ReviewRecord& r) { return static_cast<long>(r.m_nTime); });
}

// What a replay shows at its clock: the moment of the newest record taken at
// or before it. Every pane shows that one moment - the record's quote, the
// trades done by its time, the minutes finished by then - so the panes agree
// with each other and with what the live page showed when the record was
// taken; before the first record the day has nothing to show yet.
struct ReplayedMoment
{
    int nRecord = -1;  // the record's index in the records asked, -1 before the first
    long nTime = 0;    // its time (HHMMSS), 0 before the first
    bool Known() const { return nRecord >= 0; }
};

inline ReplayedMoment ReplayedMomentAt(std::span<const ReviewRecord> records, long nClock)
{
    ReplayedMoment moment;
    moment.nRecord = NewestRecordAt(records, nClock);
    if (moment.nRecord >= 0) moment.nTime = records[static_cast<size_t>(moment.nRecord)].m_nTime;
    return moment;
}

class CMinuteDataSet : public CHisDataSet
{
public:
    CMinuteDataSet() = default;

    // Reads the review file (a non-zero multiple of 4084 bytes, at most 256 records).
    void Load() override;
    // Writes the held records to the review file.
    void Save() override;
    // Standing request 11122 for this stock's pushes.
    void Subscribe() override;
    // Withdraws request 11122.
    void Unsubscribe() override;
    // Takes one pushed record; the first after a load starts the set afresh.
    void OnData(const ReviewRecord* pRecord) override;
    // Replaces the held record of the same minute or appends a copy.
    void AddRecord(const ReviewRecord* pRecord);
    // The newest held record whose figures were taken at or before nTime
    // (HHMMSS): its index, -1 when there is none.
    int FindRecordAt(long nTime) const;

    ReviewRecord* GetRecords() const { return static_cast<ReviewRecord*>(m_pRecords); }

    // The records a replay shows at nTime: the set as it stood at the view's
    // last replay step. Pushes that come between two steps (a paused replay,
    // a clock past the day's end) wait for the next step, so a pane built in
    // between shows the moment the others show, not a newer push of the
    // running minute that replaced the one they show. Another time than the
    // last one asked is a step of its own.
    std::span<const ReviewRecord> ReplayRecords(long nTime);
    // The view's replay clock moved on (a tick or a jump), also where the
    // time stays (the clock held at the close).
    static void NextReplayStep();

private:
    // The 256-record buffer, allocated once; FALSE when it cannot be had.
    BOOL EnsureBuffer();
    // Zeroes the buffer and empties the set.
    void Restart();

    std::vector<ReviewRecord> m_replayRecords;
    long m_nReplayTime = -1;
    int m_nReplayStep = -1;
    static int s_nReplayStep;
};
