#include "charts/history/DrawToolBlock.h"

#include "platform/Dc.h"

void CDrawToolBlock::Draw(CDC*, BOOL)
{
    // The chart has drawn itself; the tool host draws its figures only while
    // a tool command is active, and none is while the list is empty.
}

void CDrawToolBlock::EndDrag()
{
    m_bRedrawAllowed = 1;
    if (m_bRedrawPending) {
        m_bRedrawPending = 0;
        RedrawBlock(this);
    }
}

BOOL CDrawToolBlock::RequestFullRedraw()
{
    if (m_bRedrawAllowed) return TRUE;
    m_bRedrawPending = 1;
    return FALSE;
}

void RedrawBlock(CBlockBase* pBlock)
{
    if (!pBlock || pBlock->m_bHide) return;
    CBlockDC dc;
    if (!dc) return;
    pBlock->Draw(dc, TRUE);
}
