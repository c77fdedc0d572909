/*
 * Keeps one count of the mini charts that hold the compact form and passes the host whether it is
 * above zero.
 */
#include "pages/MiniIndexTrendBlock.h"

#include "blocks/BlockHost.h"

namespace {

int g_nCompactCharts = 0;

}  // namespace

CMiniIndexTrendBlock::~CMiniIndexTrendBlock() { SetCompact(FALSE); }

int CMiniIndexTrendBlock::ActiveCount() { return g_nCompactCharts; }

void CMiniIndexTrendBlock::SetCompact(BOOL bOn)
{
    // Only a change of state counts: Init followed by AddData leaves one chart at 1, and
    // RemoveData followed by the destructor brings it to 0, not -1.
    if (bOn != m_bCompactHeld) {
        m_bCompactHeld = bOn;
        g_nCompactCharts += bOn ? 1 : -1;
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetViewOverview(g_nCompactCharts > 0);
}

void CMiniIndexTrendBlock::Init()
{
    SetCompact(TRUE);
    CIndexTrendBlock::Init();
}

void CMiniIndexTrendBlock::Draw(CDC* pDC, BOOL bErase) { CIndexTrendBlock::Draw(pDC, bErase); }

void CMiniIndexTrendBlock::AddData()
{
    SetCompact(TRUE);
    CIndexTrendBlock::AddData();
}

void CMiniIndexTrendBlock::RemoveData()
{
    SetCompact(FALSE);
    CIndexTrendBlock::RemoveData();
}

void CMiniIndexTrendBlock::LButtonDblClk(CPoint) {}
