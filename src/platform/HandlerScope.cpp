#include "platform/HandlerScope.h"

#include <utility>
#include <vector>

namespace {

// Per thread: only the GUI thread holds blocks, but Qt's own threads deliver
// events of their objects through the same application object.
thread_local int t_nDepth = 0;
thread_local std::vector<std::function<void()>> t_held;
// The origins of the handlers under way, innermost last.
thread_local std::vector<EHandlerOrigin> t_origins;

}  // namespace

int HandlerDepth()
{
    return t_nDepth;
}

void RunAfterHandlers(std::function<void()> fn)
{
    if (!fn) return;
    if (t_nDepth == 0) {
        fn();
        return;
    }
    t_held.push_back(std::move(fn));
}

BOOL IsInUserInput()
{
    for (auto it = t_origins.rbegin(); it != t_origins.rend(); ++it)
        if (*it != EHandlerOrigin::Neither) return *it == EHandlerOrigin::User;
    return TRUE;
}

CHandlerScope::CHandlerScope(EHandlerOrigin origin)
{
    ++t_nDepth;
    t_origins.push_back(origin);
}

CHandlerScope::~CHandlerScope()
{
    t_origins.pop_back();
    if (--t_nDepth > 0) return;
    // Held work runs as if outside any handler: what it frees may queue more
    // (a page's children), which runs in the same pass.
    while (!t_held.empty()) {
        std::vector<std::function<void()>> held;
        held.swap(t_held);
        for (std::function<void()>& fn : held) fn();
    }
}
