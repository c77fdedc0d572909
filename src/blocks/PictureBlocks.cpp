/*
 * Loads its pictures by resource number in Init, places them in SetRect and paints them in Draw,
 * so Init and SetRect have to run before the first paint. The panel is painted whole through an
 * off-screen drawing, while mouse moves and presses repaint just the button faces straight onto
 * the host window. Each button remembers the face last asked for, and a later full paint reuses
 * it. A release over a button or the close box ends in a message posted to the host, which decides
 * what happens next.
 */
#include "blocks/PictureBlocks.h"

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

// -- CPictureBlock

CPictureBlock::~CPictureBlock()
{
    DeleteItems();
}

// The block owns the raw pointers in m_items. Emptying the list after the deletes lets Init call
// this again and the destructor call it later without deleting an item twice.
void CPictureBlock::DeleteItems()
{
    for (CImageTabItem* p : m_items) delete p;
    m_items.clear();
}

// Copies the caption and picks the picture here, so m_strCaption and m_nPngId must be set
// beforehand; a later change shows after another Init.
void CPictureBlock::Init()
{
    DeleteItems();
    auto* pItem = new CImageTabItem;
    pItem->m_image.LoadResource(static_cast<UINT>(m_nPngId));
    pItem->m_strCaption = m_strCaption;
    pItem->m_bDimmed = m_nPngId != PNG_TAB_FACE_HOT && m_nPngId != PNG_TAB_FACE_CURRENT;
    m_items.push_back(pItem);
}

void CPictureBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
}

void CPictureBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    // Selected here to get hold of the caller's font, which is put back at the end; the loop then
    // selects the font each item needs.
    CFont* pOld = pDC->SelectObject(GetViewFont(15));
    for (CImageTabItem* p : m_items) {
        p->m_rcTab = m_rect;
        p->m_image.Draw(pDC, m_rect.left, m_rect.top);
        pDC->SetTextColor(p->m_bDimmed ? RGB(192, 192, 192) : RGB(255, 173, 0));
        pDC->SelectObject(GetViewFont(p->m_bDimmed ? VIEW_FONT_NAME : 15));
        DrawBlockText(pDC, p->m_strCaption, m_rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    if (pOld) pDC->SelectObject(pOld);
}

// -- CPanelButton

void CPanelButton::SetPictures(int nNormal, int nPressed, int nHover)
{
    m_images[STATE_NORMAL].Load(nNormal);
    m_images[STATE_PRESSED].Load(nPressed);
    m_images[STATE_HOVER].Load(nHover);
}

void CPanelButton::Draw(CDC* pDC, int nState)
{
    // The state indexes the three pictures, so a value outside 0 to 2 is dropped before it is
    // stored or used.
    if (!pDC || nState < 0 || nState > 2) return;
    m_nState = nState;
    m_images[nState].Draw(pDC, m_rect.left, m_rect.top);
}

// -- CPictureButtonsBlock

CPictureButtonsBlock::~CPictureButtonsBlock() = default;

void CPictureButtonsBlock::Init()
{
    m_imgClose.Load(PIC_CLOSE_BOX);
    m_btnLeft.SetPictures(663, 664, 665);
    m_btnRight.SetPictures(666, 667, 668);
    // Init may run more than once; the handle test keeps the font that already exists.
    if (!m_font.GetSafeHandle()) m_font.CreateFont(14, 0, 0, 0, 900, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_nTitleHeight = 25;
    CBlockBase::Init();
}

void CPictureButtonsBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_btnLeft.SetRect(CRect(10, bottom - 30, left + 130, bottom));
    m_btnRight.SetRect(CRect(right - 130, bottom - 30, right, bottom));
}

void CPictureButtonsBlock::DrawPanel(CDC* pDC)
{
    const CRect R = m_rect;
    const int H = m_nTitleHeight;
    CFont* pOld = pDC->SelectObject(&m_font);
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    // The order matters: the dark ground covers the whole panel, so the band, frame lines, texts
    // and pictures must follow it. With a title height of 25 the band is one white row, 23 grey
    // rows and one white row.
    pDC->FillSolidRect(&R, RGB(17, 17, 17));
    const COLORREF white = RGB(255, 255, 255);
    pDC->FillSolidRect(R.left, R.top, R.Width(), 1, white);
    pDC->FillSolidRect(CRect(R.left, R.top + 1, R.right, R.top + H - 1), RGB(122, 122, 122));
    pDC->FillSolidRect(R.left, R.top + H - 1, R.Width(), 1, white);
    pDC->FillSolidRect(R.left, R.bottom - 1, R.Width(), 1, white);
    pDC->FillSolidRect(R.left, R.top, 1, R.Height(), white);
    pDC->FillSolidRect(R.right - 1, R.top, 1, R.Height(), white);
    // The title is built afresh each time, so repaints never pile up blanks.
    DrawBlockText(pDC, " " + m_strTitle, CRect(R.left, R.top + 1, R.right, R.top + H - 1),
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawBlockText(pDC, m_strMessage, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // LButtonUp tests this rectangle, so the close box answers clicks only once the panel has been
    // painted.
    m_rcClose.SetRect(R.right - 24, R.top + 2, R.right - 2, R.top + 20);
    m_imgClose.Draw(pDC, m_rcClose.left, m_rcClose.top);
    m_btnLeft.Draw(pDC);
    m_btnRight.Draw(pDC);
    if (pOld) pDC->SelectObject(pOld);
}

void CPictureButtonsBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC || m_bHide) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawPanel(pMem); });
}

