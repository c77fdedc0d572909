/*
 * Makes the requested pane; an unlisted kind yields null.
 */
#include "pages/PicPanes.h"

#include "level2/ChipBlocks.h"
#include "level2/QuotePanelBlocks.h"

CBlockBase* CreatePicPane(EPicPane nPane, long nFullCode)
{
    CBlockBase* pPane = nullptr;
    switch (nPane) {
    case PIC_PANE_QUOTE5: pPane = new CQuote5Block; break;
    case PIC_PANE_QUOTE10: pPane = new CQuote10Block; break;
    // Gets its code through the constructor, even -1, and so bypasses the positive-code check
    // below.
    case PIC_PANE_COST_DIST: return new CCostDistBlock(nFullCode);
    case PIC_PANE_CHIP_STAT: pPane = new CChipStatBlock; break;
    }
    if (pPane && nFullCode > 0) pPane->SetStockId(nFullCode);
    return pPane;
}
