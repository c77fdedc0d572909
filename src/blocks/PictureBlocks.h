// Two small blocks that draw pictures: CPictureBlock, one picture with a
// caption centred over it (a tab face), and CPictureButtonsBlock, a framed
// panel with a title band, a close box, a message and two picture buttons
// along its bottom (the exit confirmation's face).
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageTabItem.h"
#include "controls/Picture.h"
#include "platform/Picture.h"
#include "platform/GdiObjects.h"

class CWnd;

// The faces a tab is drawn on: the lit face of a tab list and the current
// tab of the Level-2 strip show a bright caption, every other face a dimmed
// one.
enum : int { PNG_TAB_FACE = 352, PNG_TAB_FACE_HOT = 353, PNG_TAB_FACE_CURRENT = 367, PNG_TAB_FACE_OTHER = 369 };

class CPictureBlock : public CBlockBase
{
public:
    CPictureBlock() = default;
    ~CPictureBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;

    void DeleteItems();

public:
    std::vector<CImageTabItem*> m_items;
    CString m_strCaption;
    int m_nPngId = 0;
};

// A picture button of the panel: normal, pressed and hover pictures.
class CPanelButton
{
public:
    enum : int { STATE_NORMAL = 0, STATE_PRESSED = 1, STATE_HOVER = 2 };
    void SetPictures(int nNormal, int nPressed, int nHover);
    void SetRect(const CRect& rc) { m_rect = rc; }
    void Draw(CDC* pDC, int nState);
    void Draw(CDC* pDC) { Draw(pDC, m_nState); }

    CRect m_rect;
    int m_nState = STATE_NORMAL;
    CDrawnPicture m_images[3];
};

class CPictureButtonsBlock : public CBlockBase
{
public:
    CPictureButtonsBlock() = default;
    ~CPictureButtonsBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;

    // Draws the panel's content (the off-screen drawing's part).
    void DrawPanel(CDC* pDC);

public:
    CDrawnPicture m_imgClose;
    CPanelButton m_btnLeft;
    CPanelButton m_btnRight;
    CRect m_rcClose;
    int m_nTitleHeight = 25;
    CFont m_font;
    CString m_strMessage;
    CString m_strTitle;
    // The window the panel draws into and posts its close to.
    CWnd* m_pHostWnd = nullptr;
};
