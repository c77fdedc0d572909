/*
 * Lets in many readers or one writer, using two flags and a count under one mutex. A reader takes
 * the gate just long enough to change the count, while a writer keeps it until LeaveWrite. Readers
 * and writers wait on one condition variable for different conditions, so a change wakes all
 * waiters.
 */
#include "data/EventSignal.h"


#include "platform/Sync.h"

CEventSignal::CEventSignal() = default;

CEventSignal::~CEventSignal() = default;

template <class Ready>
BOOL CEventSignal::Wait(std::unique_lock<std::mutex>& lock, DWORD dwTimeout, Ready ready)
{
    // INFINITE has its own branch because wait_for would take it as a finite number of
    // milliseconds. Both waits test the condition before sleeping, so a timeout of 0 just polls.
    if (dwTimeout == INFINITE) {
        m_changed.wait(lock, ready);
        return TRUE;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(dwTimeout), ready) ? TRUE : FALSE;
}

DWORD CEventSignal::EnterRead(DWORD dwTimeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!Wait(lock, dwTimeout, [this] { return m_bGate; }))
        return WAIT_TIMEOUT;
    m_bGate = false;  // auto-reset: taken by this waiter
    if (m_nReaders == 0)
        m_bNoReaders = false;
    ++m_nReaders;
    m_bGate = true;
    lock.unlock();
    m_changed.notify_all();
    return WAIT_OBJECT_0;
}

void CEventSignal::LeaveRead()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // No writer can hold the gate while this reader is still counted.
    Wait(lock, INFINITE, [this] { return m_bGate; });
    m_bGate = false;
    if (m_nReaders-- == 1)
        m_bNoReaders = true;
    m_bGate = true;
    lock.unlock();
    m_changed.notify_all();
}

DWORD CEventSignal::EnterWrite(DWORD dwTimeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!Wait(lock, dwTimeout, [this] { return m_bGate && m_bNoReaders; }))
        return WAIT_TIMEOUT;
    m_bGate = false;  // held until LeaveWrite; "no readers" is manual-reset and stays
    return WAIT_OBJECT_0;
}

void CEventSignal::LeaveWrite()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bGate = true;
    }
    m_changed.notify_all();
}

int CEventSignal::GetReaderCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nReaders;
}

BOOL CEventSignal::IsGateSignalled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bGate;
}

BOOL CEventSignal::IsNoReadersSignalled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bNoReaders;
}
