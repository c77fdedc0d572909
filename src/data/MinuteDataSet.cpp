#include "data/MinuteDataSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/DataRequests.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/DateTime.h"
#include "platform/File.h"

BOOL CMinuteDataSet::EnsureBuffer()
{
    if (m_pRecords != nullptr)
        return TRUE;
    m_pRecords = std::calloc(REVIEW_RECORD_MAX, sizeof(ReviewRecord));
    m_nCapacity = m_pRecords ? REVIEW_RECORD_MAX : 0;
    return m_pRecords != nullptr;
}

void CMinuteDataSet::Restart()
{
    if (!EnsureBuffer())
        return;
    std::memset(m_pRecords, 0, REVIEW_RECORD_MAX * sizeof(ReviewRecord));
    m_nCount = 0;
}

void CMinuteDataSet::Load()
{
    if (m_pOwner == nullptr || m_nKind != DATASET_INTRADAY)
        return;
    Clear();
    m_bRestart = 1;
    m_nTradeDateLoaded = GetDataTables().GetTradeDateInt();

    CFile file;
    if (file.Open(m_pOwner->GetReviewFilePath(), CFile::modeRead)) {
        const ULONGLONG nLength = file.GetLength();
        if (nLength > 0 && nLength % REVIEW_RECORD_SIZE == 0 && nLength / REVIEW_RECORD_SIZE <= REVIEW_RECORD_MAX) {
            Restart();
            const int n = static_cast<int>(nLength / REVIEW_RECORD_SIZE);
            if (m_pRecords)
                m_nCount = static_cast<int>(ReadFileRecords(file, m_pRecords, n, sizeof(ReviewRecord)));
        }
    }
    m_nTimeLoaded = GetLocalTimeInt();
}

void CMinuteDataSet::Save()
{
    if (m_pOwner == nullptr || m_nKind != DATASET_INTRADAY)
        return;
    m_nTradeDateLoaded = GetDataTables().GetTradeDateInt();
    // An empty set has nothing to keep: it never truncates a review file.
    if (m_pRecords == nullptr || m_nCount <= 0)
        return;
    const int n = m_nCount < REVIEW_RECORD_MAX ? m_nCount : REVIEW_RECORD_MAX;
    SaveFileAtomically(m_pOwner->GetReviewFilePath(),
                       std::string_view(static_cast<const char*>(m_pRecords), n * sizeof(ReviewRecord)));
}

void CMinuteDataSet::Subscribe()
{
    CDataRequestSink* pSink = GetDataRequestSink();
    if (m_pOwner == nullptr || pSink == nullptr)
        return;
    // The full code and a zero, big-endian. A record left from a withdrawn
    // request under a reused serial carries type 0: the subscription always
    // goes out as 11122.
    const DWORD dwFullCode = static_cast<DWORD>(m_pOwner->GetFullCode());
    const BYTE body[8] = {static_cast<BYTE>(dwFullCode >> 24), static_cast<BYTE>(dwFullCode >> 16),
                          static_cast<BYTE>(dwFullCode >> 8), static_cast<BYTE>(dwFullCode), 0, 0, 0, 0};
    pSink->SendRequest(m_dwDataID, INTRADAY_REQUEST_TYPE, body, sizeof(body));
}

void CMinuteDataSet::Unsubscribe()
{
    if (CDataRequestSink* pSink = GetDataRequestSink())
        pSink->WithdrawRequest(m_dwDataID);
}

void CMinuteDataSet::OnData(const ReviewRecord* pRecord)
{
    // The first push after a load starts the set afresh, so a day's file is
    // replaced by what the server sends for the subscription. A push that is
    // the set's only holder (no pane keeps it, so the set was loaded for this
    // one record) adds to the file's records instead: restarting there would
    // cut the review file to that one record on the release.
    if (m_bRestart == 1 && m_nRefCount > 1) {
        Restart();
        m_bRestart = 0;
    }
    if (m_pOwner != nullptr)
        AddRecord(pRecord);
}

void CMinuteDataSet::AddRecord(const ReviewRecord* pRecord)
{
    if (pRecord == nullptr || !EnsureBuffer())
        return;
    ReviewRecord* records = GetRecords();
    for (int i = 0; i < m_nCount; ++i) {
        if (ReviewMinute(records[i].m_nTime) == ReviewMinute(pRecord->m_nTime)) {
            std::memcpy(&records[i], pRecord, sizeof(ReviewRecord));
            return;
        }
    }
    if (m_nCount >= REVIEW_RECORD_MAX)
        return;
    std::memcpy(&records[m_nCount++], pRecord, sizeof(ReviewRecord));
}

int CMinuteDataSet::FindRecordAt(long nTime) const
{
    const ReviewRecord* records = GetRecords();
    return NewestRecordAt(std::span<const ReviewRecord>(records, records ? std::clamp(m_nCount, 0, REVIEW_RECORD_MAX) : 0),
                          nTime);
}

int CMinuteDataSet::s_nReplayStep = 0;

void CMinuteDataSet::NextReplayStep() { ++s_nReplayStep; }

std::span<const ReviewRecord> CMinuteDataSet::ReplayRecords(long nTime)
{
    if (nTime != m_nReplayTime || m_nReplayStep != s_nReplayStep) {
        const ReviewRecord* records = GetRecords();
        const int n = records ? std::clamp(m_nCount, 0, REVIEW_RECORD_MAX) : 0;
        m_replayRecords.assign(records, records + n);
        m_nReplayTime = nTime;
        m_nReplayStep = s_nReplayStep;
    }
    return m_replayRecords;
}
