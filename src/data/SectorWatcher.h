// The sector file is the one copy of a sector: every screen that shows one
// reads it from its file, and a watcher is told at once whenever a file is
// written, renamed or deleted, from whatever dialog, key or menu, so that it
// follows the file rather than keep or write back a copy read before.
#pragma once

#include "platform/CString.h"
#include "platform/StoreWatcher.h"

class CStockGroup;

enum SectorChangeKind : int {
    SECTOR_STOCKS_CHANGED = 0,  // the file was written (made, stocks added or removed)
    SECTOR_RENAMED = 1,         // the file, or its whole class, has a new name
    SECTOR_DELETED = 2,         // the file, or its whole class, is gone
};

// A change of one sector file, or of a whole class when strName is empty.
struct SectorChange
{
    int nKind = SECTOR_STOCKS_CHANGED;
    CString strClass;
    CString strName;
    // The new names of a rename (strNewName empty for a class).
    CString strNewClass;
    CString strNewName;

    // TRUE when the change touches the sector of the class and name, under
    // its old name or (a rename) its new one.
    BOOL Concerns(const CString& strSectorClass, const CString& strSectorName) const;
};

class CSectorWatcher
{
public:
    // Watching starts with the object and ends with it.
    CSectorWatcher();
    virtual ~CSectorWatcher();
    CSectorWatcher(const CSectorWatcher&) = delete;
    CSectorWatcher& operator=(const CSectorWatcher&) = delete;

    // A sector file changed; called on the UI thread after the change.
    virtual void OnSectorChanged(const SectorChange& change) = 0;

private:
    CStoreWatcher m_watch;
};

// Tells every watcher, on the UI thread; a worker that changed a file waits
// until they were told.
void AnnounceSectorChange(const SectorChange& change);
// Takes a rename over into the group's class and name; TRUE when the change
// concerns the group's sector (a file sector, not the system class).
BOOL FollowSectorChange(CStockGroup& group, const SectorChange& change);
