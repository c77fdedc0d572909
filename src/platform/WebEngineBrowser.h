// Installs the Qt WebEngine browser as the program's embedded browser and
// starts the engine (after the application object exists; the engine resets
// the process's signal handlers as it starts, so they are set after this).
#pragma once

#include "platform/WebBrowser.h"

void InstallWebEngineBrowser();
