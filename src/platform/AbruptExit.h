// The last act of a process that is ending against its will (the display it
// drew on went away): saves what must not be lost, then ends at once.
#pragma once

// Runs pfnSave on the calling thread and ends the process with nExitCode,
// without running static destructors. While pfnSave runs, a fault (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT) in any other thread parks that thread
// instead of ending the process; a fault in the calling thread ends it as
// usual. Should the save not be done within nTimeoutSeconds (a parked thread
// may hold a lock the save waits for), the process ends with nExitCode anyway.
[[noreturn]] void SaveAndExitAbruptly(void (*pfnSave)(), int nExitCode, unsigned nTimeoutSeconds);

// While the start builds the application object and its first windows, a
// fault in any thread ends the process with nExitCode when the X display
// pszDisplay (":1", "unix:1.0", "host:1") no longer answers: its GL library
// faults on a display that went away under it instead of telling of the broken
// connection. With the display still there a fault ends the process as a fault
// does. Until EndStartFaultGuard; without a display named nothing is guarded.
void BeginStartFaultGuard(const char* pszDisplay, int nExitCode);
void EndStartFaultGuard();
// Whether the X server of the display accepts a connection.
bool IsDisplayReachable(const char* pszDisplay);
