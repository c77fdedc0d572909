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
