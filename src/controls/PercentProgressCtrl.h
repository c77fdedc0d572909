// A progress bar that paints itself: a blue-to-red gradient up to the position
// and the percentage in white over it, dark where it runs over the unfilled
// part of a light bar. Its setters may be called from worker threads; the
// repaint always happens on the UI thread.
#pragma once

#include <QProgressBar>

#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/Sync.h"

class QPainter;
class QPaintEvent;

class CPercentProgressCtrl : public QProgressBar
{
public:
    explicit CPercentProgressCtrl(QWidget* pParent = nullptr);

    // Stores the bounds and moves the position to the lower bound.
    void SetRange(int nLower, int nUpper);
    void SetStep(int nStep);
    void SetPos(int nPos);
    // Text drawn centred in the right half of the bar.
    void SetText(const CString& strText, BOOL bRedraw = TRUE);
    void SetBkColour(COLORREF crBk);
    // Whether the "%d%% " text is drawn.
    void SetShowPercent(BOOL bShow);

    int GetLower() const;
    int GetUpper() const;
    int GetPos() const;

    // Draws the bar into any paint device of the given size (the widget's
    // own paint event uses it).
    void Paint(QPainter& painter, int nWidth, int nHeight) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void DrawGradient(QPainter& painter, int nWidth, int nHeight, int nFilled) const;
    // Passes the stored values to the native bar and repaints, on the UI thread.
    void Refresh();

    mutable CCriticalSection m_lock;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 1;
    int m_nPos = 0;
    COLORREF m_crStart = 0xFF0000;  // blue
    COLORREF m_crEnd = 0x0000FF;    // red
    COLORREF m_crBk;
    COLORREF m_crText = 0xFFFFFF;
    BOOL m_bShowPercent = TRUE;
    BOOL m_bShowText = TRUE;
    CString m_strText;  // at most 31 bytes
    // A worker's refresh waits here for the UI thread; its owner joins the
    // worker before the bar goes.
    CMessageTarget m_uiCalls;
};
