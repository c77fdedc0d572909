// The program's file version, as the login reports it.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// "a.b.c.d" from the version compiled in.
CString GetProgramVersion();
// The four parts, most significant first.
void GetProgramVersionParts(WORD parts[4]);