void CPictureButtonsBlock::MouseMove(CPoint pt)
{
    // Without a live host window there is no device context; the new faces are then just stored
    // for the next paint.
    CDC* pDC = m_pHostWnd && m_pHostWnd->IsWindow() ? m_pHostWnd->GetDC() : nullptr;
    for (CPanelButton* b : {&m_btnLeft, &m_btnRight}) {
        const int nState = b->m_rect.PtInRect(pt) ? CPanelButton::STATE_HOVER : CPanelButton::STATE_NORMAL;
        if (pDC) b->Draw(pDC, nState);
        else b->m_nState = nState;
    }
    if (pDC) m_pHostWnd->ReleaseDC(pDC);
    CBlockBase::MouseMove(pt);
}

void CPictureButtonsBlock::LButtonDown(CPoint pt)
{
    CDC* pDC = m_pHostWnd && m_pHostWnd->IsWindow() ? m_pHostWnd->GetDC() : nullptr;
    for (CPanelButton* b : {&m_btnLeft, &m_btnRight}) {
        if (!b->m_rect.PtInRect(pt)) continue;
        if (pDC) b->Draw(pDC, CPanelButton::STATE_PRESSED);
        else b->m_nState = CPanelButton::STATE_PRESSED;
    }
    if (pDC) m_pHostWnd->ReleaseDC(pDC);
    CBlockBase::LButtonDown(pt);
}

// The messages are posted, not sent, so this method and the base call finish before the host
// handles them and perhaps destroys the block.
void CPictureButtonsBlock::LButtonUp(CPoint pt)
{
    if (m_pHostWnd && m_pHostWnd->IsWindow()) {
        // The close box closes the host; the two buttons answer it as its
        // OK and Cancel would.
        if (m_rcClose.PtInRect(pt))
            m_pHostWnd->PostMessage(WM_CLOSE, 0, 0);
        else if (m_btnLeft.m_rect.PtInRect(pt))
            m_pHostWnd->PostMessage(WM_COMMAND, IDOK, 0);
        else if (m_btnRight.m_rect.PtInRect(pt))
            m_pHostWnd->PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
    CBlockBase::LButtonUp(pt);
}

void CPictureButtonsBlock::LButtonDblClk(CPoint pt)
{
    CBlockBase::LButtonDblClk(pt);
}
