// Numeric window messages and window timers for one receiver, delivered by the
// UI thread's Qt event loop. A window (or any object the system posts to)
// derives from CMessageTarget and overrides OnMessage and OnTimer.
#pragma once

#include <functional>

#include "platform/WinTypes.h"

namespace platform_detail {
class MessagePump;
}

class CMessageTarget
{
public:
    CMessageTarget();
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    // Starts timer nIDEvent, or restarts it with the new period when it runs;
    // OnTimer(nIDEvent) is called every nElapse ms. Returns nIDEvent, 0 when
    // nIDEvent is 0.
    UINT SetTimer(UINT nIDEvent, UINT nElapse);
    // Stops the timer; FALSE when it was not running.
    BOOL KillTimer(UINT nIDEvent);
    BOOL IsTimerRunning(UINT nIDEvent) const;

    // Queues the message; OnMessage runs later on the thread that owns the
    // target. Safe to call from any thread while the target exists; messages
    // still queued when the target is destroyed are dropped.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Runs OnMessage now, on the caller's thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a call the way PostMessage queues a message: fn runs later on
    // the target's thread, in turn with the messages posted around it, and
    // is dropped unrun when the target is destroyed first. How a worker
    // hands work to the UI thread: an object that owns workers keeps a
    // target and joins them before the target goes.
    BOOL PostCall(std::function<void()> fn);

protected:
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT nIDEvent);

private:
    friend class platform_detail::MessagePump;
    platform_detail::MessagePump* m_pPump;
};

// User message ids start here, as on the system's platform.
constexpr UINT WM_USER = 0x0400;

// Runs fn on the application object's thread (the UI thread) and returns once
// it has run; there, or without an application, it runs at once. The call
// crosses as a posted call and its end comes back through a CEvent, so both
// hand-overs are under the program's own locks.
void RunOnUiThreadAndWait(const std::function<void()>& fn);
// Runs fn on the UI thread without waiting for it: at once when called there
// (or without an application), else posted behind what waits there already.
void RunOnUiThread(std::function<void()> fn);
