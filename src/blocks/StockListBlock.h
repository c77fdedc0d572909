// The quote list page that is shown: the fixed-width layout with header
// sorting, and the commands of the category tabs' popup menus, which switch
// the list to the chosen market group, user sector or sector file, and the
// column setup.
#pragma once

#include "blocks/QuoteListBlock.h"

class CStockListBlock : public CQuoteListBlock
{
public:
    CStockListBlock() = default;

    void Init() override;
    int OnContextCommand(UINT nID) override;

    // Runs the column setup dialog on the list's columns; TRUE after OK.
    BOOL RunColumnSetup();

private:
    // Shows a sector of the system class or of the user's class.
    void ShowNamedGroup(const CString& strClass, const CString& strName, int nTypeMask, int nCategory);
    // Shows the sector file at an index of a menu's path array; FALSE when
    // the index lies outside it.
    BOOL ShowGroupFile(SectorMenu& menu, int nIndex, int nCategory);
    void Refresh();
};
