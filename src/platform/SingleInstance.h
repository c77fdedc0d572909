// One running copy per user: a lock file in the user's runtime folder
// stands in for the system's named mutex.
#pragma once

#include "platform/WinTypes.h"

// Takes the lock with the name for the life of the process (or until
// ReleaseSingleInstanceLock). FALSE when another process holds it; a lock
// left by a process that died is taken over. TRUE again for a name this
// process holds already.
BOOL CreateSingleInstanceLock(const char* name);
void ReleaseSingleInstanceLock(const char* name);
// The folder the lock files lie in (tests point it at a temporary folder;
// empty goes back to the user's runtime folder).
void SetSingleInstanceFolder(const char* utf8Folder);
