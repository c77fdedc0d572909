#include "data/SectorWatcher.h"

#include <algorithm>
#include <vector>

#include "data/StockGroup.h"
#include "platform/Message.h"
#include "platform/Sync.h"

namespace {

// Never freed: a watcher that outlives the statics (one held by another
// static object) still finds them at its end.
CCriticalSection& WatchersLock()
{
    static auto* s_pLock = new CCriticalSection;
    return *s_pLock;
}

std::vector<CSectorWatcher*>& Watchers()
{
    static auto* s_pWatchers = new std::vector<CSectorWatcher*>;
    return *s_pWatchers;
}

BOOL IsWatching(CSectorWatcher* pWatcher)
{
    CSingleLock lock(&WatchersLock(), TRUE);
    const auto& all = Watchers();
    return std::find(all.begin(), all.end(), pWatcher) != all.end();
}

}  // namespace

BOOL SectorChange::Concerns(const CString& strSectorClass, const CString& strSectorName) const
{
    if (strSectorClass.IsEmpty() || strSectorClass == SYSTEM_GROUP_CLASS) return FALSE;
    auto matches = [&](const CString& cls, const CString& name) {
        return cls == strSectorClass && (name.IsEmpty() || name == strSectorName);
    };
    if (matches(strClass, strName)) return TRUE;
    return nKind == SECTOR_RENAMED && matches(strNewClass, strName.IsEmpty() ? CString() : strNewName);
}

CSectorWatcher::CSectorWatcher()
{
    CSingleLock lock(&WatchersLock(), TRUE);
    Watchers().push_back(this);
}

CSectorWatcher::~CSectorWatcher()
{
    CSingleLock lock(&WatchersLock(), TRUE);
    auto& all = Watchers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AnnounceSectorChange(const SectorChange& change)
{
    RunOnUiThreadAndWait([&change] {
        std::vector<CSectorWatcher*> watchers;
        {
            CSingleLock lock(&WatchersLock(), TRUE);
            watchers = Watchers();
        }
        // A watcher told earlier may have freed another one meanwhile.
        for (CSectorWatcher* p : watchers)
            if (IsWatching(p)) p->OnSectorChanged(change);
    });
}

BOOL FollowSectorChange(CStockGroup& group, const SectorChange& change)
{
    if (!change.Concerns(group.m_strClass, group.m_strName)) return FALSE;
    if (change.nKind == SECTOR_RENAMED && group.m_strClass == change.strClass &&
        (change.strName.IsEmpty() || group.m_strName == change.strName)) {
        group.m_strClass = change.strNewClass;
        if (!change.strName.IsEmpty()) group.m_strName = change.strNewName;
    }
    return TRUE;
}
