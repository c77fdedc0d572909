// A border the user drags: a line drawn in XOR mode while the mouse moves,
// confined to a limit rectangle, that reports how far it moved. The K-line
// chart keeps one per border between two sub-charts.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CPen;
class CGdiObject;

class CDragLineTracker
{
public:
    CDragLineTracker() = default;
    virtual ~CDragLineTracker();

    // Tracking on the view's device context, held until EndTrack; nothing
    // while a track runs.
    virtual void BeginTrack(int x, int y);
    // TRUE when the point lay inside the limit and the line followed.
    virtual BOOL Track(int x, int y);
    virtual void EndTrack();
    virtual void DrawLine(CDC* pDC);
    virtual BOOL HitTest(CPoint pt) const;
    // Cursor resource of the line: 154 horizontal, 160 vertical.
    virtual int GetCursor() const { return m_nOrientation == 1 ? 154 : 160; }
    virtual void OnBegin(int x, int y);
    virtual void OnMove(int x, int y);
    virtual void OnEnd();

public:
    int m_nOrientation = 1;  // 1 horizontal, else vertical
    int m_nState = -1;       // -1 new, 0 begun, 1 moved, 2 ended
    int m_nOffset = 0;
    CRect m_rcLimit;
    int m_nPos = 0;
    int m_nStart = 0;
    int m_nPenWidth = 2;
    int m_nIndex = 0;

    // The device context of the tracking in progress (NULL otherwise); a
    // test may hand its own before BeginTrack.
    CDC* m_pDC = nullptr;

private:
    BOOL m_bOwnDC = FALSE;
    CPen* m_pPen = nullptr;
    CGdiObject* m_pOldPen = nullptr;
    int m_nSavedDC = 0;
};
