// The machine's network adapters, as far as the system asks about them.
#pragma once

#include "platform/WinTypes.h"

// The hardware address of the first network adapter (by name, loopback and
// all-zero addresses left out); FALSE when there is none.
BOOL GetFirstAdapterAddress(BYTE abAddress[6]);
