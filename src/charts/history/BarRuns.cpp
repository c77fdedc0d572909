#include "charts/history/BarRuns.h"

#include <algorithm>

void CBarRuns::Add(int nFirst, int nEnd)
{
    if (nEnd <= nFirst) return;
    // Runs ending before nFirst stay; those touching [nFirst, nEnd) join it.
    auto it = std::lower_bound(m_runs.begin(), m_runs.end(), nFirst,
                               [](const std::pair<int, int>& r, int n) { return r.second < n; });
    auto last = it;
    while (last != m_runs.end() && last->first <= nEnd) {
        nFirst = std::min(nFirst, last->first);
        nEnd = std::max(nEnd, last->second);
        ++last;
    }
    it = m_runs.erase(it, last);
    m_runs.insert(it, {nFirst, nEnd});
}

BOOL CBarRuns::RunAt(int i, int* pFirst, int* pEnd) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                               [](int n, const std::pair<int, int>& r) { return n < r.second; });
    if (it == m_runs.end() || it->first > i) return FALSE;
    if (pFirst) *pFirst = it->first;
    if (pEnd) *pEnd = it->second;
    return TRUE;
}

BOOL CBarRuns::Holds(int i) const { return RunAt(i, nullptr, nullptr); }

BOOL CBarRuns::BestRunFor(int nFirst, int nEnd, int* pFirst, int* pEnd) const
{
    int nBest = 0;
    for (const auto& [f, e] : m_runs) {
        const int nShared = std::min(e, nEnd) - std::max(f, nFirst);
        if (nShared <= 0 || nShared < nBest) continue;
        nBest = nShared;
        *pFirst = f;
        *pEnd = e;
    }
    return nBest > 0;
}

BOOL CBarRuns::Lack(int nFirst, int nEnd, int* pFirst, int* pEnd) const
{
    if (nEnd <= nFirst) return FALSE;
    // The first bar not held from the start, and the last from the end.
    int a = nFirst, b = nEnd;
    int f = 0, e = 0;
    if (RunAt(a, &f, &e)) a = e;
    if (a >= b) return FALSE;
    if (RunAt(b - 1, &f, &e)) b = f;
    *pFirst = a;
    *pEnd = b;
    return TRUE;
}

BOOL CBarAnswerWait::Brings(int nTotal, int nFirst, int nEnd) const
{
    if (m_nSkip < 0) return FALSE;
    const int nAnswerEnd = nTotal - m_nSkip;
    const int nAnswerFirst = std::max(0, nAnswerEnd - std::max(m_nCount, 1));
    return nAnswerFirst <= nFirst && nEnd <= nAnswerEnd && nFirst < nEnd;
}

BOOL CBarAnswerWait::TakeMessage(int nTotal, int nFirst, int nEnd)
{
    // Only the message ending exactly there: the last messages of other
    // answers (a window left, a request sent again) end elsewhere.
    if (m_nSkip < 0 || nEnd <= nFirst || nEnd != std::max(0, nTotal - m_nSkip)) return FALSE;
    m_nSkip = -1;
    return TRUE;
}
