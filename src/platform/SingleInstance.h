// One running copy per application folder: a lock file in that folder stands
// in for the system's named mutex (a folder where no lock file can be opened
// falls back to one copy per user, in the user's runtime folder).
#pragma once

#include "platform/WinTypes.h"

// Takes the lock with the name for the life of the process (or until
// ReleaseSingleInstanceLock). FALSE when another process holds it; a lock
// left by a process that died is taken over. TRUE again for a name this
// process holds already.
BOOL CreateSingleInstanceLock(const char* name);
void ReleaseSingleInstanceLock(const char* name);
// The folder the lock files lie in (tests point it at a temporary folder;
// empty goes back to the application folder).
void SetSingleInstanceFolder(const char* utf8Folder);
