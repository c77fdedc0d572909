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

// Starts a program file (a GBK system path, relative ones in the application
// folder) directly, without arguments and without a shell, as the system's
// WinExec does for a bare program name. Returns > 31 on success, 2 when the
// file is not there, 0 when it could not be started.
intptr_t ExecProgram(const CString& strPath, int nShowCmd);
// What ExecProgram starts (tests): called instead when set.
using ExecProgramHook = intptr_t (*)(const char* gbkPath);
ExecProgramHook SetExecProgramHook(ExecProgramHook hook);

// The desktop's calculator: the first of the usual calculator programs
// (gnome-calculator, kcalc, galculator, mate-calc, xcalc, qalculate-gtk) found
// on PATH, started on its own, without a shell, through ExecProgram's hook
// when one is set. Returns > 31 when it started, 2 when none is installed, 0
// when the one found could not be started.
intptr_t StartDesktopCalculator();
