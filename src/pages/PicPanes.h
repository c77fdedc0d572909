// The panes of the single-stock page made by other subsystems: the five- and
// ten-level quote boards and the chip blocks fed from the K-line chart. The
// page makes them here only.
#pragma once

#include "blocks/BlockBase.h"

enum EPicPane : int {
    PIC_PANE_QUOTE5 = 1,     // five-level quote board
    PIC_PANE_QUOTE10 = 2,    // ten-level quote board
    PIC_PANE_COST_DIST = 3,  // cost distribution of the chip tab
    PIC_PANE_CHIP_STAT = 4,  // chip statistics side panel
};

// A new pane of the kind for the stock (-1: none yet), owned by the caller.
CBlockBase* CreatePicPane(EPicPane nPane, long nFullCode);
