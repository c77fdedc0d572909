// The panes of the single-stock page that other subsystems have not built yet
// (the five- and ten-level quote panels, the chip blocks fed from the K-line
// chart). The page makes them here only, so plugging in a real pane is a
// change to one function.
#pragma once

#include "blocks/BlockBase.h"

enum EPicPane : int {
    PIC_PANE_QUOTE5 = 1,     // five-level quote panel
    PIC_PANE_QUOTE10 = 2,    // ten-level quote panel
    PIC_PANE_COST_DIST = 3,  // cost distribution of the chip tab
    PIC_PANE_CHIP_STAT = 4,  // chip statistics side panel
};

// A new pane of the kind for the stock (-1: none yet), owned by the caller.
CBlockBase* CreatePicPane(EPicPane nPane, long nFullCode);

// What a pane not built yet shows: its frame, its title and the stock's
// name, and for the quote panels the last, high and low prices of the record.
class CPicPlaceholderPane : public CBlockBase
{
public:
    explicit CPicPlaceholderPane(EPicPane nPane) : m_nPane(nPane) {}
    void Draw(CDC* pDC, BOOL bErase) override;
    CString Title() const;

    EPicPane m_nPane;
};
