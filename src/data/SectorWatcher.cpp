/*
 * Carries sector changes over the general store watcher. AnnounceSectorChange wraps a change as
 * the detail of a STORED_SECTORS notice, and each CSectorWatcher casts that detail back and hands
 * it to OnSectorChanged. A watcher holding a CStockGroup can pass both to FollowSectorChange to
 * keep its names current.
 */
#include "data/SectorWatcher.h"

#include "data/StockGroup.h"

BOOL SectorChange::Concerns(const CString& strSectorClass, const CString& strSectorName) const
{
    if (strSectorClass.IsEmpty() || strSectorClass == SYSTEM_GROUP_CLASS) return FALSE;
    auto matches = [&](const CString& cls, const CString& name) {
        return cls == strSectorClass && (name.IsEmpty() || name == strSectorName);
    };
    if (matches(strClass, strName)) return TRUE;
    // A class rename passes an empty name, which matches every sector of the new class.
    return nKind == SECTOR_RENAMED && matches(strNewClass, strName.IsEmpty() ? CString() : strNewName);
}

CSectorWatcher::CSectorWatcher()
    : m_watch(STORED_SECTORS,
              [this](const StoreChange& c) { OnSectorChanged(*static_cast<const SectorChange*>(c.pDetail)); })
{
}

CSectorWatcher::~CSectorWatcher() = default;

void AnnounceSectorChange(const SectorChange& change)
{
    StoreChange store;
    store.nThing = STORED_SECTORS;
    store.pDetail = &change;
    AnnounceStoreChange(store);
}

BOOL FollowSectorChange(CStockGroup& group, const SectorChange& change)
{
    if (!change.Concerns(group.m_strClass, group.m_strName)) return FALSE;
    // A group already under the new name is still concerned, but its names are left alone.
    if (change.nKind == SECTOR_RENAMED && group.m_strClass == change.strClass &&
        (change.strName.IsEmpty() || group.m_strName == change.strName)) {
        group.m_strClass = change.strNewClass;
        if (!change.strName.IsEmpty()) group.m_strName = change.strNewName;
    }
    return TRUE;
}
