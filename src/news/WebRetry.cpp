/*
 * Times the pause after a failed fetch: Failed stores the steady-clock time, and TakeDue hands
 * that failure to one caller once the interval in force has passed.
 */
#include "news/WebRetry.h"

#include <chrono>

namespace {

std::atomic<DWORD> g_dwInterval{WEB_RETRY_MS};

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DWORD GetWebRetryInterval()
{
    return g_dwInterval.load();
}

void SetWebRetryInterval(DWORD dwMs)
{
    g_dwInterval = dwMs;
}

void CWebRetry::Failed()
{
    m_nFailedAt = NowMs();
}

BOOL CWebRetry::TakeDue()
{
    // With an interval of 10000, a failure at 5000 is due from 15000.
    long long nAt = m_nFailedAt.load();
    if (nAt < 0 || NowMs() - nAt < static_cast<long long>(GetWebRetryInterval())) return FALSE;
    // A failure reported meanwhile starts its own pause.
    return m_nFailedAt.compare_exchange_strong(nAt, -1) ? TRUE : FALSE;
}
