#include "data/SectorWatcher.h"

#include "data/StockGroup.h"
#include "platform/Message.h"
#include "platform/WatcherList.h"

namespace {

// Never freed: a watcher that outlives the statics (one held by another
// static object) still finds the list at its end.
CWatcherList<CSectorWatcher>& Watchers()
{
    static auto* s_pWatchers = new CWatcherList<CSectorWatcher>;
    return *s_pWatchers;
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
    Watchers().Add(this);
}

CSectorWatcher::~CSectorWatcher()
{
    Watchers().Remove(this);
}

void AnnounceSectorChange(const SectorChange& change)
{
    RunOnUiThreadAndWait([&change] { Watchers().Tell([&change](CSectorWatcher* p) { p->OnSectorChanged(change); }); });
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
