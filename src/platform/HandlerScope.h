// How deep the GUI thread is in event handlers, and work held back until it
// has left all of them. A handler may end in a screen or chart change that
// frees the very object whose handler is still on the stack (a chart's Enter
// switches its page to the intraday chart); the object is therefore freed
// only once every handler has returned, modal loops included.
#pragma once

#include <functional>
#include <memory>

#include "platform/WinTypes.h"

// The number of handlers of this thread under way: the application object
// (CGuiApplication) counts every event it delivers; 0 outside any (before
// the loop, a test calling an object directly).
int HandlerDepth();

// Runs fn once this thread has left its outermost handler; at once when it
// is in none.
void RunAfterHandlers(std::function<void()> fn);

// Empties the holder at once and frees what it held once the handlers under
// way have returned: a window closed by a screen change that its own click or
// navigation started is still there when that handler goes on.
template <class T>
void DeleteAfterHandlers(std::unique_ptr<T>& pHolder)
{
    if (T* p = pHolder.release()) RunAfterHandlers([p] { delete p; });
}

// Where a handler's work began: in the user's own input (a key, a click, a
// wheel turn) or in the program's (a timer, a socket, a posted message). A
// handler of neither kind (a paint, a focus change) goes with the one it
// runs in.
enum class EHandlerOrigin { Neither, User, Program };

// TRUE unless the innermost handler under way that began somewhere began in
// the program: outside every handler, a direct call is the caller's own.
BOOL IsInUserInput();

// Counts one handler for its lifetime; the last one to end runs the work held
// back meanwhile.
class CHandlerScope
{
public:
    explicit CHandlerScope(EHandlerOrigin origin = EHandlerOrigin::Neither);
    ~CHandlerScope();
    CHandlerScope(const CHandlerScope&) = delete;
    CHandlerScope& operator=(const CHandlerScope&) = delete;
};
