// What a screen fetched from the web server and did not get comes back by
// itself: the screen's once-a-second tick asks again while it shows, once
// the retry interval has passed since the fetch failed, until it has come.
// A fetch that fails again waits the whole interval again, so a server that
// stays down gets one request per interval from each thing missing, and one
// that hangs no more than one at a time.
#pragma once

#include <atomic>

#include "platform/WinTypes.h"

// The pause between a failed fetch and the next one.
constexpr DWORD WEB_RETRY_MS = 10000;

// The pause in force (WEB_RETRY_MS unless tests shortened it).
DWORD GetWebRetryInterval();
void SetWebRetryInterval(DWORD dwMs);

class CWebRetry
{
public:
    // The fetch failed now. Any thread (a worker reports its own failure).
    void Failed();
    // The fetch came, or another one has begun: nothing is due.
    void Clear() { m_nFailedAt = -1; }
    BOOL HasFailed() const { return m_nFailedAt.load() >= 0; }
    // TRUE once the interval has passed since the failure; the failure is
    // taken with it, so the caller asks again and reports how that went.
    BOOL TakeDue();

private:
    // Milliseconds of the steady clock at the failure, -1 for none.
    std::atomic<long long> m_nFailedAt{-1};
};
