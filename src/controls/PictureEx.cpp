#include "controls/PictureEx.h"

#include <QWidget>

#include "platform/Dc.h"

CPictureEx::~CPictureEx()
{
    if (IsWindow()) DestroyWindow();
}

BOOL CPictureEx::Create(const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(nullptr, WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID)) return FALSE;
    // A picture, as a static: Tab passes it by (it went from 脱机浏览 into
    // the picture instead of on to the user name).
    m_hWnd->setFocusPolicy(Qt::NoFocus);
    return TRUE;
}

BOOL CPictureEx::LoadResource(UINT nResourceId)
{
    Stop();
    CPicture strip;
    if (!strip.LoadResource(nResourceId)) return FALSE;
    const int nSide = strip.GetHeight();
    if (nSide <= 0 || strip.GetWidth() < nSide) return FALSE;
    CImageList frames;
    if (!frames.Create(nSide, nSide) || frames.Add(strip) < 0) return FALSE;
    m_frames = frames;
    m_nFrame = 0;
    if (IsWindow()) Invalidate(FALSE);
    return TRUE;
}

BOOL CPictureEx::Draw()
{
    if (GetFrameCount() == 0 || !IsWindow()) return FALSE;
    // A single frame needs no timer.
    if (GetFrameCount() > 1 && !m_bPlaying) m_bPlaying = SetTimer(TIMER_FRAME, kFrameMs) != 0;
    Invalidate(FALSE);
    return TRUE;
}

void CPictureEx::Stop()
{
    if (m_bPlaying && IsWindow()) KillTimer(TIMER_FRAME);
    m_bPlaying = FALSE;
}

void CPictureEx::NextFrame()
{
    const int nCount = GetFrameCount();
    if (nCount == 0) return;
    m_nFrame = (m_nFrame + 1) % nCount;
    if (IsWindow()) Invalidate(FALSE);
}

void CPictureEx::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == TIMER_FRAME) NextFrame();
    else CWnd::OnTimer(nIDEvent);
}

void CPictureEx::OnPaint(CDC* pDC)
{
    if (!pDC) return;
    CRect rc;
    GetClientRect(&rc);
    // The parent's white behind the frame's transparent parts.
    pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    if (GetFrameCount() == 0) return;
    const CSize size = m_frames.GetImageSize();
    m_frames.Draw(pDC, m_nFrame, CPoint(rc.left + (rc.Width() - size.cx) / 2, rc.top + (rc.Height() - size.cy) / 2));
}

void CPictureEx::OnDestroy()
{
    Stop();
    CWnd::OnDestroy();
}
