// The process environment is written while the process has one thread only:
// getenv in any other thread (a library's set-up, the resolver, the browser
// engine) walks the array that setenv grows by reallocating and freeing it.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

// The threads of this process now (1 while only the main thread runs); 0
// when it cannot be told.
int CountProcessThreads();

// Sets the variable while the process has one thread; once another runs (or
// when that cannot be told) the environment is left as it is and the answer
// is FALSE.
BOOL SetEnvironmentBeforeThreads(const char* pszName, const char* pszValue);

// Writes what the program and the libraries it starts later want of the
// environment (as root the browser's sandbox is off; the browser engine's own
// variable is present beforehand, so the engine's write replaces a value in
// place instead of growing the array), then records the environment as it
// stands. Called before the first thread; FALSE when another thread already
// ran (the writes are done all the same: there is no earlier moment).
BOOL SettleEnvironment();

// The names of the variables added, changed or removed since the
// environment was settled (a write after the threads started); empty when
// none, or when it was never settled.
std::vector<std::string> EnvironmentChangesSinceSettled();
