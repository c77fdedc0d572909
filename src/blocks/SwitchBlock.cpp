/*
 * Passes the calls a block receives on to a list of child blocks that it owns. Drawing and data
 * calls go through the whole list in order, while mouse, menu, command, tip and replay calls go to
 * Second() alone. With fewer than two children those calls do nothing, answer FALSE or fall back
 * to the base class.
 */
#include "blocks/SwitchBlock.h"

#include "blocks/BlockHost.h"

CSwitchBlock::~CSwitchBlock()
{
    DeleteChildren();
}

// Each pointer leaves the list before its block is retired, so m_children never holds a retired
// block.
void CSwitchBlock::DeleteChildren()
{
    while (!m_children.empty()) {
        CBlockBase* p = m_children.back();
        m_children.pop_back();
        RetireBlock(p);
    }
}

// The list is empty afterwards, so children have to be added after this call.
void CSwitchBlock::Init()
{
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideTip(1);
        pHost->HideTip(2);
    }
    DeleteChildren();
}

void CSwitchBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide) return;
    // List order is painting order: a later child covers an earlier one where they overlap.
    for (CBlockBase* p : m_children) p->Draw(pDC, bErase);
}

// Only the block's own rectangle changes; the children are not resized here.
void CSwitchBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
}

// Keys are not forwarded to the children; FALSE reports them as not handled.
int CSwitchBlock::KeyDown(UINT)
{
    return FALSE;
}

int CSwitchBlock::OnKeyCode(CString)
{
    return TRUE;
}

void CSwitchBlock::LButtonDown(CPoint pt)
{
    if (CBlockBase* p = Second()) p->LButtonDown(pt);
}

void CSwitchBlock::LButtonUp(CPoint pt)
{
    if (CBlockBase* p = Second()) p->LButtonUp(pt);
}

void CSwitchBlock::MouseMove(CPoint pt)
{
    if (CBlockBase* p = Second()) p->MouseMove(pt);
}

void CSwitchBlock::AddData()
{
    for (CBlockBase* p : m_children) p->AddData();
}

void CSwitchBlock::RemoveData()
{
    for (CBlockBase* p : m_children) p->RemoveData();
}

void CSwitchBlock::Data(BOOL bDraw)
{
    for (CBlockBase* p : m_children) p->Data(bDraw);
}

int CSwitchBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    CBlockBase* p = Second();
    return p ? p->GetTipLines(x, y, pLines) : CBlockBase::GetTipLines(x, y, pLines);
}

CString CSwitchBlock::GetHintText()
{
    return CString("Home/End切换") + ",F5技术分析.";
}

void CSwitchBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (CBlockBase* p = Second()) p->AppendContextMenu(pMenu, pt);
}

int CSwitchBlock::OnContextCommand(UINT nID)
{
    // These two ids become key codes before the child is asked, so the second child does not
    // receive them through this call. OnKeyCode is virtual, so a derived class can act on the
    // codes.
    if (nID == 34000) return OnKeyCode("05");
    if (nID == 34001) return OnKeyCode("07");
    CBlockBase* p = Second();
    return p ? p->OnContextCommand(nID) : FALSE;
}

int CSwitchBlock::OnCommand(UINT nID)
{
    CBlockBase* p = Second();
    return p ? p->OnCommand(nID) : CBlockBase::OnCommand(nID);
}

int CSwitchBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    CBlockBase* p = Second();
    return p ? p->OnUpdateCommand(pCmdUI) : CBlockBase::OnUpdateCommand(pCmdUI);
}

void CSwitchBlock::ReplayTo(long nTime)
{
    if (CBlockBase* p = Second()) p->ReplayTo(nTime);
}

void CSwitchBlock::BeginReplay()
{
    if (CBlockBase* p = Second()) p->BeginReplay();
}

void CSwitchBlock::EndReplay()
{
    if (CBlockBase* p = Second()) p->EndReplay();
}

void CSwitchBlock::ShowControlBars()
{
    if (CBlockBase* p = Second()) p->ShowControlBars();
}
