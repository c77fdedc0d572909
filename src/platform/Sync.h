// Locks and events for the system's worker threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/WinTypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Something a thread can wait for and hold.
class CSyncObject
{
public:
    virtual ~CSyncObject() = default;
    // Waits at most dwTimeout ms (INFINITE for ever); TRUE when acquired.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

// A lock the owning thread may take again; it is free once every Lock has
// its Unlock. Unlock from a thread that does not own it fails.
class CMutex : public CSyncObject
{
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    BOOL Unlock() override;

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    std::thread::id m_owner;
    int m_nCount = 0;
};

// Same as CMutex: recursive for its owner.
class CCriticalSection : public CMutex
{
};

// An event: auto-reset events let one waiter through per SetEvent and reset
// themselves; manual-reset events stay set until ResetEvent.
class CEvent : public CSyncObject
{
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    BOOL SetEvent();
    BOOL ResetEvent();
    // Releases the threads waiting now (one for auto-reset) and leaves the
    // event reset.
    BOOL PulseEvent();
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    // Events have nothing to release.
    BOOL Unlock() override { return TRUE; }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_bManual;
    bool m_bSet;
    // Pulses release the waiters present at the pulse.
    unsigned long long m_nPulse = 0;
    int m_nWaiters = 0;
    int m_nPulseRelease = 0;
};

// Holds a lock for a scope.
class CSingleLock
{
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};

// WAIT_OBJECT_0 when the object was acquired (an event: signalled) within
// dwMilliseconds, WAIT_TIMEOUT otherwise.
DWORD WaitForSingleObject(CSyncObject& object, DWORD dwMilliseconds);
