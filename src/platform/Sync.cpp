/*
 * Builds an owner-recursive lock and auto- or manual-reset events from a std::mutex and a
 * condition variable. The std::mutex guards only the state fields; a CMutex is held through its
 * count and owner, not through m_m. CSingleLock and WaitForSingleObject call the virtual Lock, so
 * they take either kind.
 */
#include "platform/Sync.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Waits on cv until ready() or the timeout; INFINITE waits for ever.
template <class Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD dwTimeout, Pred ready)
{
    if (dwTimeout == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    // The deadline is fixed once, so early wake-ups do not lengthen the wait; a timeout of 0
    // merely polls.
    return cv.wait_until(lock, Clock::now() + std::chrono::milliseconds(dwTimeout), ready);
}

}  // namespace

BOOL CMutex::Lock(DWORD dwTimeout)
{
    std::unique_lock<std::mutex> lock(m_m);
    const std::thread::id self = std::this_thread::get_id();
    if (m_nCount > 0 && m_owner == self) {
        ++m_nCount;
        return TRUE;
    }
    // Waiting gives up m_m, which lets the owner get into Unlock.
    if (!WaitFor(m_cv, lock, dwTimeout, [this] { return m_nCount == 0; })) return FALSE;
    m_owner = self;
    m_nCount = 1;
    return TRUE;
}

BOOL CMutex::Unlock()
{
    std::lock_guard<std::mutex> lock(m_m);
    if (m_nCount == 0 || m_owner != std::this_thread::get_id()) return FALSE;
    if (--m_nCount == 0) {
        m_owner = std::thread::id();
        m_cv.notify_one();
    }
    return TRUE;
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset) : m_bManual(bManualReset != FALSE), m_bSet(bInitiallyOwn != FALSE)
{
}

BOOL CEvent::SetEvent()
{
    std::lock_guard<std::mutex> lock(m_m);
    m_bSet = true;
    if (m_bManual) m_cv.notify_all();
    else m_cv.notify_one();
    return TRUE;
}

BOOL CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(m_m);
    m_bSet = false;
    return TRUE;
}

BOOL CEvent::PulseEvent()
{
    std::lock_guard<std::mutex> lock(m_m);
    m_bSet = false;
    // With three waiters a manual event releases 3 and an auto-reset one 1; with none, the pulse
    // is lost.
    m_nPulseRelease = m_bManual ? m_nWaiters : (m_nWaiters > 0 ? 1 : 0);
    ++m_nPulse;
    m_cv.notify_all();
    return TRUE;
}

BOOL CEvent::Lock(DWORD dwTimeout)
{
    std::unique_lock<std::mutex> lock(m_m);
    const unsigned long long pulse = m_nPulse;
    bool pulsed = false;
    ++m_nWaiters;
    bool ok = WaitFor(m_cv, lock, dwTimeout, [&] {
        if (m_bSet) return true;
        // Only threads that were waiting when the pulse came go through it.
        if (m_nPulse != pulse && m_nPulseRelease > 0) {
            --m_nPulseRelease;
            pulsed = true;
            return true;
        }
        return false;
    });
    --m_nWaiters;
    // Reset under the same lock as the test, so one SetEvent admits one thread. A timeout leaves
    // the event as it was.
    if (ok && !pulsed && !m_bManual) m_bSet = false;
    return ok;
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject)
{
    if (bInitialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    if (!m_pObject) return FALSE;
    // Not recursive, even over a CMutex: a repeated Lock adds no count, so one Unlock balances it.
    if (m_bAcquired) return TRUE;
    m_bAcquired = m_pObject->Lock(dwTimeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (!m_pObject || !m_bAcquired) return FALSE;
    // Cleared first, so the destructor does not release again after an explicit Unlock.
    m_bAcquired = FALSE;
    return m_pObject->Unlock();
}

DWORD WaitForSingleObject(CSyncObject& object, DWORD dwMilliseconds)
{
    return object.Lock(dwMilliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
