/*
 * Wraps the index chart so that the host's overview flag is already set when the base Init runs,
 * and already cleared when the base RemoveData runs.
 */
#include "level2/tick/MiniIndexTrendBlock.h"

#include "blocks/BlockHost.h"

void CMiniIndexTrendBlock::Init()
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetViewOverview(TRUE);
    CIndexTrendBlock::Init();
}

void CMiniIndexTrendBlock::Draw(CDC* pDC, BOOL bErase) { CIndexTrendBlock::Draw(pDC, bErase); }

void CMiniIndexTrendBlock::RemoveData()
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetViewOverview(FALSE);
    CIndexTrendBlock::RemoveData();
}

void CMiniIndexTrendBlock::LButtonDblClk(CPoint) {}
