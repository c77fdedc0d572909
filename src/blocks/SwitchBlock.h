// A composite block over a list of child blocks: it draws and feeds data to
// all of them and sends the user's input to the second one.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

class CSwitchBlock : public CBlockBase
{
public:
    CSwitchBlock() = default;
    ~CSwitchBlock() override;

    // Hides the view's tips and deletes every child.
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    // Every code is swallowed.
    int OnKeyCode(CString strCode) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    CString GetHintText() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    void EndReplay() override;
    void ShowControlBars() override;

    void DeleteChildren();
    // The child that takes the input, NULL with fewer than two children.
    CBlockBase* Second() const { return m_children.size() >= 2 ? m_children[1] : nullptr; }

public:
    std::vector<CBlockBase*> m_children;
};
