// Which bars of a series a chart holds, and the answer a bar request still
// has coming. Bars come in messages that may be read late, overwritten
// before they are read, or answer a window the user has since left, so the
// bars held are any number of runs of bar indexes, kept wherever they lie.
#pragma once

#include <utility>
#include <vector>

#include "platform/WinTypes.h"

class CBarRuns
{
public:
    void Clear() { m_runs.clear(); }
    BOOL IsEmpty() const { return m_runs.empty(); }
    // Bars [nFirst, nEnd) came; runs that touch are joined.
    void Add(int nFirst, int nEnd);
    BOOL Holds(int i) const;
    // The run holding bar i.
    BOOL RunAt(int i, int* pFirst, int* pEnd) const;
    // The run sharing the most bars with [nFirst, nEnd), the newer of two
    // that share as many; FALSE when none shares a bar.
    BOOL BestRunFor(int nFirst, int nEnd, int* pFirst, int* pEnd) const;
    // The smallest range holding every bar of [nFirst, nEnd) not held;
    // FALSE when all are held.
    BOOL Lack(int nFirst, int nEnd, int* pFirst, int* pEnd) const;
    // Oldest first, apart and not touching.
    const std::vector<std::pair<int, int>>& Runs() const { return m_runs; }

private:
    std::vector<std::pair<int, int>> m_runs;
};

// The answer of the request last sent on a record: its messages come oldest
// first, each one overwriting the one before in the record, and the last one
// ends where the request's skip puts it (the server counts from the total it
// sends with each message).
class CBarAnswerWait
{
public:
    void Sent(int nSkip, int nCount)
    {
        m_nSkip = nSkip;
        m_nCount = nCount;
        m_nQuietTicks = 0;
    }
    void Clear() { m_nSkip = -1; }
    BOOL IsWaiting() const { return m_nSkip >= 0; }
    // Whether the answer still coming, in a series of nTotal bars, brings
    // every bar of [nFirst, nEnd).
    BOOL Brings(int nTotal, int nFirst, int nEnd) const;
    // A message of bars [nFirst, nEnd) of nTotal (as the message says) was
    // read: TRUE, and no longer waiting, when it is the answer's last.
    BOOL TakeMessage(int nTotal, int nFirst, int nEnd);
    // The server is heard on the record (a message of the answer or a push).
    void Heard() { m_nQuietTicks = 0; }
    // A tick of the view's clock: TRUE at the second one since the request
    // was sent or the server last heard, when the answer is given up.
    BOOL QuietTick() { return ++m_nQuietTicks == 2; }
    // The request sent again on giving up asks nothing again when quiet.
    void GaveUp() { m_nQuietTicks = 3; }

private:
    int m_nSkip = -1;
    int m_nCount = 0;
    int m_nQuietTicks = 0;
};
