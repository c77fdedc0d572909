#include "platform/HandlerScope.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Per thread: only the GUI thread holds blocks, but Qt's own threads deliver
// events of their objects through the same application object.
thread_local int t_nDepth = 0;
thread_local std::vector<std::function<void()>> t_held;
// The origins of the handlers under way, innermost last. Plain data: events
// still come while the thread's objects are destroyed at exit.
constexpr int kOriginDepth = 256;
thread_local EHandlerOrigin t_origins[kOriginDepth];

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
    for (int i = std::min(t_nDepth, kOriginDepth) - 1; i >= 0; --i)
        if (t_origins[i] != EHandlerOrigin::Neither) return t_origins[i] == EHandlerOrigin::User;
    return TRUE;
}

CHandlerScope::CHandlerScope(EHandlerOrigin origin)
{
    // Handlers nested deeper than the record keep the origin they run in.
    if (t_nDepth < kOriginDepth) t_origins[t_nDepth] = origin;
    ++t_nDepth;
}

CHandlerScope::~CHandlerScope()
{
    if (--t_nDepth > 0) return;
    // Held work runs as if outside any handler: what it frees may queue more
    // (a page's children), which runs in the same pass.
    while (!t_held.empty()) {
        std::vector<std::function<void()>> held;
        held.swap(t_held);
        for (std::function<void()>& fn : held) fn();
    }
}
