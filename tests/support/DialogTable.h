// The program's dialog table: every class of the program that derives from
// CDialog, taken from its headers by the build (cmake/DialogTable.cmake), so
// a check over "every dialog" needs no list of its own and a new dialog is in
// it once it is written.
#pragma once

#include <memory>
#include <vector>

#include "platform/Dialog.h"

namespace testsupport {

struct DialogClass
{
    const char* pszName;    // "CColumnSetupDlg"
    const char* pszBase;    // the class it derives from
    const char* pszHeader;  // "blocks/ColumnSetupDlg.h"
    // A new dialog with the parent (or none where the class takes no
    // parent); NULL for a class that cannot be made so (an abstract base,
    // one that needs more to be made).
    std::unique_ptr<CDialog> (*make)(CWnd* pParent);
};

// Sorted by class name.
const std::vector<DialogClass>& ProgramDialogs();

}  // namespace testsupport
