// Two scroll bars that are real windows: CColorScrollBar, a native bar on a
// blue background that moves itself on the scroll steps its parent passes
// back to it and remembers the last position; CScrollBarEx, a bar painted
// from a skin picture (normal, hot and pressed rows) with thumb dragging
// and auto-repeat, keeping its own scroll information.
#pragma once

#include <functional>

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include "platform/WinTypes.h"

class CBlockBase;

// Scroll codes.
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
};

class CColorScrollBar : public QScrollBar
{
public:
    explicit CColorScrollBar(Qt::Orientation orientation, QWidget* pParent = nullptr);

    // One scroll step passed back from the parent (codes 0-5; others change
    // nothing).
    void OnScrollStep(int nCode, int nPos);

    QWidget* m_pOwnerWnd = nullptr;
    CBlockBase* m_pOwnerBlock = nullptr;
    int m_nStripWidth = 0;
    BOOL m_bScrolling = FALSE;
    int m_nLastPos = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};

struct SCROLLINFO_EX
{
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
    int nTrackPos = -1;
};

class CScrollBarEx : public QWidget
{
public:
    // Parts along the bar (the scroll codes); -1 none.
    enum : int { PART_NONE = -1, PART_THUMB = 5 };

    CScrollBarEx(BOOL bVertical, QWidget* pParent = nullptr);
    ~CScrollBarEx() override;

    // The skin: 9 columns of square cells by 3 rows (normal, hot, pressed);
    // the bar's thickness becomes one cell.
    void SetSkin(const QImage& skin);
    // The scroll information (the tracking position is never set from outside).
    void SetScrollInfo(int nMin, int nMax, int nPage, int nPos, BOOL bRedraw);
    const SCROLLINFO_EX& GetScrollInfo() const { return m_si; }
    // The span of a part along the bar ([first, second)).
    void GetPartSpan(int nPart, int& nFrom, int& nTo) const;
    // The part under a coordinate along the bar, -1 none.
    int HitTest(int nAlong) const;
    // The skin cell of a part in a row (column, row).
    QRect GetSkinCell(int nPart, int nRow) const;
    // One tick of the repeat timer.
    void OnRepeatTick();

    // The parent's scroll notification: code and position.
    std::function<void(int nCode, int nPos)> m_onScroll;

    QImage m_skin;
    int m_nCell = 0;
    int m_nLength = 0;
    SCROLLINFO_EX m_si;
    BOOL m_bDragging = FALSE;
    int m_nDragStart = 0;
    int m_nDragStartPos = 0;
    int m_nPressedPart = PART_NONE;
    BOOL m_bRepeating = FALSE;
    int m_nHotPart = PART_NONE;
    BOOL m_bOutsidePart = FALSE;
    int m_nTimer = 0;  // 0 none, 200 the first delay, 100 the repeat
    int m_nPointer = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    int Along(const QPoint& pt) const { return m_bVertical ? pt.y() : pt.x(); }
    int Range() const { return m_si.nMax - m_si.nMin + 1 - m_si.nPage; }
    int Length() const { return m_bVertical ? height() : width(); }
    int TrackLength() const { return std::max(Length() - 2 * m_nCell, 0); }
    int ThumbLength(BOOL bKeepMinimum) const;
    void Notify(int nCode, int nPos);
    void StopTimer();

    BOOL m_bVertical;
    int m_nTimerId = 0;
};
