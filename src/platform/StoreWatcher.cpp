/*
 * Keeps one list of the live watchers and hands each announced change, on the UI thread, to those
 * whose thing matches; the shorter announce calls only fill a StoreChange and end in the first
 * one.
 */
#include "platform/StoreWatcher.h"

#include "platform/Message.h"
#include "platform/WatcherList.h"

namespace {

// Never freed: a watcher held by a static object still finds the list at
// its end.
CWatcherList<CStoreWatcher>& Watchers()
{
    static auto* s_pWatchers = new CWatcherList<CStoreWatcher>;
    return *s_pWatchers;
}

}  // namespace

CStoreWatcher::CStoreWatcher(int nThing, Follow follow) : m_nThing(nThing), m_follow(std::move(follow))
{
    Watchers().Add(this);
}

CStoreWatcher::~CStoreWatcher()
{
    Watchers().Remove(this);
}

void AnnounceStoreChange(const StoreChange& change)
{
    RunOnUiThreadAndWait([&change] {
        Watchers().Tell([&change](CStoreWatcher* p) {
            // STORED_ANY is a wildcard on the watcher's side only. Calling an empty std::function
            // would throw, hence the test of m_follow.
            if ((p->m_nThing == change.nThing || p->m_nThing == STORED_ANY) && p->m_follow) p->m_follow(change);
        });
    });
}

void AnnounceStoreChange(int nThing, const CString& strKey, const void* pFrom)
{
    StoreChange change;
    change.nThing = nThing;
    change.strKey = strKey;
    change.pFrom = pFrom;
    AnnounceStoreChange(change);
}

void AnnounceStoreChange(int nThing, const void* pFrom)
{
    AnnounceStoreChange(nThing, CString(), pFrom);
}
