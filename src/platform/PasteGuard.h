// Pasting and dropping into text inputs. On X11 the clipboard hands out data
// without a single format while no program owns it (the usual state after a
// login), and the toolkit's text controls fault on such data. Every paste key,
// middle-button paste and drop aimed at a text input passes this guard first:
// without data it does nothing, with data the input pastes as usual.
#pragma once

#include "platform/WinTypes.h"

class QMimeData;

// Data a text input can be given: present and with at least one format.
BOOL HasPasteData(const QMimeData* pData);
// The same for the clipboard (bSelection: the X11 primary selection that the
// middle button pastes).
BOOL ClipboardHasPasteData(BOOL bSelection = FALSE);
// Puts the guard in front of every widget of the application; once, later
// calls do nothing. Needs the application object.
void InstallPasteGuard();
