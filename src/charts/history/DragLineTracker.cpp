/*
 * Drags a line across a picture without repainting it: the pen draws with XOR, so a second drawing
 * at the same place removes the line. BeginTrack draws it first, Track moves it while the pointer
 * is inside m_rcLimit, and EndTrack removes it and leaves the distance moved in m_nOffset. States
 * 0 and 1 mean a track is running, 2 that it has ended.
 */
#include "charts/history/DragLineTracker.h"

#include "blocks/BlockHost.h"
#include "charts/history/ChartCommon.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

CDragLineTracker::~CDragLineTracker()
{
    if (m_nState == 0 || m_nState == 1) EndTrack();
}

void CDragLineTracker::BeginTrack(int x, int y)
{
    // A press while the line is tracked belongs to that track: begun again,
    // the first pen and saved state would never be given back.
    if (m_nState == 0 || m_nState == 1) return;
    m_nState = 0;
    if (!m_pDC) {
        if (CBlockHost* pHost = GetBlockHost()) m_pDC = pHost->GetDC();
        // A device context set beforehand is only borrowed; EndTrack releases just the one fetched
        // here.
        m_bOwnDC = m_pDC != nullptr;
    }
    if (m_pDC) m_pDC->SetBkMode(TRANSPARENT);
    OnBegin(x, y);
}

BOOL CDragLineTracker::Track(int x, int y)
{
    if (!m_rcLimit.PtInRect(CPoint(x, y))) return FALSE;
    m_nState = 1;
    OnMove(x, y);
    return TRUE;
}

void CDragLineTracker::EndTrack()
{
    m_nState = 2;
    // OnEnd still draws on the context and restores it, so it must run before the release.
    OnEnd();
    if (m_bOwnDC && m_pDC) {
        if (CBlockHost* pHost = GetBlockHost()) pHost->ReleaseDC(m_pDC);
    }
    if (m_bOwnDC) m_pDC = nullptr;
    m_bOwnDC = FALSE;
}

void CDragLineTracker::DrawLine(CDC* pDC)
{
    if (!pDC) return;
    CRect rc = m_rcLimit;
    if (rc.left < 0) rc.left = 0;
    if (m_nOrientation == 1) {
        pDC->MoveTo(rc.left, m_nPos);
        pDC->LineTo(rc.right, m_nPos);
    } else {
        pDC->MoveTo(m_nPos, rc.top);
        pDC->LineTo(m_nPos, rc.bottom);
    }
}

BOOL CDragLineTracker::HitTest(CPoint pt) const
{
    if (m_nOrientation == 1)
        return pt.x >= m_rcLimit.left && pt.x < m_rcLimit.right && pt.y >= m_nPos && pt.y < m_nPos + m_nPenWidth + 1;
    if (m_nState == 0 || m_nState == 1) return m_rcLimit.PtInRect(pt);
    // At m_nPos 100 with a pen 2 wide, x from 100 to 102 hits.
    return pt.x >= m_nPos && pt.x < m_nPos + m_nPenWidth + 1 && pt.y >= m_rcLimit.top && pt.y < m_rcLimit.bottom;
}

void CDragLineTracker::OnBegin(int x, int y)
{
    m_nPos = m_nStart = m_nOrientation == 1 ? y : x;
    if (!m_pDC) return;
    m_nSavedDC = m_pDC->SaveDC();
    m_pDC->SetROP2(R2_XORPEN);
    m_pDC->IntersectClipRect(&m_rcLimit);
    m_pPen = new CPen(PS_SOLID, m_nPenWidth, ChartColor(4));
    m_pOldPen = m_pDC->SelectObject(m_pPen);
    m_pDC->SelectStockObject(NULL_BRUSH);
    DrawLine(m_pDC);
}

void CDragLineTracker::OnMove(int x, int y)
{
    // This wipes the line at the old m_nPos, so it must come before the change.
    DrawLine(m_pDC);
    m_nPos = m_nOrientation == 1 ? y : x;
    DrawLine(m_pDC);
}

void CDragLineTracker::OnEnd()
{
    DrawLine(m_pDC);
    if (m_pDC) {
        if (m_pOldPen) m_pDC->SelectObject(m_pOldPen);
        if (m_nSavedDC) m_pDC->RestoreDC(m_nSavedDC);
        m_pDC->SetROP2(R2_COPYPEN);
    }
    // The pen may go only after the old one is selected back.
    delete m_pPen;
    m_pPen = nullptr;
    m_pOldPen = nullptr;
    m_nSavedDC = 0;
    // A drag from 300 to 260 gives -40.
    m_nOffset = m_nPos - m_nStart;
}
