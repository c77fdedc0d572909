// Opening documents and web addresses with the desktop's handler.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

// Opens a URL ("http://...", "https://...", "mailto:...") or a file or
// folder (a GBK system path, relative ones in the application folder) with
// the desktop's handler; never runs a command line. Only the "open" verb
// (or NULL) is known. Returns > 32 on success, as the system expects, 2
// for a file that does not exist, 31 when no handler took it, 0 for an
// unknown verb.
intptr_t ShellExecute(CWnd* pWnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters,
                              LPCTSTR lpDirectory, int nShowCmd);

// What the desktop handler gets (tests): called instead of it when set.
using ShellOpenHook = BOOL (*)(const char* utf8UrlOrPath);
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);
