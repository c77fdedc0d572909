// A readers-writer lock made of two events and a reader count: the gate
// (auto-reset) guards the bookkeeping and keeps new readers out while a
// writer holds it; "no readers" (manual-reset) is signalled while nobody
// reads. Not re-entrant.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/WinTypes.h"

class CEventSignal
{
public:
    CEventSignal();
    virtual ~CEventSignal();
    CEventSignal(const CEventSignal&) = delete;
    CEventSignal& operator=(const CEventSignal&) = delete;

    // WAIT_OBJECT_0 when entered, WAIT_TIMEOUT (nothing changed) otherwise.
    DWORD EnterRead(DWORD dwTimeout);
    void LeaveRead();
    // Takes the gate and "no readers" together, so a writer enters only
    // once the last reader has left.
    DWORD EnterWrite(DWORD dwTimeout);
    void LeaveWrite();

    // State, for checks.
    int GetReaderCount() const;
    BOOL IsGateSignalled() const;
    BOOL IsNoReadersSignalled() const;

private:
    // The two events live under one mutex so that a writer can wait for
    // both at once and take them in one step.
    template <class Ready>
    BOOL Wait(std::unique_lock<std::mutex>& lock, DWORD dwTimeout, Ready ready);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bGate = true;       // the gate event, signalled
    bool m_bNoReaders = true;  // the "no readers" event, signalled
    int m_nReaders = 0;
};
